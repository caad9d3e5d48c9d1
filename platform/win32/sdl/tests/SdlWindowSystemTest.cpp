// Window layer: message queue order, the close and Alt+F4 paths, key translation,
// window geometry, and SDL events reaching the window procedure.
#include "platform/win32/sdl/SdlWindow.h"
#include "platform/win32/windows.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Seen {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Seen> g_seen;
LRESULT g_createResult = 0;

LRESULT CALLBACK_Record(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    g_seen.push_back({hwnd, msg, wParam, lParam});
    if (msg == WM_CREATE)
        return g_createResult;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

bool SawMessage(UINT msg) {
    for (const Seen& s : g_seen)
        if (s.msg == msg)
            return true;
    return false;
}

class WindowLayer : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWindowSystem();
        SetScriptedEventsOnly(true);
        g_seen.clear();
        g_createResult = 0;
        WNDCLASSA wc{};
        wc.lpfnWndProc = CALLBACK_Record;
        wc.lpszClassName = "Test Class";
        ASSERT_NE(RegisterClassA(&wc), 0);
    }
    void TearDown() override {
        ResetWindowSystem();
        SetScriptedEventsOnly(false);
    }
    HWND Make(DWORD style = WS_CAPTION | WS_MINIMIZEBOX, int w = 320, int h = 200) {
        RECT r{0, 0, w, h};
        AdjustWindowRect(&r, style, FALSE);
        return CreateWindowExA(0, "test class", "caption", style, 0, 0, r.right - r.left, r.bottom - r.top, nullptr,
                               nullptr, nullptr, nullptr);
    }
    // Takes every message and dispatches it the way a game loop does.
    std::vector<MSG> Pump() {
        std::vector<MSG> got;
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            got.push_back(m);
            if (m.message == WM_QUIT)
                break;
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        return got;
    }
};

TEST_F(WindowLayer, PostedMessagesComeBeforeQuitAndQuitBeforeInput) {
    HWND hwnd = Make();
    ASSERT_NE(hwnd, nullptr);
    PushScriptedEvent({ScriptedEvent::MouseMove, hwnd, 0, false, false, 5, 6});
    PostMessageA(hwnd, WM_USER + 1, 7, 8);
    PostQuitMessage(42);
    PostMessageA(hwnd, WM_USER + 2, 0, 0);

    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 1);
    EXPECT_EQ(m.wParam, 7u);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 2);
    // Not removed: still there on the next look.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 42u);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_MOUSEMOVE);
    EXPECT_EQ(LOWORD(m.lParam), 5);
    EXPECT_EQ(HIWORD(m.lParam), 6);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowLayer, GetMessageAnswersFalseOnQuit) {
    PostMessageA(nullptr, WM_USER, 0, 0);
    PostQuitMessage(3);
    MSG m;
    EXPECT_TRUE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(m.wParam, 3u);
}

TEST_F(WindowLayer, FilterLeavesOtherMessagesQueued) {
    HWND hwnd = Make();
    PushScriptedEvent({ScriptedEvent::MouseMove, hwnd, 0, false, false, 1, 1});
    PushScriptedEvent({ScriptedEvent::KeyDown, hwnd, 'Q'});
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_EQ(m.message, WM_KEYDOWN);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_MOUSEMOVE);
}

TEST_F(WindowLayer, CloseButtonDestroysTheWindowThroughTheDefaultProcedure) {
    HWND hwnd = Make();
    PushScriptedEvent({ScriptedEvent::Close, hwnd});
    Pump();
    EXPECT_TRUE(SawMessage(WM_CLOSE));
    EXPECT_TRUE(SawMessage(WM_DESTROY));
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(PostMessageA(hwnd, WM_USER, 0, 0));
}

TEST_F(WindowLayer, AltF4IsTheOnlySystemKeyThatCloses) {
    struct Case {
        int vk;
        bool alt;
        UINT expectMsg;
        bool closes;
    } cases[] = {
        {VK_F4, true, WM_SYSKEYDOWN, true},
        {VK_MENU, true, WM_SYSKEYDOWN, false},
        {VK_F10, false, WM_SYSKEYDOWN, false},
        {'X', true, WM_SYSKEYDOWN, false},
        {VK_F4, false, WM_KEYDOWN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vk);
        ResetWindowSystem();
        SetScriptedEventsOnly(true);
        WNDCLASSA wc{};
        wc.lpfnWndProc = CALLBACK_Record;
        wc.lpszClassName = "Test Class";
        RegisterClassA(&wc);
        g_seen.clear();
        HWND hwnd = Make();
        PushScriptedEvent({ScriptedEvent::KeyDown, hwnd, c.vk, c.alt});
        Pump();
        ASSERT_FALSE(g_seen.empty());
        EXPECT_TRUE(SawMessage(c.expectMsg));
        EXPECT_EQ(!IsWindow(hwnd), c.closes);
    }
}

