// CKartInputDriver: joystick selection and force feedback around races.
#include "game/io/CKartInputDriver.h"

#include "game/shell/CKartApplication.h"

CKartInputDriver::CKartInputDriver() : CDriver("CKartInputDriver") {}

CKartInputDriver::~CKartInputDriver() {
    DeleteForceFeedback(true);
}

void CKartInputDriver::SetGameWindow(HINSTANCE hInstance, HWND hWindow) {
    m_hInstance = hInstance;
    m_hGameWindow = hWindow;
}

bool CKartInputDriver::IsActive() const {
    return m_kIsActive ? m_kIsActive() : IsApplicationActive();
}

bool CKartInputDriver::Start() {
    m_bStarted = InputDriver::Init(m_hInstance, m_hGameWindow);
    return m_bStarted;
}

void CKartInputDriver::Stop() {
    m_bStarted = false;
    // Shutdown lets go of the selected joystick; it still gets its auto-centre back.
    JoystickDevice* pkJoystick = GetJoystickDevice();
    Shutdown();
    DeleteForceFeedback(false);
    if (pkJoystick) {
        pkJoystick->Unacquire();
        pkJoystick->SetAutoCenter(true);
        pkJoystick->AcquireIfForeground();
    }
}

void CKartInputDriver::Update(float) {
    InputDriver::Update();
}

bool CKartInputDriver::SelectJoystick(std::uint8_t ucIndex) {
    if (ucIndex == GetSelectedJoystick() || !LockInput())
        return false;
    const auto& kJoysticks = InputDeviceManager::GetInstance().GetJoysticks();
    JoystickDevice* pkJoystick = nullptr;
    if (ucIndex != NO_JOYSTICK) {
        if (ucIndex >= kJoysticks.size()) {
            UnlockInput();
            return false;
        }
        pkJoystick = kJoysticks[ucIndex];
    } else {
        DeleteForceFeedback(false);
    }
    AttachJoystick(ucIndex, pkJoystick);
    if (pkJoystick) {
        for (int i = 0; i < 3; ++i)
            pkJoystick->SetDeadZone(i, JOYSTICK_DEAD_ZONE);
        for (int i = 0; i < 3; ++i)
            pkJoystick->SetSaturation(i, JOYSTICK_SATURATION);
        // Failures of the last two steps are not reported.
        pkJoystick->SetCooperation(true, true);
        pkJoystick->AcquireIfForeground();
    }
    UnlockInput();
    return true;
}

bool CKartInputDriver::HasForceFeedback() const {
    JoystickDevice* pkJoystick = GetJoystickDevice();
    return pkJoystick && pkJoystick->HasForceFeedback();
}

int CKartInputDriver::GetJoystickType() const {
    JoystickDevice* pkJoystick = GetJoystickDevice();
    if (!pkJoystick)
        return 0;
    if (pkJoystick->GetDeviceType() == InputDevice::TYPE_WHEEL)
        return 2;
    if (pkJoystick->GetDeviceType() == InputDevice::TYPE_GAMEPAD)
        return 1;
    return 0;
}

void CKartInputDriver::CreateForceFeedback() {
    JoystickDevice* pkJoystick = GetJoystickDevice();
    if (!pkJoystick || !pkJoystick->HasForceFeedback())
        return;
    pkJoystick->Unacquire();
    m_pkEffects.reset();
    m_pkDevice.reset();
    auto pkDevice = std::make_unique<CImmDXDevice>();
    if (!pkDevice->Initialize(m_hInstance, GetWindow(), pkJoystick->GetDirectInput(), pkJoystick->GetInterface(), 1))
        return;  // the joystick stays unacquired until the window is activated again
    if (!pkJoystick->SetAutoCenter(false))
        return;
    m_pkDevice = std::move(pkDevice);
    m_pkEffects = std::make_unique<ForceFeedbackEffects>();
    m_pkEffects->Load(m_pkDevice.get(), pkJoystick->GetDeviceType() == InputDevice::TYPE_WHEEL, m_kProject.c_str());
    pkJoystick->AcquireIfForeground();
    m_pkEffects->StartSprings();
}

void CKartInputDriver::DeleteForceFeedback(bool bRestoreJoystick) {
    // The effects go before the device they play on.
    m_pkEffects.reset();
    m_pkDevice.reset();
    JoystickDevice* pkJoystick = GetJoystickDevice();
    if (bRestoreJoystick && pkJoystick) {
        pkJoystick->Unacquire();
        pkJoystick->SetAutoCenter(true);
        pkJoystick->AcquireIfForeground();
    }
}

void CKartInputDriver::ReleaseForceFeedback() {
    DeleteForceFeedback(true);
}

void CKartInputDriver::SetForceFeedbackLevel(int iType, std::uint32_t uiValue) {
    if (!m_pkEffects)
        return;
    if (iType == LEVEL_GAIN) {
        if (JoystickDevice* pkJoystick = GetJoystickDevice()) {
            DIPROPDWORD kGain{};
            kGain.diph = DIPROPHEADER{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
            kGain.dwData = uiValue * 100;
            pkJoystick->GetInterface()->SetProperty(DIPROP_FFGAIN, &kGain.diph);
        }
        return;
    }
    m_pkEffects->SetLevel(iType, uiValue);
}

void CKartInputDriver::SetEngineVibration(bool bOn, float fValue) {
    if (m_pkEffects && IsActive())
        m_pkEffects->SetEngine(bOn, fValue);
}

void CKartInputDriver::StopForceFeedback() {
    if (m_pkEffects)
        m_pkEffects->StopAll();
}

void CKartInputDriver::OnKartCollision(int iSlot, const KartCollisionRecord& kRecord) {
    if (iSlot == 0 && m_pkEffects && IsActive())
        m_pkEffects->PlayCollision(kRecord.iDirection, kRecord.fStrength);
}

void CKartInputDriver::OnKartSkid(int iSlot, const KartWheelContactRecord& kRecord) {
    if (iSlot == 0 && m_pkEffects && IsActive())
        m_pkEffects->SetSkidding(kRecord.iSlipping != 0);
}

void CKartInputDriver::OnKartBumper(int iSlot, const KartWheelContactRecord& kRecord) {
    if (iSlot == 0 && m_pkEffects && IsActive())
        m_pkEffects->OnBumper(kRecord.iWheel, kRecord.iSlipping, kRecord.fSpinRatio);
}
