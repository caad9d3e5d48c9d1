// Car pieces on Bullet constraints and forces.
#include "platform/physkit/KitCar.h"

#include "platform/physkit/KitWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace {

btVector3 ToBt(const KitVec3& k) { return btVector3(k.x, k.y, k.z); }
KitVec3 FromBt(const btVector3& k) { return {k.x(), k.y(), k.z()}; }

// A point of the object's own axes (origin at the object's origin) in the body's
// mass-centre frame, which is where Bullet constraint frames live.
btVector3 ToCenterFrame(const KitObject& kObject, const KitVec3& kLocal)
{
    return ToBt(kLocal) - ToBt(kObject.GetMassCenter());
}

} // namespace

// The rolling resistance of a wheel on its axle: one angular row between body and wheel
// about the axle, aiming at no relative spin with an impulse limited to the resistance of
// the step. Within the limit it holds the wheel (a standing car stays; the turn the wheel
// made since it stood is worked back, or the solver's small errors let a car on a slope
// creep down it a few millimetres a second), beyond it it takes the limit off the spin.
class KitRollingResistance final : public btTypedConstraint {
public:
    KitRollingResistance(btRigidBody& kBody, btRigidBody& kWheel)
        : btTypedConstraint(MAX_CONSTRAINT_TYPE, kBody, kWheel)
    {
    }
    // fTurned: the wheel's turn about the axle relative to the body since it stood (radians).
    void Set(const btVector3& kAxle, btScalar fTorque, btScalar fTurned)
    {
        m_kAxle = kAxle;
        m_fTorque = fTorque;
        m_fTurned = fTurned;
    }
    void getInfo1(btConstraintInfo1* pkInfo) override
    {
        pkInfo->m_numConstraintRows = m_fTorque > 0.0f ? 1 : 0;
        pkInfo->nub = 0;
    }
    void getInfo2(btConstraintInfo2* pkInfo) override
    {
        // The row's velocity is the body's spin less the wheel's about the axle.
        for (int i = 0; i < 3; ++i) {
            pkInfo->m_J1angularAxis[i] = m_kAxle[i];
            pkInfo->m_J2angularAxis[i] = -m_kAxle[i];
        }
        pkInfo->m_constraintError[0] = -pkInfo->erp * pkInfo->fps * m_fTurned;
        pkInfo->m_lowerLimit[0] = -m_fTorque / pkInfo->fps;
        pkInfo->m_upperLimit[0] = m_fTorque / pkInfo->fps;
    }
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0.0f; }

private:
    btVector3 m_kAxle{1, 0, 0};
    btScalar m_fTorque = 0.0f;
    btScalar m_fTurned = 0.0f;
};

KitCarPiece::~KitCarPiece()
{
    if (m_pkConstraint) {
        m_kWorld.GetNative()->removeConstraint(m_pkConstraint);
        delete m_pkConstraint;
    }
}

void KitCarPiece::PreStep(float) {}

void KitCarPiece::AddConstraint(btTypedConstraint* pkConstraint)
{
    m_pkConstraint = pkConstraint;
    m_kWorld.GetNative()->addConstraint(m_pkConstraint, true);
}

KitAxle::KitAxle(KitWorld& kWorld, KitObject& kBody, KitObject& kWheel, const KitVec3& kAttach)
    : KitCarPiece(kWorld), m_kBody(kBody), m_kWheel(kWheel), m_kAttach(kAttach)
{
    // The wheel keeps its world orientation relative to the body when joined.
    const btTransform& kBodyT = kBody.GetNative()->getWorldTransform();
    const btTransform& kWheelT = kWheel.GetNative()->getWorldTransform();
    btTransform kFrameA(btQuaternion::getIdentity(), ToCenterFrame(kBody, kAttach));
    btTransform kFrameB(kWheelT.getBasis().inverse() * kBodyT.getBasis(), btVector3(0, 0, 0));
    auto pk = std::make_unique<btGeneric6DofSpring2Constraint>(
        *kBody.GetNative(), *kWheel.GetNative(), kFrameA, kFrameB, RO_XYZ);
    pk->setLinearLowerLimit(btVector3(0, 0, 0));
    pk->setLinearUpperLimit(btVector3(0, 0, 0));
    // x (the axle) free; y (steering) and z held at the steering frame.
    pk->setAngularLowerLimit(btVector3(1, 0, 0));
    pk->setAngularUpperLimit(btVector3(-1, 0, 0));
    m_pk6Dof = pk.get();
    AddConstraint(pk.release());
    m_pkResistance = std::make_unique<KitRollingResistance>(*kBody.GetNative(), *kWheel.GetNative());
    kWorld.GetNative()->addConstraint(m_pkResistance.get(), true);
    kWheel.SetCarrier(&kBody);
}

