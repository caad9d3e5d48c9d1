// InputDeviceManager and the input thread.
#include "game/io/InputDeviceManager.h"

#include "game/io/LibraryCache.h"

#include <algorithm>

namespace {

InputDeviceManager* g_pkManager = nullptr;

// A wait that fails (a handle closed under it) is retried after this pause, so the thread
// never spins.
constexpr DWORD kWaitFailurePauseMs = 10;

}  // namespace

InputDeviceManager& InputDeviceManager::GetInstance() {
    if (!g_pkManager)
        g_pkManager = new InputDeviceManager;
    return *g_pkManager;
}

void InputDeviceManager::DestroyInstance() {
    delete g_pkManager;
    g_pkManager = nullptr;
}

InputDeviceManager::~InputDeviceManager() {
    ReleaseDevices();
}

bool InputDeviceManager::Init(HINSTANCE hInstance, HWND hWindow, bool bThreaded, bool bAllDevices) {
    // Devices bound to another window (a program made again in the same process, its
    // first window gone) are never acquired again: they are made anew for this one.
    if (m_bInitialised && hWindow != m_hWindow)
        ReleaseDevices();
    if (m_bInitialised) {
        // A stopped thread (input driver shut down and started again) is started anew.
        if (m_bThreaded && !m_hThread)
            return StartThread();
        return true;
    }
    m_hWindow = hWindow;
    m_bAllDevices = bAllDevices;
    auto pfnCreate = reinterpret_cast<DirectInputCreateExFunction>(LibraryCache::GetProcedure("dinput.dll", "DirectInputCreateEx"));
    if (!pfnCreate)
        return false;
    void* pvDirectInput = nullptr;
    m_hrLast = pfnCreate(hInstance, DIRECTINPUT_VERSION, IID_IDirectInput7A, &pvDirectInput, nullptr);
    if (FAILED(m_hrLast) || !pvDirectInput)
        return false;
    m_pkDirectInput = static_cast<IDirectInput7A*>(pvDirectInput);
    if (!CreateSystemDevices()) {
        ReleaseDevices();
        return false;
    }
    if (bThreaded) {
        m_akSlots[SLOT_QUIT].hEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        m_akSlots[SLOT_REFRESH].hEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        if (!m_akSlots[SLOT_QUIT].hEvent || !m_akSlots[SLOT_REFRESH].hEvent || !StartThread()) {
            ReleaseDevices();
            return false;
        }
    }
    m_bThreaded = bThreaded;
    m_bInitialised = true;
    return true;
}

bool InputDeviceManager::CreateSystemDevices() {
    auto pkMouse = std::make_unique<MouseDevice>();
    auto pkKeyboard1 = std::make_unique<KeyboardDevice>();
    auto pkKeyboard2 = std::make_unique<KeyboardDevice>();
    m_pkMouse = pkMouse.get();
    m_pkKeyboard1 = pkKeyboard1.get();
    m_pkKeyboard2 = pkKeyboard2.get();
    m_kDevices.push_back(std::move(pkMouse));
    if (!m_pkMouse->Create(m_hWindow, m_pkDirectInput, GUID_SysMouse))
        return false;
    m_kDevices.push_back(std::move(pkKeyboard1));
    if (!m_pkKeyboard1->Create(m_hWindow, m_pkDirectInput, GUID_SysKeyboard))
        return false;
    m_kDevices.push_back(std::move(pkKeyboard2));
    if (!m_pkKeyboard2->Create(m_hWindow, m_pkDirectInput, GUID_SysKeyboard))
        return false;
    m_bDeviceFailed = false;
    m_hrLast = m_pkDirectInput->EnumDevices(0, EnumerateDevice, this, m_bAllDevices ? DIEDFL_ALLDEVICES : DIEDFL_ATTACHEDONLY);
    return SUCCEEDED(m_hrLast) && !m_bDeviceFailed;
}

BOOL InputDeviceManager::EnumerateDevice(LPCDIDEVICEINSTANCEA pkInstance, LPVOID pvManager) {
    static_cast<InputDeviceManager*>(pvManager)->AddDevice(*pkInstance);
    return DIENUM_CONTINUE;
}

