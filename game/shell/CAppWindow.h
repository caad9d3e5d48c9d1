// CAppWindow: the game's one top-level window, created windowed or full screen.
#pragma once

#include "platform/win32/windows.h"

#include <string>

// The window class every application window belongs to, and the caption used when none
// is given.
inline constexpr const char* kApplicationClassName = "Talvesco Application";

class CAppWindow {
public:
    // A null or empty caption becomes the class name. The windowed style is the style
    // given plus WS_MINIMIZE, WS_MAXIMIZE and WS_SYSMENU.
    CAppWindow(const char* pcCaption, int iWidth, int iHeight, DWORD dwStyle);
    virtual ~CAppWindow();

    CAppWindow(const CAppWindow&) = delete;
    CAppWindow& operator=(const CAppWindow&) = delete;

    // Creates the window (the show command is not used), shows it and updates it.
    // Answers whether the window exists.
    virtual bool Create(int iShowCmd, bool bFullScreen);

    // Stores a new width and height (the initial ones keep their values).
    void SetSize(int iWidth, int iHeight);
    // Moves the window to (0, 0) with this outer size.
    void Resize(int iWidth, int iHeight);

    HWND GetHandle() const { return m_hWnd; }
    const char* GetCaption() const { return m_strCaption.c_str(); }
    int GetWidth() const { return m_iWidth; }
    int GetHeight() const { return m_iHeight; }
    int GetInitialWidth() const { return m_iInitialWidth; }
    int GetInitialHeight() const { return m_iInitialHeight; }
    DWORD GetWindowedStyle() const { return m_dwWindowedStyle; }
    bool IsFullScreen() const { return m_bFullScreen; }

private:
    HWND m_hWnd = nullptr;
    std::string m_strCaption;
    int m_iWidth;
    int m_iInitialWidth;
    int m_iHeight;
    int m_iInitialHeight;
    DWORD m_dwWindowedStyle;
    bool m_bFullScreen = false;
};
