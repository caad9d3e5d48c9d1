// DirectInput 7 on SDL2. The main thread's SDL pump (platform/win32/sdl) hands every SDL
// event to this layer's observer, which turns keyboard, mouse and joystick events into
// buffered items of the devices that are acquired and signals each device's notification
// event; readers (the input thread) take the items with GetDeviceData. One lock guards
// every device's buffer and state, so the pump and the readers never see half an item.
#include "platform/dinput/dinput.h"
#include "platform/dinput/DInputKeyTable.h"
#include "platform/dinput/DInputSdl.h"
#include "platform/dinput/DInputTesting.h"

#include "platform/win32/sdl/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

const IID IID_IDirectInput7A = {0x9A4CB684, 0x236D, 0x11D3, {0x8E, 0x9D, 0x00, 0xC0, 0x4F, 0x68, 0x44, 0xAE}};
const IID IID_IDirectInputDevice7A = {0x57D7C6BC, 0x2356, 0x11D3, {0x8E, 0x9D, 0x00, 0xC0, 0x4F, 0x68, 0x44, 0xAE}};

namespace {

constexpr GUID MakeGuid(DWORD dwTag) {
    return GUID{dwTag, 0x4B41, 0x5254, {0x4B, 0x41, 0x52, 0x54, 0x00, 0x00, 0x00, 0x00}};
}

}  // namespace

const GUID GUID_SysMouse = MakeGuid(0x6F1D2B60);
const GUID GUID_SysKeyboard = MakeGuid(0x6F1D2B61);
const GUID GUID_XAxis = MakeGuid(0xA36D02E0);
const GUID GUID_YAxis = MakeGuid(0xA36D02E1);
const GUID GUID_ZAxis = MakeGuid(0xA36D02E2);
const GUID GUID_RxAxis = MakeGuid(0xA36D02F4);
const GUID GUID_RyAxis = MakeGuid(0xA36D02F5);
const GUID GUID_RzAxis = MakeGuid(0xA36D02E3);
const GUID GUID_Slider = MakeGuid(0xA36D02E4);
const GUID GUID_Button = MakeGuid(0xA36D02F0);
const GUID GUID_Key = MakeGuid(0x55728220);
const GUID GUID_POV = MakeGuid(0xA36D02F2);
const GUID GUID_ConstantForce = MakeGuid(0x13541C20);
const GUID GUID_RampForce = MakeGuid(0x13541C21);
const GUID GUID_Square = MakeGuid(0x13541C22);
const GUID GUID_Sine = MakeGuid(0x13541C23);
const GUID GUID_Triangle = MakeGuid(0x13541C24);
const GUID GUID_SawtoothUp = MakeGuid(0x13541C25);
const GUID GUID_SawtoothDown = MakeGuid(0x13541C26);
const GUID GUID_Spring = MakeGuid(0x13541C27);
const GUID GUID_Damper = MakeGuid(0x13541C28);
const GUID GUID_Inertia = MakeGuid(0x13541C29);
const GUID GUID_Friction = MakeGuid(0x13541C2A);
const GUID GUID_CustomForce = MakeGuid(0x13541C2B);

bool DInputSameGuid(const GUID& a, const GUID& b) {
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::memcmp(a.Data4, b.Data4, sizeof(a.Data4)) == 0;
}

// The standard data formats. Only their identity and sizes matter to this layer: the
// objects of the standard formats sit at the offsets of DIMOUSESTATE, DIJOYSTATE2 and the
// 256-byte key array.
const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_RELAXIS, 256, 0, nullptr};
const DIDATAFORMAT c_dfDIMouse = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_RELAXIS,
                                  sizeof(DIMOUSESTATE), 0, nullptr};
const DIDATAFORMAT c_dfDIJoystick2 = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_ABSAXIS,
                                      sizeof(DIJOYSTATE2), 0, nullptr};

namespace {

enum class Kind { Keyboard, Mouse, Joystick };
enum class Format { None, Keyboard, Mouse, Joystick, Custom };

constexpr int kMaxAxes = 7;
constexpr int kMaxButtons = 128;
constexpr DWORD kJoystickButtonBase = 48;
constexpr DWORD kMouseButtonBase = 12;
constexpr DWORD kAxisOffsets[kMaxAxes] = {0, 4, 8, 20, 12, 16, 24};  // X Y Z Rz Rx Ry slider
constexpr DWORD kJoystickTag = 0x4A4F5953;  // instance GUIDs of joysticks carry it in Data1
constexpr LONG kDefaultMax = 65535;
constexpr int kWheelUnitsPerNotch = 120;

const GUID* AxisGuid(int iAxis) {
    static const GUID* s_apkGuids[kMaxAxes] = {&GUID_XAxis, &GUID_YAxis, &GUID_ZAxis, &GUID_RzAxis,
                                              &GUID_RxAxis, &GUID_RyAxis, &GUID_Slider};
    return s_apkGuids[iAxis];
}

struct AxisProperties {
    LONG lMin = 0;
    LONG lMax = kDefaultMax;
    DWORD dwDeadZone = 0;       // 1/10000 of the half range around the centre
    DWORD dwSaturation = 10000; // 1/10000 of the half range; beyond it the axis reads its end
};

// One object of a caller-built data format: the standard offset it takes values from and
// where they go in the caller's block.
struct CustomObject {
    DWORD dwStandardOffset;
    DWORD dwUserOffset;
};

class Device;

// Tests make joysticks report force feedback without a haptic device.
std::atomic<bool> g_bPretendForceFeedback{false};

struct System {
    std::mutex kLock;
    std::vector<Device*> kDevices;
    int iUsers = 0;       // DirectInput objects and devices alive
    int iObserver = 0;
    DWORD dwSequence = 0;
};

System& Sys() {
    static System* s_pkSystem = new System;  // outlives every static destructor
    return *s_pkSystem;
}

void OnSdlEvent(const SDL_Event& kEvent, void*);

// The first user starts SDL's joystick support and the observer; the last stops them.
void AddUser() {
    bool bFirst;
    {
        std::lock_guard<std::mutex> kGuard(Sys().kLock);
        bFirst = Sys().iUsers++ == 0;
    }
    if (bFirst) {
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_EVENTS) != 0)
            OutputDebugStringA("DirectInput: no joystick support\n");
        SDL_JoystickEventState(SDL_ENABLE);
        Sys().iObserver = AddSdlEventObserver(OnSdlEvent, nullptr);
    }
}

void RemoveUser() {
    bool bLast;
    {
        std::lock_guard<std::mutex> kGuard(Sys().kLock);
        bLast = --Sys().iUsers == 0;
    }
    if (bLast) {
        RemoveSdlEventObserver(Sys().iObserver);
        Sys().iObserver = 0;
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_EVENTS);
    }
}