TEST_F(WindowLayer, TranslateMessageMakesTheCharacterNext) {
    struct Case {
        std::vector<ScriptedEvent> keys;
        UINT charMsg;  // 0: no character
        int ch;
    } cases[] = {
        {{{ScriptedEvent::KeyDown, nullptr, 'A'}}, WM_CHAR, 'a'},
        {{{ScriptedEvent::KeyDown, nullptr, VK_SHIFT}, {ScriptedEvent::KeyDown, nullptr, 'A'}}, WM_CHAR, 'A'},
        {{{ScriptedEvent::KeyDown, nullptr, VK_SHIFT}, {ScriptedEvent::KeyDown, nullptr, '1'}}, WM_CHAR, '!'},
        {{{ScriptedEvent::KeyDown, nullptr, VK_RETURN}}, WM_CHAR, '\r'},
        {{{ScriptedEvent::KeyDown, nullptr, 'X', true}}, WM_SYSCHAR, 'x'},
        {{{ScriptedEvent::KeyDown, nullptr, VK_LEFT}}, 0, 0},
        // Caps lock stays toggled: keep this case last.
        {{{ScriptedEvent::KeyDown, nullptr, VK_CAPITAL}, {ScriptedEvent::KeyUp, nullptr, VK_CAPITAL},
          {ScriptedEvent::KeyDown, nullptr, 'B'}}, WM_CHAR, 'B'},
    };
    HWND hwnd = Make();
    for (const Case& c : cases) {
        g_seen.clear();
        for (ScriptedEvent e : c.keys) {
            e.hwnd = hwnd;
            PushScriptedEvent(e);
        }
        Pump();
        const Seen* got = nullptr;
        for (const Seen& s : g_seen)
            if (s.msg == WM_CHAR || s.msg == WM_SYSCHAR)
                got = &s;
        if (c.charMsg == 0) {
            EXPECT_EQ(got, nullptr);
        } else {
            ASSERT_NE(got, nullptr) << c.ch;
            EXPECT_EQ(got->msg, c.charMsg);
            EXPECT_EQ(static_cast<int>(got->wParam), c.ch);
        }
        for (ScriptedEvent e : c.keys) {  // release everything held
            e.kind = ScriptedEvent::KeyUp;
            e.hwnd = hwnd;
            if (e.vk != VK_CAPITAL)
                PushScriptedEvent(e);
        }
        Pump();
    }
}

TEST_F(WindowLayer, KeyMessagesCarryScanCodeAndKeyState) {
    HWND hwnd = Make();
    PushScriptedEvent({ScriptedEvent::KeyDown, hwnd, VK_UP});
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_KEYDOWN);
    EXPECT_EQ((m.lParam >> 16) & 0xFF, 0x48);
    EXPECT_TRUE(m.lParam & KF_EXTENDED_BIT);
    EXPECT_TRUE(GetKeyState(VK_UP) & 0x8000);
    PushScriptedEvent({ScriptedEvent::KeyUp, hwnd, VK_UP});
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_KEYUP);
    EXPECT_TRUE(static_cast<DWORD>(m.lParam) & KF_UP_BIT);
    EXPECT_FALSE(GetKeyState(VK_UP) & 0x8000);
}

