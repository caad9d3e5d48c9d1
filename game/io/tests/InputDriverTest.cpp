// The input driver from injected device data to listeners: queue cap, delivery order and
// filters, keyboards, mouse, characters, flush and suspend.
#include "game/io/tests/InputTestSupport.h"

#include <chrono>
#include <string>
#include <thread>

namespace {

constexpr int kDikReturn = 28;
constexpr int kDikEscape = 1;
constexpr int kDikA = 30;

InputKeyMap MenuKeys() {
    return InputKeyMap{{28, 11}, {156, 11}, {1, 10}, {57, 8}};
}

class InputDriverTest : public InputFixture {};

TEST_F(InputDriverTest, QueueHoldsAt255AndLosesLaterEventsAndTheFrameMouseMove) {
    StartDriver();
    RecordingListener kAll("all");
    m_pkDriver->AddListener(&kAll, InputEvent::KIND_ALL);
    // 64 taps give 4 events each (press and release on both keyboards): 256 in all. The
    // device buffers hold 16 items, so the taps go in batches the thread reads in turn.
    for (int iBatch = 0; iBatch < 8; ++iBatch) {
        for (int i = 0; i < 8; ++i)
            Tap(kDikA);
        ASSERT_TRUE(DInputTestWaitForReaders(5000));
    }
    DInputTestMouseMove(3, 4);
    Frame();
    ASSERT_EQ(kAll.kEvents.size(), InputDriver::QUEUE_LIMIT);
    for (const InputEvent& kEvent : kAll.kEvents)
        EXPECT_NE(kEvent.deviceKind, InputEvent::KIND_MOUSE);
    // The next frame starts with an empty queue.
    kAll.kEvents.clear();
    Tap(kDikA);
    Frame();
    EXPECT_EQ(kAll.kEvents.size(), 4u);
}

TEST_F(InputDriverTest, EachListenerGetsItsEventsInQueueOrderBeforeTheNext) {
    StartDriver();
    m_pkDriver->SetKeyMap(MenuKeys(), InputEvent::KIND_KEYBOARD_2);
    m_pkDriver->SetKeyMap(InputKeyMap{{0, 11}}, InputEvent::KIND_MOUSE);
    DeliveryLog kLog;
    RecordingListener kFirst("first", &kLog);
    RecordingListener kMenu("menu", &kLog);
    RecordingListener kMouse("mouse", &kLog);
    RecordingListener kTwice("twice", &kLog);
    m_pkDriver->AddListener(&kFirst, InputEvent::KIND_ALL);
    m_pkDriver->AddListener(&kFirst, InputEvent::KIND_ALL);  // same filter: listed once
    m_pkDriver->AddListener(&kMenu, InputEvent::KIND_KEYBOARD_2);
    m_pkDriver->AddListener(&kMouse, InputEvent::KIND_MOUSE);
    m_pkDriver->AddListener(&kTwice, InputEvent::KIND_KEYBOARD_1);
    m_pkDriver->AddListener(&kTwice, InputEvent::KIND_ALL);  // another filter: listed twice, filter 4
    EXPECT_EQ(m_pkDriver->GetListenerCount(), 5u);
    EXPECT_EQ(kTwice.m_iFilter, InputEvent::KIND_ALL);

    DInputTestKey(kDikReturn, true);
    ASSERT_TRUE(DInputTestWaitForReaders(5000));
    DInputTestMouseButton(0, true);
    DInputTestKey(kDikA, true);
    Frame();

    struct Case {
        const char* pcListener;
        std::vector<std::tuple<int, int, int>> kExpected;  // kind, code, action
    };
    // The mouse button's callback may run before or after the second key's: the queue
    // order is the order the input thread read them in, so compare against the queue.
    std::vector<std::tuple<int, int, int>> kQueue;
    for (const InputEvent& kEvent : kFirst.kEvents)
        kQueue.emplace_back(kEvent.deviceKind, kEvent.code, kEvent.action);
    ASSERT_EQ(kQueue.size(), 5u);
    EXPECT_EQ(kQueue[0], std::make_tuple(1, kDikReturn, 0));   // no entry in map 1: action 0
    EXPECT_EQ(kQueue[1], std::make_tuple(2, kDikReturn, 11));  // kind 1 read before kind 2
    auto filtered = [&](int iKind) {
        std::vector<std::tuple<int, int, int>> kOut;
        for (const auto& kEntry : kQueue)
            if (iKind == InputEvent::KIND_ALL || std::get<0>(kEntry) == iKind)
                kOut.push_back(kEntry);
        return kOut;
    };
    std::vector<std::tuple<int, int, int>> kTwiceExpected = filtered(InputEvent::KIND_ALL);
    kTwiceExpected.insert(kTwiceExpected.end(), kQueue.begin(), kQueue.end());
    const Case kCases[] = {
        {"menu", filtered(InputEvent::KIND_KEYBOARD_2)},
        {"mouse", {std::make_tuple(0, 0, 11)}},
        {"twice", kTwiceExpected},
    };
    for (const Case& kCase : kCases) {
        std::vector<std::tuple<int, int, int>> kGot;
        for (const auto& [kName, kEvent] : kLog.kAll)
            if (kName == kCase.pcListener)
                kGot.emplace_back(kEvent.deviceKind, kEvent.code, kEvent.action);
        EXPECT_EQ(kGot, kCase.kExpected) << kCase.pcListener;
    }
    // A listener sees all its events of the frame before the next listener sees any.
    std::vector<std::string> kRuns;
    for (const auto& [kName, kEvent] : kLog.kAll)
        if (kRuns.empty() || kRuns.back() != kName)
            kRuns.push_back(kName);
    EXPECT_EQ(kRuns, (std::vector<std::string>{"first", "menu", "mouse", "twice"}));
    // The mouse button carries the pointer position (y upwards) and state 1.
    m_pkDriver->SetMousePosition(700, -5);
    EXPECT_EQ(m_pkDriver->GetMouseX(), 640);
    EXPECT_EQ(m_pkDriver->GetMouseY(), 0);
}

TEST_F(InputDriverTest, MouseMovesMakeOneEventPerFrameWithTheLastWheelValue) {
    StartDriver();
    RecordingListener kMouse("mouse");
    m_pkDriver->AddListener(&kMouse, InputEvent::KIND_MOUSE);
    m_pkDriver->SetMousePosition(100, 200);
    struct Case {
        std::vector<std::pair<char, int>> kSteps;  // 'm' move, 'w' wheel notches
        int iEvents;
        int iZ;
    };
    const Case kCases[] = {
        {{{'m', 1}, {'m', 2}, {'m', 3}}, 1, 0},
        {{{'w', 1}}, 1, 120},
        {{{'w', -2}, {'m', 5}}, 1, 0},
        {{{'m', 1}, {'w', 1}}, 1, 120},
        {{}, 0, 0},
    };
    for (const Case& kCase : kCases) {
        kMouse.kEvents.clear();
        for (auto [cKind, iValue] : kCase.kSteps) {
            if (cKind == 'm')
                DInputTestMouseMove(iValue, iValue);
            else
                DInputTestMouseWheel(iValue);
        }
        Frame();
        ASSERT_EQ(static_cast<int>(kMouse.kEvents.size()), kCase.iEvents);
        if (kCase.iEvents) {
            const InputEvent& kEvent = kMouse.kEvents[0];
            EXPECT_EQ(kEvent.z, kCase.iZ);
            EXPECT_EQ(kEvent.state, InputEvent::MOVED);
            EXPECT_EQ(kEvent.code, 0);
            EXPECT_EQ(kEvent.x, 100);
            EXPECT_EQ(kEvent.y, 200);
            EXPECT_EQ(kEvent.axisIndex, InputEvent::NO_AXIS);
        }
    }
}

TEST_F(InputDriverTest, EveryCharacterTypedBeforeAFrameReachesTheTextSinkInOrder) {
    StartDriver();
    RecordingTextSink kSink;
    m_pkDriver->SetTextSink(&kSink);
    for (char c : std::string("Ann"))
        m_pkDriver->OnCharacter(static_cast<std::uint8_t>(c));
    Frame();
    Frame();
    EXPECT_EQ(kSink.kCharacters, (std::vector<std::uint8_t>{'A', 'n', 'n'}));
    // Typed while suspended, flushed, or without a sink: lost.
    m_pkDriver->Suspend();
    m_pkDriver->OnCharacter('c');
    m_pkDriver->Resume();
    Frame();
    m_pkDriver->OnCharacter('f');
    m_pkDriver->Flush();
    Frame();
    m_pkDriver->ClearTextSink();
    m_pkDriver->OnCharacter('d');
    Frame();
    EXPECT_EQ(kSink.kCharacters, (std::vector<std::uint8_t>{'A', 'n', 'n'}));
    // A burst beyond the bound keeps its first characters.
    m_pkDriver->SetTextSink(&kSink);
    kSink.kCharacters.clear();
    for (std::size_t i = 0; i < InputDriver::PENDING_CHARACTER_LIMIT + 5; ++i)
        m_pkDriver->OnCharacter(static_cast<std::uint8_t>('a' + i % 26));
    Frame();
    ASSERT_EQ(kSink.kCharacters.size(), InputDriver::PENDING_CHARACTER_LIMIT);
    EXPECT_EQ(kSink.kCharacters.front(), 'a');
}

TEST_F(InputDriverTest, SuspendedInputDeliversNothingAndFlushDropsWhatWasBuffered) {
    StartDriver();
    RecordingListener kAll("all");
    m_pkDriver->AddListener(&kAll, InputEvent::KIND_ALL);
    // While suspended the callbacks leave the items in the devices; a flush drops them, so
    // a key pressed during loading never reaches the next mode.
    m_pkDriver->Suspend();
    Tap(kDikEscape);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the thread has had its turn
    m_pkDriver->Update(0.0f);
    EXPECT_TRUE(kAll.kEvents.empty());
    EXPECT_EQ(DInputTestBufferedItems(), 4);
    m_pkDriver->Flush();
    EXPECT_EQ(DInputTestBufferedItems(), 0);
    m_pkDriver->Resume();
    Tap(kDikA);
    Frame();
    ASSERT_EQ(kAll.kEvents.size(), 4u);
    for (const InputEvent& kEvent : kAll.kEvents)
        EXPECT_EQ(kEvent.code, kDikA);
    // Flushed events already queued are gone too.
    kAll.kEvents.clear();
    Tap(kDikA);
    ASSERT_TRUE(DInputTestWaitForReaders(5000));
    m_pkDriver->Flush();
    m_pkDriver->Update(0.0f);
    EXPECT_TRUE(kAll.kEvents.empty());
}

TEST_F(InputDriverTest, AFlushFromAListenerEndsTheFrameForTheListenersAfterIt) {
    StartDriver();
    RecordingListener kFlusher("flusher");
    RecordingListener kLater("later");
    kFlusher.kOnEvent = [this](const InputEvent&) { m_pkDriver->Flush(); };
    m_pkDriver->AddListener(&kFlusher, InputEvent::KIND_ALL);
    m_pkDriver->AddListener(&kLater, InputEvent::KIND_ALL);
    Tap(kDikA);
    Frame();
    EXPECT_EQ(kFlusher.kEvents.size(), 1u);
    EXPECT_TRUE(kLater.kEvents.empty());
}

TEST_F(InputDriverTest, AListenerRemovedDuringDeliveryGetsNothingMore) {
    StartDriver();
    RecordingListener kRemover("remover");
    RecordingListener kRemoved("removed");
    kRemover.kOnEvent = [&](const InputEvent&) { m_pkDriver->RemoveListener(&kRemoved); };
    m_pkDriver->AddListener(&kRemover, InputEvent::KIND_ALL);
    m_pkDriver->AddListener(&kRemoved, InputEvent::KIND_ALL);
    Tap(kDikA);
    Frame();
    EXPECT_TRUE(kRemoved.kEvents.empty());
    EXPECT_EQ(m_pkDriver->GetListenerCount(), 1u);
}

TEST_F(InputDriverTest, KeysReachNoDeviceWhileTheWindowHasNoFocus) {
    StartDriver();
    RecordingListener kAll("all");
    m_pkDriver->AddListener(&kAll, InputEvent::KIND_ALL);
    Focus(false);
    Tap(kDikA);
    Frame();
    EXPECT_TRUE(kAll.kEvents.empty());
    // Activation acquires the devices again.
    Focus(true);
    Tap(kDikA);
    Frame();
    EXPECT_EQ(kAll.kEvents.size(), 4u);
}

TEST_F(InputDriverTest, KeyboardRecordsTranslateByOffsetAndScanCode255IsNoKey) {
    StartDriver();
    KeyboardDevice* pkKeyboard = InputDeviceManager::GetInstance().GetFirstKeyboard();
    struct Case {
        DWORD dwOffset;
        DWORD dwData;
        std::int32_t iKind;
        std::int32_t iObject;
        std::int32_t iValue;
    };
    const Case kCases[] = {
        {28, 0x80, InputDeviceItem::KIND_BUTTON, 28, 1},
        {156, 0, InputDeviceItem::KIND_BUTTON, 156, 0},
        {254, 0x80, InputDeviceItem::KIND_BUTTON, 254, 1},
        {255, 0x80, InputDeviceItem::KIND_OTHER, 0, 0x80},
    };
    for (const Case& kCase : kCases) {
        InputDeviceItem kItem;
        pkKeyboard->TranslateItem(DIDEVICEOBJECTDATA{kCase.dwOffset, kCase.dwData, 5, 7}, kItem);
        EXPECT_EQ(kItem.iKind, kCase.iKind) << kCase.dwOffset;
        EXPECT_EQ(kItem.iObject, kCase.iObject) << kCase.dwOffset;
        EXPECT_EQ(kItem.iValue, kCase.iValue) << kCase.dwOffset;
        EXPECT_EQ(kItem.uiSequence, 7u);
        EXPECT_EQ(kItem.uiTimeStamp, 5u);
    }
    EXPECT_EQ(pkKeyboard->GetDeviceClass(), InputDevice::CLASS_KEYBOARD);
    EXPECT_EQ(pkKeyboard->GetAxis(0).fScale, InputDevice::DEGENERATE_SCALE);
    EXPECT_EQ(InputDeviceManager::GetInstance().GetMouse()->GetDeviceType(), 1);
}

TEST_F(InputDriverTest, StartFailsWithoutDirectInput) {
    KartUnregisterBuiltInModule("dinput.dll");
    CKartInputDriver kDriver;
    kDriver.SetGameWindow(nullptr, m_hWindow);
    EXPECT_FALSE(kDriver.Start());
    EXPECT_FALSE(kDriver.IsInitialised());
}

TEST_F(InputDriverTest, StopEndsTheThreadAndAStartAgainWorks) {
    StartDriver();
    InputDeviceManager& kManager = InputDeviceManager::GetInstance();
    EXPECT_TRUE(kManager.HasThread());
    m_pkDriver->Stop();
    EXPECT_FALSE(kManager.HasThread());
    EXPECT_EQ(kManager.GetUsedSlots(), InputDeviceManager::FIRST_DEVICE_SLOT);
    ASSERT_TRUE(m_pkDriver->Start());
    m_pkDriver->Flush();
    m_pkDriver->Resume();
    RecordingListener kAll("all");
    m_pkDriver->AddListener(&kAll, InputEvent::KIND_ALL);
    Tap(kDikA);
    Frame();
    EXPECT_EQ(kAll.kEvents.size(), 4u);
}

// A program made again in the same process has a new window: the devices of the window
// that is gone are made anew for it, and its keys arrive.
TEST_F(InputDriverTest, AStartOnAnotherWindowTakesThatWindowsInput) {
    StartDriver();
    m_pkDriver->Stop();
    m_pkDriver.reset();
    ASSERT_TRUE(DestroyWindow(m_hWindow));
    m_hWindow = CreateWindowExA(0, "Input Test", "input 2", WS_CAPTION, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                                nullptr);
    ASSERT_NE(m_hWindow, nullptr);
    Focus(true);
    StartDriver();
    EXPECT_EQ(InputDeviceManager::GetInstance().GetWindow(), m_hWindow);
    RecordingListener kAll("all");
    m_pkDriver->AddListener(&kAll, InputEvent::KIND_ALL);
    Tap(kDikA);
    Frame();
    EXPECT_EQ(kAll.kEvents.size(), 4u);
}

// The thread waits on the slots in use wherever they are: with the mouse's slot (the
// lowest) freed, the keyboards in the slots above it still wake it, and a new binding
// takes the freed slot.
TEST_F(InputDriverTest, FreeingALowSlotKeepsTheOthersWatchedAndIsReused) {
    StartDriver();
    RecordingListener kAll("all");
    m_pkDriver->AddListener(&kAll, InputEvent::KIND_ALL);
    InputDeviceManager& kManager = InputDeviceManager::GetInstance();
    int iMouseSlot = kManager.SlotOf(kManager.GetMouse());
    ASSERT_EQ(iMouseSlot, InputDeviceManager::FIRST_DEVICE_SLOT);
    kManager.SetDeviceCallback(kManager.GetMouse(), nullptr);
    Tap(kDikA);
    Frame();
    EXPECT_EQ(kAll.kEvents.size(), 4u);
    EXPECT_EQ(kManager.GetWaitFailures(), 0);
    kManager.SetDeviceCallback(kManager.GetMouse(), [](DInputDevice*, void*) {}, nullptr);
    EXPECT_EQ(kManager.SlotOf(kManager.GetMouse()), iMouseSlot);
}

}  // namespace
