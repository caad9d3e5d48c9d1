// InputDriver: queue, listeners, key maps, device callbacks and the per-frame update.
#include "game/io/InputDriver.h"

#include <algorithm>

InputDriver::InputDriver() {
    m_kQueue.reserve(QUEUE_RESERVED);
    m_hMutex = CreateMutexA(nullptr, FALSE, MUTEX_NAME);
}

InputDriver::~InputDriver() {
    if (m_bInitialised)
        Shutdown();
    if (m_hMutex)
        CloseHandle(m_hMutex);
}

bool InputDriver::LockInput() {
    return m_hMutex && WaitForSingleObject(m_hMutex, INFINITE) == WAIT_OBJECT_0;
}

void InputDriver::UnlockInput() {
    ReleaseMutex(m_hMutex);
}

// ---- listeners and sinks ----

void InputDriver::AddListener(InputListener* pkListener, std::int32_t iFilter) {
    if (!pkListener)
        return;
    for (InputListener* pkOther : m_kListeners) {
        if (pkOther == pkListener && pkListener->m_iFilter == iFilter)
            return;
    }
    pkListener->m_iFilter = iFilter;
    m_kListeners.push_back(pkListener);
}

void InputDriver::RemoveListener(InputListener* pkListener) {
    if (m_bDispatching) {
        // Entries are cleared now and dropped after the delivery, so the loop over the
        // list stays valid and a removed listener gets nothing more.
        for (InputListener*& pkEntry : m_kListeners) {
            if (pkEntry == pkListener) {
                pkEntry = nullptr;
                m_bListenersRemoved = true;
            }
        }
        return;
    }
    m_kListeners.erase(std::remove(m_kListeners.begin(), m_kListeners.end(), pkListener), m_kListeners.end());
}

bool InputDriver::SelectJoystick(std::uint8_t) {
    return false;
}

void InputDriver::SetTextSink(InputTextSink* pkSink) {
    m_pkTextSink = pkSink;
}

void InputDriver::ClearTextSink() {
    m_pkTextSink = nullptr;
}

// ---- start and stop ----

bool InputDriver::Init(HINSTANCE hInstance, HWND hWindow) {
    m_iMouseX = m_iMouseWidth.load() / 2;
    m_iMouseY = m_iMouseHeight.load() / 2;
    InputDeviceManager& kManager = InputDeviceManager::GetInstance();
    if (!kManager.Init(hInstance, hWindow, true, false))
        return false;
    m_hWindow = hWindow;
    m_ucJoystickCount = 0;
    for (auto& pkDevice : kManager.GetDevices()) {
        pkDevice->SetBufferSize(BUFFER_ITEMS);
        if (pkDevice->GetDeviceClass() == InputDevice::CLASS_JOYSTICK)
            ++m_ucJoystickCount;
    }
    if (!m_hMutex)
        m_hMutex = CreateMutexA(nullptr, FALSE, MUTEX_NAME);
    kManager.SetDeviceCallback(kManager.GetMouse(), MouseCallback, this);
    kManager.SetDeviceCallback(kManager.GetFirstKeyboard(), FirstKeyboardCallback, this);
    kManager.SetDeviceCallback(kManager.GetSecondKeyboard(), SecondKeyboardCallback, this);
    for (DInputDevice* pkDevice : {static_cast<DInputDevice*>(kManager.GetMouse()),
                                   static_cast<DInputDevice*>(kManager.GetFirstKeyboard()),
                                   static_cast<DInputDevice*>(kManager.GetSecondKeyboard())}) {
        pkDevice->SetCooperation(true, false);
        pkDevice->AcquireIfForeground();
    }
    m_bInitialised = true;
    return true;
}

void InputDriver::Shutdown() {
    m_bSuspended = true;
    m_bInitialised = false;
    m_bEventsPending = false;
    m_kPendingCharacters.clear();
    m_kWindowPresses.clear();
    InputDeviceManager& kManager = InputDeviceManager::GetInstance();
    // The input mutex is not held here: a callback may be waiting for it.
    kManager.StopThread();
    m_kQueue.clear();
    for (InputKeyMap& kMap : m_akKeyMaps)
        kMap.clear();
    m_kListeners.clear();
    m_pkTextSink = nullptr;
    kManager.SetDeviceCallback(kManager.GetMouse(), nullptr);
    kManager.SetDeviceCallback(kManager.GetFirstKeyboard(), nullptr);
    kManager.SetDeviceCallback(kManager.GetSecondKeyboard(), nullptr);
    for (JoystickDevice* pkJoystick : kManager.GetJoysticks())
        kManager.SetDeviceCallback(pkJoystick, nullptr);
    m_ucSelected = NO_JOYSTICK;
    m_pkJoystick = nullptr;
    if (m_hMutex)
        CloseHandle(m_hMutex);
    m_hMutex = nullptr;
}