TEST_F(WindowLayer, ClientSizeFollowsTheAdjustedRectangleAndResizes) {
    HWND hwnd = Make(WS_CAPTION | WS_MINIMIZEBOX | WS_SYSMENU, 640, 480);
    ASSERT_NE(hwnd, nullptr);
    RECT rc;
    ASSERT_TRUE(GetClientRect(hwnd, &rc));
    EXPECT_EQ(rc.right, 640);
    EXPECT_EQ(rc.bottom, 480);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    EXPECT_GT(origin.y, origin.x);  // below the caption

    g_seen.clear();
    ShowWindow(hwnd, SW_SHOWNORMAL);
    ShowWindow(hwnd, SW_RESTORE);
    int activations = 0;
    for (const Seen& s : g_seen)
        if (s.msg == WM_ACTIVATEAPP && s.wParam == 1)
            ++activations;
    EXPECT_EQ(activations, 1);
    EXPECT_TRUE(SawMessage(WM_SIZE));

    // A full-screen style window has no frame: the outer size is the client size.
    g_seen.clear();
    SetWindowPos(hwnd, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    GetClientRect(hwnd, &rc);
    RECT adjusted{0, 0, 800, 600};
    AdjustWindowRect(&adjusted, WS_CAPTION | WS_MINIMIZEBOX | WS_SYSMENU, FALSE);
    EXPECT_EQ(rc.right, 800 - (adjusted.right - 800) - (0 - adjusted.left));
    ASSERT_TRUE(SawMessage(WM_SIZE));
    HWND popup = Make(WS_POPUP | WS_SYSMENU, 0, 0);
    SetWindowPos(popup, nullptr, 0, 0, 1024, 768, SWP_NOZORDER | SWP_NOREDRAW);
    GetClientRect(popup, &rc);
    EXPECT_EQ(rc.right, 1024);
    EXPECT_EQ(rc.bottom, 768);
}

TEST_F(WindowLayer, CursorPositionFollowsTheMouseAheadOfTheMessages) {
    HWND hwnd = Make();
    SetWindowPos(hwnd, nullptr, 100, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    PushScriptedEvent({ScriptedEvent::MouseMove, hwnd, 0, false, false, 30, 40});
    PushScriptedEvent({ScriptedEvent::MouseMove, hwnd, 0, false, false, 31, 42});
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    POINT p;
    ASSERT_TRUE(GetCursorPos(&p));
    ScreenToClient(hwnd, &p);
    EXPECT_EQ(p.x, 31);
    EXPECT_EQ(p.y, 42);
}

TEST_F(WindowLayer, CreateFailsWhenTheProcedureRefusesCreation) {
    g_createResult = -1;
    EXPECT_EQ(Make(), nullptr);
    EXPECT_TRUE(SawMessage(WM_DESTROY));
    EXPECT_EQ(CreateWindowExA(0, "no such class", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(WindowLayer, FocusChangesReportActivationOnlyWhenItChanges) {
    HWND hwnd = Make();
    ShowWindow(hwnd, SW_SHOWNORMAL);
    g_seen.clear();
    PushScriptedEvent({ScriptedEvent::FocusGained, hwnd});  // already active
    PushScriptedEvent({ScriptedEvent::FocusLost, hwnd});
    PushScriptedEvent({ScriptedEvent::FocusGained, hwnd});
    Pump();
    std::vector<WPARAM> acts;
    for (const Seen& s : g_seen)
        if (s.msg == WM_ACTIVATEAPP)
            acts.push_back(s.wParam);
    EXPECT_EQ(acts, (std::vector<WPARAM>{0, 1}));
}

// The same path with a real SDL window under the dummy video driver (no display).
TEST(WindowLayerSdl, WithoutADisplayTheWindowsAreDrawnOffscreenAndThePlayerIsToldOnce) {
    // Nobody asks for a driver, and SDL settles on one that shows nothing (as it does
    // without a display; its hint stands in for the display that is not there).
    const char* pcAsked = std::getenv("SDL_VIDEODRIVER");
    const std::string kAsked = pcAsked ? pcAsked : "";
    unsetenv("SDL_VIDEODRIVER");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    WNDCLASSA wc{};
    wc.lpfnWndProc = CALLBACK_Record;
    wc.lpszClassName = "No Display Class";
    testing::internal::CaptureStderr();
    for (int i = 0; i < 2; ++i) {
        ResetWindowSystem();
        SetScriptedEventsOnly(false);
        EXPECT_NE(RegisterClassA(&wc), 0);
        HWND hwnd = CreateWindowExA(0, "No Display Class", "x", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(hwnd, nullptr);
        DestroyWindow(hwnd);
    }
    const std::string kTold = testing::internal::GetCapturedStderr();
    ResetWindowSystem();
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (!kAsked.empty())
        setenv("SDL_VIDEODRIVER", kAsked.c_str(), 1);
    const std::string kLine = "no display was found";
    const std::size_t uiAt = kTold.find(kLine);
    ASSERT_NE(uiAt, std::string::npos) << kTold;
    EXPECT_EQ(kTold.find(kLine, uiAt + 1), std::string::npos) << kTold;
}

TEST(WindowLayerSdl, SdlEventsBecomeWindowMessages) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ResetWindowSystem();
    SetScriptedEventsOnly(false);
    g_seen.clear();
    WNDCLASSA wc{};
    wc.lpfnWndProc = CALLBACK_Record;
    wc.lpszClassName = "Sdl Class";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND hwnd = CreateWindowExA(0, "Sdl Class", "sdl", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    SDL_Window* sdl = SdlWindowFromHwnd(hwnd);
    ASSERT_NE(sdl, nullptr);
    EXPECT_EQ(HwndFromSdlWindowId(SDL_GetWindowID(sdl)), hwnd);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }

    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.windowID = SDL_GetWindowID(sdl);
    ev.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    ASSERT_EQ(SDL_PushEvent(&ev), 1);
    ev = SDL_Event{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.windowID = SDL_GetWindowID(sdl);
    ev.window.event = SDL_WINDOWEVENT_CLOSE;
    ASSERT_EQ(SDL_PushEvent(&ev), 1);

    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_KEYDOWN);
    EXPECT_EQ(m.wParam, static_cast<WPARAM>(VK_ESCAPE));
    EXPECT_EQ(m.hwnd, hwnd);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_CLOSE);
    // SDL's quit request (a signal, for example) also asks the window to close.
    ev = SDL_Event{};
    ev.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&ev), 1);
    MSG second;
    ASSERT_TRUE(PeekMessageA(&second, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(second.message, WM_CLOSE);
    EXPECT_EQ(second.hwnd, hwnd);
    DispatchMessageA(&m);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_TRUE(UnregisterClassA("Sdl Class", nullptr));
    ResetWindowSystem();
}

// What the going hook saw of each window it was told of.
struct Going {
    SDL_Window* window;
    bool stillThere;      // SDL still knows the window (it is not destroyed yet)
    HWND handleAnswers;   // the handle's SDL window at that moment: none any more
    bool afterWmDestroy;  // the window procedure had its WM_DESTROY
};
std::vector<Going> g_going;
HWND g_goingHandle = nullptr;

void RecordGoing(SDL_Window* window) {
    g_going.push_back({window, SDL_GetWindowFromID(SDL_GetWindowID(window)) == window,
                       SdlWindowFromHwnd(g_goingHandle) ? g_goingHandle : nullptr, SawMessage(WM_DESTROY)});
}

// A window's SDL window is handed to the going hook before SDL destroys it, once its handle
// no longer answers it: by DestroyWindow after the window procedure's WM_DESTROY, and by
// the reset of the layer. A hook set to null is called no more.
TEST(WindowLayerSdl, TheGoingHookSeesEachSdlWindowBeforeItIsDestroyed) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ResetWindowSystem();
    SetScriptedEventsOnly(false);
    g_seen.clear();
    g_going.clear();
    SetSdlWindowGoingHook(RecordGoing);
    WNDCLASSA wc{};
    wc.lpfnWndProc = CALLBACK_Record;
    wc.lpszClassName = "Going Class";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND first = CreateWindowExA(0, "Going Class", "a", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
    HWND second = CreateWindowExA(0, "Going Class", "b", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    SDL_Window* firstSdl = SdlWindowFromHwnd(first);
    SDL_Window* secondSdl = SdlWindowFromHwnd(second);
    ASSERT_NE(firstSdl, nullptr);
    ASSERT_NE(secondSdl, nullptr);

    g_goingHandle = first;
    EXPECT_TRUE(DestroyWindow(first));
    ASSERT_EQ(g_going.size(), 1u);
    EXPECT_EQ(g_going[0].window, firstSdl);
    EXPECT_TRUE(g_going[0].stillThere);
    EXPECT_EQ(g_going[0].handleAnswers, nullptr);
    EXPECT_TRUE(g_going[0].afterWmDestroy);
    EXPECT_EQ(SdlWindowFromHwnd(second), secondSdl);

    g_goingHandle = second;
    ResetWindowSystem();
    ASSERT_EQ(g_going.size(), 2u);
    EXPECT_EQ(g_going[1].window, secondSdl);
    EXPECT_TRUE(g_going[1].stillThere);
    EXPECT_EQ(g_going[1].handleAnswers, nullptr);

    SetSdlWindowGoingHook(nullptr);
    SetScriptedEventsOnly(false);
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND third = CreateWindowExA(0, "Going Class", "c", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(third, nullptr);
    DestroyWindow(third);
    EXPECT_EQ(g_going.size(), 2u);
    ResetWindowSystem();
}

}  // namespace
