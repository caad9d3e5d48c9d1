// The DirectInput layer on SDL: scan codes, devices fed by the shared pump, axis ranges
// with dead zone and saturation, buffers, acquisition with the focus, unplugged devices.
#include "platform/dinput/DInputKeyTable.h"
#include "platform/dinput/DInputTesting.h"
#include "platform/dinput/dinput.h"
#include "platform/win32/sdl/SdlWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

LRESULT TestProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class DirectInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWindowSystem();
        SetScriptedEventsOnly(true);
        WNDCLASSA wc{};
        wc.lpfnWndProc = TestProc;
        wc.lpszClassName = "DInput Test";
        ASSERT_NE(RegisterClassA(&wc), 0);
        m_hWindow = CreateWindowExA(0, "DInput Test", "", WS_CAPTION, 0, 0, 320, 200, nullptr, nullptr, nullptr, nullptr);
        void* pv = nullptr;
        ASSERT_EQ(DirectInputCreateEx(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput7A, &pv, nullptr), DI_OK);
        m_pkInput = static_cast<IDirectInput7A*>(pv);
    }
    void TearDown() override {
        for (IDirectInputDevice7A* pkDevice : m_kDevices)
            pkDevice->Release();
        m_pkInput->Release();
        DInputTestDetachAllJoysticks();
        ResetWindowSystem();
        SetScriptedEventsOnly(false);
    }

    void Focus(bool bOn) {
        PushScriptedEvent({bOn ? ScriptedEvent::FocusGained : ScriptedEvent::FocusLost, m_hWindow});
        MSG kMsg;
        while (PeekMessageA(&kMsg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    IDirectInputDevice7A* Create(const GUID& kGuid, const DIDATAFORMAT& kFormat, DWORD dwBuffer = 16) {
        void* pv = nullptr;
        EXPECT_EQ(m_pkInput->CreateDeviceEx(kGuid, IID_IDirectInputDevice7A, &pv, nullptr), DI_OK);
        auto* pkDevice = static_cast<IDirectInputDevice7A*>(pv);
        if (!pkDevice)
            return nullptr;
        m_kDevices.push_back(pkDevice);
        EXPECT_EQ(pkDevice->SetDataFormat(&kFormat), DI_OK);
        DIPROPDWORD kSize{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, dwBuffer};
        EXPECT_EQ(pkDevice->SetProperty(DIPROP_BUFFERSIZE, &kSize.diph), DI_OK);
        return pkDevice;
    }

    // The first joystick the layer lists.
    IDirectInputDevice7A* Joystick() {
        std::vector<DIDEVICEINSTANCEA> kFound;
        m_pkInput->EnumDevices(DIDEVTYPE_JOYSTICK, [](LPCDIDEVICEINSTANCEA pk, LPVOID pv) {
            static_cast<std::vector<DIDEVICEINSTANCEA>*>(pv)->push_back(*pk);
            return DIENUM_CONTINUE;
        }, &kFound, DIEDFL_ATTACHEDONLY);
        EXPECT_EQ(kFound.size(), 1u);
        if (kFound.empty())
            return nullptr;
        return Create(kFound[0].guidInstance, c_dfDIJoystick2);
    }

    static std::vector<DIDEVICEOBJECTDATA> Read(IDirectInputDevice7A* pkDevice, HRESULT* phr = nullptr) {
        std::vector<DIDEVICEOBJECTDATA> kItems(64);
        DWORD dwCount = 64;
        HRESULT hr = pkDevice->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), kItems.data(), &dwCount, 0);
        if (phr)
            *phr = hr;
        kItems.resize(FAILED(hr) ? 0 : dwCount);
        return kItems;
    }

    HWND m_hWindow = nullptr;
    IDirectInput7A* m_pkInput = nullptr;
    std::vector<IDirectInputDevice7A*> m_kDevices;
};

