// DInputDevice and the keyboard, mouse and joystick devices.
#include "game/io/DInputDevice.h"

#include <algorithm>
#include <cstring>

namespace {

// Class and type from the platform's device type and subtype.
void ClassAndType(DWORD dwDevType, std::int32_t& iClass, std::int32_t& iType) {
    DWORD dwSub = GET_DIDEVICE_SUBTYPE(dwDevType);
    switch (GET_DIDEVICE_TYPE(dwDevType)) {
    case DIDEVTYPE_MOUSE:
        iClass = InputDevice::CLASS_MOUSE;
        iType = dwSub == DIDEVTYPEMOUSE_TRADITIONAL  ? 1
              : dwSub == DIDEVTYPEMOUSE_FINGERSTICK ? 2
              : dwSub == DIDEVTYPEMOUSE_TOUCHPAD    ? 3
              : dwSub == DIDEVTYPEMOUSE_TRACKBALL   ? 4
                                                    : 0;
        break;
    case DIDEVTYPE_KEYBOARD:
        iClass = InputDevice::CLASS_KEYBOARD;
        iType = 5;
        break;
    case DIDEVTYPE_JOYSTICK:
        iClass = InputDevice::CLASS_JOYSTICK;
        iType = dwSub == DIDEVTYPEJOYSTICK_TRADITIONAL  ? 7
              : dwSub == DIDEVTYPEJOYSTICK_FLIGHTSTICK ? 8
              : dwSub == DIDEVTYPEJOYSTICK_GAMEPAD     ? 9
              : dwSub == DIDEVTYPEJOYSTICK_RUDDER      ? 10
              : dwSub == DIDEVTYPEJOYSTICK_WHEEL       ? 11
              : dwSub == DIDEVTYPEJOYSTICK_HEADTRACKER ? 12
                                                       : 6;
        break;
    default:
        iClass = InputDevice::CLASS_OTHER;
        iType = 14;
        break;
    }
}

BOOL CollectObject(LPCDIDEVICEOBJECTINSTANCEA pkObject, LPVOID pvList) {
    static_cast<std::vector<DIDEVICEOBJECTINSTANCEA>*>(pvList)->push_back(*pkObject);
    return DIENUM_CONTINUE;
}

struct EffectKind {
    const GUID* pkGuid;
    std::int32_t iKind;
};

BOOL CollectEffect(LPCDIEFFECTINFOA pkInfo, LPVOID pvList) {
    static const EffectKind s_akKinds[] = {
        {&GUID_ConstantForce, 1}, {&GUID_RampForce, 2}, {&GUID_Square, 3},        {&GUID_Sine, 4},
        {&GUID_Triangle, 5},      {&GUID_SawtoothUp, 6}, {&GUID_SawtoothDown, 7}, {&GUID_Spring, 8},
        {&GUID_Damper, 9},        {&GUID_Inertia, 10},   {&GUID_Friction, 11},    {&GUID_CustomForce, 12},
    };
    DInputDevice::EffectInfo kInfo;
    for (const EffectKind& kKind : s_akKinds) {
        if (DInputSameGuid(pkInfo->guid, *kKind.pkGuid))
            kInfo.iKind = kKind.iKind;
    }
    if (kInfo.iKind == 0) {
        switch (DIEFT_GETTYPE(pkInfo->dwEffType)) {
        case DIEFT_CONSTANTFORCE: kInfo.iKind = 13; break;
        case DIEFT_RAMPFORCE: kInfo.iKind = 14; break;
        case DIEFT_PERIODIC: kInfo.iKind = 15; break;
        case DIEFT_CONDITION: kInfo.iKind = 16; break;
        case DIEFT_CUSTOMFORCE: kInfo.iKind = 17; break;
        default: kInfo.iKind = 18; break;
        }
    }
    kInfo.uiCaps = pkInfo->dwEffType;
    kInfo.kName = pkInfo->tszName;
    static_cast<std::vector<DInputDevice::EffectInfo>*>(pvList)->push_back(kInfo);
    return DIENUM_CONTINUE;
}

}  // namespace

DInputDevice::DInputDevice() {
    std::fill(std::begin(m_auiAxisOffsets), std::end(m_auiAxisOffsets), NO_OFFSET);
}

