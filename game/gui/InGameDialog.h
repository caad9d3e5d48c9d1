// In-game dialogs: the GUI a race shows over its 3-D view (the popup, the replay bar, the
// credits over the attract race). A dialog makes a container the screen manager's root,
// draws its own pointer, takes the race's input events and is ticked once per race frame.
// At most one exists, in one program-wide slot. Also the credits dialog and the HUD's
// dialog holder.
#pragma once

#include <memory>

#include "game/gui/Control.h"
#include "game/shell/InputListener.h"

class ActionCredits;
class CMouseCursor;
class CScreenManager;
class Container;
class NiCamera;

class CInGameDialog {
public:
    // The menus' validate action: the left mouse button.
    static constexpr int ACTION_VALIDATE = 11;

    CInGameDialog();
    // The root hidden, mouse input off, no root, the pointer deleted.
    virtual ~CInGameDialog();
    CInGameDialog(const CInGameDialog&) = delete;
    CInGameDialog& operator=(const CInGameDialog&) = delete;

    // One frame: false asks to close the dialog.
    virtual bool Update(float fElapsed);
    // The answer of the menu button pressed last: false closes the dialog.
    virtual bool OnAnswer(int iAnswer) = 0;
    virtual bool EndsRaceWhenClosed() const { return false; }

    // Menu keys go to the root's keys; mouse presses (the first of a frame), releases and
    // moves to the root at their pixel position; the pointer follows.
    void OnInputEvent(const InputEvent& kEvent);
    void DrawCursor(NiCamera* pkCamera);

    Container* GetRoot() const { return m_pkRoot; }
    CMouseCursor* GetCursor() const { return m_pkCursor.get(); }
    bool IsCursorVisible() const { return m_bCursorVisible; }
    float GetClock() const { return m_fClock; }

protected:
    // Mouse input of the screen manager on; every dialog calls it after showing its root.
    void EnableDialogMouse();
    void MoveCursor(int iX, int iY);

    Container* m_pkRoot = nullptr;
    std::unique_ptr<CMouseCursor> m_pkCursor;
    float m_fClock = 0.0f;
    CScreenManager* m_pkScreens;
    bool m_bPressSeen = false;
    bool m_bCursorVisible = true;
};

// The slot: the current dialog (null when none).
CInGameDialog* GetCurrentInGameDialog();
// The dialog becomes the current one; one that was current is deleted first.
void SetCurrentInGameDialog(std::unique_ptr<CInGameDialog> pkDialog);
void DeleteCurrentInGameDialog();
// One race frame of the current dialog: true when a dialog that ends the race closed.
bool TickInGameDialog(float fElapsed);
// The current dialog's pointer drawn with the camera (while it shows one).
void DrawInGameDialogCursor(NiCamera* pkCamera);

// The credits scrolling over the attract race: its container "menu_credits" from
// "data/scripts/credits.txt", with a credits action as its idle action. It stays open
// whatever is clicked and ends the race when the credits are over.
class CCreditsScreen : public CInGameDialog {
public:
    static constexpr const char* SCRIPT = "data/scripts/credits.txt";
    static constexpr const char* CONTAINER = "menu_credits";

    CCreditsScreen();
    ~CCreditsScreen() override;

    bool Update(float fElapsed) override;
    bool OnAnswer(int) override { return true; }
    bool EndsRaceWhenClosed() const override { return true; }

    ActionCredits* GetCredits() const { return m_pkCredits; }

private:
    ActionCredits* m_pkCredits = nullptr;
};

// The HUD's dialog holder: a code-made control whose deletion closes the current dialog.
class DlgBoxControl : public Control, public InputListener {
public:
    DlgBoxControl();
    ~DlgBoxControl() override;
    const char* GetClassName() const override { return "Control"; }
    void OnInputEvent(const InputEvent*) override {}
};
