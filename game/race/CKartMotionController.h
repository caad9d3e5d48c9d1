// CKartMotionController: steers a network-fed kart's body towards the poses received for
// it, run by the physics kit before every internal step while switched on.
#pragma once

#include "platform/physkit/KitObject.h"

class CKartMotionController : public KitController {
public:
    struct Settings {
        float m_fForceFactor = 0.0f;
        float m_fDamping = 0.0f;
        float m_fTorqueFactor = 0.0f;
        float m_fAngularDamping = 0.0f;
        float m_fMaxForce = 0.0f;   // per axis
        float m_fMaxTorque = 0.0f;  // per axis
        float m_fSnapDistance = 3.0f;
        float m_fSnapAngle = 1.5707964f;
    };

    explicit CKartMotionController(const Settings& kSettings) : m_kSettings(kSettings) {}

    void SetOn(bool bOn) { m_bOn = bOn; }
    bool IsOn() const { return m_bOn; }
    // The pose to follow: position and velocity stamped with the time they were valid. The
    // orientation followed moves from the previous target's to this one over one receive
    // interval (the time since the stamp).
    void SetTarget(const KitVec3& kPosition, const KitVec3& kVelocity, const KitQuat& kRotation,
                   double dStamp);
    // The orientation the controller steers to now.
    KitQuat GetTargetRotation() const;
    // The controller's clock (advanced by every step it runs).
    void SetClock(double dNow) { m_dNow = dNow; }
    // Places the body at the target pose with no velocity.
    void Snap(KitObject& kBody) const;

    void Simulate(KitObject& kObject, float fStep) override;

    // Answers of the kit's two controller queries.
    static constexpr float MINIMUM_RADIUS = 1.0f;
    static constexpr float PRIORITY = 500.0f;

private:
    Settings m_kSettings;
    bool m_bOn = false;
    KitVec3 m_kPosition;
    KitVec3 m_kVelocity;
    KitQuat m_kRotation;
    KitQuat m_kPreviousRotation;
    double m_dStamp = 0.0;
    double m_dSetTime = 0.0;
    bool m_bHasTarget = false;
    double m_dNow = 0.0;
};
