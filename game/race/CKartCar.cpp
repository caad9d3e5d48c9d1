// CKartCar: the kart's car pieces on the physics kit.
#include "game/race/CKartCar.h"

#include <algorithm>
#include <cmath>

// The forward force actuator: the slipstream's pull along the kart's nose, and the boost,
// which pushes along the nose laid level and stops at its speed limit, checked before every
// internal step: a force F held for the boost's whole time would carry a kart far past the
// speed it was meant to reach. Along the nose itself, the boost of a kart put back at speed
// that hit a kerb nose-up drove it into the air like a rocket, 13 m over a 10 m wall.
class CKartForwardForce final : public KitForceActuator {
public:
    CKartForwardForce(KitWorld& kWorld, KitObject& kBody, float fMass)
        : KitForceActuator(kWorld, kBody, KitVec3{0.0f, 0.0f, 1.0f}), m_kBody(kBody), m_fMass(fMass)
    {
    }
    void Set(float fAspiration, float fBoost, float fUntilSpeed)
    {
        m_fBoost = fBoost;
        m_fUntilSpeed = fUntilSpeed;
        SetForce(fAspiration);
        SetLevelForce(fBoost);
    }
    void PreStep(float fStep) override
    {
        float fBoost = m_fBoost;
        if (fBoost > 0.0f && std::isfinite(m_fUntilSpeed) && fStep > 0.0f) {
            const KitVec3 v = m_kBody.GetLinearVelocity();
            const KitVec3 l = GetLevelDirection();
            const float fSpeed = v.x * l.x + v.y * l.y + v.z * l.z;
            fBoost = std::clamp((m_fUntilSpeed - fSpeed) * m_fMass / fStep, 0.0f, fBoost);
        }
        SetLevelForce(fBoost);
        KitForceActuator::PreStep(fStep);
    }

private:
    KitObject& m_kBody;
    float m_fMass;  // body and wheels: the mass the force carries
    float m_fBoost = 0.0f;
    float m_fUntilSpeed = std::numeric_limits<float>::infinity();
};

CKartCar::CKartCar(KitWorld& kWorld, KitObject& kBody, KitObject* const apkWheels[WHEELS],
                   const KitVec3 akAttach[WHEELS], const KartPhysicsProperties& kProperties,
                   float fGravity, const float afSpinLimit[WHEELS])
    : m_kWorld(kWorld), m_kBody(kBody)
{
    for (int w = 0; w < WHEELS; ++w) {
        m_apkWheels[w] = apkWheels[w];
        m_apkAxles[w] = kWorld.CreatePiece<KitAxle>(kBody, *apkWheels[w], akAttach[w]);
        m_apkAxles[w]->SetSpinLimit(afSpinLimit[w]);
    }
    m_apkAntiRoll[0] = kWorld.CreatePiece<KitAntiRoll>(kBody, *apkWheels[0], *apkWheels[1],
                                                       kProperties.stabilizer_constant_front);
    m_apkAntiRoll[1] = kWorld.CreatePiece<KitAntiRoll>(kBody, *apkWheels[2], *apkWheels[3],
                                                       kProperties.stabilizer_constant_rear);
    float fMass = kBody.GetMass();
    for (KitObject* pk : m_apkWheels)
        fMass += pk->GetMass();
    m_pkForward = kWorld.CreatePiece<CKartForwardForce>(kBody, fMass);
    // Extra gravity along the world's gravity.
    const KitVec3 g = kWorld.GetGravity();
    const float fLength = kWorld.GetGravityLength();
    const float fForce = kProperties.body_extra_gravity * kProperties.body_mass * fGravity;
    if (fLength > 0.0f)
        kBody.SetConstantForce({g.x / fLength * fForce, g.y / fLength * fForce,
                                g.z / fLength * fForce});
    m_fCounterTorqueFactor = kProperties.body_counter_torque_factor;
    m_fFastTurn = kProperties.body_fast_turn_factor;
    const float fFront = (akAttach[0].z + akAttach[1].z) * 0.5f;
    const float fRear = (akAttach[2].z + akAttach[3].z) * 0.5f;
    m_fWheelbase = std::fabs(fFront - fRear) > 1e-3f ? std::fabs(fFront - fRear) : 1.0f;
    const float dx = akAttach[0].x - akAttach[1].x;
    const float dz = akAttach[0].z - akAttach[1].z;
    m_fTrack = std::sqrt(dx * dx + dz * dz);
}

