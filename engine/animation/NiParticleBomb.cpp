// NiParticleBomb: timed pushes by symmetry and falloff; record and copy.
#include "engine/animation/NiParticleBomb.h"

#include <algorithm>
#include <cmath>

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiParticleBomb, NiForce)
NI_IMPLEMENT_CONCRETE_LOADER(NiParticleBomb)

bool NiParticleBomb::Apply(NiVec3& kPosition, NiVec3& kVelocity, float& fTimeStep, float fTime) {
    const float fActive =
        std::min(fTime, m_fStart + m_fDuration) - std::max(m_fStart, fTime - fTimeStep);
    if (!(fActive > 0.0f)) return false;

    const NiVec3 kDelta = kPosition - m_kWorldPosition;
    const float fRange = kDelta.Length();
    // With a decay type, the decay is the bomb's range (a range of 0 reaches nothing).
    if (m_eDecayType != DECAY_NONE && (fRange > m_fDecay || !(m_fDecay > 0.0f))) return false;

    NiVec3 kDir;
    float fDist = 0.0f;
    if (m_eSymmetry == SPHERICAL) {
        if (fRange == 0.0f) return false;  // no direction to push along
        kDir = kDelta / fRange;
        fDist = fRange;
    } else if (m_eSymmetry == PLANAR) {
        const float fSide = kDelta.Dot(m_kWorldDirection);
        kDir = fSide >= 0.0f ? m_kWorldDirection : -m_kWorldDirection;
        fDist = std::fabs(fSide);
    } else {
        const NiVec3 kRadial = kDelta - m_kWorldDirection * kDelta.Dot(m_kWorldDirection);
        fDist = kRadial.Length();
        kDir = fDist != 0.0f ? kRadial / fDist : kRadial;
    }

    float fFall = 1.0f;
    if (m_eDecayType == DECAY_LINEAR) fFall = (m_fDecay - fDist) / m_fDecay;
    else if (m_eDecayType == DECAY_EXPONENTIAL) fFall = std::exp(-fDist / m_fDecay);
    kVelocity += kDir * (fFall * m_fStrength * fActive);
    return false;
}

void NiParticleBomb::Transform(const NiMat3& kRotation, const NiVec3& kTranslation, float fScale) {
    m_kWorldPosition = NiForceMovePoint(kRotation, kTranslation, fScale, m_kWorldPosition);
    m_kWorldDirection = kRotation * m_kWorldDirection;
}

void NiParticleBomb::ResetWorld() {
    m_kWorldPosition = m_kPosition;
    m_kWorldDirection = m_kDirection;
}

NiForce* NiParticleBomb::CopyOne() const {
    auto* pkCopy = new NiParticleBomb;
    pkCopy->m_fDecay = m_fDecay;
    pkCopy->m_fDuration = m_fDuration;
    pkCopy->m_fStrength = m_fStrength;
    pkCopy->m_fStart = m_fStart;
    pkCopy->m_eDecayType = m_eDecayType;
    pkCopy->m_eSymmetry = m_eSymmetry;
    pkCopy->m_kPosition = m_kPosition;
    pkCopy->m_kDirection = m_kDirection;
    pkCopy->m_kWorldPosition = m_kWorldPosition;
    pkCopy->m_kWorldDirection = m_kWorldDirection;
    return pkCopy;
}

void NiParticleBomb::ReadFromStream(NiStream& kStream) {
    NiForce::ReadFromStream(kStream);
    kStream.ReadFloat(m_fDecay);
    kStream.ReadFloat(m_fDuration);
    kStream.ReadFloat(m_fStrength);
    kStream.ReadFloat(m_fStart);
    kStream.ReadUInt32(m_eDecayType);
    kStream.ReadUInt32(m_eSymmetry);
    m_kPosition.ReadFromStream(kStream);
    m_kDirection.ReadFromStream(kStream);
    ResetWorld();
}

void NiParticleBomb::WriteToStream(NiStream& kStream) const {
    NiForce::WriteToStream(kStream);
    kStream.WriteFloat(m_fDecay);
    kStream.WriteFloat(m_fDuration);
    kStream.WriteFloat(m_fStrength);
    kStream.WriteFloat(m_fStart);
    kStream.WriteUInt32(m_eDecayType);
    kStream.WriteUInt32(m_eSymmetry);
    m_kPosition.WriteToStream(kStream);
    m_kDirection.WriteToStream(kStream);
}

bool NiParticleBomb::IsEqualTo(const NiObject* pkOther) const {
    if (!NiForce::IsEqualTo(pkOther)) return false;
    const auto* pkB = NiCastTo<NiParticleBomb>(pkOther);
    return pkB && m_fDecay == pkB->m_fDecay && m_fDuration == pkB->m_fDuration &&
           m_fStrength == pkB->m_fStrength && m_fStart == pkB->m_fStart &&
           m_eDecayType == pkB->m_eDecayType && m_eSymmetry == pkB->m_eSymmetry &&
           m_kPosition == pkB->m_kPosition && m_kDirection == pkB->m_kDirection;
}
