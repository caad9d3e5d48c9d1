// CApplication: main loop, frame timer and window procedure.
#include "game/shell/CApplication.h"

#include "game/shell/StringTable.h"

namespace {

// Resource ids of the program's icon and cursor.
constexpr int kIconResource = 102;
constexpr int kCursorResource = 101;
constexpr UINT kTimerPeriodMs = 1;
constexpr float kMillisecondsToSeconds = 0.001f;

CApplication* g_pCurrentApplication = nullptr;
HINSTANCE g_hInstance = nullptr;

DWORD ReadTimeGetTime() {
    return timeGetTime();
}

}  // namespace

CApplication::CApplication(const char* pcCaption)
    : m_pfnClock(ReadTimeGetTime),
      m_pWindow(std::make_unique<CAppWindow>(pcCaption, 0, 0, WS_CAPTION | WS_MINIMIZEBOX)) {
    g_pCurrentApplication = this;
    timeBeginPeriod(kTimerPeriodMs);
}

CApplication::~CApplication() {
    timeEndPeriod(kTimerPeriodMs);
    // The global goes before the window, so that destroying a window that still exists
    // reaches no half-destroyed application.
    if (g_pCurrentApplication == this)
        g_pCurrentApplication = nullptr;
    m_pWindow.reset();
}

CApplication* CApplication::GetCurrent() {
    return g_pCurrentApplication;
}

HINSTANCE CApplication::GetInstanceHandle() {
    return g_hInstance;
}

void CApplication::SetInstanceHandle(HINSTANCE hInstance) {
    g_hInstance = hInstance;
}

bool CApplication::Init(int iShowCmd) {
    return m_pWindow->Create(iShowCmd, false);
}

bool CApplication::PumpMessage(int& iExitCode) {
    // Every waiting message is handled before the frame (up to a bound, so that a flood of
    // input still leaves frames running): with one message per frame, a slow frame lets
    // window input fall behind the device input the input thread reads at once, and a
    // click is then placed at a pointer position the game has not seen yet.
    MSG kMsg;
    for (int i = 0; i < MAX_MESSAGES_PER_FRAME && PeekMessageA(&kMsg, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (kMsg.message == WM_QUIT) {
            iExitCode = static_cast<int>(kMsg.wParam);
            return false;
        }
        TranslateMessage(&kMsg);
        DispatchMessageA(&kMsg);
    }
    Frame();
    return true;
}

void CApplication::Frame() {
    float fMax = GetMaxFrameTime();
    if (m_dwPreviousTime == 0) {
        m_dwPreviousTime = m_pfnClock();
        m_fTotalTime = 0.0f;
    }
    DWORD dwNow = m_pfnClock();
    // Unsigned difference: a wrap of the millisecond counter is harmless.
    m_fFrameTime = static_cast<float>(dwNow - m_dwPreviousTime) * kMillisecondsToSeconds;
    m_dwPreviousTime = dwNow;
    if (m_fFrameTime > fMax)
        m_fFrameTime = fMax;
    m_fTotalTime += m_fFrameTime;
}

bool CApplication::OnCreate(const CREATESTRUCTA*) {
    return true;
}

bool CApplication::OnSize(int iWidth, int iHeight, int, int) {
    m_pWindow->SetSize(iWidth, iHeight);
    return true;
}

bool CApplication::OnDestroy() {
    m_bQuit = true;
    return true;
}

bool CApplication::OnMove(int, int, int) {
    return false;
}

bool CApplication::OnMouseMove(int, int) {
    return false;
}

bool CApplication::OnMessage(const MSG&) {
    return false;
}

bool CApplication::OnChar(int, LPARAM) {
    return true;
}

int CApplication::Run() {
    int iExitCode = 0;
    while (PumpMessage(iExitCode)) {
    }
    return iExitCode;
}

LRESULT ApplicationWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    CApplication* pApp = CApplication::GetCurrent();
    if (!pApp)
        return DefWindowProcA(hWnd, uMsg, wParam, lParam);
    // Coordinates in lParam are signed 16-bit values.
    int iLow = static_cast<SHORT>(LOWORD(lParam));
    int iHigh = static_cast<SHORT>(HIWORD(lParam));
    switch (uMsg) {
    case WM_CREATE:
        return pApp->OnCreate(reinterpret_cast<const CREATESTRUCTA*>(lParam)) ? 0 : -1;
    case WM_DESTROY:
        pApp->OnDestroy();
        PostQuitMessage(0);
        return 0;
    case WM_MOVE:
        return pApp->OnMove(iLow, iHigh, 0) ? 0 : DefWindowProcA(hWnd, uMsg, wParam, lParam);
    case WM_SIZE:
        return pApp->OnSize(LOWORD(lParam), HIWORD(lParam), static_cast<int>(wParam), 0)
                   ? 0
                   : DefWindowProcA(hWnd, uMsg, wParam, lParam);
    case WM_CHAR:
        pApp->OnChar(static_cast<int>(wParam), lParam);
        return 0;
    case WM_SYSKEYDOWN:
        // Alt+F4 is the only system key that reaches the system.
        if (wParam == VK_F4 && (lParam & KF_ALTDOWN_BIT))
            return DefWindowProcA(hWnd, uMsg, wParam, lParam);
        return 0;
    case WM_SYSCHAR:
        return 0;
    case WM_MOUSEMOVE:
        return pApp->OnMouseMove(iLow, iHigh) ? 0 : DefWindowProcA(hWnd, uMsg, wParam, lParam);
    default: {
        MSG kMsg{};
        kMsg.hwnd = hWnd;
        kMsg.message = uMsg;
        kMsg.wParam = wParam;
        kMsg.lParam = lParam;
        return pApp->OnMessage(kMsg) ? 0 : DefWindowProcA(hWnd, uMsg, wParam, lParam);
    }
    }
}

int ShowMessageBox(const char* pcText, UINT uFlags) {
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    CApplication* pApp = CApplication::GetCurrent();
    HWND hWnd = pApp && pApp->GetWindow() ? pApp->GetWindow()->GetHandle() : nullptr;
    int iResult = MessageBoxA(hWnd, pcText, GetLocalText(1), uFlags | MB_TOPMOST | MB_SETFOREGROUND | MB_TASKMODAL);
    SetCursor(nullptr);
    return iResult;
}

int RunApplication(CApplication* (*pfnCreate)(), HINSTANCE hInstance, int iShowCmd) {
    if (CApplication::GetCurrent())
        return 0;
    CApplication* pApp = pfnCreate ? pfnCreate() : nullptr;
    if (!pApp)
        return 0;
    CApplication::SetInstanceHandle(hInstance);
    WNDCLASSA kClass{};
    kClass.style = CS_HREDRAW | CS_VREDRAW;
    kClass.lpfnWndProc = ApplicationWindowProc;
    kClass.hInstance = hInstance;
    kClass.hIcon = LoadIconA(hInstance, MAKEINTRESOURCEA(kIconResource));
    kClass.hCursor = LoadCursorA(hInstance, MAKEINTRESOURCEA(kCursorResource));
    kClass.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    kClass.lpszClassName = kApplicationClassName;
    RegisterClassA(&kClass);

    int iExitCode = 0;
    // Without a window nothing could ever end the loop, so it runs only when Init made one.
    if (pApp->Init(iShowCmd) && pApp->Start())
        iExitCode = pApp->Run();
    pApp->Shutdown();
    delete pApp;
    UnregisterClassA(kApplicationClassName, hInstance);
    return iExitCode;
}
