// Application framework: the frame timer and its clamp, the waiting messages per pass, the
// window procedure's routing (Alt+F4, system keys, mouse, activation), the whole run from
// the entry point to the exit code, the game root's quit request, and the frame cap.
// Driven by the window layer's scripted events: no display needed.
#include "game/shell/CApplication.h"
#include "game/shell/CDriverSet.h"
#include "game/shell/CGameRoot.h"
#include "game/shell/CKartApplication.h"
#include "game/shell/CTaskList.h"
#include "game/shell/CTaskRunner.h"
#include "game/shell/CTaskState.h"
#include "game/shell/StringTable.h"
#include "game/shell/tests/NetworkDoubles.h"
#include "platform/win32/sdl/SdlWindow.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

// A scripted millisecond clock: each read answers the next value (the last one repeats).
std::vector<DWORD> g_times;
size_t g_timeIndex = 0;
DWORD ScriptedClock() {
    DWORD t = g_times[std::min(g_timeIndex, g_times.size() - 1)];
    ++g_timeIndex;
    return t;
}
void SetTimes(std::vector<DWORD> times) {
    g_times = std::move(times);
    g_timeIndex = 0;
}

std::vector<DWORD> g_sleeps;
void RecordSleep(DWORD ms) {
    g_sleeps.push_back(ms);
}

std::vector<std::string> g_log;

class TestApp : public CApplication {
public:
    TestApp() : CApplication("Test caption") { SetClock(ScriptedClock); }
    ~TestApp() override { g_log.push_back("deleted"); }
    bool Init(int iShow) override {
        g_log.push_back("init");
        return m_bInitOk && CApplication::Init(iShow);
    }
    bool Start() override {
        g_log.push_back("start");
        return true;
    }
    void Shutdown() override { g_log.push_back("shutdown"); }
    float GetMaxFrameTime() override { return 0.05f; }
    void Frame() override {
        CApplication::Frame();
        g_log.push_back("frame");
        if (++m_iFrames > 1000)  // a run that never ends fails instead of hanging
            PostQuitMessage(99);
    }
    bool OnMessage(const MSG& m) override {
        if (m.message >= WM_USER)
            g_log.push_back("msg " + std::to_string(m.message - WM_USER));
        return CApplication::OnMessage(m);
    }
    bool m_bInitOk = true;
    int m_iFrames = 0;
};

class Application : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWindowSystem();
        SetScriptedEventsOnly(true);
        g_log.clear();
        g_sleeps.clear();
        SetTimes({1000});
        WNDCLASSA wc{};
        wc.lpfnWndProc = ApplicationWindowProc;
        wc.lpszClassName = kApplicationClassName;
        ASSERT_NE(RegisterClassA(&wc), 0);
    }
    void TearDown() override {
        ResetWindowSystem();
        SetScriptedEventsOnly(false);
    }
};