DInputDevice::~DInputDevice() {
    if (m_pkDevice) {
        m_pkDevice->Unacquire();
        m_pkDevice->SetEventNotification(nullptr);
        m_pkDevice->Release();
    }
}

bool DInputDevice::Create(HWND hWindow, IDirectInput7A* pkDirectInput, const GUID& kGuid) {
    if (m_bCreated)
        return true;
    m_hWindow = hWindow;
    m_pkDirectInput = pkDirectInput;
    if (!pkDirectInput)
        return false;
    void* pvDevice = nullptr;
    m_hrLast = pkDirectInput->CreateDeviceEx(kGuid, IID_IDirectInputDevice7A, &pvDevice, nullptr);
    if (FAILED(m_hrLast) || !pvDevice)
        return false;
    m_pkDevice = static_cast<IDirectInputDevice7A*>(pvDevice);
    m_kCaps = DIDEVCAPS{};
    m_kCaps.dwSize = sizeof(m_kCaps);
    m_kInstance = DIDEVICEINSTANCEA{};
    m_kInstance.dwSize = sizeof(m_kInstance);
    if (FAILED(m_hrLast = m_pkDevice->GetCapabilities(&m_kCaps)) ||
        FAILED(m_hrLast = m_pkDevice->GetDeviceInfo(&m_kInstance)))
        return false;
    bool bForceFeedback = (m_kCaps.dwFlags & DIDC_FORCEFEEDBACK) != 0;
    if (!SetCooperation(false, bForceFeedback))
        return false;
    if (!ReadInfo())
        return false;
    m_kObjects.clear();
    if (FAILED(m_hrLast = m_pkDevice->EnumObjects(CollectObject, &m_kObjects, DIDFT_ALL)))
        return false;
    std::uint32_t uiHighest = 0;
    for (const DIDEVICEOBJECTINSTANCEA& kObject : m_kObjects)
        uiHighest = std::max<std::uint32_t>(uiHighest, kObject.dwOfs);
    m_uiDataSize = m_kObjects.empty() ? 0 : (uiHighest + 4 + 3) / 4 * 4;
    if (!SetupObjectOffsets())
        return false;
    const DIDATAFORMAT* pkFormat = GetDataFormat();
    if (!pkFormat || FAILED(m_hrLast = m_pkDevice->SetDataFormat(pkFormat)))
        return false;
    MarkCreated();
    ReadAxisInfo();
    if (m_bForceFeedback && !EnumEffects())
        return false;
    AcquireIfForeground();
    return MarkCreated();
}

bool DInputDevice::ReadInfo() {
    m_ucAxes = static_cast<std::uint8_t>(std::min<DWORD>(m_kCaps.dwAxes, 255));
    m_ucButtons = static_cast<std::uint8_t>(std::min<DWORD>(m_kCaps.dwButtons, 255));
    m_ucPovs = static_cast<std::uint8_t>(std::min<DWORD>(m_kCaps.dwPOVs, 255));
    m_bForceFeedback = (m_kCaps.dwFlags & DIDC_FORCEFEEDBACK) != 0;
    m_kInstanceName.assign(m_kInstance.tszInstanceName, strnlen(m_kInstance.tszInstanceName, MAX_PATH));
    m_kProductName.assign(m_kInstance.tszProductName, strnlen(m_kInstance.tszProductName, MAX_PATH));
    ClassAndType(m_kInstance.dwDevType, m_iClass, m_iType);
    return true;
}

// The generic form: the objects as the device enumerates them, each at its own offset.
const DIDATAFORMAT* DInputDevice::GetDataFormat() {
    m_kFormatObjects.clear();
    for (const DIDEVICEOBJECTINSTANCEA& kObject : m_kObjects) {
        DIOBJECTDATAFORMAT kEntry{};
        kEntry.pguid = nullptr;
        kEntry.dwOfs = kObject.dwOfs;
        kEntry.dwType = DIDFT_GETTYPE(kObject.dwType) | DIDFT_MAKEINSTANCE(DIDFT_GETINSTANCE(kObject.dwType));
        m_kFormatObjects.push_back(kEntry);
    }
    m_kFormat = DIDATAFORMAT{sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_ABSAXIS, m_uiDataSize,
                             static_cast<DWORD>(m_kFormatObjects.size()), m_kFormatObjects.data()};
    return &m_kFormat;
}

