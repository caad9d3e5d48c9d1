// In-game dialogs: the base, the slot and its tick, the credits dialog, the dialog holder.
#include "game/gui/InGameDialog.h"

#include "game/gui/CMenuDriver.h"
#include "game/gui/CMouseCursor.h"
#include "game/gui/CScreenManager.h"
#include "game/gui/Container.h"
#include "game/gui/MenuActions.h"
#include "game/shell/GlobalScriptManager.h"

namespace {

std::unique_ptr<CInGameDialog>& Slot()
{
    static std::unique_ptr<CInGameDialog> s_pkDialog;
    return s_pkDialog;
}

}  // namespace

CInGameDialog::CInGameDialog() : m_pkCursor(std::make_unique<CMouseCursor>()), m_pkScreens(GetScreenManager())
{
    // A menu button pressed before the dialog opened is no answer to it.
    if (CMenuDriver* pkMenus = CMenuDriver::GetInstance())
        pkMenus->SetReturnValue(-1);
}

CInGameDialog::~CInGameDialog()
{
    if (m_pkRoot)
        m_pkRoot->Hide();
    m_pkScreens->DisableMouse();
    // Only the dialog's own root is let go: the HUD under it stays shown.
    m_pkScreens->ReplaceRoot(nullptr);
}

bool CInGameDialog::Update(float fElapsed)
{
    m_bPressSeen = false;
    m_fClock += fElapsed;
    m_pkCursor->Update(m_fClock);
    m_pkScreens->SetMenuClock(m_fClock);
    m_pkScreens->UpdateRoot();
    CMenuDriver* pkMenus = CMenuDriver::GetInstance();
    const int iAnswer = pkMenus ? pkMenus->TakeReturnValue() : -1;
    if (iAnswer == -1)
        return true;
    return OnAnswer(iAnswer);
}

void CInGameDialog::MoveCursor(int iX, int iY)
{
    float fX = 0.0f, fY = 0.0f;
    PixelsToScreen(iX, iY, fX, fY);
    m_pkCursor->SetPosition(fX, fY);
}

void CInGameDialog::OnInputEvent(const InputEvent& kEvent)
{
    if (kEvent.deviceKind == InputEvent::KIND_KEYBOARD_2) {
        if (kEvent.state == InputEvent::PRESSED && m_pkRoot)
            m_pkRoot->OnKey(kEvent.action);
        return;
    }
    if (kEvent.deviceKind != InputEvent::KIND_MOUSE)
        return;
    switch (kEvent.state) {
    case InputEvent::PRESSED:
        if (m_bPressSeen)
            return;
        if (kEvent.action == ACTION_VALIDATE && m_pkRoot) {
            m_pkRoot->MouseDownAt(kEvent.x, kEvent.y, 1);
            MoveCursor(kEvent.x, kEvent.y);
            m_pkScreens->OnMouse(kEvent.x, kEvent.y, 1, 0);
        }
        m_bPressSeen = true;
        break;
    case InputEvent::RELEASED:
        if (kEvent.action == ACTION_VALIDATE && m_pkRoot) {
            m_pkRoot->MouseUpAt(kEvent.x, kEvent.y, 1);
            MoveCursor(kEvent.x, kEvent.y);
            m_pkScreens->OnMouse(kEvent.x, kEvent.y, 1, 0);
        }
        break;
    case InputEvent::MOVED:
        if (m_pkRoot) {
            MoveCursor(kEvent.x, kEvent.y);
            m_pkScreens->OnMouse(kEvent.x, kEvent.y, 1, kEvent.z);
        }
        break;
    default:
        break;
    }
}

void CInGameDialog::DrawCursor(NiCamera* pkCamera)
{
    if (m_bCursorVisible && pkCamera)
        m_pkCursor->Draw(pkCamera);
}

void CInGameDialog::EnableDialogMouse()
{
    m_pkScreens->EnableMouse();
}

CInGameDialog* GetCurrentInGameDialog()
{
    return Slot().get();
}

void SetCurrentInGameDialog(std::unique_ptr<CInGameDialog> pkDialog)
{
    // The old dialog goes first: its destructor clears the screen manager's root.
    Slot().reset();
    Slot() = std::move(pkDialog);
}

void DeleteCurrentInGameDialog()
{
    Slot().reset();
}

bool TickInGameDialog(float fElapsed)
{
    CInGameDialog* pkDialog = Slot().get();
    if (!pkDialog)
        return false;
    const bool bEndsRace = pkDialog->EndsRaceWhenClosed();
    if (pkDialog->Update(fElapsed))
        return false;
    Slot().reset();
    return bEndsRace;
}

void DrawInGameDialogCursor(NiCamera* pkCamera)
{
    if (CInGameDialog* pkDialog = Slot().get())
        pkDialog->DrawCursor(pkCamera);
}

// --- CCreditsScreen.

CCreditsScreen::CCreditsScreen()
{
    GlobalScriptManager* pkScripts = GetGlobalScriptManager();
    if (pkScripts->LoadFile(SCRIPT, false) == SCRIPT_FILE_OK) {
        pkScripts->OnSceneLoaded();
        if (auto* pkRoot = dynamic_cast<Container*>(pkScripts->FindByName(CONTAINER))) {
            m_pkRoot = pkRoot;
            m_pkScreens->ReplaceRoot(pkRoot);
            m_pkCredits = dynamic_cast<ActionCredits*>(pkRoot->GetEventAction(BaseGUI::ON_IDLE));
        }
    }
    m_bCursorVisible = false;
    if (m_pkRoot)
        m_pkRoot->Show();
    m_pkScreens->UpdateRoot();
}

CCreditsScreen::~CCreditsScreen()
{
    if (m_pkCredits)
        m_pkCredits->OnTargetHidden();
    if (m_pkRoot)
        m_pkRoot->Hide();
}

bool CCreditsScreen::Update(float fElapsed)
{
    if (m_pkRoot)
        m_pkRoot->UpdateFrame();
    if (m_pkCredits && m_pkCredits->IsFinished())
        return false;
    return CInGameDialog::Update(fElapsed);
}

// --- DlgBoxControl.

DlgBoxControl::DlgBoxControl()
{
    m_iFilter = 6;
}

DlgBoxControl::~DlgBoxControl()
{
    Hide();
    DeleteCurrentInGameDialog();
}
