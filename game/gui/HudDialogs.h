// The race mode's view of the in-game dialogs (the dialog slot's tick, the replay bar, the
// credits and the race's input), and the race scene's pointer pass that draws the current
// dialog's pointer.
#pragma once

#include "game/scene/CRaceScene.h"
#include "game/shell/RaceModeLinks.h"

class CRenderDriver;

class CHudDialogs : public IInGameDialogs {
public:
    bool Tick(float fElapsed) override;
    void DeleteCurrent() override;
    // The bar reads the published replay recorder; a network game gets the player button.
    void OpenReplayBar(IReplayCommands* pkCommands) override;
    void SetReplayBarEnabled(bool bEnabled) override;
    void OpenCredits() override;
    void OnInputEvent(const InputEvent* pkEvent) override;
};

// Draws over the race picture: the HUD and the open dialog (the screen camera's flat
// controls only, over a cleared depth buffer), then the dialog's pointer with the render
// driver's camera.
class CInGameDialogCursor : public ISceneCursor {
public:
    // The depth range the flat controls are drawn with.
    static constexpr float FLAT_NEAR = 1.0f;
    static constexpr float FLAT_FAR = 2.0f;

    explicit CInGameDialogCursor(CRenderDriver* pkRender) : m_pkRender(pkRender) {}
    void Draw() override;

private:
    CRenderDriver* m_pkRender;
};