bool DInputDevice::SetupObjectOffsets() {
    std::fill(std::begin(m_auiAxisOffsets), std::end(m_auiAxisOffsets), NO_OFFSET);
    m_kButtonOffsets.clear();
    int iAxes = 0;
    for (const DIDEVICEOBJECTINSTANCEA& kObject : m_kObjects) {
        DWORD dwType = DIDFT_GETTYPE(kObject.dwType);
        if ((dwType & DIDFT_AXIS) && iAxes < MAX_AXES)
            m_auiAxisOffsets[iAxes++] = kObject.dwOfs;
        else if ((dwType & DIDFT_BUTTON) && m_kButtonOffsets.size() < MAX_BUTTONS)
            m_kButtonOffsets.push_back(kObject.dwOfs);
    }
    m_kState.assign(m_uiDataSize, 0);
    return true;
}

bool DInputDevice::GetDword(DIPROPID uiProperty, std::uint32_t uiHow, std::uint32_t uiObject, std::uint32_t& uiOut) {
    DIPROPDWORD kProperty{};
    kProperty.diph = DIPROPHEADER{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), uiObject, uiHow};
    if (!m_pkDevice || FAILED(m_hrLast = m_pkDevice->GetProperty(uiProperty, &kProperty.diph)))
        return false;
    uiOut = kProperty.dwData;
    return true;
}

bool DInputDevice::SetDword(DIPROPID uiProperty, std::uint32_t uiHow, std::uint32_t uiObject, std::uint32_t uiValue) {
    DIPROPDWORD kProperty{};
    kProperty.diph = DIPROPHEADER{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), uiObject, uiHow};
    kProperty.dwData = uiValue;
    return m_pkDevice && SUCCEEDED(m_hrLast = m_pkDevice->SetProperty(uiProperty, &kProperty.diph));
}

void DInputDevice::ReadAxisRanges() {
    for (int i = 0; i < MAX_AXES; ++i) {
        if (m_auiAxisOffsets[i] == NO_OFFSET)
            continue;
        std::uint32_t uiMode = 0;
        GetDword(DIPROP_AXISMODE, DIPH_BYOFFSET, m_auiAxisOffsets[i], uiMode);
        GetDword(DIPROP_CALIBRATIONMODE, DIPH_BYOFFSET, m_auiAxisOffsets[i], uiMode);
        DIPROPRANGE kRange{};
        kRange.diph = DIPROPHEADER{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), m_auiAxisOffsets[i], DIPH_BYOFFSET};
        if (FAILED(m_hrLast = m_pkDevice->GetProperty(DIPROP_RANGE, &kRange.diph)))
            continue;  // relative axes have no range
        Axis& kAxis = m_akAxes[i];
        kAxis.iMin = kRange.lMin;
        kAxis.iMax = kRange.lMax;
        kAxis.iCenter = kRange.lMin + (kRange.lMax - kRange.lMin) / 2;
        kAxis.fScale = kRange.lMax == kRange.lMin ? DEGENERATE_SCALE
                                                  : 2.0f / static_cast<float>(kRange.lMax - kRange.lMin);
    }
}

bool DInputDevice::ReadAxisInfo() {
    ReadAxisRanges();
    std::uint32_t uiSize = 0;
    if (GetDword(DIPROP_BUFFERSIZE, DIPH_DEVICE, 0, uiSize))
        m_uiBufferSize = uiSize;
    return true;
}

bool DInputDevice::EnumEffects() {
    m_kEffects.clear();
    return m_pkDevice && SUCCEEDED(m_hrLast = m_pkDevice->EnumEffects(CollectEffect, &m_kEffects, DIEFT_ALL));
}

