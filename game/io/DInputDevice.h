// DInputDevice (one DirectInput device: its data format, buffered data and properties) and
// the three system kinds built on it: KeyboardDevice, MouseDevice and JoystickDevice.
#pragma once

#include "game/io/InputDevice.h"

#include <string>
#include <vector>

class DInputDevice : public InputDevice {
public:
    static constexpr std::uint32_t NO_OFFSET = 0xFFFFFFFFu;
    static constexpr int MAX_BUTTONS = 256;

    // One effect the device can play: its kind (constant force 1 ... custom force 12, or
    // 13-18 by effect type), capability bits and name.
    struct EffectInfo {
        std::int32_t iKind = 0;
        std::uint32_t uiCaps = 0;
        std::string kName;
    };

    DInputDevice();
    ~DInputDevice() override;

    // Creates the device interface on the window and reads everything about the device.
    virtual bool Create(HWND hWindow, IDirectInput7A* pkDirectInput, const GUID& kGuid);

    bool ReadState() override;
    bool Poll() override;
    bool ReadInfo() override;
    virtual bool ReadAxisInfo();
    virtual bool TranslateItem(const DIDEVICEOBJECTDATA& kRecord, InputDeviceItem& kItem);
    virtual const DIDATAFORMAT* GetDataFormat();
    // Axis and button offsets inside the state block, and the block's size.
    virtual bool SetupObjectOffsets();
    virtual bool EnumEffects();

    bool SetBufferSize(std::uint32_t uiItems) override;
    bool NextItem(InputDeviceItem& kItem) override;
    bool SetCooperation(bool bForeground, bool bExclusive) override;
    bool AcquireIfForeground() override;
    bool Unacquire() override;
    bool Acquire();

    IDirectInputDevice7A* GetInterface() const { return m_pkDevice; }
    IDirectInput7A* GetDirectInput() const { return m_pkDirectInput; }
    HWND GetWindow() const { return m_hWindow; }
    HRESULT GetLastResult() const { return m_hrLast; }
    const std::vector<EffectInfo>& GetEffects() const { return m_kEffects; }
    const std::vector<std::uint8_t>& GetState() const { return m_kState; }
    std::uint32_t GetBufferSize() const { return m_uiBufferSize; }
    std::uint32_t GetAxisOffset(int iAxis) const { return m_auiAxisOffsets[iAxis]; }

protected:
    // Reads one property into a DWORD; false when the device refuses it.
    bool GetDword(DIPROPID uiProperty, std::uint32_t uiHow, std::uint32_t uiObject, std::uint32_t& uiOut);
    bool SetDword(DIPROPID uiProperty, std::uint32_t uiHow, std::uint32_t uiObject, std::uint32_t uiValue);
    // The common axis reading of every kind.
    void ReadAxisRanges();

    IDirectInput7A* m_pkDirectInput = nullptr;
    IDirectInputDevice7A* m_pkDevice = nullptr;
    DIDATAFORMAT m_kFormat{};
    std::vector<DIOBJECTDATAFORMAT> m_kFormatObjects;
    std::vector<DIDEVICEOBJECTINSTANCEA> m_kObjects;
    std::uint32_t m_uiDataSize = 0;
    std::vector<std::uint8_t> m_kState;
    HWND m_hWindow = nullptr;
    DIDEVCAPS m_kCaps{};
    DIDEVICEINSTANCEA m_kInstance{};
    std::uint32_t m_auiAxisOffsets[MAX_AXES];
    std::vector<std::uint32_t> m_kButtonOffsets;
    std::vector<EffectInfo> m_kEffects;
    std::uint32_t m_uiBufferSize = 0;
    std::vector<DIDEVICEOBJECTDATA> m_kRaw;
    std::vector<InputDeviceItem> m_kItems;
    std::uint32_t m_uiUnread = 0;
    std::uint32_t m_uiNext = 0;
    HRESULT m_hrLast = DI_OK;
};

class KeyboardDevice : public DInputDevice {
public:
    const DIDATAFORMAT* GetDataFormat() override { return &c_dfDIKeyboard; }
    bool SetupObjectOffsets() override;
    bool ReadAxisInfo() override;
};

class MouseDevice : public DInputDevice {
public:
    const DIDATAFORMAT* GetDataFormat() override { return &c_dfDIMouse; }
    bool SetupObjectOffsets() override;
};

class JoystickDevice : public DInputDevice {
public:
    const DIDATAFORMAT* GetDataFormat() override { return &c_dfDIJoystick2; }
    bool SetupObjectOffsets() override;
    bool ReadAxisInfo() override;

    // Properties in DirectInput's units (1/10000 of the half range); each unacquires the
    // device first and remembers the value when the device took it.
    virtual bool SetAutoCenter(bool bOn);
    virtual bool SetDeadZone(int iAxis, std::uint32_t uiValue);
    virtual bool SetSaturation(int iAxis, std::uint32_t uiValue);

    std::uint32_t GetDeadZone(int iAxis) const { return m_auiDeadZone[iAxis]; }
    std::uint32_t GetSaturation(int iAxis) const { return m_auiSaturation[iAxis]; }
    bool GetAutoCenter() const { return m_bAutoCenter; }

private:
    std::uint32_t m_auiDeadZone[MAX_AXES] = {};
    std::uint32_t m_auiSaturation[MAX_AXES] = {10000, 10000, 10000, 10000, 10000, 10000, 10000};
    bool m_bAutoCenter = true;
};