// ---- small state ----

void InputDriver::SetKeyMap(const InputKeyMap& kMap, int iKind) {
    if (iKind < InputEvent::KIND_MOUSE || iKind > InputEvent::KIND_JOYSTICK)
        return;
    if (iKind == InputEvent::KIND_JOYSTICK && (m_ucJoystickCount == 0 || m_ucSelected == NO_JOYSTICK))
        return;
    if (!LockInput())
        return;
    m_akKeyMaps[iKind] = kMap;
    UnlockInput();
}

void InputDriver::Suspend() {
    m_bSuspended = true;
}

void InputDriver::Resume() {
    m_bSuspended = false;
}

void InputDriver::Flush() {
    if (!LockInput())
        return;
    m_kQueue.clear();
    m_bEventsPending = false;
    m_kPendingCharacters.clear();
    m_kWindowPresses.clear();
    m_bMouseMoved = false;
    m_bJoystickMoved = false;
    InputDeviceItem kItem;
    for (auto& pkDevice : InputDeviceManager::GetInstance().GetDevices()) {
        while (pkDevice->NextItem(kItem)) {
        }
    }
    UnlockInput();
}

void InputDriver::SetMouseLimits(std::int32_t iWidth, std::int32_t iHeight) {
    m_iMouseWidth = iWidth;
    m_iMouseHeight = iHeight;
}

void InputDriver::SetMousePosition(std::int32_t iX, std::int32_t iY) {
    m_iMouseX = std::clamp(iX, 0, std::max(0, m_iMouseWidth.load()));
    m_iMouseY = std::clamp(iY, 0, std::max(0, m_iMouseHeight.load()));
}

void InputDriver::OnCharacter(std::uint8_t ucCharacter) {
    if (m_bSuspended)
        return;
    // Every character typed since the last update reaches the text sink: the window
    // messages of a frame can carry several.
    if (m_kPendingCharacters.size() < PENDING_CHARACTER_LIMIT)
        m_kPendingCharacters += static_cast<char>(ucCharacter);
}

LRESULT InputDriver::OnWindowMessage(UINT uiMessage, WPARAM wParam, LPARAM lParam) {
    if (!m_bInitialised)
        return 0;
    // A mouse button's window message comes in order with the pointer moves: the position
    // those moves have given by now is where the button went down or up.
    int iCode = -1;
    switch (uiMessage) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        iCode = 0;
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        iCode = 1;
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        iCode = 2;
        break;
    default:
        break;
    }
    if (iCode >= 0 && !m_bSuspended && m_kWindowPresses.size() < QUEUE_LIMIT) {
        const bool bPressed = uiMessage == WM_LBUTTONDOWN || uiMessage == WM_RBUTTONDOWN || uiMessage == WM_MBUTTONDOWN;
        m_kWindowPresses.push_back({static_cast<std::uint8_t>(iCode), bPressed, m_iMouseX.load(), m_iMouseY.load()});
    }
    return InputDeviceManager::GetInstance().OnWindowMessage(uiMessage, wParam, lParam);
}

std::string InputDriver::GetDeviceName(std::uint8_t ucIndex) const {
    const auto& kJoysticks = InputDeviceManager::GetInstance().GetJoysticks();
    if (ucIndex >= m_ucJoystickCount || ucIndex >= kJoysticks.size())
        return std::string();
    return kJoysticks[ucIndex]->GetInstanceName();
}

// ---- device callbacks (input thread) ----

void InputDriver::Append(const InputEvent& kEvent) {
    if (m_kQueue.size() < QUEUE_LIMIT)
        m_kQueue.push_back(kEvent);
}

std::uint8_t InputDriver::ActionOf(int iKind, std::uint8_t ucCode) const {
    auto it = m_akKeyMaps[iKind].find(ucCode);
    return it == m_akKeyMaps[iKind].end() ? 0 : it->second;
}