bool DInputDevice::TranslateItem(const DIDEVICEOBJECTDATA& kRecord, InputDeviceItem& kItem) {
    kItem = InputDeviceItem{};
    kItem.uiOffset = kRecord.dwOfs;
    kItem.uiSequence = kRecord.dwSequence;
    kItem.uiTimeStamp = kRecord.dwTimeStamp;
    for (int i = 0; i < MAX_AXES; ++i) {
        if (m_auiAxisOffsets[i] != NO_OFFSET && m_auiAxisOffsets[i] == kRecord.dwOfs) {
            kItem.iKind = InputDeviceItem::KIND_AXIS;
            kItem.iObject = i;
            kItem.iValue = static_cast<std::int32_t>(kRecord.dwData);
            return true;
        }
    }
    std::size_t uiButtons = std::min<std::size_t>(m_ucButtons, m_kButtonOffsets.size());
    for (std::size_t i = 0; i < uiButtons; ++i) {
        if (m_kButtonOffsets[i] == kRecord.dwOfs) {
            kItem.iKind = InputDeviceItem::KIND_BUTTON;
            kItem.iObject = static_cast<std::int32_t>(i);
            kItem.iValue = kRecord.dwData != 0 ? 1 : 0;
            return true;
        }
    }
    kItem.iKind = InputDeviceItem::KIND_OTHER;
    kItem.iValue = static_cast<std::int32_t>(kRecord.dwData);
    return true;
}

bool DInputDevice::SetBufferSize(std::uint32_t uiItems) {
    if (!m_pkDevice)
        return false;
    m_pkDevice->Unacquire();
    if (!SetDword(DIPROP_BUFFERSIZE, DIPH_DEVICE, 0, uiItems))
        return false;
    m_uiBufferSize = uiItems;
    m_kRaw.assign(uiItems, DIDEVICEOBJECTDATA{});
    m_kItems.assign(uiItems, InputDeviceItem{});
    m_uiUnread = m_uiNext = 0;
    return true;
}

bool DInputDevice::NextItem(InputDeviceItem& kItem) {
    if (!m_pkDevice || m_kRaw.empty())
        return false;
    if (m_uiNext >= m_uiUnread) {
        m_uiNext = m_uiUnread = 0;
        DWORD dwCount = static_cast<DWORD>(m_kRaw.size());
        m_hrLast = m_pkDevice->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), m_kRaw.data(), &dwCount, 0);
        if (FAILED(m_hrLast) || dwCount == 0)
            return false;
        m_uiUnread = std::min<std::uint32_t>(dwCount, static_cast<std::uint32_t>(m_kRaw.size()));
    }
    InputDeviceItem& kSlot = m_kItems[m_uiNext];
    TranslateItem(m_kRaw[m_uiNext], kSlot);
    ++m_uiNext;
    kItem = kSlot;
    return true;
}

bool DInputDevice::SetCooperation(bool bForeground, bool bExclusive) {
    if (!m_pkDevice)
        return false;
    DWORD dwFlags = (bForeground ? DISCL_FOREGROUND : DISCL_BACKGROUND) | (bExclusive ? DISCL_EXCLUSIVE : DISCL_NONEXCLUSIVE);
    m_hrLast = m_pkDevice->SetCooperativeLevel(m_hWindow, dwFlags);
    return SUCCEEDED(m_hrLast);
}

bool DInputDevice::Acquire() {
    if (!m_pkDevice)
        return false;
    m_hrLast = m_pkDevice->Acquire();
    return SUCCEEDED(m_hrLast);
}

bool DInputDevice::AcquireIfForeground() {
    if (!m_hWindow || GetForegroundWindow() != m_hWindow)
        return false;
    return Acquire();
}

bool DInputDevice::Unacquire() {
    if (!m_pkDevice)
        return false;
    m_hrLast = m_pkDevice->Unacquire();
    return SUCCEEDED(m_hrLast);
}

bool DInputDevice::Poll() {
    if (!m_pkDevice)
        return false;
    m_hrLast = m_pkDevice->Poll();
    return SUCCEEDED(m_hrLast);
}

bool DInputDevice::ReadState() {
    if (!m_pkDevice)
        return false;
    if (m_kCaps.dwFlags & DIDC_ATTACHED)
        m_pkDevice->Poll();
    for (int iTry = 0; iTry < 2; ++iTry) {
        std::fill(m_kState.begin(), m_kState.end(), 0);
        m_hrLast = m_pkDevice->GetDeviceState(static_cast<DWORD>(m_kState.size()), m_kState.data());
        if (SUCCEEDED(m_hrLast))
            return true;
        if (iTry > 0 || (m_hrLast != DIERR_INPUTLOST && m_hrLast != DIERR_NOTACQUIRED) || !Acquire())
            return false;
    }
    return false;
}

