// NiSphericalCollider: sphere hits and reflections; record and copy.
#include "engine/animation/NiSphericalCollider.h"

#include <cmath>

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiSphericalCollider, NiForce)
NI_IMPLEMENT_CONCRETE_LOADER(NiSphericalCollider)

namespace {
constexpr float CONTACT_EPSILON = 0.001f;
}

bool NiSphericalCollider::Apply(NiVec3& kPosition, NiVec3& kVelocity, float& fTimeStep, float) {
    if (!(m_fRadius > 0.0f)) return false;  // a sphere of no size has no surface to hit
    const NiVec3 kToCentre = m_kWorldPosition - kPosition;
    const float fDist = kToCentre.Length();
    if (std::fabs(fDist - m_fRadius) <= CONTACT_EPSILON) {
        // On the surface: the velocity loses its part towards the centre.
        const NiVec3 kN = kToCentre / fDist;
        kVelocity -= kN * kVelocity.Dot(kN);
        return true;
    }
    const NiVec3 kStep = kVelocity * fTimeStep;
    const float fStep = kStep.Length();
    if (fStep <= CONTACT_EPSILON) return false;
    const NiVec3 kU = kStep / fStep;
    const float fAlong = kU.Dot(kToCentre);
    const float fD2 = kToCentre.SqrLength();
    const bool bOutside = fD2 >= m_fRadiusSquared;
    if (bOutside && fAlong < 0.0f) return false;
    const float fQ = m_fRadiusSquared - fD2 + fAlong * fAlong;
    // The line misses (from inside only when the two stored radii disagree).
    if (fQ < 0.0f) return false;
    const float fRoot = std::sqrt(fQ);
    const float fHit = bOutside ? fAlong - fRoot : fAlong + fRoot;
    if (fStep < fHit) return false;

    const NiVec3 kHit = kPosition + kU * fHit;
    fTimeStep = fTimeStep - fTimeStep * (fHit / fStep);
    NiVec3 kN = (kHit - m_kWorldPosition) / m_fRadius;
    if (!bOutside) kN = -kN;
    kVelocity -= kN * (2.0f * kVelocity.Dot(kN));
    kVelocity *= m_fBounce;
    kPosition = kHit;
    return true;
}

void NiSphericalCollider::Transform(const NiMat3& kRotation, const NiVec3& kTranslation,
                                    float fScale) {
    m_kWorldPosition = NiForceMovePoint(kRotation, kTranslation, fScale, m_kWorldPosition);
}

void NiSphericalCollider::ResetWorld() { m_kWorldPosition = m_kPosition; }

NiForce* NiSphericalCollider::CopyOne() const {
    auto* pkCopy = new NiSphericalCollider;
    pkCopy->m_fRadius = m_fRadius;
    pkCopy->m_fRadiusSquared = m_fRadiusSquared;
    pkCopy->m_fBounce = m_fBounce;
    pkCopy->m_afSpare[0] = m_afSpare[0];
    pkCopy->m_afSpare[1] = m_afSpare[1];
    pkCopy->m_kPosition = m_kPosition;
    pkCopy->m_kWorldPosition = m_kWorldPosition;
    return pkCopy;
}

void NiSphericalCollider::ReadFromStream(NiStream& kStream) {
    NiForce::ReadFromStream(kStream);
    kStream.ReadFloat(m_fRadius);
    kStream.ReadFloat(m_fRadiusSquared);
    kStream.ReadFloat(m_fBounce);
    kStream.ReadFloat(m_afSpare[0]);
    kStream.ReadFloat(m_afSpare[1]);
    m_kPosition.ReadFromStream(kStream);
    ResetWorld();
}

void NiSphericalCollider::WriteToStream(NiStream& kStream) const {
    NiForce::WriteToStream(kStream);
    kStream.WriteFloat(m_fRadius);
    kStream.WriteFloat(m_fRadiusSquared);
    kStream.WriteFloat(m_fBounce);
    kStream.WriteFloat(m_afSpare[0]);
    kStream.WriteFloat(m_afSpare[1]);
    m_kPosition.WriteToStream(kStream);
}

bool NiSphericalCollider::IsEqualTo(const NiObject* pkOther) const {
    if (!NiForce::IsEqualTo(pkOther)) return false;
    const auto* pkS = NiCastTo<NiSphericalCollider>(pkOther);
    return pkS && m_fRadius == pkS->m_fRadius && m_fRadiusSquared == pkS->m_fRadiusSquared &&
           m_fBounce == pkS->m_fBounce && m_afSpare[0] == pkS->m_afSpare[0] &&
           m_afSpare[1] == pkS->m_afSpare[1] && m_kPosition == pkS->m_kPosition;
}
