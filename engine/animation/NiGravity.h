// NiGravity: a point or planar pull on particles.
#pragma once

#include <cstdint>

#include "engine/animation/NiForce.h"

class NiGravity : public NiForce {
    NI_DECLARE_CLASS(NiGravity)
    NI_DECLARE_CREATE_FUNCTION
public:
    enum ForceType : uint32_t { FORCE_PLANAR = 0, FORCE_SPHERICAL = 1 };

    // Point: pulls towards the world position, weakened by e^(-decay × distance).
    // Planar (any other type): pulls along the world direction. Never a collision.
    bool Apply(NiVec3& kPosition, NiVec3& kVelocity, float& fTimeStep, float fTime) override;
    void Transform(const NiMat3& kRotation, const NiVec3& kTranslation, float fScale) override;
    void ResetWorld() override;

    // Record: decay, strength, type, position, direction.
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;

    float m_fDecay = 0.0f;
    float m_fStrength = 1.0f;
    uint32_t m_eType = FORCE_PLANAR;
    NiVec3 m_kPosition;
    NiVec3 m_kDirection;
    NiVec3 m_kWorldPosition;
    NiVec3 m_kWorldDirection;

protected:
    NiForce* CopyOne() const override;
};
