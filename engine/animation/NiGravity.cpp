// NiGravity: point and planar pulls; record and copy.
#include "engine/animation/NiGravity.h"

#include <cmath>

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiGravity, NiForce)
NI_IMPLEMENT_CONCRETE_LOADER(NiGravity)

namespace {
// Velocity change per unit of strength and second.
constexpr float GRAVITY_SCALE = 0.16f;
}

bool NiGravity::Apply(NiVec3& kPosition, NiVec3& kVelocity, float& fTimeStep, float) {
    if (m_eType == FORCE_SPHERICAL) {
        NiVec3 kDir = kPosition - m_kWorldPosition;
        const float fDist = kDir.Length();
        if (fDist != 0.0f) kDir = kDir / fDist;
        const float fFall = m_fDecay != 0.0f ? std::exp(-m_fDecay * fDist) : 1.0f;
        kVelocity -= kDir * (fFall * m_fStrength * fTimeStep * GRAVITY_SCALE);
    } else {
        const float fFall =
            m_fDecay != 0.0f ? std::exp(-m_fDecay * m_kWorldDirection.Dot(kPosition)) : 1.0f;
        kVelocity -= m_kWorldDirection * (fFall * m_fStrength * fTimeStep * GRAVITY_SCALE);
    }
    return false;
}

void NiGravity::Transform(const NiMat3& kRotation, const NiVec3& kTranslation, float fScale) {
    m_kWorldPosition = NiForceMovePoint(kRotation, kTranslation, fScale, m_kWorldPosition);
    m_kWorldDirection = kRotation * m_kWorldDirection;
}

void NiGravity::ResetWorld() {
    m_kWorldPosition = m_kPosition;
    m_kWorldDirection = m_kDirection;
}

NiForce* NiGravity::CopyOne() const {
    auto* pkCopy = new NiGravity;
    pkCopy->m_fDecay = m_fDecay;
    pkCopy->m_fStrength = m_fStrength;
    pkCopy->m_eType = m_eType;
    pkCopy->m_kPosition = m_kPosition;
    pkCopy->m_kDirection = m_kDirection;
    pkCopy->m_kWorldPosition = m_kWorldPosition;
    pkCopy->m_kWorldDirection = m_kWorldDirection;
    return pkCopy;
}

void NiGravity::ReadFromStream(NiStream& kStream) {
    NiForce::ReadFromStream(kStream);
    kStream.ReadFloat(m_fDecay);
    kStream.ReadFloat(m_fStrength);
    kStream.ReadUInt32(m_eType);
    m_kPosition.ReadFromStream(kStream);
    m_kDirection.ReadFromStream(kStream);
    ResetWorld();
}

void NiGravity::WriteToStream(NiStream& kStream) const {
    NiForce::WriteToStream(kStream);
    kStream.WriteFloat(m_fDecay);
    kStream.WriteFloat(m_fStrength);
    kStream.WriteUInt32(m_eType);
    m_kPosition.WriteToStream(kStream);
    m_kDirection.WriteToStream(kStream);
}

bool NiGravity::IsEqualTo(const NiObject* pkOther) const {
    if (!NiForce::IsEqualTo(pkOther)) return false;
    const auto* pkG = NiCastTo<NiGravity>(pkOther);
    return pkG && m_fDecay == pkG->m_fDecay && m_fStrength == pkG->m_fStrength &&
           m_eType == pkG->m_eType && m_kPosition == pkG->m_kPosition &&
           m_kDirection == pkG->m_kDirection;
}
