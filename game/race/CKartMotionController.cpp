// CKartMotionController: position, velocity and orientation servo of a network-fed kart.
#include "game/race/CKartMotionController.h"

#include <algorithm>
#include <cmath>

void CKartMotionController::SetTarget(const KitVec3& kPosition, const KitVec3& kVelocity,
                                      const KitQuat& kRotation, double dStamp)
{
    m_kPreviousRotation = m_bHasTarget ? m_kRotation : kRotation;
    m_bHasTarget = true;
    m_kPosition = kPosition;
    m_kVelocity = kVelocity;
    m_kRotation = kRotation;
    m_dSetTime = m_dNow;
    m_dStamp = dStamp;
}

KitQuat CKartMotionController::GetTargetRotation() const
{
    const double dInterval = m_dSetTime - m_dStamp;
    const float t = dInterval > 1e-4 ? static_cast<float>(std::clamp((m_dNow - m_dSetTime) / dInterval, 0.0, 1.0))
                                     : 1.0f;
    const KitQuat& a = m_kPreviousRotation;
    KitQuat b = m_kRotation;
    if (a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z < 0.0f)
        b = {-b.w, -b.x, -b.y, -b.z};
    const float s = 1.0f - t;
    KitQuat q{s * a.w + t * b.w, s * a.x + t * b.x, s * a.y + t * b.y, s * a.z + t * b.z};
    const float fLength = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    if (!(fLength > 1e-6f))
        return m_kRotation;
    return {q.w / fLength, q.x / fLength, q.y / fLength, q.z / fLength};
}

void CKartMotionController::Snap(KitObject& kBody) const
{
    kBody.SetPose({m_kPosition, GetTargetRotation()});
    kBody.ClearVelocities();
}

void CKartMotionController::Simulate(KitObject& kBody, float h)
{
    m_dNow += h;
    if (!m_bOn || !(kBody.GetMass() > 0.0f))
        return;
    const float fAge = static_cast<float>(m_dNow - m_dStamp);
    const KitPose kPose = kBody.GetPose();
    const float e[3] = {m_kPosition.x + m_kVelocity.x * fAge - kPose.position.x,
                        m_kPosition.y + m_kVelocity.y * fAge - kPose.position.y,
                        m_kPosition.z + m_kVelocity.z * fAge - kPose.position.z};
    if (std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]) > m_kSettings.m_fSnapDistance) {
        Snap(kBody);
        return;
    }
    // Rotation error: q_target × q_body⁻¹ as an axis times an angle (shorter way round).
    const KitQuat a = GetTargetRotation();
    const KitQuat b{kPose.rotation.w, -kPose.rotation.x, -kPose.rotation.y, -kPose.rotation.z};
    KitQuat q{a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
              a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
              a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
              a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
    if (q.w < 0.0f)
        q = {-q.w, -q.x, -q.y, -q.z};
    const float fSin = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    const float fAngle = 2.0f * std::atan2(fSin, q.w);
    if (fAngle > m_kSettings.m_fSnapAngle) {
        Snap(kBody);
        return;
    }
    const float r[3] = {fSin > 1e-9f ? q.x / fSin * fAngle : 0.0f,
                        fSin > 1e-9f ? q.y / fSin * fAngle : 0.0f,
                        fSin > 1e-9f ? q.z / fSin * fAngle : 0.0f};
    const KitVec3 v = kBody.GetLinearVelocity();
    const KitVec3 w = kBody.GetAngularVelocity();
    const float av[3] = {v.x, v.y, v.z};
    const float aw[3] = {w.x, w.y, w.z};
    const float at[3] = {m_kVelocity.x, m_kVelocity.y, m_kVelocity.z};
    const float fMaxDv = m_kSettings.m_fMaxForce * h / kBody.GetMass();
    const KitVec3 I = kBody.GetRotationInertia();
    const float fInertia = std::max({I.x, I.y, I.z, 1e-6f});
    const float fMaxDw = m_kSettings.m_fMaxTorque * h / fInertia;
    float dv[3];
    float dw[3];
    for (int i = 0; i < 3; ++i) {
        dv[i] = h * (e[i] * m_kSettings.m_fForceFactor + (at[i] - av[i]) * m_kSettings.m_fDamping * h);
        dv[i] = std::clamp(dv[i], -fMaxDv, fMaxDv);
        dw[i] = h * (r[i] * m_kSettings.m_fTorqueFactor - aw[i] * m_kSettings.m_fAngularDamping * h);
        dw[i] = std::clamp(dw[i], -fMaxDw, fMaxDw);
    }
    kBody.SetLinearVelocity({av[0] + dv[0], av[1] + dv[1], av[2] + dv[2]});
    kBody.SetAngularVelocity({aw[0] + dw[0], aw[1] + dw[1], aw[2] + dw[2]});
}
