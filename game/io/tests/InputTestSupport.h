// Fixture of the input tests: a scripted window with the focus, the DirectInput module,
// a kart input driver started on that window, and listeners that keep what they get.
#pragma once

#include "game/io/CKartInputDriver.h"
#include "game/io/LibraryCache.h"
#include "platform/dinput/DInputTesting.h"
#include "platform/win32/sdl/SdlWindow.h"
#include "platform/win32/windows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Every event, and the order in which listeners saw them across all listeners.
struct DeliveryLog {
    std::vector<std::pair<std::string, InputEvent>> kAll;
};

class RecordingListener : public InputListener {
public:
    RecordingListener(std::string kName, DeliveryLog* pkLog = nullptr) : m_kName(std::move(kName)), m_pkLog(pkLog) {}
    void OnInputEvent(const InputEvent* pkEvent) override {
        kEvents.push_back(*pkEvent);
        if (m_pkLog)
            m_pkLog->kAll.emplace_back(m_kName, *pkEvent);
        if (kOnEvent)
            kOnEvent(*pkEvent);
    }
    std::vector<InputEvent> kEvents;
    std::function<void(const InputEvent&)> kOnEvent;

private:
    std::string m_kName;
    DeliveryLog* m_pkLog;
};

class RecordingTextSink : public InputTextSink {
public:
    void OnCharacter(std::uint8_t ucCharacter) override { kCharacters.push_back(ucCharacter); }
    std::vector<std::uint8_t> kCharacters;
};

inline LRESULT InputTestWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// A scripted window system with the input layer registered and the test's window class;
// false when the class cannot be registered.
inline bool StartScriptedInput(const char* pcClass, WNDPROC pfnProc) {
    ResetWindowSystem();
    SetScriptedEventsOnly(true);
    RegisterDirectInputModule();
    WNDCLASSA wc{};
    wc.lpfnWndProc = pfnProc;
    wc.lpszClassName = pcClass;
    return RegisterClassA(&wc) != 0;
}

class InputFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(StartScriptedInput("Input Test", InputTestWindowProc));
        m_hWindow = CreateWindowExA(0, "Input Test", "input", WS_CAPTION, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                                    nullptr);
        ASSERT_NE(m_hWindow, nullptr);
        Focus(true);
    }

    void TearDown() override {
        m_pkDriver.reset();
        InputDeviceManager::DestroyInstance();
        LibraryCache::FreeAll();
        DInputTestDetachAllJoysticks();
        DInputTestPretendForceFeedback(false);
        ResetWindowSystem();
        SetScriptedEventsOnly(false);
    }

    // Gives the window the focus (or takes it) and delivers the activation message.
    void Focus(bool bFocus) {
        PushScriptedEvent({bFocus ? ScriptedEvent::FocusGained : ScriptedEvent::FocusLost, m_hWindow});
        MSG kMsg;
        while (PeekMessageA(&kMsg, nullptr, 0, 0, PM_REMOVE)) {
            if (m_pkDriver)
                m_pkDriver->OnWindowMessage(kMsg.message, kMsg.wParam, kMsg.lParam);
        }
    }

    // Starts the driver as the game does: started, flushed and resumed.
    void StartDriver() {
        m_pkDriver = std::make_unique<CKartInputDriver>();
        m_pkDriver->SetMouseLimits(640, 480);
        m_pkDriver->SetGameWindow(nullptr, m_hWindow);
        m_pkDriver->SetActiveQuery([this] { return m_bActive; });
        ASSERT_TRUE(m_pkDriver->Start());
        m_pkDriver->Flush();
        m_pkDriver->Resume();
    }

    // The input thread has read everything injected; then one game frame.
    void Frame() {
        ASSERT_TRUE(DInputTestWaitForReaders(5000));
        m_pkDriver->Update(0.0f);
    }

    // A key press and release (one item each on both keyboards).
    static void Tap(int iDik) {
        DInputTestKey(iDik, true);
        DInputTestKey(iDik, false);
    }

    HWND m_hWindow = nullptr;
    std::unique_ptr<CKartInputDriver> m_pkDriver;
    bool m_bActive = true;
};
