#include "tools/toolwindow/CToolWindow.h"

#include <set>

#include "platform/win32/Win32Window.h"

namespace {

// A tool opens one window at a time: one flag says whether it was closed.
bool g_bWindowClosed = false;

LRESULT ToolWindowProc(HWND hWnd, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    if (uiMessage == WM_CLOSE) {
        DestroyWindow(hWnd);
        return 0;
    }
    if (uiMessage == WM_DESTROY) {
        g_bWindowClosed = true;
        return 0;
    }
    return DefWindowProcA(hWnd, uiMessage, wParam, lParam);
}

}  // namespace

bool CToolWindow::Create(const char* szClass, const std::string& kCaption, int iWidth, int iHeight)
{
    static std::set<std::string> s_kRegistered;
    if (s_kRegistered.insert(szClass).second) {
        WNDCLASSA kClass{};
        kClass.lpfnWndProc = ToolWindowProc;
        kClass.lpszClassName = szClass;
        RegisterClassA(&kClass);
    }
    g_bWindowClosed = false;
    RECT kRect{0, 0, iWidth, iHeight};
    const DWORD dwStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    AdjustWindowRect(&kRect, dwStyle, FALSE);
    m_hWnd = CreateWindowExA(0, szClass, kCaption.c_str(), dwStyle, 0, 0, kRect.right - kRect.left,
                             kRect.bottom - kRect.top, nullptr, nullptr, nullptr, nullptr);
    return m_hWnd != nullptr;
}

void CToolWindow::Show()
{
    ShowWindow(m_hWnd, SW_SHOW);
    UpdateWindow(m_hWnd);
}

bool CToolWindow::PumpMessages(const std::function<void(UINT, WPARAM, LPARAM)>& kEach)
{
    MSG kMessage;
    while (PeekMessageA(&kMessage, nullptr, 0, 0, PM_REMOVE)) {
        if (kMessage.message == WM_QUIT)
            g_bWindowClosed = true;
        if (kEach)
            kEach(kMessage.message, kMessage.wParam, kMessage.lParam);
        TranslateMessage(&kMessage);
        DispatchMessageA(&kMessage);
    }
    return !g_bWindowClosed;
}

void CToolWindow::Destroy()
{
    if (m_hWnd && !g_bWindowClosed)
        DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
}