KitAxle::~KitAxle()
{
    if (m_fTorque != 0.0f)
        m_kBody.AddTorquedAxles(-1);
    m_kWorld.GetNative()->removeConstraint(m_pkResistance.get());
    if (m_kWheel.GetCarrier() == &m_kBody)
        m_kWheel.SetCarrier(nullptr);
}

void KitAxle::UpdateFrame()
{
    btTransform kFrameA(btQuaternion(btVector3(0, 1, 0), m_fSteering),
                        ToCenterFrame(m_kBody, m_kAttach));
    m_pk6Dof->setFrames(kFrameA, m_pk6Dof->getFrameOffsetB());
}

void KitAxle::SetSteering(float fAngle)
{
    if (!std::isfinite(fAngle) || fAngle == m_fSteering)
        return;
    m_fSteering = fAngle;
    UpdateFrame();
    m_kBody.Wake();
    m_kWheel.Wake();
}

void KitAxle::SetTorque(float fTorque)
{
    const float fNew = std::isfinite(fTorque) ? fTorque : 0.0f;
    if ((fNew != 0.0f) != (m_fTorque != 0.0f))
        m_kBody.AddTorquedAxles(fNew != 0.0f ? 1 : -1);
    m_fTorque = fNew;
}

KitVec3 KitAxle::GetAxleDirection() const
{
    const btMatrix3x3& kBasis = m_kBody.GetNative()->getWorldTransform().getBasis();
    return FromBt(kBasis * btMatrix3x3(btQuaternion(btVector3(0, 1, 0), m_fSteering)) *
                  btVector3(1, 0, 0));
}

float KitAxle::GetSpin() const
{
    return ToBt(GetAxleDirection()).dot(m_kWheel.GetNative()->getAngularVelocity());
}

void KitAxle::PreStep(float)
{
    // Rolling resistance: the breakaway coefficient while the wheel stands on its axle (the
    // turn it made since it stood is worked back), falling to the rolling one as it speeds up.
    // A car driven or braked has no breakaway: added to a climb, it outweighed the drive of a
    // kart engine at a standstill, and the kart stood for good with its accelerator held.
    const KitWorldDesc& kDesc = m_kWorld.GetDesc();
    const float fBreakaway = m_kBody.GetTorquedAxles() > 0 ? kDesc.fRollingResistance : kDesc.fRollingBreakaway;
    const btVector3 kAxle = ToBt(GetAxleDirection());
    const float fRadius = m_kWheel.GetKind() == KitObject::KIT_BALL ? m_kWheel.GetShape()->GetSize().x : 0.0f;
    const float fRelative = GetSpin() - kAxle.dot(m_kBody.GetNative()->getAngularVelocity());
    const float fRim = std::fabs(fRelative) * fRadius;
    const bool bStanding = fRim < kDesc.fBreakawaySpeed;
    float fSlow = 0.0f;
    if (kDesc.fRollingSpeed > 0.0f)
        fSlow = std::clamp(1.0f - fRim / kDesc.fRollingSpeed, 0.0f, 1.0f);
    const float c = bStanding ? fBreakaway
                              : kDesc.fRollingResistance + (fBreakaway - kDesc.fRollingResistance) * fSlow;
    float fResistance = c * m_kWheel.GetSupportForce() * fRadius;
    if (!std::isfinite(fResistance) || fResistance < 0.0f)
        fResistance = 0.0f;
    float fTurned = 0.0f;
    if (bStanding && fResistance > 0.0f) {
        m_pk6Dof->calculateTransforms();
        const float fAngle = m_pk6Dof->getAngle(0);
        if (!m_bStanding)
            m_fStandAngle = fAngle;
        fTurned = std::remainder(fAngle - m_fStandAngle, 6.2831853f);
    }
    m_bStanding = bStanding && fResistance > 0.0f;
    m_pkResistance->Set(kAxle, fResistance, fTurned);
    // The motor turns the wheel relative to the body about the axle (a negative target is
    // forward spin): driving pushes towards the spin limit, braking towards no spin.
    if (m_fTorque == 0.0f) {
        m_pk6Dof->enableMotor(3, false);
        return;
    }
    m_pk6Dof->enableMotor(3, true);
    m_pk6Dof->setMaxMotorForce(3, std::fabs(m_fTorque));
    m_pk6Dof->setTargetVelocity(3, m_fTorque < 0.0f ? -m_fSpinLimit : 0.0f);
    m_kWheel.Wake();
}

