// InputDeviceManager: opens DirectInput, the system mouse, two system keyboards and every
// attached game controller, and runs the input thread, which sleeps until a bound device
// signals new data and then calls that device's callback.
#pragma once

#include "game/io/DInputDevice.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

// A device callback: runs on the input thread with the device that has new data.
using InputDeviceCallback = void (*)(DInputDevice* pkDevice, void* pvContext);

class InputDeviceManager {
public:
    static constexpr int SLOT_COUNT = 64;
    static constexpr int SLOT_QUIT = 0;
    static constexpr int SLOT_REFRESH = 1;
    static constexpr int FIRST_DEVICE_SLOT = 2;

    // The one manager, created on first use. It is never destroyed by a static destructor
    // (the thread and the devices need the platform layers): DestroyInstance ends it.
    static InputDeviceManager& GetInstance();
    static void DestroyInstance();

    virtual ~InputDeviceManager();
    // Stops the thread and deletes every device; the manager is then uninitialised.
    virtual bool ReleaseDevices();
    virtual bool Init(HINSTANCE hInstance, HWND hWindow, bool bThreaded, bool bAllDevices);

    // Binds (callback not null) or unbinds a device to a thread slot.
    void SetDeviceCallback(DInputDevice* pkDevice, InputDeviceCallback pfnCallback, void* pvContext = nullptr);
    bool PollDevices();
    LRESULT OnWindowMessage(UINT uiMessage, WPARAM wParam, LPARAM lParam);
    // Ends the input thread and waits until it has ended (Init starts it again).
    void StopThread();

    bool IsInitialised() const { return m_bInitialised; }
    bool IsThreaded() const { return m_bThreaded; }
    const std::vector<std::unique_ptr<DInputDevice>>& GetDevices() const { return m_kDevices; }
    const std::vector<JoystickDevice*>& GetJoysticks() const { return m_kJoysticks; }
    KeyboardDevice* GetFirstKeyboard() const { return m_pkKeyboard1; }
    KeyboardDevice* GetSecondKeyboard() const { return m_pkKeyboard2; }
    MouseDevice* GetMouse() const { return m_pkMouse; }
    IDirectInput7A* GetDirectInput() const { return m_pkDirectInput; }
    HWND GetWindow() const { return m_hWindow; }
    int GetUsedSlots() const;
    // The slot a device is bound to, or -1.
    int SlotOf(const DInputDevice* pkDevice) const;
    bool HasThread() const { return m_hThread != nullptr; }
    // How often a wait on the slot events failed (each failure waits a little, then the
    // live list is taken again).
    int GetWaitFailures() const { return m_iWaitFailures.load(); }

protected:
    InputDeviceManager() = default;

private:
    struct Slot {
        InputDeviceCallback pfnCallback = nullptr;
        void* pvContext = nullptr;
        DInputDevice* pkDevice = nullptr;
        HANDLE hEvent = nullptr;
    };

    bool CreateSystemDevices();
    void AddDevice(const DIDEVICEINSTANCEA& kInstance);
    bool StartThread();
    // Closes the freed slots' events; the caller holds the slot lock.
    void CloseRetiredEvents();
    static DWORD ThreadMain(LPVOID pvManager);
    void RunThread();
    static BOOL EnumerateDevice(LPCDIDEVICEINSTANCEA pkInstance, LPVOID pvManager);

    bool m_bInitialised = false;
    std::vector<std::unique_ptr<DInputDevice>> m_kDevices;
    std::vector<JoystickDevice*> m_kJoysticks;
    KeyboardDevice* m_pkKeyboard1 = nullptr;
    KeyboardDevice* m_pkKeyboard2 = nullptr;
    MouseDevice* m_pkMouse = nullptr;
    bool m_bAllDevices = false;
    IDirectInput7A* m_pkDirectInput = nullptr;
    HWND m_hWindow = nullptr;
    mutable std::mutex m_kSlotLock;  // the slot table is read by the thread
    Slot m_akSlots[SLOT_COUNT];
    int m_iUsedSlots = FIRST_DEVICE_SLOT;
    HRESULT m_hrLast = DI_OK;
    bool m_bDeviceFailed = false;
    HANDLE m_hThread = nullptr;
    DWORD m_dwThreadId = 0;
    bool m_bThreaded = false;
    std::atomic<int> m_iWaitFailures{0};
    // Events of freed slots: the thread may still hold them in the list it waits on, so it
    // closes them itself when it next takes the list (under the slot lock).
    std::vector<HANDLE> m_kRetiredEvents;
};