DWORD JoystickDevType(int iDeviceIndex) {
    DWORD dwSub = DIDEVTYPEJOYSTICK_UNKNOWN;
    switch (SDL_JoystickGetDeviceType(iDeviceIndex)) {
    case SDL_JOYSTICK_TYPE_WHEEL: dwSub = DIDEVTYPEJOYSTICK_WHEEL; break;
    case SDL_JOYSTICK_TYPE_GAMECONTROLLER: dwSub = DIDEVTYPEJOYSTICK_GAMEPAD; break;
    case SDL_JOYSTICK_TYPE_FLIGHT_STICK: dwSub = DIDEVTYPEJOYSTICK_FLIGHTSTICK; break;
    case SDL_JOYSTICK_TYPE_ARCADE_STICK: dwSub = DIDEVTYPEJOYSTICK_TRADITIONAL; break;
    default: dwSub = SDL_IsGameController(iDeviceIndex) ? DIDEVTYPEJOYSTICK_GAMEPAD : DIDEVTYPEJOYSTICK_UNKNOWN; break;
    }
    return DIDEVTYPE_JOYSTICK | (dwSub << 8);
}

GUID JoystickInstanceGuid(SDL_JoystickID iId) {
    GUID kGuid = MakeGuid(kJoystickTag);
    auto uiId = static_cast<std::uint32_t>(iId);
    for (int i = 0; i < 4; ++i)
        kGuid.Data4[4 + i] = static_cast<BYTE>(uiId >> (8 * i));
    return kGuid;
}

bool JoystickIdOfGuid(const GUID& kGuid, SDL_JoystickID& iId) {
    GUID kBase = MakeGuid(kJoystickTag);
    if (kGuid.Data1 != kBase.Data1 || kGuid.Data2 != kBase.Data2 || kGuid.Data3 != kBase.Data3 ||
        std::memcmp(kGuid.Data4, kBase.Data4, 4) != 0)
        return false;
    std::uint32_t uiId = 0;
    for (int i = 0; i < 4; ++i)
        uiId |= static_cast<std::uint32_t>(kGuid.Data4[4 + i]) << (8 * i);
    iId = static_cast<SDL_JoystickID>(uiId);
    return true;
}

void CopyName(CHAR (&acOut)[MAX_PATH], const char* pcName) {
    std::snprintf(acOut, MAX_PATH, "%s", pcName ? pcName : "");
}

// ---------------------------------------------------------------------------------------
// Device
// ---------------------------------------------------------------------------------------
class Device final : public IDirectInputDevice7A {
public:
    Device(Kind eKind, SDL_Joystick* pkJoystick, DWORD dwDevType, const GUID& kInstance, const GUID& kProduct,
           const std::string& kName)
        : m_eKind(eKind), m_pkJoystick(pkJoystick), m_dwDevType(dwDevType), m_kInstance(kInstance),
          m_kProduct(kProduct), m_kName(kName) {
        if (pkJoystick) {
            m_iJoystickId = SDL_JoystickInstanceID(pkJoystick);
            m_iAxes = std::min(SDL_JoystickNumAxes(pkJoystick), kMaxAxes);
            m_iButtons = std::min(SDL_JoystickNumButtons(pkJoystick), kMaxButtons);
            m_iPovs = std::min(SDL_JoystickNumHats(pkJoystick), 4);
            m_bForceFeedback = SDL_JoystickIsHaptic(pkJoystick) == SDL_TRUE || g_bPretendForceFeedback;
            for (int i = 0; i < kMaxAxes; ++i)
                m_alAxis[i] = CookedCentre(i);
        }
        AddUser();
        std::lock_guard<std::mutex> kGuard(Sys().kLock);
        Sys().kDevices.push_back(this);
    }

    ULONG AddRef() override { return ++m_uiRefs; }

    ULONG Release() override {
        ULONG uiLeft = --m_uiRefs;
        if (uiLeft == 0) {
            {
                std::lock_guard<std::mutex> kGuard(Sys().kLock);
                auto& kList = Sys().kDevices;
                kList.erase(std::remove(kList.begin(), kList.end(), this), kList.end());
            }
            if (m_pkHaptic)
                SDL_HapticClose(m_pkHaptic);
            if (m_pkJoystick)
                SDL_JoystickClose(m_pkJoystick);
            delete this;
            RemoveUser();
        }
        return uiLeft;
    }

    HRESULT GetCapabilities(LPDIDEVCAPS pkCaps) override {
        if (!pkCaps)
            return DIERR_INVALIDPARAM;
        std::lock_guard<std::mutex> kGuard(Sys().kLock);
        DWORD dwSize = pkCaps->dwSize;
        std::memset(pkCaps, 0, sizeof(*pkCaps));
        pkCaps->dwSize = dwSize;
        pkCaps->dwFlags = m_bUnplugged ? 0 : DIDC_ATTACHED;
        if (m_bForceFeedback)
            pkCaps->dwFlags |= DIDC_FORCEFEEDBACK;
        pkCaps->dwDevType = m_dwDevType;
        switch (m_eKind) {
        case Kind::Keyboard: pkCaps->dwButtons = 255; break;
        case Kind::Mouse: pkCaps->dwAxes = 3; pkCaps->dwButtons = 4; break;
        case Kind::Joystick:
            pkCaps->dwAxes = static_cast<DWORD>(m_iAxes);
            pkCaps->dwButtons = static_cast<DWORD>(m_iButtons);
            pkCaps->dwPOVs = static_cast<DWORD>(m_iPovs);
            break;
        }
        return DI_OK;
    }

    HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA pfnCallback, LPVOID pvRef, DWORD dwFlags) override {
        if (!pfnCallback)
            return DIERR_INVALIDPARAM;
        for (const DIDEVICEOBJECTINSTANCEA& kObject : Objects()) {
            DWORD dwWanted = DIDFT_GETTYPE(dwFlags);
            if (dwWanted != DIDFT_ALL && (DIDFT_GETTYPE(kObject.dwType) & dwWanted) == 0)
                continue;
            if (pfnCallback(&kObject, pvRef) == DIENUM_STOP)
                break;
        }
        return DI_OK;
    }

    HRESULT GetProperty(DIPROPID uiProp, LPDIPROPHEADER pkHeader) override {
        if (!pkHeader)
            return DIERR_INVALIDPARAM;
        std::lock_guard<std::mutex> kGuard(Sys().kLock);
        int iAxis = -1;
        if (pkHeader->dwHow == DIPH_BYOFFSET) {
            iAxis = AxisOfOffset(pkHeader->dwObj);
            if (iAxis < 0)
                return DIERR_OBJECTNOTFOUND;
        }
        auto& kWord = *reinterpret_cast<DIPROPDWORD*>(pkHeader);
        switch (uiProp) {
        case DIPROP_BUFFERSIZE: kWord.dwData = m_dwBufferSize; return DI_OK;
        case DIPROP_AXISMODE: kWord.dwData = m_eKind == Kind::Mouse ? DIPROPAXISMODE_REL : DIPROPAXISMODE_ABS; return DI_OK;
        case DIPROP_CALIBRATIONMODE: kWord.dwData = DIPROPCALIBRATIONMODE_COOKED; return DI_OK;
        case DIPROP_AUTOCENTER: kWord.dwData = m_dwAutoCenter; return DI_OK;
        case DIPROP_FFGAIN: kWord.dwData = m_dwGain; return DI_OK;
        case DIPROP_GRANULARITY: kWord.dwData = m_eKind == Kind::Mouse && iAxis == 2 ? kWheelUnitsPerNotch : 1; return DI_OK;
        case DIPROP_RANGE:
        case DIPROP_DEADZONE:
        case DIPROP_SATURATION: {
            if (m_eKind != Kind::Joystick)
                return DIERR_UNSUPPORTED;
            const AxisProperties& kAxis = m_akAxes[std::max(iAxis, 0)];
            if (uiProp == DIPROP_RANGE) {
                auto& kRange = *reinterpret_cast<DIPROPRANGE*>(pkHeader);
                kRange.lMin = kAxis.lMin;
                kRange.lMax = kAxis.lMax;
            } else {
                kWord.dwData = uiProp == DIPROP_DEADZONE ? kAxis.dwDeadZone : kAxis.dwSaturation;
            }
            return DI_OK;
        }
        default: return DIERR_UNSUPPORTED;
        }
    }

    HRESULT SetProperty(DIPROPID uiProp, LPCDIPROPHEADER pkHeader) override {
        if (!pkHeader)
            return DIERR_INVALIDPARAM;
        std::unique_lock<std::mutex> kGuard(Sys().kLock);
        int iAxis = -1;
        if (pkHeader->dwHow == DIPH_BYOFFSET) {
            iAxis = AxisOfOffset(pkHeader->dwObj);
            if (iAxis < 0)
                return DIERR_OBJECTNOTFOUND;
        }
        const auto& kWord = *reinterpret_cast<const DIPROPDWORD*>(pkHeader);
        switch (uiProp) {
        case DIPROP_BUFFERSIZE:
            if (m_bAcquired)
                return DIERR_ACQUIRED;
            m_dwBufferSize = std::min<DWORD>(kWord.dwData, 1024);
            m_kBuffer.clear();
            return DI_OK;
        case DIPROP_RANGE:
        case DIPROP_DEADZONE:
        case DIPROP_SATURATION: {
            if (m_eKind != Kind::Joystick)
                return DIERR_UNSUPPORTED;
            if (m_bAcquired && uiProp == DIPROP_RANGE)
                return DIERR_ACQUIRED;
            int iFirst = iAxis < 0 ? 0 : iAxis;
            int iLast = iAxis < 0 ? kMaxAxes - 1 : iAxis;
            if (uiProp == DIPROP_RANGE) {
                const auto& kRange = *reinterpret_cast<const DIPROPRANGE*>(pkHeader);
                if (kRange.lMax <= kRange.lMin)
                    return DIERR_INVALIDPARAM;
                for (int i = iFirst; i <= iLast; ++i) {
                    m_akAxes[i].lMin = kRange.lMin;
                    m_akAxes[i].lMax = kRange.lMax;
                }
            } else {
                if (kWord.dwData > 10000)
                    return DIERR_INVALIDPARAM;
                for (int i = iFirst; i <= iLast; ++i)
                    (uiProp == DIPROP_DEADZONE ? m_akAxes[i].dwDeadZone : m_akAxes[i].dwSaturation) = kWord.dwData;
            }
            for (int i = iFirst; i <= iLast; ++i)
                m_alAxis[i] = Cook(i, m_asRaw[i]);
            return DI_OK;
        }
        case DIPROP_AUTOCENTER:
        case DIPROP_FFGAIN: {
            if (!m_bForceFeedback)
                return DIERR_UNSUPPORTED;
            if (uiProp == DIPROP_AUTOCENTER && m_bAcquired)
                return DIERR_ACQUIRED;
            if (uiProp == DIPROP_FFGAIN && kWord.dwData > 10000)
                return DIERR_INVALIDPARAM;
            (uiProp == DIPROP_AUTOCENTER ? m_dwAutoCenter : m_dwGain) = kWord.dwData;
            kGuard.unlock();
            if (SDL_Haptic* pkHaptic = OpenHaptic()) {
                if (uiProp == DIPROP_AUTOCENTER)
                    SDL_HapticSetAutocenter(pkHaptic, kWord.dwData ? 100 : 0);
                else
                    SDL_HapticSetGain(pkHaptic, static_cast<int>(kWord.dwData / 100));
            }
            return DI_OK;
        }
        default: return DIERR_UNSUPPORTED;
        }
    }

    HRESULT Acquire() override {
        std::lock_guard<std::mutex> kGuard(Sys().kLock);
        if (m_bUnplugged)
            return DIERR_INPUTLOST;
        if (m_eFormat == Format::None)
            return DIERR_INVALIDPARAM;
        if (m_bAcquired)
            return DI_NOEFFECT;
        if ((m_dwCooperation & DISCL_FOREGROUND) && (!m_hWindow || GetForegroundWindow() != m_hWindow))
            return DIERR_OTHERAPPHASPRIO;
        m_bAcquired = true;
        return DI_OK;
    }

    HRESULT Unacquire() override {
        std::lock_guard<std::mutex> kGuard(Sys().kLock);
        if (!m_bAcquired)
            return DI_NOEFFECT;
        m_bAcquired = false;
        return DI_OK;
    }

    HRESULT GetDeviceState(DWORD cbData, LPVOID pvData) override {
        if (!pvData)
            return DIERR_INVALIDPARAM;
        std::lock_guard<std::mutex> kGuard(Sys().kLock);
        if (m_bUnplugged)
            return DIERR_INPUTLOST;
        if (!m_bAcquired)
            return DIERR_NOTACQUIRED;
        if (m_eFormat == Format::Custom) {
            if (cbData < m_dwCustomSize)
                return DIERR_INVALIDPARAM;
            std::memset(pvData, 0, cbData);
            std::vector<BYTE> kStandard = StandardState();
            for (const CustomObject& kObject : m_kCustom) {
                bool bButton = m_eKind == Kind::Keyboard || kObject.dwStandardOffset >= ButtonBase();
                std::size_t uiSize = bButton ? 1 : sizeof(LONG);
                if (kObject.dwUserOffset + uiSize <= cbData && kObject.dwStandardOffset + uiSize <= kStandard.size())
                    std::memcpy(static_cast<BYTE*>(pvData) + kObject.dwUserOffset, &kStandard[kObject.dwStandardOffset], uiSize);
            }
            return DI_OK;
        }
        std::vector<BYTE> kStandard = StandardState();
        if (cbData != kStandard.size())
            return DIERR_INVALIDPARAM;
        std::memcpy(pvData, kStandard.data(), kStandard.size());
        m_lMouseDx = m_lMouseDy = m_lMouseDz = 0;  // the mouse reports movement since the last read
        return DI_OK;
    }

    HRESULT GetDeviceData(DWORD cbObjectData, LPDIDEVICEOBJECTDATA pkData, LPDWORD pdwInOut, DWORD dwFlags) override {
        if (!pdwInOut || (pkData && cbObjectData != sizeof(DIDEVICEOBJECTDATA)))
            return DIERR_INVALIDPARAM;
        std::lock_guard<std::mutex> kGuard(Sys().kLock);
        if (m_bUnplugged) {
            *pdwInOut = 0;
            return DIERR_INPUTLOST;
        }
        if (!m_bAcquired) {
            *pdwInOut = 0;
            return DIERR_NOTACQUIRED;
        }
        DWORD dwCount = std::min<DWORD>(*pdwInOut, static_cast<DWORD>(m_kBuffer.size()));
        for (DWORD i = 0; i < dwCount; ++i) {
            if (pkData)
                pkData[i] = m_kBuffer[i];
        }
        if (!(dwFlags & DIGDD_PEEK))
            m_kBuffer.erase(m_kBuffer.begin(), m_kBuffer.begin() + dwCount);
        *pdwInOut = dwCount;
        if (m_bOverflow && !(dwFlags & DIGDD_PEEK)) {
            m_bOverflow = false;
            return DI_BUFFEROVERFLOW;
        }
        return DI_OK;
    }

    HRESULT SetDataFormat(LPCDIDATAFORMAT pkFormat) override {
        if (!pkFormat)
            return DIERR_INVALIDPARAM;
        std::lock_guard<std::mutex> kGuard(Sys().kLock);
        if (m_bAcquired)
            return DIERR_ACQUIRED;
        if (pkFormat == &c_dfDIKeyboard || pkFormat == &c_dfDIMouse || pkFormat == &c_dfDIJoystick2) {
            Format eWanted = pkFormat == &c_dfDIKeyboard ? Format::Keyboard
                           : pkFormat == &c_dfDIMouse   ? Format::Mouse
                                                         : Format::Joystick;
            if ((eWanted == Format::Keyboard) != (m_eKind == Kind::Keyboard) ||
                (eWanted == Format::Mouse) != (m_eKind == Kind::Mouse))
                return DIERR_INVALIDPARAM;
            m_eFormat = eWanted;
            m_kCustom.clear();
            return DI_OK;
        }
        return SetCustomFormatLocked(*pkFormat);
    }

    HRESULT SetEventNotification(HANDLE hEvent) override {
        std::lock_guard<std::mutex> kGuard(Sys().kLock);
        if (m_bAcquired)
            return DIERR_ACQUIRED;
        m_hNotification = hEvent;
        return DI_OK;
    }

    HRESULT SetCooperativeLevel(HWND hWindow, DWORD dwFlags) override {
        bool bForeground = (dwFlags & DISCL_FOREGROUND) != 0;
        bool bBackground = (dwFlags & DISCL_BACKGROUND) != 0;
        bool bExclusive = (dwFlags & DISCL_EXCLUSIVE) != 0;
        bool bShared = (dwFlags & DISCL_NONEXCLUSIVE) != 0;
        if (bForeground == bBackground || bExclusive == bShared)
            return DIERR_INVALIDPARAM;
        // The system keyboard is never taken exclusively in the background.
        if (m_eKind == Kind::Keyboard && bExclusive && bBackground)
            return DIERR_UNSUPPORTED;
        if (bForeground && !IsWindow(hWindow))
            return DIERR_INVALIDPARAM;
        std::lock_guard<std::mutex> kGuard(Sys().kLock);
        if (m_bAcquired)
            return DIERR_ACQUIRED;
        m_hWindow = hWindow;
        m_dwCooperation = dwFlags;
        return DI_OK;
    }

    HRESULT GetDeviceInfo(LPDIDEVICEINSTANCEA pkInfo) override {
        if (!pkInfo)
            return DIERR_INVALIDPARAM;
        DWORD dwSize = pkInfo->dwSize;
        std::memset(pkInfo, 0, sizeof(*pkInfo));
        pkInfo->dwSize = dwSize;
        pkInfo->guidInstance = m_kInstance;
        pkInfo->guidProduct = m_kProduct;
        pkInfo->dwDevType = m_dwDevType;
        CopyName(pkInfo->tszInstanceName, m_kName.c_str());
        CopyName(pkInfo->tszProductName, m_kName.c_str());
        return DI_OK;
    }

    HRESULT EnumEffects(LPDIENUMEFFECTSCALLBACKA pfnCallback, LPVOID pvRef, DWORD dwEffType) override {
        if (!pfnCallback)
            return DIERR_INVALIDPARAM;
        if (!m_bForceFeedback)
            return DI_OK;
        SDL_Haptic* pkHaptic = OpenHaptic();
        unsigned int uiSupported = pkHaptic ? SDL_HapticQuery(pkHaptic) : 0;
        struct Row {
            unsigned int uiSdl;
            const GUID* pkGuid;
            DWORD dwType;
            const char* pcName;
        };
        const Row akRows[] = {
            {SDL_HAPTIC_CONSTANT, &GUID_ConstantForce, DIEFT_CONSTANTFORCE, "Constant Force"},
            {SDL_HAPTIC_RAMP, &GUID_RampForce, DIEFT_RAMPFORCE, "Ramp Force"},
            {SDL_HAPTIC_SINE, &GUID_Sine, DIEFT_PERIODIC, "Sine"},
            {SDL_HAPTIC_TRIANGLE, &GUID_Triangle, DIEFT_PERIODIC, "Triangle"},
            {SDL_HAPTIC_SAWTOOTHUP, &GUID_SawtoothUp, DIEFT_PERIODIC, "Sawtooth Up"},
            {SDL_HAPTIC_SAWTOOTHDOWN, &GUID_SawtoothDown, DIEFT_PERIODIC, "Sawtooth Down"},
            {SDL_HAPTIC_SPRING, &GUID_Spring, DIEFT_CONDITION, "Spring"},
            {SDL_HAPTIC_DAMPER, &GUID_Damper, DIEFT_CONDITION, "Damper"},
            {SDL_HAPTIC_INERTIA, &GUID_Inertia, DIEFT_CONDITION, "Inertia"},
            {SDL_HAPTIC_FRICTION, &GUID_Friction, DIEFT_CONDITION, "Friction"},
            {SDL_HAPTIC_CUSTOM, &GUID_CustomForce, DIEFT_CUSTOMFORCE, "Custom Force"},
        };
        for (const Row& kRow : akRows) {
            if (!(uiSupported & kRow.uiSdl))
                continue;
            if (DIEFT_GETTYPE(dwEffType) != DIEFT_ALL && DIEFT_GETTYPE(dwEffType) != kRow.dwType)
                continue;
            DIEFFECTINFOA kInfo{};
            kInfo.dwSize = sizeof(kInfo);
            kInfo.guid = *kRow.pkGuid;
            kInfo.dwEffType = kRow.dwType;
            CopyName(kInfo.tszName, kRow.pcName);
            if (pfnCallback(&kInfo, pvRef) == DIENUM_STOP)
                break;
        }
        return DI_OK;
    }

    HRESULT Poll() override {
        // Input arrives through the shared pump; polling runs it, so a caller that polls
        // every frame keeps the devices fed even when no message loop runs.
        PumpSdlEvents();
        std::lock_guard<std::mutex> kGuard(Sys().kLock);
        if (m_bUnplugged)
            return DIERR_INPUTLOST;
        if (!m_bAcquired)
            return DIERR_NOTACQUIRED;
        return m_eKind == Kind::Joystick ? DI_OK : DI_NOEFFECT;
    }

    // ---- fed by the pump (the system lock is held) ----

    void KeyLocked(int iDik, bool bDown) {
        if (m_eKind != Kind::Keyboard || iDik <= 0 || iDik > 255)
            return;
        if (!TakesInputLocked())
            return;
        m_aucKeys[iDik] = bDown ? 0x80 : 0;
        PushLocked(static_cast<DWORD>(iDik), bDown ? 0x80 : 0);
    }

    void MouseLocked(int iDx, int iDy, int iDz, int iButton, int iButtonState) {
        if (m_eKind != Kind::Mouse || !TakesInputLocked())
            return;
        if (iDx) { m_lMouseDx += iDx; PushLocked(0, static_cast<DWORD>(iDx)); }
        if (iDy) { m_lMouseDy += iDy; PushLocked(4, static_cast<DWORD>(iDy)); }
        if (iDz) { m_lMouseDz += iDz; PushLocked(8, static_cast<DWORD>(iDz)); }
        if (iButton >= 0 && iButton < 4) {
            m_aucMouseButtons[iButton] = iButtonState ? 0x80 : 0;
            PushLocked(kMouseButtonBase + static_cast<DWORD>(iButton), iButtonState ? 0x80 : 0);
        }
    }

    void JoystickAxisLocked(SDL_JoystickID iId, int iAxis, Sint16 sValue) {
        if (m_eKind != Kind::Joystick || iId != m_iJoystickId || iAxis < 0 || iAxis >= m_iAxes)
            return;
        m_asRaw[iAxis] = sValue;
        LONG lValue = Cook(iAxis, sValue);
        if (!TakesInputLocked() || lValue == m_alAxis[iAxis])
            return;
        m_alAxis[iAxis] = lValue;
        PushLocked(kAxisOffsets[iAxis], static_cast<DWORD>(lValue));
    }

    void JoystickButtonLocked(SDL_JoystickID iId, int iButton, bool bDown) {
        if (m_eKind != Kind::Joystick || iId != m_iJoystickId || iButton < 0 || iButton >= m_iButtons)
            return;
        if (!TakesInputLocked())
            return;
        m_aucJoyButtons[iButton] = bDown ? 0x80 : 0;
        PushLocked(kJoystickButtonBase + static_cast<DWORD>(iButton), bDown ? 0x80 : 0);
    }

    void RemovedLocked(SDL_JoystickID iId) {
        if (m_eKind != Kind::Joystick || iId != m_iJoystickId || m_bUnplugged)
            return;
        // Readers learn of the loss at their next read; wake them so they do.
        m_bUnplugged = true;
        m_bAcquired = false;
        m_kBuffer.clear();
        if (m_hNotification)
            SetEvent(m_hNotification);
    }

    bool HasUnreadLocked() const { return m_hNotification && m_bAcquired && !m_kBuffer.empty(); }
    int BufferedLocked() const { return static_cast<int>(m_kBuffer.size()); }
    SDL_Joystick* Joystick() const { return m_pkJoystick; }

    SDL_Haptic* OpenHaptic() {
        std::lock_guard<std::mutex> kGuard(m_kHapticLock);
        if (!m_pkHaptic && m_pkJoystick && m_bForceFeedback && !m_bUnplugged)
            m_pkHaptic = SDL_HapticOpenFromJoystick(m_pkJoystick);
        return m_pkHaptic;
    }

