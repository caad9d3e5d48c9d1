// CKartCar: the car pieces that join a kart's body and wheels: four axles with motors and
// steering, an anti-roll spring per axle, the forward force actuator, the extra gravity,
// the counter torque, the fast turn and the rear-wheel locks.
#pragma once

#include "game/race/KartPhysicsProperties.h"
#include "platform/physkit/KitCar.h"
#include "platform/physkit/KitWorld.h"

#include <limits>

class CKartForwardForce;

class CKartCar {
public:
    static constexpr int WHEELS = 4;
    static constexpr float COUNTER_TORQUE_SPIN_LIMIT = 314.15927f;

    // Axes: right = x, up = y, forward = z. apkAttach: attachment points in the body's
    // axes; afSpinLimit: each wheel's motor spin limit.
    CKartCar(KitWorld& kWorld, KitObject& kBody, KitObject* const apkWheels[WHEELS],
             const KitVec3 akAttach[WHEELS], const KartPhysicsProperties& kProperties,
             float fGravity, const float afSpinLimit[WHEELS]);
    ~CKartCar();
    CKartCar(const CKartCar&) = delete;
    CKartCar& operator=(const CKartCar&) = delete;

    void SetWheelSteering(int iWheel, float fAngle);
    // Creates or deletes the constraint fixing the wheel's rotation to the body's.
    void SetWheelLocked(int iWheel, bool bLocked);
    bool IsWheelLocked(int iWheel) const { return m_apkLocks[iWheel] != nullptr; }
    // The counter torque: −(sum of the four motor torques) × factor about the body's x axis.
    void Update();
    // Turns the front wheels (one of them by the reduced Ackermann angle) and pushes the body's
    // yaw by fast-turn factor × speed × (angle change) / wheelbase. Nothing when unchanged.
    void SetSteering(float fAngle);
    float GetSteering() const { return m_fSteering; }
    // The body's velocity along its forward axis.
    float GetSpeed() const;
    float GetWheelSpin(int iWheel) const;
    // Sets the axle motor torque when it differs from the current one.
    void SetWheelTorque(int iWheel, float fTorque);
    float GetWheelTorque(int iWheel) const;
    void SetFastTurnFactor(float f) { m_fFastTurn = f; }
    // The forward force is the aspiration part plus a boost. Setting the aspiration part
    // drops the boost.
    void SetAspirationForce(float fForce);
    // The boost pushes only while the kart is slower than fUntilSpeed (m/s, forward); in the
    // internal step that reaches that speed it pushes just enough to reach it.
    void AddBoostForce(float fForce, float fUntilSpeed = std::numeric_limits<float>::infinity());
    void EndBoost();
    // The force of the last internal step (set values until the world steps).
    float GetForwardForce() const;
    float GetWheelbase() const { return m_fWheelbase; }
    float GetFrontTrack() const { return m_fTrack; }
    KitAxle* GetAxle(int iWheel) const { return m_apkAxles[iWheel]; }

private:
    KitWorld& m_kWorld;
    KitObject& m_kBody;
    KitObject* m_apkWheels[WHEELS] = {};
    KitAxle* m_apkAxles[WHEELS] = {};
    KitWheelLock* m_apkLocks[WHEELS] = {};
    KitAntiRoll* m_apkAntiRoll[2] = {};
    CKartForwardForce* m_pkForward = nullptr;
    float m_fCounterTorqueFactor = 0.0f;
    float m_fFastTurn = 0.0f;
    float m_fSteering = 0.0f;
    float m_fWheelbase = 1.0f;
    float m_fTrack = 1.0f;
};
