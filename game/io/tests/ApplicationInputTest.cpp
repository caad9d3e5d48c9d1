// The application's window input reaches the kart input driver: typed characters, the
// pointer position and activation messages, through the game's own message loop.
#include "game/io/tests/InputTestSupport.h"

#include "game/shell/CAppWindow.h"
#include "game/shell/CDriverSet.h"
#include "game/shell/CKartApplication.h"
#include "game/shell/CTaskState.h"

#include <memory>
#include <tuple>

namespace {

void NoSleep(DWORD) {}

// The game's application and its kart input driver on a scripted window, as the program
// makes them.
class ApplicationInput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(StartScriptedInput(kApplicationClassName, ApplicationWindowProc));
        // The application reaches the input driver through the driver set.
        m_pkSet = std::make_unique<CDriverSet>(
            [](int i) -> CDriver* { return i == CDriverSet::INPUT ? new CKartInputDriver : nullptr; });
        m_pkDriver = static_cast<CKartInputDriver*>(m_pkSet->Get(CDriverSet::INPUT));
        m_pkApp = std::make_unique<CKartApplication>("Kart", m_pkSet.get(), nullptr);
        m_pkApp->SetSleep(NoSleep);
        m_pkApp->GetWindow()->SetSize(640, 480);
        ASSERT_TRUE(m_pkApp->Init(SW_SHOWNORMAL));
        m_hWindow = m_pkApp->GetWindow()->GetHandle();
        m_pkDriver->SetMouseLimits(640, 480);
        m_pkDriver->SetGameWindow(nullptr, m_hWindow);
        ASSERT_TRUE(m_pkDriver->Start());
        m_pkDriver->Flush();
        m_pkDriver->Resume();
    }
    void TearDown() override {
        if (m_pkDriver && m_pkDriver->IsInitialised())
            m_pkDriver->Stop();
        m_pkApp.reset();
        m_pkSet.reset();
        InputDeviceManager::DestroyInstance();
        LibraryCache::FreeAll();
        ResetWindowSystem();
        SetScriptedEventsOnly(false);
    }
    // One pass of the message loop: every waiting window message is handled.
    void PumpOnce() {
        int iCode = 0;
        m_pkApp->PumpMessage(iCode);
    }

    std::unique_ptr<CDriverSet> m_pkSet;
    std::unique_ptr<CKartApplication> m_pkApp;
    CKartInputDriver* m_pkDriver = nullptr;
    HWND m_hWindow = nullptr;
};

TEST_F(ApplicationInput, TheMessageLoopFeedsCharactersPointerAndActivation) {
    {
        CKartInputDriver& kDriver = *m_pkDriver;
        CKartApplication& kApp = *m_pkApp;
        HWND hWindow = m_hWindow;
        RecordingTextSink kSink;
        kDriver.SetTextSink(&kSink);
        RecordingListener kKeys("keys");
        kDriver.AddListener(&kKeys, InputEvent::KIND_KEYBOARD_2);

        PushScriptedEvent({ScriptedEvent::MouseMove, hWindow, 0, false, false, 10, 30});
        PushScriptedEvent({ScriptedEvent::KeyDown, hWindow, 'K'});
        int iCode = 0;
        for (int i = 0; i < 4; ++i)
            kApp.PumpMessage(iCode);
        ASSERT_TRUE(DInputTestWaitForReaders(5000));
        kDriver.Update(0.0f);
        EXPECT_EQ(kSink.kCharacters, (std::vector<std::uint8_t>{'k'}));
        EXPECT_EQ(kDriver.GetMouseX(), 10);
        EXPECT_EQ(kDriver.GetMouseY(), 450);

        // A name typed faster than the frames run: one pass of the loop takes every key
        // message and every character reaches the text sink, in order.
        kSink.kCharacters.clear();
        const int aiKeys[][2] = {{VK_SHIFT, 1}, {'A', 1}, {'A', 0}, {VK_SHIFT, 0},
                                 {'N', 1},      {'N', 0}, {'N', 1}, {'N', 0}};
        for (const auto& aiKey : aiKeys)
            PushScriptedEvent({aiKey[1] ? ScriptedEvent::KeyDown : ScriptedEvent::KeyUp, hWindow, aiKey[0]});
        kApp.PumpMessage(iCode);
        kDriver.Update(0.0f);
        EXPECT_EQ(kSink.kCharacters, (std::vector<std::uint8_t>{'A', 'n', 'n'}));

        // A key pressed while the window has no focus is lost; the activation message
        // acquires the devices again.
        kKeys.kEvents.clear();
        PushScriptedEvent({ScriptedEvent::FocusLost, hWindow});
        for (int i = 0; i < 2; ++i)
            kApp.PumpMessage(iCode);
        DInputTestKey(30, true);
        PushScriptedEvent({ScriptedEvent::FocusGained, hWindow});
        for (int i = 0; i < 2; ++i)
            kApp.PumpMessage(iCode);
        DInputTestKey(31, true);
        ASSERT_TRUE(DInputTestWaitForReaders(5000));
        kDriver.Update(0.0f);
        ASSERT_EQ(kKeys.kEvents.size(), 1u);
        EXPECT_EQ(kKeys.kEvents[0].code, 31);
        kDriver.Stop();
    }
}