private:
    ~Device() override = default;

    DWORD ButtonBase() const {
        return m_eKind == Kind::Mouse ? kMouseButtonBase : m_eKind == Kind::Joystick ? kJoystickButtonBase : 0;
    }

    int AxisOfOffset(DWORD dwOffset) const {
        if (m_eKind == Kind::Mouse)
            return dwOffset < 12 && dwOffset % 4 == 0 ? static_cast<int>(dwOffset / 4) : -1;
        if (m_eKind != Kind::Joystick)
            return -1;
        for (int i = 0; i < kMaxAxes; ++i) {
            if (kAxisOffsets[i] == dwOffset)
                return i;
        }
        return -1;
    }

    LONG CookedCentre(int iAxis) const {
        const AxisProperties& kAxis = m_akAxes[iAxis];
        return kAxis.lMin + (kAxis.lMax - kAxis.lMin) / 2;
    }

    // SDL's -32768..32767 into the axis range, with the dead zone around the centre and the
    // saturation towards the ends applied, as DirectInput reports them.
    LONG Cook(int iAxis, Sint16 sRaw) const {
        const AxisProperties& kAxis = m_akAxes[iAxis];
        double dPosition = (static_cast<double>(sRaw) + 32768.0) / 65535.0 * 2.0 - 1.0;
        double dMagnitude = std::fabs(dPosition) * 10000.0;
        double dFraction;
        if (dMagnitude <= kAxis.dwDeadZone)
            return CookedCentre(iAxis);
        if (dMagnitude >= kAxis.dwSaturation || kAxis.dwSaturation <= kAxis.dwDeadZone)
            dFraction = 1.0;
        else
            dFraction = (dMagnitude - kAxis.dwDeadZone) / (kAxis.dwSaturation - kAxis.dwDeadZone);
        double dSigned = dPosition < 0 ? -dFraction : dFraction;
        double dValue = kAxis.lMin + (dSigned + 1.0) * 0.5 * (static_cast<double>(kAxis.lMax) - kAxis.lMin);
        return static_cast<LONG>(std::lround(dValue));
    }

    bool TakesInputLocked() {
        if (!m_bAcquired || m_bUnplugged)
            return false;
        // A foreground device loses its acquisition when its window loses the focus.
        if ((m_dwCooperation & DISCL_FOREGROUND) && GetForegroundWindow() != m_hWindow) {
            m_bAcquired = false;
            return false;
        }
        return true;
    }

    void PushLocked(DWORD dwStandardOffset, DWORD dwData) {
        DWORD dwOffset = dwStandardOffset;
        if (m_eFormat == Format::Custom) {
            auto it = std::find_if(m_kCustom.begin(), m_kCustom.end(), [&](const CustomObject& kObject) {
                return kObject.dwStandardOffset == dwStandardOffset;
            });
            if (it == m_kCustom.end())
                return;
            dwOffset = it->dwUserOffset;
        }
        if (m_dwBufferSize == 0)
            return;
        if (m_kBuffer.size() >= m_dwBufferSize) {
            m_bOverflow = true;  // the newest items are lost, as DirectInput does
            return;
        }
        m_kBuffer.push_back(DIDEVICEOBJECTDATA{dwOffset, dwData, SDL_GetTicks(), ++Sys().dwSequence});
        if (m_hNotification)
            SetEvent(m_hNotification);
    }

    std::vector<DIDEVICEOBJECTINSTANCEA> Objects() const {
        std::vector<DIDEVICEOBJECTINSTANCEA> kList;
        auto add = [&](const GUID& kType, DWORD dwOffset, DWORD dwType, const std::string& kName) {
            DIDEVICEOBJECTINSTANCEA kObject{};
            kObject.dwSize = sizeof(kObject);
            kObject.guidType = kType;
            kObject.dwOfs = dwOffset;
            kObject.dwType = dwType;
            CopyName(kObject.tszName, kName.c_str());
            kList.push_back(kObject);
        };
        switch (m_eKind) {
        case Kind::Keyboard:
            for (DWORD i = 1; i < 256; ++i)
                add(GUID_Key, i, DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(i), "Key " + std::to_string(i));
            break;
        case Kind::Mouse:
            for (DWORD i = 0; i < 3; ++i)
                add(*AxisGuid(static_cast<int>(i)), i * 4, DIDFT_RELAXIS | DIDFT_MAKEINSTANCE(i), "Axis " + std::to_string(i));
            for (DWORD i = 0; i < 4; ++i)
                add(GUID_Button, kMouseButtonBase + i, DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(i), "Button " + std::to_string(i));
            break;
        case Kind::Joystick:
            for (int i = 0; i < m_iAxes; ++i)
                add(*AxisGuid(i), kAxisOffsets[i], DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(i), "Axis " + std::to_string(i));
            for (int i = 0; i < m_iButtons; ++i)
                add(GUID_Button, kJoystickButtonBase + static_cast<DWORD>(i), DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(i),
                    "Button " + std::to_string(i));
            for (int i = 0; i < m_iPovs; ++i)
                add(GUID_POV, 32 + 4 * static_cast<DWORD>(i), DIDFT_POV | DIDFT_MAKEINSTANCE(i), "Hat " + std::to_string(i));
            break;
        }
        return kList;
    }

    // A caller-built format: each entry names an object by type and instance (or any
    // instance of a type); objects are matched in the device's object order.
    HRESULT SetCustomFormatLocked(const DIDATAFORMAT& kFormat) {
        if (kFormat.dwObjSize != sizeof(DIOBJECTDATAFORMAT) || (kFormat.dwNumObjs && !kFormat.rgodf) ||
            kFormat.dwNumObjs > 1024 || kFormat.dwDataSize % 4 != 0 || kFormat.dwDataSize > 65536)
            return DIERR_INVALIDPARAM;
        std::vector<DIDEVICEOBJECTINSTANCEA> kObjects = Objects();
        std::vector<bool> kTaken(kObjects.size(), false);
        std::vector<CustomObject> kMap;
        for (DWORD i = 0; i < kFormat.dwNumObjs; ++i) {
            const DIOBJECTDATAFORMAT& kEntry = kFormat.rgodf[i];
            bool bFound = false;
            for (std::size_t j = 0; j < kObjects.size() && !bFound; ++j) {
                const DIDEVICEOBJECTINSTANCEA& kObject = kObjects[j];
                if (kTaken[j])
                    continue;
                if (kEntry.pguid && !DInputSameGuid(*kEntry.pguid, kObject.guidType))
                    continue;
                if ((DIDFT_GETTYPE(kEntry.dwType) & DIDFT_GETTYPE(kObject.dwType)) == 0)
                    continue;
                DWORD dwInstance = DIDFT_GETINSTANCE(kEntry.dwType);
                if (dwInstance != 0xFFFF && dwInstance != DIDFT_GETINSTANCE(kObject.dwType))
                    continue;
                std::size_t uiSize = (DIDFT_GETTYPE(kObject.dwType) & DIDFT_BUTTON) ? 1 : 4;
                if (kEntry.dwOfs + uiSize > kFormat.dwDataSize)
                    return DIERR_INVALIDPARAM;
                kTaken[j] = true;
                kMap.push_back(CustomObject{kObject.dwOfs, kEntry.dwOfs});
                bFound = true;
            }
            if (!bFound && !(kEntry.dwType & DIDFT_OPTIONAL))
                return DIERR_INVALIDPARAM;
        }
        m_eFormat = Format::Custom;
        m_kCustom = std::move(kMap);
        m_dwCustomSize = kFormat.dwDataSize;
        return DI_OK;
    }

    std::vector<BYTE> StandardState() const {
        std::vector<BYTE> kOut;
        switch (m_eKind) {
        case Kind::Keyboard:
            kOut.assign(m_aucKeys, m_aucKeys + 256);
            break;
        case Kind::Mouse: {
            DIMOUSESTATE kState{m_lMouseDx, m_lMouseDy, m_lMouseDz, {}};
            std::memcpy(kState.rgbButtons, m_aucMouseButtons, 4);
            kOut.resize(sizeof(kState));
            std::memcpy(kOut.data(), &kState, sizeof(kState));
            break;
        }
        case Kind::Joystick: {
            DIJOYSTATE2 kState{};
            LONG* aplAxes[kMaxAxes] = {&kState.lX, &kState.lY, &kState.lZ, &kState.lRz, &kState.lRx, &kState.lRy,
                                       &kState.rglSlider[0]};
            for (int i = 0; i < kMaxAxes; ++i)
                *aplAxes[i] = i < m_iAxes ? m_alAxis[i] : 0;
            for (DWORD& dwPov : kState.rgdwPOV)
                dwPov = 0xFFFFFFFFu;
            std::memcpy(kState.rgbButtons, m_aucJoyButtons, sizeof(kState.rgbButtons));
            kOut.resize(sizeof(kState));
            std::memcpy(kOut.data(), &kState, sizeof(kState));
            break;
        }
        }
        return kOut;
    }

    std::atomic<ULONG> m_uiRefs{1};
    Kind m_eKind;
    SDL_Joystick* m_pkJoystick;
    SDL_JoystickID m_iJoystickId = -1;
    std::mutex m_kHapticLock;
    SDL_Haptic* m_pkHaptic = nullptr;
    DWORD m_dwDevType;
    GUID m_kInstance;
    GUID m_kProduct;
    std::string m_kName;
    int m_iAxes = 0;
    int m_iButtons = 0;
    int m_iPovs = 0;
    bool m_bForceFeedback = false;

    // Guarded by the system lock.
    Format m_eFormat = Format::None;
    std::vector<CustomObject> m_kCustom;
    DWORD m_dwCustomSize = 0;
    HWND m_hWindow = nullptr;
    DWORD m_dwCooperation = DISCL_BACKGROUND | DISCL_NONEXCLUSIVE;
    bool m_bAcquired = false;
    bool m_bUnplugged = false;
    DWORD m_dwBufferSize = 0;
    std::deque<DIDEVICEOBJECTDATA> m_kBuffer;
    bool m_bOverflow = false;
    HANDLE m_hNotification = nullptr;
    DWORD m_dwAutoCenter = DIPROPAUTOCENTER_ON;
    DWORD m_dwGain = 10000;
    AxisProperties m_akAxes[kMaxAxes];
    Sint16 m_asRaw[kMaxAxes] = {};
    LONG m_alAxis[kMaxAxes] = {};
    BYTE m_aucKeys[256] = {};
    BYTE m_aucMouseButtons[4] = {};
    BYTE m_aucJoyButtons[kMaxButtons] = {};
    LONG m_lMouseDx = 0;
    LONG m_lMouseDy = 0;
    LONG m_lMouseDz = 0;
};