TEST(DInputKeyTable, ScanCodesTheGameStores) {
    struct Case {
        int iSdl;
        int iDik;
    };
    const Case kCases[] = {
        {SDL_SCANCODE_RETURN, 28}, {SDL_SCANCODE_KP_ENTER, 156}, {SDL_SCANCODE_ESCAPE, 1}, {SDL_SCANCODE_SPACE, 57},
        {SDL_SCANCODE_UP, 200},    {SDL_SCANCODE_LEFT, 203},     {SDL_SCANCODE_RIGHT, 205}, {SDL_SCANCODE_DOWN, 208},
        {SDL_SCANCODE_D, 32},      {SDL_SCANCODE_Z, 44},         {SDL_SCANCODE_LALT, 56},   {SDL_SCANCODE_C, 46},
        {SDL_SCANCODE_RCTRL, 157}, {SDL_SCANCODE_RALT, 184},     {SDL_SCANCODE_KP_DIVIDE, 181},
        {SDL_SCANCODE_UNKNOWN, 0}, {-1, 0},                      {SDL_NUM_SCANCODES, 0},
    };
    for (const Case& kCase : kCases)
        EXPECT_EQ(DikOfSdlScancode(kCase.iSdl), kCase.iDik) << kCase.iSdl;
}

TEST(DInputModule, TheModuleIsFoundByNameInAnyCase) {
    RegisterDirectInputModule();
    HMODULE hModule = LoadLibraryA("DINPUT.DLL");
    ASSERT_NE(hModule, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(hModule, "DirectInputCreateEx")),
              reinterpret_cast<void*>(&DirectInputCreateEx));
    EXPECT_EQ(GetProcAddress(hModule, "DirectInputCreate"), nullptr);
    EXPECT_TRUE(FreeLibrary(hModule));
    EXPECT_EQ(LoadLibraryA("dinput8.dll"), nullptr);
}

TEST_F(DirectInputTest, JoystickAxesGetTheRangeDeadZoneAndSaturation) {
    int iIndex = DInputTestAttachJoystick(1, 3, 4, "Wheel");
    ASSERT_GE(iIndex, 0);
    IDirectInputDevice7A* pkJoystick = Joystick();
    ASSERT_NE(pkJoystick, nullptr);
    DIDEVICEINSTANCEA kInfo{};
    kInfo.dwSize = sizeof(kInfo);
    pkJoystick->GetDeviceInfo(&kInfo);
    EXPECT_EQ(GET_DIDEVICE_TYPE(kInfo.dwDevType), DIDEVTYPE_JOYSTICK);
    EXPECT_EQ(GET_DIDEVICE_SUBTYPE(kInfo.dwDevType), DIDEVTYPEJOYSTICK_WHEEL);
    for (DWORD dwAxis : {0u, 4u}) {
        DIPROPDWORD kDead{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), dwAxis, DIPH_BYOFFSET}, 200};
        DIPROPDWORD kSat{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), dwAxis, DIPH_BYOFFSET}, 9000};
        ASSERT_EQ(pkJoystick->SetProperty(DIPROP_DEADZONE, &kDead.diph), DI_OK);
        ASSERT_EQ(pkJoystick->SetProperty(DIPROP_SATURATION, &kSat.diph), DI_OK);
    }
    // Axis Y reports -1000..1000.
    DIPROPRANGE kRange{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), 4, DIPH_BYOFFSET}, -1000, 1000};
    ASSERT_EQ(pkJoystick->SetProperty(DIPROP_RANGE, &kRange.diph), DI_OK);
    ASSERT_EQ(pkJoystick->SetCooperativeLevel(m_hWindow, DISCL_BACKGROUND | DISCL_NONEXCLUSIVE), DI_OK);
    ASSERT_EQ(pkJoystick->Acquire(), DI_OK);
    struct Case {
        int iAxis;
        int iSdl;
        LONG lExpected;
    };
    const Case kCases[] = {
        {0, -32768, 0},     {0, 32767, 65535},  {0, 29500, 65535},  // past 90 %: the end
        {0, 600, 32767},    // inside 2 %: exactly the centre
        {0, -16384, 14895}, // half way: scaled between the dead zone and the saturation
        {1, -32768, -1000}, {1, 300, 0},        {1, 16384, 545},
    };
    for (const Case& kCase : kCases) {
        ASSERT_TRUE(DInputTestJoystickAxis(iIndex, kCase.iAxis, kCase.iSdl));
        DIJOYSTATE2 kState{};
        ASSERT_EQ(pkJoystick->GetDeviceState(sizeof(kState), &kState), DI_OK);
        EXPECT_EQ(kCase.iAxis == 0 ? kState.lX : kState.lY, kCase.lExpected) << kCase.iSdl;
    }
    // The items say the same, at the axes' offsets; an unchanged value makes none.
    std::vector<DIDEVICEOBJECTDATA> kItems = Read(pkJoystick);
    ASSERT_FALSE(kItems.empty());
    EXPECT_EQ(kItems.back().dwOfs, 4u);
    EXPECT_EQ(static_cast<LONG>(kItems.back().dwData), 545);
    ASSERT_TRUE(DInputTestJoystickButton(iIndex, 3, true));
    kItems = Read(pkJoystick);
    ASSERT_EQ(kItems.size(), 1u);
    EXPECT_EQ(kItems[0].dwOfs, 48u + 3u);
    EXPECT_EQ(kItems[0].dwData, 0x80u);
}

