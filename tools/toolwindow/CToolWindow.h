// CToolWindow: the one window a tool program opens (a renderer needs one even when nothing
// is shown). It is made hidden with a client area of the size asked; closing it destroys
// it, and the message pump then reports it closed.
#pragma once

#include <functional>
#include <string>

#include "platform/win32/Win32Types.h"

class CToolWindow {
public:
    // Registers the window class (once per name) and makes the window, not shown yet.
    // False when the window cannot be made.
    bool Create(const char* szClass, const std::string& kCaption, int iWidth, int iHeight);
    // Shows the window and paints it once.
    void Show();
    // Takes every pending message off the queue and dispatches it; kEach sees each one
    // first. False once the window was closed or the program was told to quit.
    bool PumpMessages(const std::function<void(UINT, WPARAM, LPARAM)>& kEach = {});
    // Destroys the window unless it was closed already.
    void Destroy();

    HWND GetHandle() const { return m_hWnd; }
    bool IsOpen() const { return m_hWnd != nullptr; }

private:
    HWND m_hWnd = nullptr;
};
