// CKartPhysics, the career wear: tyres by slipping, engine by over-revving, frame by hits,
// brakes by locked rear wheels; the damage weakens the kart at once.
#include "game/race/CKartPhysics.h"

#include <algorithm>
#include <cmath>

void CKartPhysics::UpdateWear(float t)
{
    if (!m_pkRecord || !m_pkBody)
        return;
    const KartPhysicsProperties& p = m_kProperties;
    IKartRecordParts& r = *m_pkRecord;
    auto Add = [&r](IKartRecordParts::Part e, float fAmount, float fMax) {
        r.SetDamage(e, std::min(r.GetDamage(e) + fAmount, fMax));
    };
    bool bTyresWorn = false;
    for (const SKartWheelContact& k : m_kContacts.GetWheelRecords()) {
        const bool bRear = k.m_iWheel >= 2;
        float fRate;
        switch (r.GetTyreCompound(bRear)) {
        case 0: fRate = p.Tires_Hard_DamageSpeed; break;
        case 1: fRate = p.Tires_Soft_DamageSpeed; break;
        case 2: fRate = p.Tires_Rain_DamageSpeed; break;
        default: return; // an unknown compound ends the update
        }
        const IKartRecordParts::Part e = bRear ? IKartRecordParts::REAR_TYRES
                                               : IKartRecordParts::FRONT_TYRES;
        Add(e, p.m_afTyreFactor[bRear ? 1 : 0] * p.Tires_Pressure_DamageSpeed * k.m_fSlip * fRate,
            p.Tires_Damage_MaxPercent);
        bTyresWorn = true;
    }
    if (m_fRpm > p.Engine_Damage_RpmThreshold)
        Add(IKartRecordParts::ENGINE, (m_fRpm - p.Engine_Damage_RpmThreshold) * p.Engine_Damage_HitFactor * t,
            p.Engine_Damage_MaxPercent);
    for (const SKartBodyCollision& k : m_kContacts.GetBodyRecords())
        if (k.m_iOne == 1)
            Add(IKartRecordParts::FRAME, k.m_fStrength * p.Frame_Damage_HitFactor,
                p.Frame_Damage_MaxPercent);
    if (m_bRearLocked) {
        const float x = -(m_fThrottle * p.Brakes_Damage_HitFactor) * std::fabs(m_fSpeed) * t;
        Add(IKartRecordParts::FRONT_BRAKE, x * r.GetBrakePercentage(false) * 0.01f,
            p.Brakes_Damage_MaxPercent);
        Add(IKartRecordParts::REAR_BRAKE, x * r.GetBrakePercentage(true) * 0.01f,
            p.Brakes_Damage_MaxPercent);
    }
    for (int a = 0; a < 2; ++a) {
        const bool bRear = a == 1;
        const float d = r.GetDamage(bRear ? IKartRecordParts::REAR_TYRES : IKartRecordParts::FRONT_TYRES);
        const float b = r.GetDamage(bRear ? IKartRecordParts::REAR_BRAKE : IKartRecordParts::FRONT_BRAKE);
        if (bTyresWorn) {
            const float fGrip = 1.0f - p.Tires_Damage_Friction * d * 0.01f;
            KitMaterial* pkMaterial = m_apkWheelMaterial[a];
            pkMaterial->SetFriction(fGrip * (bRear ? p.wheel_friction_factor_rear : p.wheel_friction_factor_front));
            pkMaterial->SetSecondFriction(
                fGrip * (bRear ? p.wheel_friction_factor_rear_x : p.wheel_friction_factor_front_x),
                pkMaterial->IsSecondFrictionEnabled());
            for (int w = a * 2; w < a * 2 + 2; ++w) {
                const float fInertia = p.Tires_Damage_Inertia * d * 0.01f + 1.0f;
                const float fDamp = p.Tires_Damage_Damp * d * 0.01f + 1.0f;
                const KitVec3& I = m_akBaseWheelInertia[w];
                const KitVec3& D = m_akBaseWheelDamping[w];
                m_apkWheels[w]->SetRotationInertia({I.x * fInertia, I.y * fInertia, I.z * fInertia});
                m_apkWheels[w]->SetAngularDamping({D.x * fDamp, D.y * fDamp, D.z * fDamp});
            }
        }
        const float fBrake = 1.0f - b * p.Brakes_Damage_Deceleration * 0.01f;
        (bRear ? m_kProperties.brake_deceleration_rear : m_kProperties.brake_deceleration_front) =
            fBrake * (bRear ? m_fBaseBrakeRear : m_fBaseBrakeFront);
    }
    const float fFrame = r.GetDamage(IKartRecordParts::FRAME);
    KitVec3 I = m_kBaseBodyInertia;
    I.y *= p.Frame_Damage_Inertia * fFrame * 0.01f + 1.0f;
    m_pkBody->SetRotationInertia(I);
    m_kProperties.engine_power =
        (1.0f - p.Engine_Damage_Power * r.GetDamage(IKartRecordParts::ENGINE) * 0.01f) * m_fBaseEnginePower;
}
