// CGameRoot: mode requests and the game's task list.
#include "game/shell/CGameRoot.h"

#include "game/shell/CApplication.h"
#include "game/shell/CKartApplication.h"
#include "game/shell/CTaskList.h"
#include "game/shell/CTaskState.h"

namespace {
CGameRoot* g_pkGameRoot = nullptr;
CDriverSet* g_pkDriverSet = nullptr;
}  // namespace

CGameRoot::CGameRoot(CDriverSet* pkDriverSet, int iFirstRequest, std::unique_ptr<CTaskState> pkGameFlow)
    : m_iModeRequest(iFirstRequest),
      m_pkDriverSet(pkDriverSet),
      m_pkTaskList(std::make_unique<CTaskList>()),
      m_pkGameFlow(std::move(pkGameFlow)) {
    SetApplicationActive(false);
    g_pkDriverSet = pkDriverSet;
    g_pkGameRoot = this;
}

CGameRoot::~CGameRoot() {
    // The task list goes first (its runners leave their states), then the game flow.
    m_pkTaskList.reset();
    m_pkGameFlow.reset();
    if (g_pkGameRoot == this) {
        g_pkGameRoot = nullptr;
        g_pkDriverSet = nullptr;
    }
}

CGameRoot* CGameRoot::GetCurrent() {
    return g_pkGameRoot;
}

CDriverSet* CGameRoot::GetCurrentDriverSet() {
    return g_pkDriverSet;
}

void CGameRoot::RequestMenu() {
    m_iModeRequest = REQUEST_MENU;
}

void CGameRoot::RequestRace() {
    m_iModeRequest = REQUEST_RACE;
}

void CGameRoot::RequestQuit() {
    m_iModeRequest = REQUEST_QUIT;
    CApplication* pkApp = CApplication::GetCurrent();
    if (pkApp && pkApp->GetWindow() && pkApp->GetWindow()->GetHandle())
        PostMessageA(pkApp->GetWindow()->GetHandle(), WM_DESTROY, 0, 0);
}

void CGameRoot::Start() {
    if (m_pkGameFlow)
        m_pkTaskList->Push(m_pkGameFlow.get());
}

void CGameRoot::Tick(float fElapsed) {
    m_pkTaskList->Tick(fElapsed);
}

void CGameRoot::Shutdown() {
    m_pkTaskList->Clear();
}
