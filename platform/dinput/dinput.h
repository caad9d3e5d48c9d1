// DirectInput 7 as this layer offers it: types, structures, flags, return codes and the
// COM-style interfaces IDirectInput7A and IDirectInputDevice7A, backed by SDL2 in the
// layer's sources (see README.md). Only what the game calls is here.
#pragma once

#include "platform/win32/windows.h"

// ---------------------------------------------------------------------------------------
// Return codes
// ---------------------------------------------------------------------------------------
#define DI_OK S_OK
#define DI_NOEFFECT S_FALSE
#define DI_BUFFEROVERFLOW S_FALSE
#define DI_PROPNOEFFECT S_FALSE
#define DI_POLLEDDEVICE static_cast<HRESULT>(2)
#define DIERR_INVALIDPARAM E_INVALIDARG
#define DIERR_NOINTERFACE E_NOINTERFACE
#define DIERR_UNSUPPORTED E_NOTIMPL
#define DIERR_GENERIC E_FAIL
#define DIERR_OUTOFMEMORY E_OUTOFMEMORY
#define DIERR_OBJECTNOTFOUND static_cast<HRESULT>(0x80070002u)
#define DIERR_OTHERAPPHASPRIO static_cast<HRESULT>(0x80070005u)
#define DIERR_NOTACQUIRED static_cast<HRESULT>(0x8007000Cu)
#define DIERR_NOTINITIALIZED static_cast<HRESULT>(0x80070015u)
#define DIERR_INPUTLOST static_cast<HRESULT>(0x8007001Eu)
#define DIERR_ACQUIRED static_cast<HRESULT>(0x800700AAu)
#define DIERR_DEVICENOTREG static_cast<HRESULT>(0x80040154u)
#define DIERR_OLDDIRECTINPUTVERSION static_cast<HRESULT>(0x8007047Eu)

#define DIRECTINPUT_VERSION 0x0700

// ---------------------------------------------------------------------------------------
// Identifiers
// ---------------------------------------------------------------------------------------
extern const IID IID_IDirectInput7A;
extern const IID IID_IDirectInputDevice7A;
extern const GUID GUID_SysMouse;
extern const GUID GUID_SysKeyboard;
// Object types
extern const GUID GUID_XAxis;
extern const GUID GUID_YAxis;
extern const GUID GUID_ZAxis;
extern const GUID GUID_RxAxis;
extern const GUID GUID_RyAxis;
extern const GUID GUID_RzAxis;
extern const GUID GUID_Slider;
extern const GUID GUID_Button;
extern const GUID GUID_Key;
extern const GUID GUID_POV;
// Effect types
extern const GUID GUID_ConstantForce;
extern const GUID GUID_RampForce;
extern const GUID GUID_Square;
extern const GUID GUID_Sine;
extern const GUID GUID_Triangle;
extern const GUID GUID_SawtoothUp;
extern const GUID GUID_SawtoothDown;
extern const GUID GUID_Spring;
extern const GUID GUID_Damper;
extern const GUID GUID_Inertia;
extern const GUID GUID_Friction;
extern const GUID GUID_CustomForce;

// Field-by-field comparison (GUIDs have padding-free layout, but no operator is assumed).
bool DInputSameGuid(const GUID& a, const GUID& b);