// A pointer move and a click in one slow frame: the device reports the button on the input
// thread at once, before the frame handles the window messages that moved the pointer. The
// button events still land where the pointer was when the button went down and up (not
// where it was before, nor where it went after), and in the frame they happened even when
// the input thread has not read them yet.
TEST_F(ApplicationInput, AButtonActsWhereThePointerWasWhenItWentDownAndUp) {
    m_pkDriver->SetKeyMap(InputKeyMap{{0, 11}}, InputEvent::KIND_MOUSE);
    RecordingListener kMouse("mouse");
    m_pkDriver->AddListener(&kMouse, InputEvent::KIND_MOUSE);
    auto window = [this](ScriptedEvent::Kind eKind, int iX, int iY) {
        ScriptedEvent kEvent{eKind, m_hWindow};
        kEvent.x = iX;
        kEvent.y = iY;
        kEvent.button = 1;
        PushScriptedEvent(kEvent);
    };
    window(ScriptedEvent::MouseMove, 10, 30);
    PumpOnce();
    m_pkDriver->Update(0.0f);
    kMouse.kEvents.clear();

    using Seen = std::tuple<int, int, int>;  // state, x, y (y upwards)
    auto seen = [&] {
        std::vector<Seen> kSeen;
        for (const InputEvent& kEvent : kMouse.kEvents)
            kSeen.emplace_back(kEvent.state, kEvent.x, kEvent.y);
        kMouse.kEvents.clear();
        return kSeen;
    };
    const std::vector<Seen> kExpected = {
        {InputEvent::PRESSED, 300, 280}, {InputEvent::RELEASED, 300, 280}, {InputEvent::MOVED, 500, 380}};

    // The device's button items are read before the frame (the input thread woke at once).
    window(ScriptedEvent::MouseMove, 300, 200);
    window(ScriptedEvent::ButtonDown, 300, 200);
    DInputTestMouseButton(0, true);
    ASSERT_TRUE(DInputTestWaitForReaders(5000));
    window(ScriptedEvent::ButtonUp, 300, 200);
    window(ScriptedEvent::MouseMove, 500, 100);
    DInputTestMouseButton(0, false);
    DInputTestMouseMove(1, 0);
    ASSERT_TRUE(DInputTestWaitForReaders(5000));
    PumpOnce();
    m_pkDriver->Update(0.0f);
    EXPECT_EQ(seen(), kExpected);

    // The input thread busy (it cannot take the input mutex): the frame reads them itself.
    window(ScriptedEvent::MouseMove, 10, 30);
    PumpOnce();
    m_pkDriver->Update(0.0f);
    seen();
    ASSERT_TRUE(m_pkDriver->LockInput());
    window(ScriptedEvent::MouseMove, 300, 200);
    window(ScriptedEvent::ButtonDown, 300, 200);
    DInputTestMouseButton(0, true);
    window(ScriptedEvent::ButtonUp, 300, 200);
    window(ScriptedEvent::MouseMove, 500, 100);
    DInputTestMouseButton(0, false);
    DInputTestMouseMove(1, 0);
    PumpOnce();
    m_pkDriver->Update(0.0f);
    m_pkDriver->UnlockInput();
    EXPECT_EQ(seen(), kExpected);
    ASSERT_TRUE(DInputTestWaitForReaders(5000));
    m_pkDriver->Update(0.0f);
    EXPECT_EQ(seen(), std::vector<Seen>{});
}

}  // namespace