void InputDeviceManager::AddDevice(const DIDEVICEINSTANCEA& kInstance) {
    std::unique_ptr<DInputDevice> pkDevice;
    switch (GET_DIDEVICE_TYPE(kInstance.dwDevType)) {
    case DIDEVTYPE_JOYSTICK: {
        auto pkJoystick = std::make_unique<JoystickDevice>();
        m_kJoysticks.push_back(pkJoystick.get());
        pkDevice = std::move(pkJoystick);
        break;
    }
    case DIDEVTYPE_MOUSE:
    case DIDEVTYPE_KEYBOARD:
    case DIDEVTYPE_DEVICE:
        return;  // the system mouse and keyboards exist already
    default:
        pkDevice = std::make_unique<DInputDevice>();
        break;
    }
    DInputDevice* pkNew = pkDevice.get();
    m_kDevices.push_back(std::move(pkDevice));
    if (!pkNew->Create(m_hWindow, m_pkDirectInput, kInstance.guidInstance))
        m_bDeviceFailed = true;
}

bool InputDeviceManager::StartThread() {
    m_hThread = CreateThread(nullptr, 0, ThreadMain, this, 0, &m_dwThreadId);
    return m_hThread != nullptr;
}

void InputDeviceManager::StopThread() {
    if (!m_hThread)
        return;
    SetEvent(m_akSlots[SLOT_QUIT].hEvent);
    WaitForSingleObject(m_hThread, INFINITE);
    CloseHandle(m_hThread);
    m_hThread = nullptr;
    m_dwThreadId = 0;
    std::lock_guard<std::mutex> kGuard(m_kSlotLock);
    CloseRetiredEvents();
}

void InputDeviceManager::CloseRetiredEvents() {
    for (HANDLE h : m_kRetiredEvents)
        CloseHandle(h);
    m_kRetiredEvents.clear();
}

DWORD InputDeviceManager::ThreadMain(LPVOID pvManager) {
    static_cast<InputDeviceManager*>(pvManager)->RunThread();
    return 0;
}

// The thread waits on the events of the slots in use, whatever their positions (a slot
// freed in the middle of the table leaves no closed handle in the list), and takes the
// list again after every refresh.
void InputDeviceManager::RunThread() {
    bool bReported = false;
    for (;;) {
        HANDLE ahEvents[SLOT_COUNT];
        int aiSlots[SLOT_COUNT];
        DWORD dwCount = 0;
        {
            std::lock_guard<std::mutex> kGuard(m_kSlotLock);
            // No wait holds the freed slots' events now.
            CloseRetiredEvents();
            for (int i = 0; i < SLOT_COUNT; ++i) {
                if (m_akSlots[i].hEvent) {
                    ahEvents[dwCount] = m_akSlots[i].hEvent;
                    aiSlots[dwCount] = i;
                    ++dwCount;
                }
            }
        }
        DWORD dwResult = WaitForMultipleObjects(dwCount, ahEvents, FALSE, INFINITE);
        if (dwResult == WAIT_FAILED || dwResult >= WAIT_OBJECT_0 + dwCount) {
            ++m_iWaitFailures;
            if (!bReported) {
                OutputDebugStringA("input thread: waiting on the device events failed; retrying\n");
                bReported = true;
            }
            Sleep(kWaitFailurePauseMs);
            continue;
        }
        int iSlot = aiSlots[dwResult - WAIT_OBJECT_0];
        if (iSlot == SLOT_QUIT)
            return;
        if (iSlot == SLOT_REFRESH)
            continue;
        Slot kSlot;
        {
            std::lock_guard<std::mutex> kGuard(m_kSlotLock);
            kSlot = m_akSlots[iSlot];
        }
        if (kSlot.pfnCallback && kSlot.hEvent == ahEvents[dwResult - WAIT_OBJECT_0])
            kSlot.pfnCallback(kSlot.pkDevice, kSlot.pvContext);
    }
}

