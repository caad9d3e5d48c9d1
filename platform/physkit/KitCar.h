// Car pieces of the physics kit: the wheel axle with its motor and steering, the wheel
// lock, the anti-roll spring, the forward force actuator and the hold. The world owns
// them (KitWorld::CreatePiece / DeletePiece) and runs each before every internal step.
#pragma once

#include "platform/physkit/KitTypes.h"

#include <memory>

class KitObject;
class KitWorld;
class btTypedConstraint;
class btGeneric6DofSpring2Constraint;

class KitCarPiece {
public:
    virtual ~KitCarPiece();
    // Run before every internal step.
    virtual void PreStep(float fStep);
    // True when the piece joins or pushes this object (deleted with it).
    virtual bool Uses(const KitObject* pkObject) const = 0;

protected:
    explicit KitCarPiece(KitWorld& kWorld) : m_kWorld(kWorld) {}
    // Adds a constraint to the world; the piece owns it and deletes it with itself.
    void AddConstraint(btTypedConstraint* pkConstraint);

    KitWorld& m_kWorld;
    btTypedConstraint* m_pkConstraint = nullptr;
};

// Joins a wheel to the body at an attachment point given in the body's axes (origin at
// the body object's origin). The wheel turns freely about the body's x axis (the axle)
// turned by the steering angle about the body's y axis; it cannot move against the body.
//
// Axle torque: a negative torque drives a wheel forward (towards the body's +z): the motor
// applies at most |torque| and stops pushing when the wheel's spin relative to the body
// reaches the spin limit. A positive torque brakes: at most |torque| against the wheel's
// spin relative to the body, until it stops turning (a brake never spins a wheel
// backwards). Spin: the wheel's angular velocity about the axle, positive when it rolls
// forward.
//
// Rolling resistance (the world's coefficients, KitWorldDesc) acts besides the torque: at
// most coefficient × the wheel's support force × its radius against its spin relative to
// the body, the breakaway coefficient while the wheel stands and while it rolls slowly;
// a wheel in the air has none. The breakaway figure holds a car nothing drives: while an
// axle of the body has a torque, its wheels start and roll against the rolling one.
class KitAxle : public KitCarPiece {
public:
    KitAxle(KitWorld& kWorld, KitObject& kBody, KitObject& kWheel, const KitVec3& kAttach);
    ~KitAxle() override;

    void SetSteering(float fAngle);
    float GetSteering() const { return m_fSteering; }
    void SetTorque(float fTorque);
    float GetTorque() const { return m_fTorque; }
    void SetSpinLimit(float fSpin) { m_fSpinLimit = fSpin; }
    float GetSpinLimit() const { return m_fSpinLimit; }
    // The axle direction in world axes.
    KitVec3 GetAxleDirection() const;
    float GetSpin() const;

    KitObject& GetBody() const { return m_kBody; }
    KitObject& GetWheel() const { return m_kWheel; }
    bool Uses(const KitObject* pk) const override { return pk == &m_kBody || pk == &m_kWheel; }
    void PreStep(float fStep) override;

private:
    void UpdateFrame();

    KitObject& m_kBody;
    KitObject& m_kWheel;
    KitVec3 m_kAttach;
    btGeneric6DofSpring2Constraint* m_pk6Dof = nullptr;
    std::unique_ptr<class KitRollingResistance> m_pkResistance;
    bool m_bStanding = false;
    float m_fStandAngle = 0.0f;
    float m_fSteering = 0.0f;
    float m_fTorque = 0.0f;
    float m_fSpinLimit = 1000.0f;
};

// Fixes a wheel's rotation to the body's as it is when created; the wheel takes the body's
// angular velocity at once.
class KitWheelLock : public KitCarPiece {
public:
    KitWheelLock(KitWorld& kWorld, KitObject& kBody, KitObject& kWheel);
    bool Uses(const KitObject* pk) const override { return pk == &m_kBody || pk == &m_kWheel; }

private:
    KitObject& m_kBody;
    KitObject& m_kWheel;
};

// A spring between the two wheels of an axle: before each step, the difference d of the
// wheels' heights in the body's y axis pushes the higher wheel down and the lower one up
// with the force constant × d (along the body's y axis), and the body by their reaction.
class KitAntiRoll : public KitCarPiece {
public:
    KitAntiRoll(KitWorld& kWorld, KitObject& kBody, KitObject& kLeft, KitObject& kRight,
                float fConstant);
    void SetConstant(float f) { m_fConstant = f; }
    float GetLastForce() const { return m_fLastForce; }
    void PreStep(float fStep) override;
    bool Uses(const KitObject* pk) const override
    {
        return pk == &m_kBody || pk == &m_kLeft || pk == &m_kRight;
    }

private:
    KitObject& m_kBody;
    KitObject& m_kLeft;
    KitObject& m_kRight;
    float m_fConstant;
    float m_fLastForce = 0.0f;
};

// A force along a direction of the body's own axes (normally forward, +z), at its mass
// centre, applied before every internal step. The level force pushes along that direction
// laid level (square to gravity): a push meant along the ground, which never lifts a body
// whose nose points up.
class KitForceActuator : public KitCarPiece {
public:
    KitForceActuator(KitWorld& kWorld, KitObject& kBody, const KitVec3& kLocalDirection);
    void SetForce(float f) { m_fForce = f; }
    float GetForce() const { return m_fForce; }
    void SetLevelForce(float f) { m_fLevelForce = f; }
    float GetLevelForce() const { return m_fLevelForce; }
    // The direction laid level (unit, world axes); zero when it points along gravity.
    KitVec3 GetLevelDirection() const;
    void PreStep(float fStep) override;
    bool Uses(const KitObject* pk) const override { return pk == &m_kBody; }

private:
    KitObject& m_kBody;
    KitVec3 m_kDirection;
    float m_fForce = 0.0f;
    float m_fLevelForce = 0.0f;
};

// Holds a body at its pose of the moment of creation.
class KitHold : public KitCarPiece {
public:
    KitHold(KitWorld& kWorld, KitObject& kBody);
    bool Uses(const KitObject* pk) const override { return pk == &m_kBody; }

private:
    KitObject& m_kBody;
};