// A test program attaches hundreds of virtual joysticks while the layer's users come and go
// (each a start and a stop of SDL's joystick and event support, which SDL counts in a
// byte): SDL's events run all along and a joystick's moves still reach its device.
TEST_F(DirectInputTest, HundredsOfTestJoysticksLeaveSdlEventsRunning) {
    for (int i = 0; i < 300; ++i) {
        int iIndex = DInputTestAttachJoystick(0, 1, 1);
        ASSERT_GE(iIndex, 0);
        m_pkInput->Release();
        ASSERT_EQ(SDL_WasInit(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK), Uint32(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK)) << i;
        void* pv = nullptr;
        ASSERT_EQ(DirectInputCreateEx(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput7A, &pv, nullptr), DI_OK);
        m_pkInput = static_cast<IDirectInput7A*>(pv);
        ASSERT_TRUE(DInputTestDetachJoystick(iIndex));
    }
    int iIndex = DInputTestAttachJoystick(0, 2, 2);
    ASSERT_GE(iIndex, 0);
    IDirectInputDevice7A* pkJoystick = Joystick();
    ASSERT_NE(pkJoystick, nullptr);
    ASSERT_EQ(pkJoystick->SetCooperativeLevel(m_hWindow, DISCL_BACKGROUND | DISCL_NONEXCLUSIVE), DI_OK);
    ASSERT_EQ(pkJoystick->Acquire(), DI_OK);
    ASSERT_TRUE(DInputTestJoystickAxis(iIndex, 0, 32767));
    EXPECT_FALSE(Read(pkJoystick).empty());
}

TEST_F(DirectInputTest, AFullBufferKeepsTheOldestItemsAndReportsTheOverflow) {
    IDirectInputDevice7A* pkKeyboard = Create(GUID_SysKeyboard, c_dfDIKeyboard, 4);
    ASSERT_EQ(pkKeyboard->SetCooperativeLevel(m_hWindow, DISCL_BACKGROUND | DISCL_NONEXCLUSIVE), DI_OK);
    ASSERT_EQ(pkKeyboard->Acquire(), DI_OK);
    for (int iDik : {2, 3, 4, 5, 6, 7})
        DInputTestKey(iDik, true);
    HRESULT hr;
    std::vector<DIDEVICEOBJECTDATA> kItems = Read(pkKeyboard, &hr);
    EXPECT_EQ(hr, DI_BUFFEROVERFLOW);
    ASSERT_EQ(kItems.size(), 4u);
    EXPECT_EQ(kItems[0].dwOfs, 2u);
    EXPECT_EQ(kItems[3].dwOfs, 5u);
    EXPECT_LT(kItems[0].dwSequence, kItems[3].dwSequence);
    Read(pkKeyboard, &hr);
    EXPECT_EQ(hr, DI_OK);
}