void InputDeviceManager::SetDeviceCallback(DInputDevice* pkDevice, InputDeviceCallback pfnCallback, void* pvContext) {
    if (!pkDevice)
        return;
    int iOld = SlotOf(pkDevice);
    if (iOld >= FIRST_DEVICE_SLOT) {
        HANDLE hEvent;
        {
            std::lock_guard<std::mutex> kGuard(m_kSlotLock);
            hEvent = m_akSlots[iOld].hEvent;
            m_akSlots[iOld] = Slot{};
            --m_iUsedSlots;
        }
        pkDevice->Unacquire();
        if (pkDevice->GetInterface())
            pkDevice->GetInterface()->SetEventNotification(nullptr);
        if (m_hThread) {
            // The thread may be about to wait on this event: closed here, that wait would
            // fail. It closes the event once it has taken the list again.
            std::lock_guard<std::mutex> kGuard(m_kSlotLock);
            m_kRetiredEvents.push_back(hEvent);
        } else {
            CloseHandle(hEvent);
        }
        if (m_akSlots[SLOT_REFRESH].hEvent)
            SetEvent(m_akSlots[SLOT_REFRESH].hEvent);
    }
    if (!pfnCallback)
        return;
    HANDLE hEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!hEvent)
        return;
    {
        std::lock_guard<std::mutex> kGuard(m_kSlotLock);
        int iFree = -1;
        for (int i = FIRST_DEVICE_SLOT; i < SLOT_COUNT && iFree < 0; ++i) {
            if (!m_akSlots[i].hEvent)
                iFree = i;
        }
        if (iFree < 0) {
            CloseHandle(hEvent);
            return;
        }
        m_akSlots[iFree] = Slot{pfnCallback, pvContext, pkDevice, hEvent};
        ++m_iUsedSlots;
    }
    pkDevice->Unacquire();
    if (pkDevice->GetInterface())
        pkDevice->GetInterface()->SetEventNotification(hEvent);
    if (m_akSlots[SLOT_REFRESH].hEvent)
        SetEvent(m_akSlots[SLOT_REFRESH].hEvent);
}

int InputDeviceManager::SlotOf(const DInputDevice* pkDevice) const {
    std::lock_guard<std::mutex> kGuard(m_kSlotLock);
    for (int i = FIRST_DEVICE_SLOT; i < SLOT_COUNT; ++i) {
        if (m_akSlots[i].pkDevice == pkDevice && m_akSlots[i].hEvent)
            return i;
    }
    return -1;
}

int InputDeviceManager::GetUsedSlots() const {
    std::lock_guard<std::mutex> kGuard(m_kSlotLock);
    return m_iUsedSlots;
}

bool InputDeviceManager::PollDevices() {
    bool bAll = true;
    for (auto& pkDevice : m_kDevices) {
        if (m_bThreaded)
            pkDevice->Poll();
        else if (!pkDevice->ReadState())
            bAll = false;
    }
    return bAll;
}

LRESULT InputDeviceManager::OnWindowMessage(UINT uiMessage, WPARAM wParam, LPARAM) {
    if ((uiMessage == WM_ACTIVATE || uiMessage == WM_ACTIVATEAPP) && wParam != 0) {
        for (auto& pkDevice : m_kDevices)
            pkDevice->AcquireIfForeground();
    }
    return 0;
}

bool InputDeviceManager::ReleaseDevices() {
    StopThread();
    for (int i = FIRST_DEVICE_SLOT; i < SLOT_COUNT; ++i) {
        if (m_akSlots[i].pkDevice)
            SetDeviceCallback(m_akSlots[i].pkDevice, nullptr);
    }
    for (int i : {SLOT_QUIT, SLOT_REFRESH}) {
        if (m_akSlots[i].hEvent)
            CloseHandle(m_akSlots[i].hEvent);
        m_akSlots[i] = Slot{};
    }
    m_iUsedSlots = FIRST_DEVICE_SLOT;
    m_kJoysticks.clear();
    m_pkMouse = nullptr;
    m_pkKeyboard1 = m_pkKeyboard2 = nullptr;
    m_kDevices.clear();
    if (m_pkDirectInput)
        m_pkDirectInput->Release();
    m_pkDirectInput = nullptr;
    m_bThreaded = false;
    m_bInitialised = false;
    return true;
}
