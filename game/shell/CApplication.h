// CApplication: the base of the game program: the window wrapper, the message pump that
// handles the waiting window messages before each frame, the frame timer with its clamp, and the
// window procedure that routes messages to the virtual handlers. Also the entry point
// and the message box every fatal start-up message uses.
#pragma once

#include "game/shell/CAppWindow.h"
#include "platform/win32/windows.h"

#include <memory>

class CApplication {
public:
    // Creates the window wrapper (size 0 x 0, WS_CAPTION | WS_MINIMIZEBOX), clears the
    // times and the quit flag, publishes itself as the current application and sets the
    // timer period to 1 ms.
    explicit CApplication(const char* pcCaption);
    virtual ~CApplication();

    CApplication(const CApplication&) = delete;
    CApplication& operator=(const CApplication&) = delete;

    // Creates the window (windowed in the base). Answers whether the window exists.
    virtual bool Init(int iShowCmd);
    // Answers whether the main loop should run.
    virtual bool Start() = 0;
    virtual void Shutdown() = 0;
    // The most window messages one pass of the loop handles.
    static constexpr int MAX_MESSAGES_PER_FRAME = 256;

    // One pass of the loop: the waiting window messages (at most MAX_MESSAGES_PER_FRAME,
    // with the characters their keys make), then one frame. Answers false when the quit
    // message arrived, before any frame; its exit value is then in iExitCode.
    virtual bool PumpMessage(int& iExitCode);
    // The frame timer: measures the frame, clamps it, adds it to the total.
    virtual void Frame();
    // The longest frame time counted, in seconds.
    virtual float GetMaxFrameTime() = 0;

    // Window message handlers; "true" means handled.
    virtual bool OnCreate(const CREATESTRUCTA* pkCreate);
    virtual bool OnSize(int iWidth, int iHeight, int iSizeKind, int iUnused);
    virtual bool OnDestroy();
    virtual bool OnMove(int iX, int iY, int iUnused);
    virtual bool OnMouseMove(int iX, int iY);
    virtual bool OnMessage(const MSG& kMessage);
    virtual bool OnChar(int iCharCode, LPARAM lKeyData);

    // Pumps until the quit message; answers its exit value.
    int Run();

    CAppWindow* GetWindow() const { return m_pWindow.get(); }
    float GetFrameTime() const { return m_fFrameTime; }
    float GetTotalTime() const { return m_fTotalTime; }
    bool IsQuitRequested() const { return m_bQuit; }

    // The millisecond clock the frame timer reads (timeGetTime unless replaced, which
    // tests do to control time).
    using ClockFunction = DWORD (*)();
    void SetClock(ClockFunction pfnClock) { m_pfnClock = pfnClock; }

    static CApplication* GetCurrent();
    static HINSTANCE GetInstanceHandle();
    static void SetInstanceHandle(HINSTANCE hInstance);

protected:
    ClockFunction m_pfnClock;
    std::unique_ptr<CAppWindow> m_pWindow;
    DWORD m_dwPreviousTime = 0;  // 0: no frame has run yet
    float m_fFrameTime = 0.0f;
    float m_fTotalTime = 0.0f;
    bool m_bQuit = false;
};

// The window procedure of the application class.
LRESULT ApplicationWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

// Shows a modal box captioned with string 1 of the string table, with the arrow cursor
// while it is up; answers the button chosen.
int ShowMessageBox(const char* pcText, UINT uFlags);

// The start-up function of the game: builds the application, or answers null when the
// program must end. The game program defines it.
CApplication* CreateApplication();

// The entry point's work with the start-up function given: registers the window class,
// runs Init, Start, the loop and Shutdown, deletes the application and unregisters the
// class. Answers the loop's exit value, 0 when the loop did not run.
int RunApplication(CApplication* (*pfnCreate)(), HINSTANCE hInstance, int iShowCmd);

// The program's entry point (reads no command-line arguments): RunApplication with
// CreateApplication.
int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR pcCmdLine, int iShowCmd);