TEST_F(Application, FrameTimeIsClampedAndSummed) {
    struct Case {
        const char* what;
        std::vector<DWORD> times;  // the first frame reads twice, each later one once
        float expectLast;
        float expectTotal;
    } cases[] = {
        {"first frame measures two readings", {1000, 1003}, 0.003f, 0.003f},
        {"300 ms advances by the clamp", {1000, 1000, 1300}, 0.05f, 0.05f},
        {"exactly the clamp stays", {1000, 1000, 1050}, 0.05f, 0.05f},
        {"under the clamp counts in full", {1000, 1000, 1020, 1050}, 0.03f, 0.05f},
        {"wrap of the millisecond counter", {0xFFFFFFF0u, 0xFFFFFFF0u, 0x00000010u}, 0.032f, 0.032f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestApp app;
        SetTimes(c.times);
        size_t frames = c.times.size() - 1;
        for (size_t i = 0; i < frames; ++i)
            app.Frame();
        EXPECT_NEAR(app.GetFrameTime(), c.expectLast, 1e-6f);
        EXPECT_NEAR(app.GetTotalTime(), c.expectTotal, 1e-6f);
    }
}

TEST_F(Application, WaitingMessagesAreAllHandledBeforeTheFrame) {
    TestApp app;
    RunApplication(nullptr, nullptr, SW_SHOWNORMAL);  // refused: an application exists
    ASSERT_TRUE(app.Init(SW_SHOWNORMAL));
    HWND hwnd = app.GetWindow()->GetHandle();
    for (int i = 1; i <= 3; ++i)
        PostMessageA(hwnd, WM_USER + i, 0, 0);
    g_log.clear();
    int code = -1;
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(app.PumpMessage(code));
    EXPECT_EQ(g_log, (std::vector<std::string>{"msg 1", "msg 2", "msg 3", "frame", "frame"}));

    // A flood still leaves frames running: one pass takes at most its bound.
    const int flood = CApplication::MAX_MESSAGES_PER_FRAME + 10;
    for (int i = 0; i < flood; ++i)
        PostMessageA(hwnd, WM_USER + 1, 0, 0);
    g_log.clear();
    ASSERT_TRUE(app.PumpMessage(code));
    ASSERT_EQ(g_log.size(), static_cast<size_t>(CApplication::MAX_MESSAGES_PER_FRAME) + 1);
    EXPECT_EQ(g_log.back(), "frame");
    g_log.clear();
    ASSERT_TRUE(app.PumpMessage(code));
    EXPECT_EQ(g_log.size(), 11u);
}

TEST_F(Application, QuitMessageEndsTheLoopWithItsCodeBeforeAFrame) {
    TestApp app;
    PostQuitMessage(7);
    int code = 0;
    EXPECT_FALSE(app.PumpMessage(code));
    EXPECT_EQ(code, 7);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(Application, WindowProcedureRoutesSystemKeysAndSizes) {
    TestApp app;
    ASSERT_TRUE(app.Init(SW_SHOWNORMAL));
    HWND hwnd = app.GetWindow()->GetHandle();
    // Alt alone, F10 and Alt+X are swallowed; the window lives on.
    int keys[][2] = {{VK_MENU, 1}, {VK_F10, 0}, {'X', 1}};
    for (auto& k : keys)
        PushScriptedEvent({ScriptedEvent::KeyDown, hwnd, k[0], k[1] != 0});
    int code = 0;
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(app.PumpMessage(code));
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_FALSE(app.IsQuitRequested());

    SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600));
    EXPECT_EQ(app.GetWindow()->GetWidth(), 800);
    EXPECT_EQ(app.GetWindow()->GetHeight(), 600);
    EXPECT_EQ(app.GetWindow()->GetInitialWidth(), 0);

    // Alt+F4 reaches the system: the window is destroyed and the loop ends with 0.
    PushScriptedEvent({ScriptedEvent::KeyDown, hwnd, VK_F4, true});
    code = -1;
    while (app.PumpMessage(code)) {
    }
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(app.IsQuitRequested());
    EXPECT_FALSE(IsWindow(hwnd));
}

TestApp* g_created = nullptr;
CApplication* CreateTestApp() {
    g_created = new TestApp;
    return g_created;
}
CApplication* CreateNothing() {
    return nullptr;
}

TEST_F(Application, EntryPointRunsTheWholeLifecycleUntilTheWindowCloses) {
    UnregisterClassA(kApplicationClassName, nullptr);
    PushScriptedEvent({ScriptedEvent::Close});
    int code = RunApplication(CreateTestApp, nullptr, SW_SHOWNORMAL);
    EXPECT_EQ(code, 0);
    ASSERT_GE(g_log.size(), 4u);
    EXPECT_EQ(g_log[0], "init");
    EXPECT_EQ(g_log[1], "start");
    EXPECT_EQ(g_log[g_log.size() - 2], "shutdown");
    EXPECT_EQ(g_log.back(), "deleted");
    EXPECT_EQ(CApplication::GetCurrent(), nullptr);
    // The class was unregistered: it can be registered again.
    WNDCLASSA wc{};
    wc.lpfnWndProc = ApplicationWindowProc;
    wc.lpszClassName = kApplicationClassName;
    EXPECT_NE(RegisterClassA(&wc), 0);

    EXPECT_EQ(RunApplication(CreateNothing, nullptr, SW_SHOWNORMAL), 0);
}