CKartCar::~CKartCar()
{
    for (int w = 0; w < WHEELS; ++w) {
        if (m_apkLocks[w])
            m_kWorld.DeletePiece(m_apkLocks[w]);
        m_kWorld.DeletePiece(m_apkAxles[w]);
    }
    m_kWorld.DeletePiece(m_apkAntiRoll[0]);
    m_kWorld.DeletePiece(m_apkAntiRoll[1]);
    m_kWorld.DeletePiece(m_pkForward);
    m_kBody.SetConstantForce({});
    m_kBody.SetConstantTorque({}, 0.0f);
}

void CKartCar::SetWheelSteering(int iWheel, float fAngle)
{
    m_apkAxles[iWheel]->SetSteering(fAngle);
}

void CKartCar::SetWheelLocked(int iWheel, bool bLocked)
{
    if (bLocked == (m_apkLocks[iWheel] != nullptr))
        return;
    if (bLocked) {
        m_apkLocks[iWheel] = m_kWorld.CreatePiece<KitWheelLock>(m_kBody, *m_apkWheels[iWheel]);
    } else {
        m_kWorld.DeletePiece(m_apkLocks[iWheel]);
        m_apkLocks[iWheel] = nullptr;
    }
}

void CKartCar::Update()
{
    if (m_fCounterTorqueFactor == 0.0f)
        return;
    float fSum = 0.0f;
    for (KitAxle* pk : m_apkAxles)
        fSum += pk->GetTorque();
    const float fTorque = -fSum * m_fCounterTorqueFactor;
    const KitVec3 x = m_kBody.ToWorldDirection({1.0f, 0.0f, 0.0f});
    m_kBody.SetConstantTorque({x.x * fTorque, x.y * fTorque, x.z * fTorque},
                              COUNTER_TORQUE_SPIN_LIMIT);
}

void CKartCar::SetSteering(float fAngle)
{
    if (fAngle == m_fSteering || !std::isfinite(fAngle))
        return;
    const float fChange = fAngle - m_fSteering;
    m_fSteering = fAngle;
    if (m_fFastTurn != 0.0f) {
        const float fYaw = m_fFastTurn * GetSpeed() * fChange / m_fWheelbase;
        const KitVec3 y = m_kBody.ToWorldDirection({0.0f, 1.0f, 0.0f});
        m_kBody.AddAngularVelocity({y.x * fYaw, y.y * fYaw, y.z * fYaw});
    }
    const float fAbs = std::fabs(fAngle);
    float fReduced = fAngle;
    if (fAbs >= 0.001f) {
        const float t = std::tan(fAbs);
        fReduced = std::copysign(std::atan(m_fWheelbase * t / (m_fTrack * t + m_fWheelbase)),
                                 fAngle);
    }
    // A positive angle turns towards +x: wheel 0 takes it, wheel 1 the reduced angle.
    SetWheelSteering(0, fAngle > 0.0f ? fAngle : fReduced);
    SetWheelSteering(1, fAngle > 0.0f ? fReduced : fAngle);
}

float CKartCar::GetSpeed() const
{
    const KitVec3 v = m_kBody.GetLinearVelocity();
    const KitVec3 z = m_kBody.ToWorldDirection({0.0f, 0.0f, 1.0f});
    return v.x * z.x + v.y * z.y + v.z * z.z;
}

float CKartCar::GetWheelSpin(int iWheel) const
{
    return m_apkAxles[iWheel]->GetSpin();
}

void CKartCar::SetWheelTorque(int iWheel, float fTorque)
{
    if (!std::isfinite(fTorque))
        fTorque = 0.0f;
    if (m_apkAxles[iWheel]->GetTorque() != fTorque)
        m_apkAxles[iWheel]->SetTorque(fTorque);
}

float CKartCar::GetWheelTorque(int iWheel) const
{
    return m_apkAxles[iWheel]->GetTorque();
}

void CKartCar::SetAspirationForce(float fForce)
{
    m_pkForward->Set(fForce, 0.0f, std::numeric_limits<float>::infinity());
}

void CKartCar::AddBoostForce(float fForce, float fUntilSpeed)
{
    m_pkForward->Set(m_pkForward->GetForce(), fForce, fUntilSpeed);
}

void CKartCar::EndBoost()
{
    m_pkForward->Set(m_pkForward->GetForce(), 0.0f, std::numeric_limits<float>::infinity());
}

float CKartCar::GetForwardForce() const
{
    return m_pkForward->GetForce() + m_pkForward->GetLevelForce();
}