// ---- keyboard ----

bool KeyboardDevice::SetupObjectOffsets() {
    std::fill(std::begin(m_auiAxisOffsets), std::end(m_auiAxisOffsets), NO_OFFSET);
    m_kButtonOffsets.clear();
    for (std::uint32_t i = 0; i < 255; ++i)  // key n at offset n; 255 has no key
        m_kButtonOffsets.push_back(i);
    m_kState.assign(256, 0);
    return true;
}

bool KeyboardDevice::ReadAxisInfo() {
    DInputDevice::ReadAxisInfo();
    for (int i = 0; i < 3; ++i)
        m_akAxes[i] = Axis{0, 65535, 32767, DEGENERATE_SCALE};
    return true;
}

// ---- mouse ----

bool MouseDevice::SetupObjectOffsets() {
    std::fill(std::begin(m_auiAxisOffsets), std::end(m_auiAxisOffsets), NO_OFFSET);
    m_auiAxisOffsets[0] = 0;
    m_auiAxisOffsets[1] = 4;
    m_auiAxisOffsets[2] = 8;
    m_kButtonOffsets = {12, 13, 14, 15};
    m_kState.assign(sizeof(DIMOUSESTATE), 0);
    return true;
}

// ---- joystick ----

bool JoystickDevice::SetupObjectOffsets() {
    std::fill(std::begin(m_auiAxisOffsets), std::end(m_auiAxisOffsets), NO_OFFSET);
    m_auiAxisOffsets[0] = 0;
    m_auiAxisOffsets[1] = 4;
    m_auiAxisOffsets[2] = 8;
    m_kButtonOffsets.clear();
    for (std::uint32_t i = 0; i < 128; ++i)
        m_kButtonOffsets.push_back(48 + i);
    m_kState.assign(sizeof(DIJOYSTATE2), 0);
    return true;
}

bool JoystickDevice::ReadAxisInfo() {
    for (int i = 0; i < MAX_AXES; ++i) {
        if (m_auiAxisOffsets[i] == NO_OFFSET)
            continue;
        GetDword(DIPROP_DEADZONE, DIPH_BYOFFSET, m_auiAxisOffsets[i], m_auiDeadZone[i]);
        GetDword(DIPROP_SATURATION, DIPH_BYOFFSET, m_auiAxisOffsets[i], m_auiSaturation[i]);
    }
    return DInputDevice::ReadAxisInfo();
}

bool JoystickDevice::SetAutoCenter(bool bOn) {
    if (!m_pkDevice)
        return false;
    m_pkDevice->Unacquire();
    if (!SetDword(DIPROP_AUTOCENTER, DIPH_DEVICE, 0, bOn ? DIPROPAUTOCENTER_ON : DIPROPAUTOCENTER_OFF))
        return false;
    m_bAutoCenter = bOn;
    return true;
}

bool JoystickDevice::SetDeadZone(int iAxis, std::uint32_t uiValue) {
    if (!m_pkDevice || iAxis < 0 || iAxis >= MAX_AXES || m_auiAxisOffsets[iAxis] == NO_OFFSET)
        return false;
    m_pkDevice->Unacquire();
    if (!SetDword(DIPROP_DEADZONE, DIPH_BYOFFSET, m_auiAxisOffsets[iAxis], uiValue))
        return false;
    m_auiDeadZone[iAxis] = uiValue;
    return true;
}

bool JoystickDevice::SetSaturation(int iAxis, std::uint32_t uiValue) {
    if (!m_pkDevice || iAxis < 0 || iAxis >= MAX_AXES || m_auiAxisOffsets[iAxis] == NO_OFFSET)
        return false;
    m_pkDevice->Unacquire();
    if (!SetDword(DIPROP_SATURATION, DIPH_BYOFFSET, m_auiAxisOffsets[iAxis], uiValue))
        return false;
    m_auiSaturation[iAxis] = uiValue;
    return true;
}
