// The race mode's in-game dialogs and the dialog pointer's pass.
#include "game/gui/HudDialogs.h"

#include <memory>

#include "game/career/CGameDescription.h"
#include "game/gui/CIGReplay.h"
#include "game/gui/CScreenManager.h"
#include "game/gui/HudRaceSource.h"
#include "game/gui/InGameDialog.h"
#include "game/shell/CRenderDriver.h"

bool CHudDialogs::Tick(float fElapsed)
{
    return TickInGameDialog(fElapsed);
}

void CHudDialogs::DeleteCurrent()
{
    DeleteCurrentInGameDialog();
}

void CHudDialogs::OpenReplayBar(IReplayCommands* pkCommands)
{
    const bool bNetwork = GetHudRaceSource()->IsGameType(GAME_MULTIPLAYER);
    SetCurrentInGameDialog(std::make_unique<CIGReplay>(pkCommands, GetReplayLink(), bNetwork));
}

void CHudDialogs::SetReplayBarEnabled(bool bEnabled)
{
    if (auto* pkBar = dynamic_cast<CIGReplay*>(GetCurrentInGameDialog()))
        pkBar->SetEnabled(bEnabled);
}

void CHudDialogs::OpenCredits()
{
    SetCurrentInGameDialog(std::make_unique<CCreditsScreen>());
}

void CHudDialogs::OnInputEvent(const InputEvent* pkEvent)
{
    if (CInGameDialog* pkDialog = GetCurrentInGameDialog(); pkDialog && pkEvent)
        pkDialog->OnInputEvent(*pkEvent);
}

void CInGameDialogCursor::Draw()
{
    // The HUD and the open dialog hang under the screen manager's root: drawn over the race
    // picture with the screen camera (their controls were updated by the race frame).
    CScreenManager* pkScreens = GetScreenManager();
    if (NiCamera* pkCamera = pkScreens ? pkScreens->GetCamera() : nullptr) {
        // The race picture's depths would hide the flat screen controls (their depths lie
        // near the far plane). Only the controls are drawn again: the screen camera is the
        // race camera, and its scene, drawn again, would bring those depths back.
        pkCamera->ClearTargets(NiRender::CLEAR_DEPTH);
        pkCamera->DrawScreenPolygons();
        pkScreens->DrawQueuedBlits();
    }
    DrawInGameDialogCursor(m_pkRender ? m_pkRender->GetCamera() : nullptr);
}
