// IKartForceFeedback: what the physics driver asks of the force feedback of the local
// player's kart (the kart input driver's), and the kart input driver in that role.
#pragma once

class CKartInputDriver;

class IKartForceFeedback {
public:
    virtual ~IKartForceFeedback() = default;
    // A force-feedback joystick is selected: only then is the engine effect fed.
    virtual bool HasForceFeedback() const = 0;
    virtual void SetEngineVibration(bool bOn, float fLevel) = 0;
    virtual void StopForceFeedback() = 0;
};

class KartInputForceFeedback : public IKartForceFeedback {
public:
    explicit KartInputForceFeedback(CKartInputDriver& kDriver) : m_kDriver(kDriver) {}
    bool HasForceFeedback() const override;
    void SetEngineVibration(bool bOn, float fLevel) override;
    void StopForceFeedback() override;

private:
    CKartInputDriver& m_kDriver;
};
