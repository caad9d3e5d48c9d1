// CKartInputDriver: driver 2 of the driver set: the input driver dressed as a driver, with
// joystick selection and the force-feedback device and effect set of the selected
// joystick, which plays the local kart's collisions, skids, kerbs and engine.
#pragma once

#include "game/io/ForceFeedbackEffects.h"
#include "game/io/InputDriver.h"
#include "game/shell/CDriver.h"
#include "game/shell/GameLinks.h"

#include <functional>
#include <memory>

class CKartInputDriver : public InputDriver, public CDriver, public IInputControl {
public:
    // Level type 5: the whole device's gain.
    static constexpr int LEVEL_GAIN = 5;
    static constexpr std::uint32_t JOYSTICK_DEAD_ZONE = 200;   // 2 % of the half range
    static constexpr std::uint32_t JOYSTICK_SATURATION = 9000; // 90 %

    CKartInputDriver();
    ~CKartInputDriver() override;

    // The module instance and window the input devices open on (the game context's), and
    // whether the application is active (the shell's flag unless replaced, as tests do).
    void SetGameWindow(HINSTANCE hInstance, HWND hWindow);
    void SetActiveQuery(std::function<bool()> kIsActive) { m_kIsActive = std::move(kIsActive); }
    // The effect project Load opens (the game's unless a test names another).
    void SetEffectProject(const std::string& kPath) { m_kProject = kPath; }

    // Opens the devices and starts the input thread; answers whether they started.
    bool Start() override;
    void Stop() override;
    void Update(float fElapsed) override;
    // Race status, laps and notices do not concern input.
    void OnKartStatus(int, int) override {}
    void OnKartLap(int, int, float, bool) override {}
    void OnNotice(bool) override {}

    // The input control the game flow and the modes use.
    void AddListener(InputListener* pkListener, std::int32_t iFilter) override {
        InputDriver::AddListener(pkListener, iFilter);
    }
    void RemoveListener(InputListener* pkListener) override { InputDriver::RemoveListener(pkListener); }
    void SetKeyMap(const InputKeyMap& kMap, int iKind) override { InputDriver::SetKeyMap(kMap, iKind); }
    void Flush() override { InputDriver::Flush(); }
    void Suspend() override { InputDriver::Suspend(); }
    void Resume() override { InputDriver::Resume(); }
    void SetMouseLimits(std::int32_t iWidth, std::int32_t iHeight) override {
        InputDriver::SetMouseLimits(iWidth, iHeight);
    }
    bool HasStarted() const override { return m_bStarted; }
    void SetMousePosition(std::int32_t iX, std::int32_t iY) override { InputDriver::SetMousePosition(iX, iY); }
    void OnCharacter(std::uint8_t ucCharacter) override { InputDriver::OnCharacter(ucCharacter); }
    bool OnWindowMessage(unsigned int uiMessage, std::uintptr_t wParam, std::intptr_t lParam) override {
        return InputDriver::OnWindowMessage(uiMessage, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam)) != 0;
    }
    void SetTextSink(InputTextSink* pkSink) override { InputDriver::SetTextSink(pkSink); }
    void ClearTextSink() override { InputDriver::ClearTextSink(); }

    bool SelectJoystick(std::uint8_t ucIndex) override;
    bool HasForceFeedback() const;
    int GetJoystickType() const;
    void CreateForceFeedback();
    void ReleaseForceFeedback();
    void SetForceFeedbackLevel(int iType, std::uint32_t uiValue);
    void SetEngineVibration(bool bOn, float fValue);
    void StopForceFeedback();

    void OnKartCollision(int iSlot, const KartCollisionRecord& kRecord) override;
    void OnKartSkid(int iSlot, const KartWheelContactRecord& kRecord) override;
    void OnKartBumper(int iSlot, const KartWheelContactRecord& kRecord) override;

    ForceFeedbackEffects* GetEffects() const { return m_pkEffects.get(); }
    CImmDXDevice* GetForceFeedbackDevice() const { return m_pkDevice.get(); }
    JoystickDevice* GetSelectedJoystickDevice() const { return GetJoystickDevice(); }

private:
    bool IsActive() const;
    // Deletes the effects and the device; the joystick gets its auto-centre back.
    void DeleteForceFeedback(bool bRestoreJoystick);

    std::unique_ptr<CImmDXDevice> m_pkDevice;
    std::unique_ptr<ForceFeedbackEffects> m_pkEffects;
    HINSTANCE m_hInstance = nullptr;
    HWND m_hGameWindow = nullptr;
    std::function<bool()> m_kIsActive;
    std::string m_kProject = ForceFeedbackEffects::PROJECT_FILE;
    bool m_bStarted = false;
};
