// InputDevice: the base of every input device (counts, names, class and type, axis
// ranges) and InputDeviceItem, one translated buffered record.
#pragma once

#include "platform/dinput/dinput.h"

#include <cstdint>
#include <string>

struct InputDeviceItem {
    static constexpr std::int32_t KIND_AXIS = 0;
    static constexpr std::int32_t KIND_BUTTON = 1;
    static constexpr std::int32_t KIND_OTHER = 2;

    std::int32_t iKind = KIND_OTHER;
    std::int32_t iObject = 0;  // axis 0-6 or button number
    std::int32_t iValue = 0;   // axis value, or 1 pressed / 0 released
    std::uint32_t uiOffset = 0;
    std::uint32_t uiSequence = 0;
    std::uint32_t uiTimeStamp = 0;
};

class InputDevice {
public:
    static constexpr int MAX_AXES = 7;
    // Device classes
    static constexpr std::int32_t CLASS_MOUSE = 0;
    static constexpr std::int32_t CLASS_KEYBOARD = 1;
    static constexpr std::int32_t CLASS_JOYSTICK = 2;
    static constexpr std::int32_t CLASS_OTHER = 3;
    // Device types the game tells apart
    static constexpr std::int32_t TYPE_GAMEPAD = 9;
    static constexpr std::int32_t TYPE_WHEEL = 11;
    // The float just above 1/32768: the scale of an axis whose range is empty.
    static constexpr float DEGENERATE_SCALE = 0.000030518044f;

    struct Axis {
        std::int32_t iMin = 0;
        std::int32_t iMax = 65535;
        std::int32_t iCenter = 32767;
        float fScale = 1.0f;
    };

    InputDevice() = default;
    virtual ~InputDevice();
    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;

    // Marks the device created.
    virtual bool MarkCreated();
    // Reads the immediate state; polls when the device needs it.
    virtual bool ReadState() = 0;
    virtual bool Poll() = 0;
    // Counts, names, class and type from the platform's records.
    virtual bool ReadInfo() = 0;
    // Every axis 0..65535, centre 32767, scale 0.
    virtual void SetupDefaultAxes();

    // Buffered data and acquisition (the DirectInput device supplies them).
    virtual bool SetBufferSize(std::uint32_t uiItems) = 0;
    virtual bool NextItem(InputDeviceItem& kItem) = 0;
    virtual bool SetCooperation(bool bForeground, bool bExclusive) = 0;
    virtual bool AcquireIfForeground() = 0;
    virtual bool Unacquire() = 0;

    std::uint8_t GetAxisCount() const { return m_ucAxes; }
    std::uint8_t GetButtonCount() const { return m_ucButtons; }
    std::uint8_t GetPovCount() const { return m_ucPovs; }
    const std::string& GetInstanceName() const { return m_kInstanceName; }
    const std::string& GetProductName() const { return m_kProductName; }
    bool IsCreated() const { return m_bCreated; }
    bool HasForceFeedback() const { return m_bForceFeedback; }
    std::int32_t GetDeviceClass() const { return m_iClass; }
    std::int32_t GetDeviceType() const { return m_iType; }
    const Axis& GetAxis(int iAxis) const { return m_akAxes[iAxis]; }

protected:
    std::uint8_t m_ucAxes = 0;
    std::uint8_t m_ucButtons = 0;
    std::string m_kInstanceName;
    std::string m_kProductName;
    bool m_bCreated = false;
    bool m_bForceFeedback = false;
    std::uint8_t m_ucPovs = 0;
    std::int32_t m_iClass = CLASS_OTHER;
    std::int32_t m_iType = 14;
    Axis m_akAxes[MAX_AXES];
};
