// CReplayFrame: reset and blending of kart pose records.
#include "game/race/CReplayFrame.h"

#include <cmath>

namespace {

NiVec3 Blend(float fS, float fT, const NiVec3& kA, const NiVec3& kB)
{
    return {fS * kA.x + fT * kB.x, fS * kA.y + fT * kB.y, fS * kA.z + fT * kB.z};
}

} // namespace

NiQuat BlendReplayRotation(float fT, const NiQuat& kA, const NiQuat& kB)
{
    const float fS = 1.0f - fT;
    const NiQuat kNear = NiQuat::Dot(kA, kB) < 0.0f ? kB.Negated() : kB;
    const NiQuat kSum{fS * kA.w + fT * kNear.w, fS * kA.x + fT * kNear.x,
                      fS * kA.y + fT * kNear.y, fS * kA.z + fT * kNear.z};
    const float fLength = std::sqrt(NiQuat::Dot(kSum, kSum));
    if (!(fLength > 1e-12f))
        return kA;
    return kSum.Scaled(1.0f / fLength);
}

void CReplayFrame::Reset()
{
    m_fRpm = 0.0f;
    m_iGear = 0;
    m_fSpeed = 0.0f;
    m_fPedal = 0.0f;
    m_fSteering = 0.0f;
    m_kPosition = NiVec3();
    m_kVelocity = NiVec3();
}

void CReplayFrame::Interpolate(float fT, const CReplayFrame& kA, const CReplayFrame& kB)
{
    const float fS = 1.0f - fT;
    m_fRpm = fS * kA.m_fRpm + fT * kB.m_fRpm;
    m_iGear = static_cast<int32_t>(fS * static_cast<float>(kA.m_iGear) +
                                   fT * static_cast<float>(kB.m_iGear));
    m_kPosition = Blend(fS, fT, kA.m_kPosition, kB.m_kPosition);
    m_kRotation = BlendReplayRotation(fT, kA.m_kRotation, kB.m_kRotation);
    m_kVelocity = Blend(fS, fT, kA.m_kVelocity, kB.m_kVelocity);
    for (int i = 0; i < WHEEL_COUNT; ++i) {
        m_akWheelRotation[i] =
            BlendReplayRotation(fT, kA.m_akWheelRotation[i], kB.m_akWheelRotation[i]);
        m_akWheelPosition[i] = Blend(fS, fT, kA.m_akWheelPosition[i], kB.m_akWheelPosition[i]);
    }
    m_fSpeed = fS * kA.m_fSpeed + fT * kB.m_fSpeed;
    m_fPedal = fS * kA.m_fPedal + fT * kB.m_fPedal;
    m_fSteering = fS * kA.m_fSteering + fT * kB.m_fSteering;
}