TEST_F(Application, FailedWindowSkipsTheLoopButStillShutsDown) {
    struct NoWindowApp : TestApp {
        NoWindowApp() { m_bInitOk = false; }
    };
    int code = RunApplication([]() -> CApplication* { return new NoWindowApp; }, nullptr, SW_SHOWNORMAL);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"init", "shutdown", "deleted"}));
}

// An input driver that records the window input it gets.
class RecordingInput : public CDriver, public IInputControl {
public:
    RecordingInput() : CDriver("CKartInputDriver") {}
    void OnKartStatus(int, int) override {}
    void OnKartLap(int, int, float, bool) override {}
    void OnNotice(bool) override {}
    void AddListener(InputListener*, std::int32_t) override {}
    void RemoveListener(InputListener*) override {}
    void SetKeyMap(const InputKeyMap&, int) override {}
    void Flush() override {}
    void Suspend() override {}
    void Resume() override {}
    void SetMouseLimits(std::int32_t, std::int32_t) override {}
    bool HasStarted() const override { return true; }
    void SetMousePosition(std::int32_t x, std::int32_t y) override { mouse.emplace_back(x, y); }
    void OnCharacter(std::uint8_t c) override { chars.push_back(c); }
    bool OnWindowMessage(unsigned int m, std::uintptr_t, std::intptr_t) override {
        messages.push_back(m);
        return m == WM_DEVICECHANGE;
    }
    void SetTextSink(InputTextSink*) override {}
    void ClearTextSink() override {}
    std::vector<std::pair<int, int>> mouse;
    std::vector<int> chars;
    std::vector<UINT> messages;
};

// A game flow stand-in that asks to quit on its third update.
class QuittingFlow : public CTaskState {
public:
    CTaskState* Update() override {
        GetRunner()->ConsumeTime(GetRunner()->GetBudget());
        if (++m_iUpdates == 3)
            CGameRoot::GetCurrent()->RequestQuit();
        return this;
    }
    int m_iUpdates = 0;
};

TEST_F(Application, QuitRequestedDuringAnUpdateEndsTheProgramAfterTheFrame) {
    auto flow = std::make_unique<QuittingFlow>();
    QuittingFlow* pFlow = flow.get();
    CKartApplication app("Kart", nullptr, std::move(flow));
    app.SetSleep(RecordSleep);
    std::vector<DWORD> times;
    for (DWORD t = 1000; t < 1200; t += 20)
        times.push_back(t);
    SetTimes(times);
    app.SetClock(ScriptedClock);
    ASSERT_TRUE(app.Init(SW_SHOWNORMAL));
    ASSERT_TRUE(app.Start());
    EXPECT_EQ(app.GetGameRoot()->GetModeRequest(), CGameRoot::REQUEST_MENU);
    EXPECT_EQ(app.GetGameRoot()->GetTaskList()->GetCount(), 1);
    int code = -1;
    int passes = 0;
    while (app.PumpMessage(code))
        ++passes;
    EXPECT_EQ(code, 0);
    EXPECT_EQ(app.GetGameRoot()->GetModeRequest(), CGameRoot::REQUEST_QUIT);
    // The quit comes in the third frame; the next pass takes WM_DESTROY and the WM_QUIT it
    // posts, and ends before another frame.
    EXPECT_EQ(pFlow->m_iUpdates, 3);
    EXPECT_EQ(passes, 3);
    app.Shutdown();
    EXPECT_EQ(app.GetGameRoot()->GetTaskList()->GetCount(), 0);
    EXPECT_EQ(pFlow->GetRunner(), nullptr);
}

