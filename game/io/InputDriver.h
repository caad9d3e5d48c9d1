// InputDriver: the game's input facade. Device callbacks on the input thread turn buffered
// device data into InputEvent records; Update on the game thread places mouse button events
// at the pointer position of their window messages, adds the mouse-move and
// joystick-direction events, hands every queued event to the listeners whose filter
// matches and the typed characters, in order, to the text sink.
#pragma once

#include "game/io/InputDeviceManager.h"
#include "game/io/InputKeyMap.h"
#include "game/io/InputListener.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// The driver's second interface: where typed characters go.
class InputTextSinkHost {
public:
    virtual ~InputTextSinkHost() = default;
    virtual void SetTextSink(InputTextSink* pkSink) = 0;
    virtual void ClearTextSink() = 0;
};

class InputDriver : public InputTextSinkHost {
public:
    static constexpr std::size_t QUEUE_RESERVED = 256;
    static constexpr std::size_t QUEUE_LIMIT = 255;  // a record is appended only below it
    static constexpr std::uint8_t NO_JOYSTICK = 255;
    static constexpr std::uint32_t BUFFER_ITEMS = 16;
    static constexpr const char* MUTEX_NAME = "InputDriverMutex";
    static constexpr std::size_t PENDING_CHARACTER_LIMIT = 64;  // more before an update are dropped

    InputDriver();
    ~InputDriver() override;

    virtual void AddListener(InputListener* pkListener, std::int32_t iFilter);
    virtual void RemoveListener(InputListener* pkListener);
    // Joystick selection belongs to the kart input driver; the plain driver has none.
    virtual bool SelectJoystick(std::uint8_t ucIndex);

    void SetTextSink(InputTextSink* pkSink) override;
    void ClearTextSink() override;

    bool Init(HINSTANCE hInstance, HWND hWindow);
    void Shutdown();
    void Update();
    void SetKeyMap(const InputKeyMap& kMap, int iKind);
    void Suspend();
    void Resume();
    void Flush();
    void SetMouseLimits(std::int32_t iWidth, std::int32_t iHeight);
    void SetMousePosition(std::int32_t iX, std::int32_t iY);
    void OnCharacter(std::uint8_t ucCharacter);
    LRESULT OnWindowMessage(UINT uiMessage, WPARAM wParam, LPARAM lParam);
    std::uint8_t GetJoystickCount() const { return m_ucJoystickCount; }
    std::string GetDeviceName(std::uint8_t ucIndex) const;

    void SetBindingMode(bool bOn) { m_bBindingMode = bOn; }
    bool IsBindingMode() const { return m_bBindingMode; }
    bool IsInitialised() const { return m_bInitialised; }
    bool IsSuspended() const { return m_bSuspended.load(); }
    std::uint8_t GetSelectedJoystick() const { return m_ucSelected; }
    std::int32_t GetMouseX() const { return m_iMouseX.load(); }
    std::int32_t GetMouseY() const { return m_iMouseY.load(); }
    std::size_t GetListenerCount() const { return m_kListeners.size(); }
    const InputKeyMap& GetKeyMap(int iKind) const { return m_akKeyMaps[iKind]; }

    // The input mutex: re-entrant for its owner. False when waiting for it failed.
    bool LockInput();
    void UnlockInput();

    // The direction-event threshold in axis units: a quarter of the X range in binding
    // mode, else the dead zone set on the selected joystick's X axis, converted from
    // DirectInput's 1/10000 of the half range into axis units.
    std::int32_t DirectionThreshold() const;

protected:
    // Called by joystick selection (under the input mutex): the selected joystick, its
    // axis count and ranges, bound to the joystick callback; nullptr for none.
    void AttachJoystick(std::uint8_t ucIndex, JoystickDevice* pkJoystick);
    JoystickDevice* GetJoystickDevice() const { return m_pkJoystick; }
    HWND GetWindow() const { return m_hWindow; }

private:
    static void MouseCallback(DInputDevice* pkDevice, void* pvDriver);
    static void FirstKeyboardCallback(DInputDevice* pkDevice, void* pvDriver);
    static void SecondKeyboardCallback(DInputDevice* pkDevice, void* pvDriver);
    static void JoystickCallback(DInputDevice* pkDevice, void* pvDriver);
    void ReadMouse(DInputDevice* pkDevice);
    void ReadKeyboard(DInputDevice* pkDevice, std::int32_t iKind);
    void ReadJoystick(DInputDevice* pkDevice);
    void Append(const InputEvent& kEvent);
    std::uint8_t ActionOf(int iKind, std::uint8_t ucCode) const;
    bool HasAction(int iKind, std::uint8_t ucCode) const;
    void AddDirectionEvents();
    void PlacePressesAtTheirMessages();
    void Dispatch();
    std::int32_t Centre(int iAxis) const;

    bool m_bInitialised = false;
    bool m_bBindingMode = false;
    std::vector<InputListener*> m_kListeners;
    bool m_bDispatching = false;
    bool m_bListenersRemoved = false;
    InputTextSink* m_pkTextSink = nullptr;
    std::string m_kPendingCharacters;  // typed since the last update, in order
    // The mouse buttons' window messages since the last update, in message order, each with
    // the pointer position the moves before it had given (game thread only).
    struct WindowPress {
        std::uint8_t ucCode;
        bool bPressed;
        std::int32_t iX;
        std::int32_t iY;
    };
    std::vector<WindowPress> m_kWindowPresses;
    std::uint8_t m_ucJoystickCount = 0;
    HWND m_hWindow = nullptr;

    // Shared with the input thread (under the input mutex unless atomic).
    std::vector<InputEvent> m_kQueue;
    std::atomic<bool> m_bSuspended{true};
    std::uint8_t m_ucSelected = NO_JOYSTICK;
    JoystickDevice* m_pkJoystick = nullptr;
    std::uint8_t m_ucJoystickAxes = 0;
    std::atomic<std::int32_t> m_iMouseX{0};
    std::atomic<std::int32_t> m_iMouseY{0};
    std::int32_t m_iMouseWheel = 0;
    std::atomic<std::int32_t> m_iMouseWidth{0};
    std::atomic<std::int32_t> m_iMouseHeight{0};
    std::int32_t m_aiRaw[3] = {0, 0, 0};
    std::int32_t m_aiPrevious[3] = {0, 0, 0};
    std::int32_t m_aiMin[3] = {0, 0, 0};
    std::int32_t m_aiMax[3] = {65535, 65535, 65535};
    bool m_bEventsPending = false;
    bool m_bMouseMoved = false;
    bool m_bJoystickMoved = false;
    bool m_abAxisMoved[3] = {false, false, false};
    InputKeyMap m_akKeyMaps[4];
    HANDLE m_hMutex = nullptr;
};
