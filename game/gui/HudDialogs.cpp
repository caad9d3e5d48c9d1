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
    // The race camera (the screen camera) has drawn them already; the HUD tests no depth and
    // shows. Only an open dialog, whose controls do, needs them drawn again over the race;
    // without one a second pass would blend the HUD's see-through parts twice.
    CScreenManager* pkScreens = GetScreenManager();
    NiCamera* pkCamera = pkScreens && GetCurrentInGameDialog() ? pkScreens->GetCamera() : nullptr;
    if (pkCamera) {
        // The race picture's depths would hide the flat screen controls that test depth
        // (the popup's box, texts and buttons lie behind the track at far depths).
        pkCamera->ClearTargets(NiRender::CLEAR_DEPTH);
        // A flat control's depth follows its z between the frustum's planes; at the race's
        // range the ten-thousandths between a popup's box, texts and buttons fall below the
        // depth buffer's precision and the texts lose to the box. This pass spreads them
        // over a unit range (near 1, far 2), so the nearer control wins whatever the order.
        const NiFrustum kRace = pkCamera->GetFrustum();
        NiFrustum kFlat = kRace;
        kFlat.m_fNear = FLAT_NEAR;
        kFlat.m_fFar = FLAT_FAR;
        pkCamera->SetFrustum(kFlat);
        // The screen camera is the race camera: only its screen controls are drawn again,
        // not its scene, which would fill the depths once more (and cost a second race).
        pkCamera->DrawScreenPolygons();
        pkCamera->SetFrustum(kRace);
        pkScreens->DrawQueuedBlits();
    }
    DrawInGameDialogCursor(m_pkRender ? m_pkRender->GetCamera() : nullptr);
}
