// NiParticleBomb: a timed radial, cylindrical or planar push on particles.
#pragma once

#include <cstdint>

#include "engine/animation/NiForce.h"

class NiParticleBomb : public NiForce {
    NI_DECLARE_CLASS(NiParticleBomb)
    NI_DECLARE_CREATE_FUNCTION
public:
    enum DecayType : uint32_t { DECAY_NONE = 0, DECAY_LINEAR = 1, DECAY_EXPONENTIAL = 2 };
    enum Symmetry : uint32_t { SPHERICAL = 0, CYLINDRICAL = 1, PLANAR = 2 };

    // Pushes for the part of [time - step, time] that overlaps [start, start + duration],
    // with a falloff by distance. A particle exactly at the centre of a spherical bomb has
    // no direction and is left alone. Never a collision.
    bool Apply(NiVec3& kPosition, NiVec3& kVelocity, float& fTimeStep, float fTime) override;
    void Transform(const NiMat3& kRotation, const NiVec3& kTranslation, float fScale) override;
    void ResetWorld() override;

    // Record: decay, duration, strength, start time, decay type, symmetry, position,
    // direction.
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;

    float m_fDecay = 0.0f;
    float m_fDuration = 0.0f;
    float m_fStrength = 0.0f;
    float m_fStart = 0.0f;
    uint32_t m_eDecayType = DECAY_NONE;
    uint32_t m_eSymmetry = SPHERICAL;
    NiVec3 m_kPosition;
    NiVec3 m_kDirection;
    NiVec3 m_kWorldPosition;
    NiVec3 m_kWorldDirection;

protected:
    NiForce* CopyOne() const override;
};