// ---------------------------------------------------------------------------------------
// Device types (dwDevType: type in the low byte, subtype in the next)
// ---------------------------------------------------------------------------------------
#define DIDEVTYPE_DEVICE 1u
#define DIDEVTYPE_MOUSE 2u
#define DIDEVTYPE_KEYBOARD 3u
#define DIDEVTYPE_JOYSTICK 4u
#define DIDEVTYPEMOUSE_UNKNOWN 1u
#define DIDEVTYPEMOUSE_TRADITIONAL 2u
#define DIDEVTYPEMOUSE_FINGERSTICK 3u
#define DIDEVTYPEMOUSE_TOUCHPAD 4u
#define DIDEVTYPEMOUSE_TRACKBALL 5u
#define DIDEVTYPEKEYBOARD_PCENH 4u
#define DIDEVTYPEJOYSTICK_UNKNOWN 1u
#define DIDEVTYPEJOYSTICK_TRADITIONAL 2u
#define DIDEVTYPEJOYSTICK_FLIGHTSTICK 3u
#define DIDEVTYPEJOYSTICK_GAMEPAD 4u
#define DIDEVTYPEJOYSTICK_RUDDER 5u
#define DIDEVTYPEJOYSTICK_WHEEL 6u
#define DIDEVTYPEJOYSTICK_HEADTRACKER 7u
#define GET_DIDEVICE_TYPE(dwDevType) LOBYTE(dwDevType)
#define GET_DIDEVICE_SUBTYPE(dwDevType) HIBYTE(dwDevType)

// EnumDevices flags
#define DIEDFL_ALLDEVICES 0x00000000u
#define DIEDFL_ATTACHEDONLY 0x00000001u
#define DIENUM_STOP FALSE
#define DIENUM_CONTINUE TRUE

// Cooperative levels
#define DISCL_EXCLUSIVE 0x00000001u
#define DISCL_NONEXCLUSIVE 0x00000002u
#define DISCL_FOREGROUND 0x00000004u
#define DISCL_BACKGROUND 0x00000008u

// Capability flags
#define DIDC_ATTACHED 0x00000001u
#define DIDC_POLLEDDEVICE 0x00000002u
#define DIDC_FORCEFEEDBACK 0x00000100u

// Object types (dwType of objects and data formats)
#define DIDFT_ALL 0x00000000u
#define DIDFT_RELAXIS 0x00000001u
#define DIDFT_ABSAXIS 0x00000002u
#define DIDFT_AXIS 0x00000003u
#define DIDFT_PSHBUTTON 0x00000004u
#define DIDFT_TGLBUTTON 0x00000008u
#define DIDFT_BUTTON 0x0000000Cu
#define DIDFT_POV 0x00000010u
#define DIDFT_ANYINSTANCE 0x00FFFF00u
#define DIDFT_OPTIONAL 0x80000000u
#define DIDFT_MAKEINSTANCE(n) (static_cast<DWORD>(n) << 8)
#define DIDFT_GETTYPE(n) LOBYTE(n)
#define DIDFT_GETINSTANCE(n) static_cast<DWORD>((static_cast<DWORD>(n) >> 8) & 0xFFFFu)
#define DIDF_ABSAXIS 0x00000001u
#define DIDF_RELAXIS 0x00000002u

// ---------------------------------------------------------------------------------------
// Structures
// ---------------------------------------------------------------------------------------
struct DIDEVCAPS {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwDevType;
    DWORD dwAxes;
    DWORD dwButtons;
    DWORD dwPOVs;
    DWORD dwFFSamplePeriod;
    DWORD dwFFMinTimeResolution;
    DWORD dwFirmwareRevision;
    DWORD dwHardwareRevision;
    DWORD dwFFDriverVersion;
};
using LPDIDEVCAPS = DIDEVCAPS*;

struct DIDEVICEINSTANCEA {
    DWORD dwSize;
    GUID guidInstance;
    GUID guidProduct;
    DWORD dwDevType;
    CHAR tszInstanceName[MAX_PATH];
    CHAR tszProductName[MAX_PATH];
    GUID guidFFDriver;
    WORD wUsagePage;
    WORD wUsage;
};
using LPDIDEVICEINSTANCEA = DIDEVICEINSTANCEA*;
using LPCDIDEVICEINSTANCEA = const DIDEVICEINSTANCEA*;

struct DIDEVICEOBJECTINSTANCEA {
    DWORD dwSize;
    GUID guidType;
    DWORD dwOfs;   // offset of the object in the device's standard data format
    DWORD dwType;
    DWORD dwFlags;
    CHAR tszName[MAX_PATH];
};
using LPCDIDEVICEOBJECTINSTANCEA = const DIDEVICEOBJECTINSTANCEA*;