KitWheelLock::KitWheelLock(KitWorld& kWorld, KitObject& kBody, KitObject& kWheel)
    : KitCarPiece(kWorld), m_kBody(kBody), m_kWheel(kWheel)
{
    const btTransform& kBodyT = kBody.GetNative()->getWorldTransform();
    const btTransform& kWheelT = kWheel.GetNative()->getWorldTransform();
    // Frames that coincide now: the wheel's own frame seen from the body.
    const btTransform kFrameA = kBodyT.inverse() * kWheelT;
    const btTransform kFrameB = btTransform::getIdentity();
    kWheel.GetNative()->setAngularVelocity(kBody.GetNative()->getAngularVelocity());
    auto pk = std::make_unique<btGeneric6DofSpring2Constraint>(
        *kBody.GetNative(), *kWheel.GetNative(), kFrameA, kFrameB, RO_XYZ);
    pk->setLinearLowerLimit(btVector3(1, 1, 1));
    pk->setLinearUpperLimit(btVector3(-1, -1, -1));
    pk->setAngularLowerLimit(btVector3(0, 0, 0));
    pk->setAngularUpperLimit(btVector3(0, 0, 0));
    AddConstraint(pk.release());
}

KitAntiRoll::KitAntiRoll(KitWorld& kWorld, KitObject& kBody, KitObject& kLeft,
                         KitObject& kRight, float fConstant)
    : KitCarPiece(kWorld), m_kBody(kBody), m_kLeft(kLeft), m_kRight(kRight),
      m_fConstant(fConstant)
{
}

void KitAntiRoll::PreStep(float)
{
    const float fLeft = m_kBody.ToLocalPoint(m_kLeft.GetPose().position).y;
    const float fRight = m_kBody.ToLocalPoint(m_kRight.GetPose().position).y;
    m_fLastForce = m_fConstant * (fLeft - fRight);
    if (m_fLastForce == 0.0f || !std::isfinite(m_fLastForce))
        return;
    const btVector3 kUp = ToBt(m_kBody.ToWorldDirection({0.0f, 1.0f, 0.0f}));
    const btVector3 kForce = kUp * m_fLastForce;
    btRigidBody* pkBody = m_kBody.GetNative();
    m_kLeft.GetNative()->applyCentralForce(-kForce);
    m_kRight.GetNative()->applyCentralForce(kForce);
    pkBody->applyForce(kForce, m_kLeft.GetNative()->getCenterOfMassPosition() -
                                   pkBody->getCenterOfMassPosition());
    pkBody->applyForce(-kForce, m_kRight.GetNative()->getCenterOfMassPosition() -
                                    pkBody->getCenterOfMassPosition());
}

KitForceActuator::KitForceActuator(KitWorld& kWorld, KitObject& kBody,
                                   const KitVec3& kLocalDirection)
    : KitCarPiece(kWorld), m_kBody(kBody), m_kDirection(kLocalDirection)
{
}

KitVec3 KitForceActuator::GetLevelDirection() const
{
    const btVector3 g = ToBt(m_kWorld.GetGravity());
    btVector3 d = ToBt(m_kBody.ToWorldDirection(m_kDirection));
    if (g.length2() > 0.0f)
        d -= g * (d.dot(g) / g.length2());
    const float fLength = d.length();
    return fLength > 1e-4f ? FromBt(d / fLength) : KitVec3{};
}

void KitForceActuator::PreStep(float)
{
    const bool bForce = m_fForce != 0.0f && std::isfinite(m_fForce);
    const bool bLevel = m_fLevelForce != 0.0f && std::isfinite(m_fLevelForce);
    if ((!bForce && !bLevel) || !m_kBody.IsSimulationEnabled())
        return;
    btVector3 kForce(0, 0, 0);
    if (bForce)
        kForce += ToBt(m_kBody.ToWorldDirection(m_kDirection)) * m_fForce;
    if (bLevel)
        kForce += ToBt(GetLevelDirection()) * m_fLevelForce;
    m_kBody.GetNative()->applyCentralForce(kForce);
    m_kBody.Wake();
}

KitHold::KitHold(KitWorld& kWorld, KitObject& kBody) : KitCarPiece(kWorld), m_kBody(kBody)
{
    btRigidBody& kNative = *kBody.GetNative();
    auto pk = std::make_unique<btFixedConstraint>(kNative, btTypedConstraint::getFixedBody(),
                                                  btTransform::getIdentity(),
                                                  kNative.getWorldTransform());
    AddConstraint(pk.release());
}
