// CKartApplication: the game's frame, frame-time clamp and window-message routing.
#include "game/shell/CKartApplication.h"

#include "game/shell/CGameRoot.h"
#include "game/shell/CTaskState.h"

namespace {

bool g_bApplicationActive = false;

void CallSleep(DWORD dwMs) {
    Sleep(dwMs);
}

}  // namespace

bool IsApplicationActive() {
    return g_bApplicationActive;
}

void SetApplicationActive(bool bActive) {
    g_bApplicationActive = bActive;
}

CKartApplication::CKartApplication(const char* pcCaption, CDriverSet* pkDriverSet,
                                   std::unique_ptr<CTaskState> pkGameFlow)
    : CApplication(pcCaption), m_pfnSleep(CallSleep) {
    m_pkGameRoot = std::make_unique<CGameRoot>(pkDriverSet, CGameRoot::REQUEST_MENU, std::move(pkGameFlow));
}

CKartApplication::~CKartApplication() {
    m_pkGameRoot.reset();
}

bool CKartApplication::Init(int iShowCmd) {
    return m_pWindow->Create(iShowCmd, m_bFullScreen);
}

bool CKartApplication::Start() {
    m_pkGameRoot->Start();
    return !m_bQuit;
}

void CKartApplication::Shutdown() {
    m_pkGameRoot->Shutdown();
}

void CKartApplication::Frame() {
    CApplication::Frame();
    m_pkGameRoot->Tick(m_fFrameTime);
    // The cap uses the clamped frame time, so at most about 100 frames run per second.
    int iMs = static_cast<int>(m_fFrameTime * 1000.0f);
    if (iMs >= 0 && iMs < MIN_FRAME_MS)
        m_pfnSleep(static_cast<DWORD>(MIN_FRAME_MS - iMs));
}

float CKartApplication::GetMaxFrameTime() {
    int iRole = m_kRoutes.kGetNetworkRole ? m_kRoutes.kGetNetworkRole() : 0;
    return iRole != 0 ? MAX_NETWORK_FRAME_TIME : MAX_FRAME_TIME;
}

bool CKartApplication::OnMouseMove(int iX, int iY) {
    RECT kClient{0, 0, 0, 0};
    GetClientRect(m_pWindow->GetHandle(), &kClient);
    // Input measures y upwards from the bottom of the client area.
    if (m_kRoutes.kSetMousePosition)
        m_kRoutes.kSetMousePosition(iX, kClient.bottom - iY);
    return true;
}

bool CKartApplication::OnMessage(const MSG& kMessage) {
    if (kMessage.message == WM_ACTIVATEAPP)
        SetApplicationActive(kMessage.wParam == 1);
    if (m_kRoutes.kOnWindowMessage)
        return m_kRoutes.kOnWindowMessage(kMessage.message, kMessage.wParam, kMessage.lParam);
    return false;
}

bool CKartApplication::OnChar(int iCharCode, LPARAM) {
    if (m_kRoutes.kOnChar)
        m_kRoutes.kOnChar(iCharCode);
    return true;
}