struct DIOBJECTDATAFORMAT {
    const GUID* pguid;  // object type, or null for any
    DWORD dwOfs;        // where the object's value goes in the caller's data block
    DWORD dwType;       // DIDFT_* type bits with an instance or DIDFT_ANYINSTANCE
    DWORD dwFlags;
};
using LPDIOBJECTDATAFORMAT = DIOBJECTDATAFORMAT*;

struct DIDATAFORMAT {
    DWORD dwSize;
    DWORD dwObjSize;
    DWORD dwFlags;
    DWORD dwDataSize;
    DWORD dwNumObjs;
    const DIOBJECTDATAFORMAT* rgodf;
};
using LPCDIDATAFORMAT = const DIDATAFORMAT*;

// The standard formats: keyboard (256 key bytes), mouse (DIMOUSESTATE), extended joystick
// (DIJOYSTATE2).
extern const DIDATAFORMAT c_dfDIKeyboard;
extern const DIDATAFORMAT c_dfDIMouse;
extern const DIDATAFORMAT c_dfDIJoystick2;

struct DIMOUSESTATE {
    LONG lX;
    LONG lY;
    LONG lZ;
    BYTE rgbButtons[4];
};

struct DIJOYSTATE2 {
    LONG lX, lY, lZ;
    LONG lRx, lRy, lRz;
    LONG rglSlider[2];
    DWORD rgdwPOV[4];
    BYTE rgbButtons[128];
    LONG lVX, lVY, lVZ, lVRx, lVRy, lVRz;
    LONG rglVSlider[2];
    LONG lAX, lAY, lAZ, lARx, lARy, lARz;
    LONG rglASlider[2];
    LONG lFX, lFY, lFZ, lFRx, lFRy, lFRz;
    LONG rglFSlider[2];
};

// One buffered item: the object's offset in the data format, its value, a time stamp in
// milliseconds and a sequence number shared by every device.
struct DIDEVICEOBJECTDATA {
    DWORD dwOfs;
    DWORD dwData;
    DWORD dwTimeStamp;
    DWORD dwSequence;
};
using LPDIDEVICEOBJECTDATA = DIDEVICEOBJECTDATA*;

// GetDeviceData flags
#define DIGDD_PEEK 0x00000001u

// Properties. A property is named by its number; the header says which object it is for.
using DIPROPID = DWORD;
#define DIPROP_BUFFERSIZE 1u
#define DIPROP_AXISMODE 2u
#define DIPROP_GRANULARITY 3u
#define DIPROP_RANGE 4u
#define DIPROP_DEADZONE 5u
#define DIPROP_SATURATION 6u
#define DIPROP_FFGAIN 7u
#define DIPROP_FFLOAD 8u
#define DIPROP_AUTOCENTER 9u
#define DIPROP_CALIBRATIONMODE 10u

#define DIPH_DEVICE 0u
#define DIPH_BYOFFSET 1u
#define DIPROPAXISMODE_ABS 0u
#define DIPROPAXISMODE_REL 1u
#define DIPROPAUTOCENTER_OFF 0u
#define DIPROPAUTOCENTER_ON 1u
#define DIPROPCALIBRATIONMODE_COOKED 0u
#define DIPROPCALIBRATIONMODE_RAW 1u

struct DIPROPHEADER {
    DWORD dwSize;
    DWORD dwHeaderSize;
    DWORD dwObj;   // DIPH_DEVICE: 0; DIPH_BYOFFSET: the object's data-format offset
    DWORD dwHow;
};
using LPDIPROPHEADER = DIPROPHEADER*;
using LPCDIPROPHEADER = const DIPROPHEADER*;

struct DIPROPDWORD {
    DIPROPHEADER diph;
    DWORD dwData;
};

struct DIPROPRANGE {
    DIPROPHEADER diph;
    LONG lMin;
    LONG lMax;
};

