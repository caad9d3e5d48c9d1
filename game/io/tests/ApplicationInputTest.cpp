// The application's window input reaches the kart input driver: typed characters, the
// pointer position and activation messages, through the game's own message loop.
#include "game/io/tests/InputTestSupport.h"

#include "game/shell/CAppWindow.h"
#include "game/shell/CDriverSet.h"
#include "game/shell/CKartApplication.h"
#include "game/shell/CTaskState.h"

namespace {

void NoSleep(DWORD) {}

TEST(ApplicationInput, TheMessageLoopFeedsCharactersPointerAndActivation) {
    ResetWindowSystem();
    SetScriptedEventsOnly(true);
    RegisterDirectInputModule();
    WNDCLASSA wc{};
    wc.lpfnWndProc = ApplicationWindowProc;
    wc.lpszClassName = kApplicationClassName;
    ASSERT_NE(RegisterClassA(&wc), 0);
    {
        // The application reaches the input driver through the driver set.
        CDriverSet kSet([](int i) -> CDriver* { return i == CDriverSet::INPUT ? new CKartInputDriver : nullptr; });
        CKartInputDriver& kDriver = *static_cast<CKartInputDriver*>(kSet.Get(CDriverSet::INPUT));
        CKartApplication kApp("Kart", &kSet, nullptr);
        kApp.SetSleep(NoSleep);
        kApp.GetWindow()->SetSize(640, 480);
        ASSERT_TRUE(kApp.Init(SW_SHOWNORMAL));
        HWND hWindow = kApp.GetWindow()->GetHandle();
        kDriver.SetMouseLimits(640, 480);
        kDriver.SetGameWindow(nullptr, hWindow);
        ASSERT_TRUE(kDriver.Start());
        kDriver.Flush();
        kDriver.Resume();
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
    InputDeviceManager::DestroyInstance();
    LibraryCache::FreeAll();
    ResetWindowSystem();
    SetScriptedEventsOnly(false);
}

}  // namespace
