// NiPlanarCollider: plane hits within a rectangle and reflections; record and copy.
#include "engine/animation/NiPlanarCollider.h"

#include <cmath>

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiPlanarCollider, NiForce)
NI_IMPLEMENT_CONCRETE_LOADER(NiPlanarCollider)

namespace {
constexpr float CONTACT_EPSILON = 0.001f;
}

bool NiPlanarCollider::Apply(NiVec3& kPosition, NiVec3& kVelocity, float& fTimeStep, float) {
    NiVec3 kN = m_kWorldNormal;
    float fC = m_fWorldPlaneConstant;
    float fDist = kN.Dot(kPosition) + fC;
    const NiVec3 kStep = kVelocity * fTimeStep;
    float fToward = kStep.Dot(kN);
    if (fToward > -CONTACT_EPSILON && fToward < CONTACT_EPSILON) return false;
    if (fToward > 0.0f) {
        kN = -kN;
        fC = -fC;
        fDist = -fDist;
        fToward = -fToward;
    }
    const bool bAbove = fDist > 0.0f;
    const float fU = -fDist / fToward;
    if (fU < 0.0f || fU > 1.0f) return false;

    NiVec3 kHit = kPosition + kStep * fU;
    const float fHitDist = kN.Dot(kHit) + fC;
    if (bAbove ? !(fHitDist > 0.0f) : !(fHitDist < 0.0f)) {
        kHit += kN * (bAbove ? CONTACT_EPSILON : -CONTACT_EPSILON);
    }
    const NiVec3 kR = kHit - m_kWorldPosition;
    const float fX = kR.Dot(m_kWorldXAxis);
    const float fRest = (kR - m_kWorldXAxis * fX).SqrLength();
    if (std::fabs(fX) > m_fWidth * 0.5f || fRest > m_fHeight * m_fHeight * 0.25f) return false;

    fTimeStep = fTimeStep - fU * fTimeStep;
    kVelocity -= kN * (2.0f * kVelocity.Dot(kN));
    kVelocity *= m_fBounce;
    kPosition = kHit;
    return true;
}

void NiPlanarCollider::Transform(const NiMat3& kRotation, const NiVec3& kTranslation,
                                 float fScale) {
    m_kWorldPosition = NiForceMovePoint(kRotation, kTranslation, fScale, m_kWorldPosition);
    m_kWorldXAxis = kRotation * m_kWorldXAxis;
    m_kWorldYAxis = kRotation * m_kWorldYAxis;
    m_kWorldNormal = kRotation * m_kWorldNormal;
    m_fWorldPlaneConstant = -m_kWorldNormal.Dot(m_kWorldPosition);
}

void NiPlanarCollider::ResetWorld() {
    m_kWorldPosition = m_kPosition;
    m_kWorldXAxis = m_kXAxis;
    m_kWorldYAxis = m_kYAxis;
    m_kWorldNormal = m_kNormal;
    m_fWorldPlaneConstant = m_fPlaneConstant;
}

NiForce* NiPlanarCollider::CopyOne() const {
    auto* pkCopy = new NiPlanarCollider;
    pkCopy->m_fHeight = m_fHeight;
    pkCopy->m_fWidth = m_fWidth;
    pkCopy->m_fBounce = m_fBounce;
    pkCopy->m_kPosition = m_kPosition;
    pkCopy->m_kXAxis = m_kXAxis;
    pkCopy->m_kYAxis = m_kYAxis;
    pkCopy->m_kNormal = m_kNormal;
    pkCopy->m_fPlaneConstant = m_fPlaneConstant;
    pkCopy->m_kWorldPosition = m_kWorldPosition;
    pkCopy->m_kWorldXAxis = m_kWorldXAxis;
    pkCopy->m_kWorldYAxis = m_kWorldYAxis;
    pkCopy->m_kWorldNormal = m_kWorldNormal;
    pkCopy->m_fWorldPlaneConstant = m_fWorldPlaneConstant;
    return pkCopy;
}

void NiPlanarCollider::ReadFromStream(NiStream& kStream) {
    NiForce::ReadFromStream(kStream);
    kStream.ReadFloat(m_fPlaneConstant);
    kStream.ReadFloat(m_fHeight);
    kStream.ReadFloat(m_fWidth);
    kStream.ReadFloat(m_fBounce);
    m_kPosition.ReadFromStream(kStream);
    m_kXAxis.ReadFromStream(kStream);
    m_kYAxis.ReadFromStream(kStream);
    m_kNormal.ReadFromStream(kStream);
    ResetWorld();
}

void NiPlanarCollider::WriteToStream(NiStream& kStream) const {
    NiForce::WriteToStream(kStream);
    kStream.WriteFloat(m_fPlaneConstant);
    kStream.WriteFloat(m_fHeight);
    kStream.WriteFloat(m_fWidth);
    kStream.WriteFloat(m_fBounce);
    m_kPosition.WriteToStream(kStream);
    m_kXAxis.WriteToStream(kStream);
    m_kYAxis.WriteToStream(kStream);
    m_kNormal.WriteToStream(kStream);
}

bool NiPlanarCollider::IsEqualTo(const NiObject* pkOther) const {
    if (!NiForce::IsEqualTo(pkOther)) return false;
    const auto* pkP = NiCastTo<NiPlanarCollider>(pkOther);
    return pkP && m_fPlaneConstant == pkP->m_fPlaneConstant && m_fHeight == pkP->m_fHeight &&
           m_fWidth == pkP->m_fWidth && m_fBounce == pkP->m_fBounce &&
           m_kPosition == pkP->m_kPosition && m_kXAxis == pkP->m_kXAxis &&
           m_kYAxis == pkP->m_kYAxis && m_kNormal == pkP->m_kNormal;
}