bool InputDriver::HasAction(int iKind, std::uint8_t ucCode) const {
    return m_akKeyMaps[iKind].count(ucCode) != 0;
}

void InputDriver::MouseCallback(DInputDevice* pkDevice, void* pvDriver) {
    static_cast<InputDriver*>(pvDriver)->ReadMouse(pkDevice);
}

void InputDriver::FirstKeyboardCallback(DInputDevice* pkDevice, void* pvDriver) {
    static_cast<InputDriver*>(pvDriver)->ReadKeyboard(pkDevice, InputEvent::KIND_KEYBOARD_1);
}

void InputDriver::SecondKeyboardCallback(DInputDevice* pkDevice, void* pvDriver) {
    static_cast<InputDriver*>(pvDriver)->ReadKeyboard(pkDevice, InputEvent::KIND_KEYBOARD_2);
}

void InputDriver::JoystickCallback(DInputDevice* pkDevice, void* pvDriver) {
    static_cast<InputDriver*>(pvDriver)->ReadJoystick(pkDevice);
}

void InputDriver::ReadMouse(DInputDevice* pkDevice) {
    if (!LockInput())
        return;
    if (!m_bSuspended) {
        InputDeviceItem kItem;
        while (pkDevice->NextItem(kItem)) {
            if (kItem.iKind == InputDeviceItem::KIND_BUTTON) {
                InputEvent kEvent;
                kEvent.code = static_cast<std::uint8_t>(kItem.iObject);
                kEvent.action = ActionOf(InputEvent::KIND_MOUSE, kEvent.code);
                kEvent.x = m_iMouseX;
                kEvent.y = m_iMouseY;
                kEvent.z = m_iMouseWheel;
                kEvent.state = kItem.iValue ? InputEvent::PRESSED : InputEvent::RELEASED;
                kEvent.deviceKind = InputEvent::KIND_MOUSE;
                Append(kEvent);
            } else if (kItem.iKind == InputDeviceItem::KIND_AXIS) {
                m_bMouseMoved = true;
                m_iMouseWheel = kItem.iObject == 2 ? kItem.iValue : 0;
            }
        }
        m_bEventsPending = true;
    }
    UnlockInput();
}

void InputDriver::ReadKeyboard(DInputDevice* pkDevice, std::int32_t iKind) {
    if (!LockInput())
        return;
    if (!m_bSuspended) {
        InputDeviceItem kItem;
        while (pkDevice->NextItem(kItem)) {
            InputEvent kEvent;
            kEvent.deviceKind = iKind;
            if (kItem.iKind == InputDeviceItem::KIND_BUTTON) {
                kEvent.code = static_cast<std::uint8_t>(kItem.iObject);
                kEvent.action = ActionOf(iKind, kEvent.code);
                kEvent.state = kItem.iValue ? InputEvent::PRESSED : InputEvent::RELEASED;
            } else {
                kEvent.state = InputEvent::MOVED;
            }
            Append(kEvent);
        }
        m_bEventsPending = true;
    }
    UnlockInput();
}

void InputDriver::ReadJoystick(DInputDevice* pkDevice) {
    if (!LockInput())
        return;
    if (!m_bSuspended && m_ucSelected != NO_JOYSTICK && pkDevice == m_pkJoystick) {
        std::copy(std::begin(m_aiRaw), std::end(m_aiRaw), std::begin(m_aiPrevious));
        InputDeviceItem kItem;
        while (pkDevice->NextItem(kItem)) {
            if (kItem.iKind == InputDeviceItem::KIND_BUTTON) {
                InputEvent kEvent;
                kEvent.code = static_cast<std::uint8_t>(kItem.iObject);
                kEvent.action = ActionOf(InputEvent::KIND_JOYSTICK, kEvent.code);
                kEvent.x = m_aiRaw[0];
                kEvent.y = m_aiRaw[1];
                kEvent.z = m_aiRaw[2];
                kEvent.state = kItem.iValue ? InputEvent::PRESSED : InputEvent::RELEASED;
                kEvent.deviceKind = InputEvent::KIND_JOYSTICK;
                Append(kEvent);
                m_bEventsPending = true;
            } else if (kItem.iKind == InputDeviceItem::KIND_AXIS && kItem.iObject <= 2) {
                int iAxis = kItem.iObject;
                if (iAxis == 2 && m_ucJoystickAxes < 3) {
                    m_aiRaw[2] = Centre(2);  // no Z axis: Z stays centred
                } else {
                    m_aiRaw[iAxis] = kItem.iValue;
                    m_abAxisMoved[iAxis] = true;
                }
                m_bJoystickMoved = true;
            }
        }
        if (m_bJoystickMoved)
            m_bEventsPending = true;
    }
    UnlockInput();
}

