// CAppWindow: creation and resizing of the application window.
#include "game/shell/CAppWindow.h"

#include "game/shell/CApplication.h"

CAppWindow::CAppWindow(const char* pcCaption, int iWidth, int iHeight, DWORD dwStyle)
    : m_strCaption(pcCaption && *pcCaption ? pcCaption : kApplicationClassName),
      m_iWidth(iWidth),
      m_iInitialWidth(iWidth),
      m_iHeight(iHeight),
      m_iInitialHeight(iHeight),
      m_dwWindowedStyle(dwStyle | WS_MINIMIZE | WS_MAXIMIZE | WS_SYSMENU) {}

CAppWindow::~CAppWindow() {
    if (m_hWnd && IsWindow(m_hWnd))
        DestroyWindow(m_hWnd);
}

bool CAppWindow::Create(int /*iShowCmd*/, bool bFullScreen) {
    RECT kRect{0, 0, m_iWidth, m_iHeight};
    AdjustWindowRect(&kRect, m_dwWindowedStyle, FALSE);
    DWORD dwStyle;
    int iOuterWidth, iOuterHeight;
    if (bFullScreen) {
        dwStyle = WS_POPUP | WS_MINIMIZE | WS_MAXIMIZE | WS_SYSMENU;
        iOuterWidth = 0;
        iOuterHeight = 0;
    } else {
        dwStyle = m_dwWindowedStyle;
        iOuterWidth = kRect.right - kRect.left;
        iOuterHeight = kRect.bottom - kRect.top;
    }
    m_bFullScreen = bFullScreen;
    m_hWnd = CreateWindowExA(0, kApplicationClassName, m_strCaption.c_str(), dwStyle, 0, 0, iOuterWidth,
                             iOuterHeight, nullptr, nullptr, CApplication::GetInstanceHandle(), nullptr);
    if (!m_hWnd)
        return false;
    ShowWindow(m_hWnd, SW_SHOWNORMAL);
    ShowWindow(m_hWnd, SW_RESTORE);
    UpdateWindow(m_hWnd);
    return true;
}

void CAppWindow::SetSize(int iWidth, int iHeight) {
    m_iWidth = iWidth;
    m_iHeight = iHeight;
}

void CAppWindow::Resize(int iWidth, int iHeight) {
    UINT uFlags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
    if (m_bFullScreen)
        uFlags |= SWP_NOREDRAW;
    SetWindowPos(m_hWnd, nullptr, 0, 0, iWidth, iHeight, uFlags);
}