// Effects
#define DIEFT_ALL 0x00000000u
#define DIEFT_CONSTANTFORCE 0x00000001u
#define DIEFT_RAMPFORCE 0x00000002u
#define DIEFT_PERIODIC 0x00000003u
#define DIEFT_CONDITION 0x00000004u
#define DIEFT_CUSTOMFORCE 0x00000005u
#define DIEFT_HARDWARE 0x000000FFu
#define DIEFT_GETTYPE(n) LOBYTE(n)

struct DIEFFECTINFOA {
    DWORD dwSize;
    GUID guid;
    DWORD dwEffType;
    DWORD dwStaticParams;
    DWORD dwDynamicParams;
    CHAR tszName[MAX_PATH];
};
using LPCDIEFFECTINFOA = const DIEFFECTINFOA*;

using LPDIENUMDEVICESCALLBACKA = BOOL (*)(LPCDIDEVICEINSTANCEA, LPVOID);
using LPDIENUMDEVICEOBJECTSCALLBACKA = BOOL (*)(LPCDIDEVICEOBJECTINSTANCEA, LPVOID);
using LPDIENUMEFFECTSCALLBACKA = BOOL (*)(LPCDIEFFECTINFOA, LPVOID);

// ---------------------------------------------------------------------------------------
// Interfaces
// ---------------------------------------------------------------------------------------
struct IDirectInputDevice7A {
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT GetCapabilities(LPDIDEVCAPS lpDIDevCaps) = 0;
    virtual HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA lpCallback, LPVOID pvRef, DWORD dwFlags) = 0;
    virtual HRESULT GetProperty(DIPROPID rguidProp, LPDIPROPHEADER pdiph) = 0;
    virtual HRESULT SetProperty(DIPROPID rguidProp, LPCDIPROPHEADER pdiph) = 0;
    virtual HRESULT Acquire() = 0;
    virtual HRESULT Unacquire() = 0;
    virtual HRESULT GetDeviceState(DWORD cbData, LPVOID lpvData) = 0;
    // Reads up to *pdwInOut items (all of them when rgdod is null: they are thrown away).
    virtual HRESULT GetDeviceData(DWORD cbObjectData, LPDIDEVICEOBJECTDATA rgdod, LPDWORD pdwInOut,
                                  DWORD dwFlags) = 0;
    virtual HRESULT SetDataFormat(LPCDIDATAFORMAT lpdf) = 0;
    virtual HRESULT SetEventNotification(HANDLE hEvent) = 0;
    virtual HRESULT SetCooperativeLevel(HWND hwnd, DWORD dwFlags) = 0;
    virtual HRESULT GetDeviceInfo(LPDIDEVICEINSTANCEA pdidi) = 0;
    virtual HRESULT EnumEffects(LPDIENUMEFFECTSCALLBACKA lpCallback, LPVOID pvRef, DWORD dwEffType) = 0;
    virtual HRESULT Poll() = 0;

protected:
    virtual ~IDirectInputDevice7A() = default;
};
using LPDIRECTINPUTDEVICE7A = IDirectInputDevice7A*;

struct IDirectInput7A {
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT CreateDeviceEx(REFGUID rguid, REFIID riid, LPVOID* pvOut, LPVOID pUnkOuter) = 0;
    virtual HRESULT EnumDevices(DWORD dwDevType, LPDIENUMDEVICESCALLBACKA lpCallback, LPVOID pvRef,
                                DWORD dwFlags) = 0;

protected:
    virtual ~IDirectInput7A() = default;
};
using LPDIRECTINPUT7A = IDirectInput7A*;

// The entry point of the module "dinput.dll".
HRESULT DirectInputCreateEx(HINSTANCE hinst, DWORD dwVersion, REFIID riidltf, LPVOID* ppvOut, LPVOID punkOuter);
using DirectInputCreateExFunction = HRESULT (*)(HINSTANCE, DWORD, REFIID, LPVOID*, LPVOID);

// Registers this layer as the built-in module "dinput.dll" (LoadLibraryA then finds
// "DirectInputCreateEx" in it). Programs call it once at start-up, as they register
// their classes; until then the game finds no DirectInput.
void RegisterDirectInputModule();