// ---- joystick selection support ----

void InputDriver::AttachJoystick(std::uint8_t ucIndex, JoystickDevice* pkJoystick) {
    InputDeviceManager& kManager = InputDeviceManager::GetInstance();
    if (m_pkJoystick)
        kManager.SetDeviceCallback(m_pkJoystick, nullptr);
    m_ucSelected = pkJoystick ? ucIndex : NO_JOYSTICK;
    m_pkJoystick = pkJoystick;
    m_bJoystickMoved = false;
    std::fill(std::begin(m_abAxisMoved), std::end(m_abAxisMoved), false);
    if (!pkJoystick)
        return;
    kManager.SetDeviceCallback(pkJoystick, JoystickCallback, this);
    m_ucJoystickAxes = pkJoystick->GetAxisCount();
    for (int i = 0; i < 3; ++i) {
        m_aiMin[i] = pkJoystick->GetAxis(i).iMin;
        m_aiMax[i] = pkJoystick->GetAxis(i).iMax;
        m_aiRaw[i] = m_aiPrevious[i] = Centre(i);
    }
}

// The middle of the axis range, wherever the range starts.
std::int32_t InputDriver::Centre(int iAxis) const {
    return m_aiMin[iAxis] + (m_aiMax[iAxis] - m_aiMin[iAxis]) / 2;
}

std::int32_t InputDriver::DirectionThreshold() const {
    std::int64_t llRange = static_cast<std::int64_t>(m_aiMax[0]) - m_aiMin[0];
    if (m_bBindingMode)
        return static_cast<std::int32_t>(llRange / 4);
    std::int64_t llDeadZone = m_pkJoystick ? m_pkJoystick->GetDeadZone(0) : 0;
    return static_cast<std::int32_t>(llDeadZone * llRange / 20000);
}

// ---- per frame (game thread) ----

void InputDriver::AddDirectionEvents() {
    float afNormal[3];
    for (int i = 0; i < 3; ++i) {
        float fRange = static_cast<float>(m_aiMax[i] - m_aiMin[i]);
        float fUnit = fRange > 0.0f ? static_cast<float>(m_aiRaw[i] - m_aiMin[i]) / fRange : 0.5f;
        afNormal[i] = 2.0f * fUnit - 1.0f;
    }
    float fAxisX = m_aiRaw[0] == Centre(0) ? 0.0f : afNormal[0];
    float fAxisY = m_aiRaw[1] == Centre(1) ? 0.0f : -afNormal[1];  // positive upwards
    float fAxisZ = afNormal[2];
    std::int32_t iThreshold = DirectionThreshold();
    for (int i = 0; i < 3; ++i) {
        if (!m_abAxisMoved[i])
            continue;
        m_abAxisMoved[i] = false;
        std::int32_t iCentre = Centre(i);
        std::int32_t iValue = m_aiRaw[i];
        std::int32_t iPrevious = m_aiPrevious[i];
        auto ucNegative = static_cast<std::uint8_t>(InputEvent::CODE_X_NEGATIVE + 2 * i);
        auto ucPositive = static_cast<std::uint8_t>(ucNegative + 1);
        std::uint8_t ucCode = InputEvent::CODE_CENTRED;
        std::uint8_t ucReleased = 0;
        if (static_cast<std::int64_t>(iValue) < static_cast<std::int64_t>(iCentre) - iThreshold)
            ucCode = ucNegative;
        else if (static_cast<std::int64_t>(iValue) > static_cast<std::int64_t>(iCentre) + iThreshold)
            ucCode = ucPositive;
        else if (iPrevious > iCentre)
            ucReleased = ucPositive;
        else if (iPrevious < iCentre)
            ucReleased = ucNegative;
        if (m_bBindingMode && ucCode == InputEvent::CODE_CENTRED)
            continue;
        InputEvent kEvent;
        if (HasAction(InputEvent::KIND_JOYSTICK, ucCode))
            kEvent.action = ActionOf(InputEvent::KIND_JOYSTICK, ucCode);
        else if (ucCode == InputEvent::CODE_CENTRED && ucReleased)
            kEvent.action = ActionOf(InputEvent::KIND_JOYSTICK, ucReleased);
        kEvent.code = ucCode;
        kEvent.x = m_aiRaw[0];
        kEvent.y = m_aiRaw[1];
        kEvent.z = m_aiRaw[2];
        kEvent.axisX = fAxisX;
        kEvent.axisY = fAxisY;
        kEvent.axisZ = fAxisZ;
        kEvent.state = InputEvent::MOVED;
        kEvent.deviceKind = InputEvent::KIND_JOYSTICK;
        kEvent.axisIndex = static_cast<std::uint8_t>(i);
        Append(kEvent);
    }
}