TEST_F(Application, FrameCapSleepsShortFramesAndNetworkRoleLiftsTheClamp) {
    CKartApplication app("Kart", nullptr, nullptr);
    app.SetSleep(RecordSleep);
    app.SetClock(ScriptedClock);
    SetTimes({1000, 1000, 1004, 1014, 1314});
    app.Frame();  // 0 ms: sleeps 10
    app.Frame();  // 4 ms: sleeps 6
    app.Frame();  // 10 ms: no sleep
    app.Frame();  // 300 ms, clamped to 50: no sleep
    EXPECT_EQ(g_sleeps, (std::vector<DWORD>{10, 6}));
    EXPECT_NEAR(app.GetFrameTime(), 0.05f, 1e-6f);

    RoleNetwork* pkNet = new RoleNetwork;
    CDriverSet set([pkNet](int i) -> CDriver* { return i == CDriverSet::NETWORK ? pkNet : nullptr; });
    CKartApplication networked("Kart", &set, nullptr);
    networked.SetSleep(RecordSleep);
    networked.SetClock(ScriptedClock);
    SetTimes({1314});
    networked.Frame();
    pkNet->role = 1;
    SetTimes({1614});  // 300 ms after the last frame
    networked.Frame();
    EXPECT_NEAR(networked.GetFrameTime(), 0.3f, 1e-6f);
}

TEST_F(Application, WindowInputReachesTheInputDriver) {
    RecordingInput* pkInput = new RecordingInput;
    CDriverSet set([pkInput](int i) -> CDriver* { return i == CDriverSet::INPUT ? pkInput : nullptr; });
    CKartApplication app("Kart", &set, nullptr);
    app.SetSleep(RecordSleep);
    app.GetWindow()->SetSize(640, 480);
    auto& s_mouse = pkInput->mouse;
    auto& s_chars = pkInput->chars;
    auto& s_messages = pkInput->messages;
    EXPECT_FALSE(IsApplicationActive());  // cleared by the game root
    ASSERT_TRUE(app.Init(SW_SHOWNORMAL));
    EXPECT_TRUE(IsApplicationActive());   // the first showing activates
    HWND hwnd = app.GetWindow()->GetHandle();

    PushScriptedEvent({ScriptedEvent::MouseMove, hwnd, 0, false, false, 10, 30});
    PushScriptedEvent({ScriptedEvent::KeyDown, hwnd, 'K'});
    PushScriptedEvent({ScriptedEvent::FocusLost, hwnd});
    int code = 0;
    for (int i = 0; i < 5; ++i)
        app.PumpMessage(code);
    ASSERT_EQ(s_mouse.size(), 1u);
    EXPECT_EQ(s_mouse[0], (std::pair<int, int>{10, 450}));  // y from the client bottom
    EXPECT_EQ(s_chars, (std::vector<int>{'k'}));
    EXPECT_FALSE(IsApplicationActive());
    EXPECT_EQ(SendMessageA(hwnd, WM_DEVICECHANGE, 0, 0), 0);
    EXPECT_EQ(s_messages.back(), static_cast<UINT>(WM_DEVICECHANGE));
}

}  // namespace

namespace {

TEST_F(Application, MessageBoxIsCaptionedWithStringOneAndStaysOnTop) {
    char path[] = "/tmp/kart-local-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const char text[] = "1,Kart Caption\r\n901,Already running\r\n";
    ASSERT_EQ(write(fd, text, sizeof(text) - 1), static_cast<ssize_t>(sizeof(text) - 1));
    close(fd);
    ASSERT_TRUE(StringTable::GetInstance().Load(path));
    unlink(path);

    static std::string s_caption, s_text;
    static UINT s_type;
    KartMessageBoxPresenter old = KartSetMessageBoxPresenter([](const char* t, const char* c, UINT type) {
        s_text = t;
        s_caption = c;
        s_type = type;
        return IDOK;
    });
    EXPECT_EQ(ShowMessageBox(GetLocalText(901), MB_ICONERROR), IDOK);
    KartSetMessageBoxPresenter(old);
    StringTable::GetInstance().Clear();
    EXPECT_EQ(s_caption, "Kart Caption");
    EXPECT_EQ(s_text, "Already running");
    EXPECT_EQ(s_type, static_cast<UINT>(MB_ICONERROR | MB_TOPMOST | MB_SETFOREGROUND | MB_TASKMODAL));
}

}  // namespace