void OnSdlEvent(const SDL_Event& kEvent, void*) {
    std::lock_guard<std::mutex> kGuard(Sys().kLock);
    for (Device* pkDevice : Sys().kDevices) {
        switch (kEvent.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (!kEvent.key.repeat)  // DirectInput reports a held key once
                pkDevice->KeyLocked(DikOfSdlScancode(kEvent.key.keysym.scancode), kEvent.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEMOTION:
            pkDevice->MouseLocked(kEvent.motion.xrel, kEvent.motion.yrel, 0, -1, 0);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int iButton = kEvent.button.button == SDL_BUTTON_LEFT    ? 0
                        : kEvent.button.button == SDL_BUTTON_RIGHT   ? 1
                        : kEvent.button.button == SDL_BUTTON_MIDDLE  ? 2
                        : kEvent.button.button == SDL_BUTTON_X1      ? 3
                                                                     : -1;
            if (iButton >= 0)
                pkDevice->MouseLocked(0, 0, 0, iButton, kEvent.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        case SDL_MOUSEWHEEL: {
            int iNotches = kEvent.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -kEvent.wheel.y : kEvent.wheel.y;
            if (iNotches)
                pkDevice->MouseLocked(0, 0, iNotches * kWheelUnitsPerNotch, -1, 0);
            break;
        }
        case SDL_JOYAXISMOTION:
            pkDevice->JoystickAxisLocked(kEvent.jaxis.which, kEvent.jaxis.axis, kEvent.jaxis.value);
            break;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            pkDevice->JoystickButtonLocked(kEvent.jbutton.which, kEvent.jbutton.button, kEvent.type == SDL_JOYBUTTONDOWN);
            break;
        case SDL_JOYDEVICEREMOVED:
            pkDevice->RemovedLocked(kEvent.jdevice.which);
            break;
        default:
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------
// DirectInput object
// ---------------------------------------------------------------------------------------
class DirectInput final : public IDirectInput7A {
public:
    DirectInput() { AddUser(); }

    ULONG AddRef() override { return ++m_uiRefs; }
    ULONG Release() override {
        ULONG uiLeft = --m_uiRefs;
        if (uiLeft == 0) {
            delete this;
            RemoveUser();
        }
        return uiLeft;
    }

    HRESULT CreateDeviceEx(REFGUID kGuid, REFIID kIid, LPVOID* ppvOut, LPVOID pkOuter) override {
        if (!ppvOut)
            return DIERR_INVALIDPARAM;
        *ppvOut = nullptr;
        if (pkOuter)
            return DIERR_NOINTERFACE;
        if (!DInputSameGuid(kIid, IID_IDirectInputDevice7A))
            return DIERR_NOINTERFACE;
        Device* pkDevice = nullptr;
        if (DInputSameGuid(kGuid, GUID_SysKeyboard)) {
            pkDevice = new Device(Kind::Keyboard, nullptr, DIDEVTYPE_KEYBOARD | (DIDEVTYPEKEYBOARD_PCENH << 8),
                                  GUID_SysKeyboard, GUID_SysKeyboard, "Keyboard");
        } else if (DInputSameGuid(kGuid, GUID_SysMouse)) {
            pkDevice = new Device(Kind::Mouse, nullptr, DIDEVTYPE_MOUSE | (DIDEVTYPEMOUSE_TRADITIONAL << 8),
                                  GUID_SysMouse, GUID_SysMouse, "Mouse");
        } else {
            SDL_JoystickID iId;
            if (!JoystickIdOfGuid(kGuid, iId))
                return DIERR_DEVICENOTREG;
            for (int i = 0; i < SDL_NumJoysticks(); ++i) {
                if (SDL_JoystickGetDeviceInstanceID(i) != iId)
                    continue;
                SDL_Joystick* pkJoystick = SDL_JoystickOpen(i);
                if (!pkJoystick)
                    return DIERR_DEVICENOTREG;
                pkDevice = new Device(Kind::Joystick, pkJoystick, JoystickDevType(i), kGuid, ProductGuid(i),
                                      DeviceName(i));
                break;
            }
            if (!pkDevice)
                return DIERR_DEVICENOTREG;
        }
        *ppvOut = static_cast<IDirectInputDevice7A*>(pkDevice);
        return DI_OK;
    }

    HRESULT EnumDevices(DWORD dwDevType, LPDIENUMDEVICESCALLBACKA pfnCallback, LPVOID pvRef, DWORD) override {
        if (!pfnCallback)
            return DIERR_INVALIDPARAM;
        std::vector<DIDEVICEINSTANCEA> kList;
        auto add = [&](const GUID& kInstance, const GUID& kProduct, DWORD dwType, const std::string& kName) {
            DIDEVICEINSTANCEA kInfo{};
            kInfo.dwSize = sizeof(kInfo);
            kInfo.guidInstance = kInstance;
            kInfo.guidProduct = kProduct;
            kInfo.dwDevType = dwType;
            CopyName(kInfo.tszInstanceName, kName.c_str());
            CopyName(kInfo.tszProductName, kName.c_str());
            kList.push_back(kInfo);
        };
        add(GUID_SysMouse, GUID_SysMouse, DIDEVTYPE_MOUSE | (DIDEVTYPEMOUSE_TRADITIONAL << 8), "Mouse");
        add(GUID_SysKeyboard, GUID_SysKeyboard, DIDEVTYPE_KEYBOARD | (DIDEVTYPEKEYBOARD_PCENH << 8), "Keyboard");
        // Only attached joysticks exist for SDL; detached ones are never listed.
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            add(JoystickInstanceGuid(SDL_JoystickGetDeviceInstanceID(i)), ProductGuid(i), JoystickDevType(i), DeviceName(i));
        for (const DIDEVICEINSTANCEA& kInfo : kList) {
            if (dwDevType != 0 && GET_DIDEVICE_TYPE(kInfo.dwDevType) != dwDevType)
                continue;
            if (pfnCallback(&kInfo, pvRef) == DIENUM_STOP)
                break;
        }
        return DI_OK;
    }

private:
    ~DirectInput() override = default;

    static GUID ProductGuid(int iIndex) {
        SDL_JoystickGUID kSdl = SDL_JoystickGetDeviceGUID(iIndex);
        GUID kGuid{};
        static_assert(sizeof(kSdl.data) == sizeof(GUID));
        std::memcpy(&kGuid, kSdl.data, sizeof(kGuid));
        return kGuid;
    }

    static std::string DeviceName(int iIndex) {
        const char* pcName = SDL_JoystickNameForIndex(iIndex);
        return pcName ? pcName : "Joystick";
    }

    std::atomic<ULONG> m_uiRefs{1};
};

FARPROC LookupEntry(const char* pcEntry) {
    if (std::strcmp(pcEntry, "DirectInputCreateEx") == 0)
        return reinterpret_cast<FARPROC>(&DirectInputCreateEx);
    return nullptr;
}

Device* AsDevice(IDirectInputDevice7A* pkDevice) {
    return dynamic_cast<Device*>(pkDevice);
}

}  // namespace

HRESULT DirectInputCreateEx(HINSTANCE, DWORD dwVersion, REFIID kIid, LPVOID* ppvOut, LPVOID pkOuter) {
    if (!ppvOut)
        return DIERR_INVALIDPARAM;
    *ppvOut = nullptr;
    if (dwVersion < DIRECTINPUT_VERSION)
        return DIERR_OLDDIRECTINPUTVERSION;
    if (pkOuter || !DInputSameGuid(kIid, IID_IDirectInput7A))
        return DIERR_NOINTERFACE;
    *ppvOut = static_cast<IDirectInput7A*>(new DirectInput);
    return DI_OK;
}

void RegisterDirectInputModule() {
    KartRegisterBuiltInModule("dinput.dll", LookupEntry);
}

_SDL_Joystick* DInputSdlJoystick(IDirectInputDevice7A* pkDevice) {
    Device* pkOurs = AsDevice(pkDevice);
    return pkOurs ? pkOurs->Joystick() : nullptr;
}

_SDL_Haptic* DInputSdlHaptic(IDirectInputDevice7A* pkDevice) {
    Device* pkOurs = AsDevice(pkDevice);
    return pkOurs ? pkOurs->OpenHaptic() : nullptr;
}

// ---------------------------------------------------------------------------------------
// Test support
// ---------------------------------------------------------------------------------------
namespace {

void PushAndPump(SDL_Event& kEvent) {
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return;
    kEvent.common.timestamp = SDL_GetTicks();
    SDL_PushEvent(&kEvent);
    PumpSdlEvents();
}

SDL_Scancode SdlScancodeOfDik(int iDik) {
    for (int i = 0; i < SDL_NUM_SCANCODES; ++i) {
        if (DikOfSdlScancode(i) == iDik)
            return static_cast<SDL_Scancode>(i);
    }
    return SDL_SCANCODE_UNKNOWN;
}

}  // namespace

void DInputTestKey(int iDik, bool bDown) {
    SDL_Event kEvent{};
    kEvent.type = bDown ? SDL_KEYDOWN : SDL_KEYUP;
    kEvent.key.state = bDown ? SDL_PRESSED : SDL_RELEASED;
    kEvent.key.keysym.scancode = SdlScancodeOfDik(iDik);
    PushAndPump(kEvent);
}

void DInputTestMouseButton(int iButton, bool bDown) {
    static const Uint8 s_aucButtons[4] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1};
    if (iButton < 0 || iButton > 3)
        return;
    SDL_Event kEvent{};
    kEvent.type = bDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    kEvent.button.button = s_aucButtons[iButton];
    kEvent.button.state = bDown ? SDL_PRESSED : SDL_RELEASED;
    PushAndPump(kEvent);
}

void DInputTestMouseMove(int iDx, int iDy) {
    SDL_Event kEvent{};
    kEvent.type = SDL_MOUSEMOTION;
    kEvent.motion.xrel = iDx;
    kEvent.motion.yrel = iDy;
    PushAndPump(kEvent);
}

void DInputTestMouseWheel(int iNotches) {
    SDL_Event kEvent{};
    kEvent.type = SDL_MOUSEWHEEL;
    kEvent.wheel.y = iNotches;
    kEvent.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    PushAndPump(kEvent);
}

int DInputTestAttachJoystick(int iType, int iAxes, int iButtons, const char* pcName) {
    // The joystick subsystem stays initialised for the rest of the test program (a virtual
    // joystick lives only as long as it), through one start taken once: SDL counts starts
    // in a byte, and a start per joystick made it wrap after a few hundred joysticks, so
    // SDL shut its events down while the layer still used them.
    static bool s_bStarted = false;
    if (!s_bStarted || SDL_WasInit(SDL_INIT_JOYSTICK | SDL_INIT_EVENTS) != (SDL_INIT_JOYSTICK | SDL_INIT_EVENTS)) {
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_EVENTS) != 0)
            return -1;
        s_bStarted = true;
    }
    SDL_JoystickType eType = iType == 0 ? SDL_JOYSTICK_TYPE_GAMECONTROLLER
                           : iType == 1 ? SDL_JOYSTICK_TYPE_WHEEL
                           : iType == 2 ? SDL_JOYSTICK_TYPE_FLIGHT_STICK
                                        : SDL_JOYSTICK_TYPE_THROTTLE;
    SDL_VirtualJoystickDesc kDesc{};
    kDesc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    kDesc.type = static_cast<Uint16>(eType);
    kDesc.naxes = static_cast<Uint16>(iAxes);
    kDesc.nbuttons = static_cast<Uint16>(iButtons);
    kDesc.name = pcName ? pcName : "Virtual joystick";
    int iIndex = SDL_JoystickAttachVirtualEx(&kDesc);
    PumpSdlEvents();
    return iIndex;
}

namespace {

// Virtual joysticks take values only through an opened handle; the tests keep one per
// joystick until it is detached.
std::vector<SDL_Joystick*>& TestHandles() {
    static std::vector<SDL_Joystick*> s_kHandles;
    return s_kHandles;
}

SDL_Joystick* VirtualHandle(int iDeviceIndex) {
    if (iDeviceIndex < 0 || iDeviceIndex >= SDL_NumJoysticks() || !SDL_JoystickIsVirtual(iDeviceIndex))
        return nullptr;
    SDL_JoystickID iId = SDL_JoystickGetDeviceInstanceID(iDeviceIndex);
    for (SDL_Joystick* pkJoystick : TestHandles()) {
        if (SDL_JoystickInstanceID(pkJoystick) == iId)
            return pkJoystick;
    }
    SDL_Joystick* pkJoystick = SDL_JoystickOpen(iDeviceIndex);
    if (pkJoystick)
        TestHandles().push_back(pkJoystick);
    return pkJoystick;
}

}  // namespace

bool DInputTestJoystickAxis(int iDeviceIndex, int iAxis, int iValue) {
    SDL_Joystick* pkJoystick = VirtualHandle(iDeviceIndex);
    if (!pkJoystick)
        return false;
    bool bOk = SDL_JoystickSetVirtualAxis(pkJoystick, iAxis, static_cast<Sint16>(std::clamp(iValue, -32768, 32767))) == 0;
    PumpSdlEvents();
    return bOk;
}

bool DInputTestJoystickButton(int iDeviceIndex, int iButton, bool bDown) {
    SDL_Joystick* pkJoystick = VirtualHandle(iDeviceIndex);
    if (!pkJoystick)
        return false;
    bool bOk = SDL_JoystickSetVirtualButton(pkJoystick, iButton, bDown ? SDL_PRESSED : SDL_RELEASED) == 0;
    PumpSdlEvents();
    return bOk;
}

bool DInputTestDetachJoystick(int iDeviceIndex) {
    if (iDeviceIndex < 0 || iDeviceIndex >= SDL_NumJoysticks())
        return false;
    SDL_JoystickID iId = SDL_JoystickGetDeviceInstanceID(iDeviceIndex);
    bool bOk = SDL_JoystickDetachVirtual(iDeviceIndex) == 0;
    PumpSdlEvents();
    auto& kHandles = TestHandles();
    for (auto it = kHandles.begin(); it != kHandles.end();) {
        if (SDL_JoystickInstanceID(*it) == iId) {
            SDL_JoystickClose(*it);
            it = kHandles.erase(it);
        } else {
            ++it;
        }
    }
    return bOk;
}

void DInputTestDetachAllJoysticks() {
    if (!SDL_WasInit(SDL_INIT_JOYSTICK))
        return;
    for (int i = SDL_NumJoysticks() - 1; i >= 0; --i) {
        if (SDL_JoystickIsVirtual(i))
            DInputTestDetachJoystick(i);
    }
}

bool DInputTestWaitForReaders(DWORD dwTimeoutMs) {
    auto kEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(dwTimeoutMs);
    for (;;) {
        {
            std::lock_guard<std::mutex> kGuard(Sys().kLock);
            bool bUnread = std::any_of(Sys().kDevices.begin(), Sys().kDevices.end(),
                                       [](const Device* pkDevice) { return pkDevice->HasUnreadLocked(); });
            if (!bUnread)
                return true;
        }
        if (std::chrono::steady_clock::now() >= kEnd)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void DInputTestPretendForceFeedback(bool bOn) {
    g_bPretendForceFeedback = bOn;
}

int DInputTestBufferedItems() {
    std::lock_guard<std::mutex> kGuard(Sys().kLock);
    int iCount = 0;
    for (const Device* pkDevice : Sys().kDevices)
        iCount += pkDevice->BufferedLocked();
    return iCount;
}