// The input thread reads a mouse button as soon as the device reports it, usually before
// the window messages that moved the pointer there (and its own) have been handled: the
// position it stamped can be the previous one. Each button event of the device takes the
// position noted by the next unused window message of the same button and state, in
// order; one without such a message keeps the position it was read with.
void InputDriver::PlacePressesAtTheirMessages() {
    std::size_t uiNext = 0;
    for (InputEvent& kEvent : m_kQueue) {
        if (kEvent.deviceKind != InputEvent::KIND_MOUSE ||
            (kEvent.state != InputEvent::PRESSED && kEvent.state != InputEvent::RELEASED))
            continue;
        const bool bPressed = kEvent.state == InputEvent::PRESSED;
        for (std::size_t i = uiNext; i < m_kWindowPresses.size(); ++i) {
            const WindowPress& kPress = m_kWindowPresses[i];
            if (kPress.ucCode == kEvent.code && kPress.bPressed == bPressed) {
                kEvent.x = kPress.iX;
                kEvent.y = kPress.iY;
                uiNext = i + 1;
                break;
            }
        }
    }
    m_kWindowPresses.clear();
}

void InputDriver::Dispatch() {
    m_bEventsPending = false;
    m_bDispatching = true;
    // Listeners added during the delivery start with the next frame.
    std::size_t uiListeners = m_kListeners.size();
    for (std::size_t l = 0; l < uiListeners; ++l) {
        // The queue is read live: a flush from a listener ends the delivery of this frame.
        for (std::size_t e = 0; e < m_kQueue.size(); ++e) {
            InputListener* pkListener = m_kListeners[l];
            if (!pkListener)
                break;
            InputEvent kCopy = m_kQueue[e];
            if (pkListener->m_iFilter == InputEvent::KIND_ALL || pkListener->m_iFilter == kCopy.deviceKind)
                pkListener->OnInputEvent(&kCopy);
        }
    }
    m_bDispatching = false;
    if (m_bListenersRemoved) {
        m_kListeners.erase(std::remove(m_kListeners.begin(), m_kListeners.end(), nullptr), m_kListeners.end());
        m_bListenersRemoved = false;
    }
    m_kQueue.clear();
}

void InputDriver::Update() {
    if (!LockInput())
        return;
    // What the mouse reported before this frame is read now if the input thread has not
    // got to it yet, so each button meets the window messages of the same moment.
    if (m_bInitialised && !m_bSuspended)
        if (MouseDevice* pkMouse = InputDeviceManager::GetInstance().GetMouse())
            ReadMouse(pkMouse);
    PlacePressesAtTheirMessages();
    if (m_bMouseMoved) {
        m_bMouseMoved = false;
        InputEvent kEvent;
        kEvent.x = m_iMouseX;
        kEvent.y = m_iMouseY;
        kEvent.z = m_iMouseWheel;
        kEvent.state = InputEvent::MOVED;
        kEvent.deviceKind = InputEvent::KIND_MOUSE;
        Append(kEvent);
    }
    if (m_bJoystickMoved) {
        m_bJoystickMoved = false;
        AddDirectionEvents();
    }
    if (m_bEventsPending && !m_bSuspended)
        Dispatch();
    if (!m_kPendingCharacters.empty() && !m_bSuspended) {
        const std::string kTyped = std::move(m_kPendingCharacters);
        m_kPendingCharacters.clear();
        // The sink may change while it takes them (a character can change the screen).
        for (char cTyped : kTyped)
            if (m_pkTextSink)
                m_pkTextSink->OnCharacter(static_cast<std::uint8_t>(cTyped));
    }
    if (m_bInitialised)
        InputDeviceManager::GetInstance().PollDevices();
    UnlockInput();
}