TEST_F(DirectInputTest, ForegroundDevicesTakeInputOnlyWhileTheWindowHasTheFocus) {
    IDirectInputDevice7A* pkKeyboard = Create(GUID_SysKeyboard, c_dfDIKeyboard);
    IDirectInputDevice7A* pkMouse = Create(GUID_SysMouse, c_dfDIMouse);
    for (IDirectInputDevice7A* pkDevice : {pkKeyboard, pkMouse})
        ASSERT_EQ(pkDevice->SetCooperativeLevel(m_hWindow, DISCL_FOREGROUND | DISCL_NONEXCLUSIVE), DI_OK);
    EXPECT_EQ(pkKeyboard->Acquire(), DIERR_OTHERAPPHASPRIO);
    Focus(true);
    ASSERT_EQ(pkKeyboard->Acquire(), DI_OK);
    ASSERT_EQ(pkMouse->Acquire(), DI_OK);
    DInputTestKey(57, true);
    DInputTestMouseWheel(-1);
    DInputTestMouseButton(1, true);
    ASSERT_EQ(Read(pkKeyboard).size(), 1u);
    std::vector<DIDEVICEOBJECTDATA> kMouse = Read(pkMouse);
    ASSERT_EQ(kMouse.size(), 2u);
    EXPECT_EQ(kMouse[0].dwOfs, 8u);
    EXPECT_EQ(static_cast<LONG>(kMouse[0].dwData), -120);
    EXPECT_EQ(kMouse[1].dwOfs, 13u);
    Focus(false);
    DInputTestKey(57, false);
    HRESULT hr;
    EXPECT_TRUE(Read(pkKeyboard, &hr).empty());
    EXPECT_EQ(hr, DIERR_NOTACQUIRED);
}

// The message loop's pump and the devices share one SDL queue: events the game loop takes
// with PeekMessageA reach the devices too, none is lost to a second poller.
TEST_F(DirectInputTest, TheMessageLoopsPumpFeedsTheDevices) {
    IDirectInputDevice7A* pkKeyboard = Create(GUID_SysKeyboard, c_dfDIKeyboard);
    ASSERT_EQ(pkKeyboard->SetCooperativeLevel(m_hWindow, DISCL_BACKGROUND | DISCL_NONEXCLUSIVE), DI_OK);
    ASSERT_EQ(pkKeyboard->Acquire(), DI_OK);
    for (SDL_Scancode eKey : {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER, SDL_SCANCODE_ESCAPE}) {
        SDL_Event kEvent{};
        kEvent.type = SDL_KEYDOWN;
        kEvent.key.keysym.scancode = eKey;
        ASSERT_EQ(SDL_PushEvent(&kEvent), 1);
    }
    MSG kMsg;
    while (PeekMessageA(&kMsg, nullptr, 0, 0, PM_REMOVE)) {
    }
    std::vector<DIDEVICEOBJECTDATA> kItems = Read(pkKeyboard);
    ASSERT_EQ(kItems.size(), 3u);
    EXPECT_EQ(kItems[0].dwOfs, 28u);
    EXPECT_EQ(kItems[1].dwOfs, 156u);
    EXPECT_EQ(kItems[2].dwOfs, 1u);
    BYTE aucKeys[256];
    ASSERT_EQ(pkKeyboard->GetDeviceState(sizeof(aucKeys), aucKeys), DI_OK);
    EXPECT_EQ(aucKeys[156], 0x80);
    EXPECT_EQ(aucKeys[57], 0);
}

TEST_F(DirectInputTest, AnUnpluggedJoystickReportsLostInputAndWakesItsReader) {
    int iIndex = DInputTestAttachJoystick(0, 2, 2);
    ASSERT_GE(iIndex, 0);
    IDirectInputDevice7A* pkJoystick = Joystick();
    ASSERT_NE(pkJoystick, nullptr);
    HANDLE hEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ASSERT_EQ(pkJoystick->SetEventNotification(hEvent), DI_OK);
    ASSERT_EQ(pkJoystick->SetCooperativeLevel(m_hWindow, DISCL_BACKGROUND | DISCL_NONEXCLUSIVE), DI_OK);
    ASSERT_EQ(pkJoystick->Acquire(), DI_OK);
    ASSERT_TRUE(DInputTestDetachJoystick(iIndex));
    EXPECT_EQ(WaitForSingleObject(hEvent, 0), WAIT_OBJECT_0);
    HRESULT hr;
    EXPECT_TRUE(Read(pkJoystick, &hr).empty());
    EXPECT_EQ(hr, DIERR_INPUTLOST);
    EXPECT_EQ(pkJoystick->Acquire(), DIERR_INPUTLOST);
    EXPECT_EQ(pkJoystick->Poll(), DIERR_INPUTLOST);
    DIDEVCAPS kCaps{};
    kCaps.dwSize = sizeof(kCaps);
    ASSERT_EQ(pkJoystick->GetCapabilities(&kCaps), DI_OK);
    EXPECT_EQ(kCaps.dwFlags & DIDC_ATTACHED, 0u);
    CloseHandle(hEvent);
}

}  // namespace
