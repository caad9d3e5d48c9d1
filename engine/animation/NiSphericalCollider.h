// NiSphericalCollider: bounces particles off a sphere, from outside or from inside.
#pragma once

#include "engine/animation/NiForce.h"

class NiSphericalCollider : public NiForce {
    NI_DECLARE_CLASS(NiSphericalCollider)
    NI_DECLARE_CREATE_FUNCTION
public:
    // A particle on the surface slides along it; one whose step crosses the surface is
    // reflected there (velocity × bounce), moved to the hit point, and the time step
    // becomes the time left after the hit.
    bool Apply(NiVec3& kPosition, NiVec3& kVelocity, float& fTimeStep, float fTime) override;
    void Transform(const NiMat3& kRotation, const NiVec3& kTranslation, float fScale) override;
    void ResetWorld() override;

    // Record: radius, radius squared, bounce, the two spare floats, position.
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;

    float m_fRadius = 1.0f;
    float m_fRadiusSquared = 1.0f;
    float m_fBounce = 1.0f;
    float m_afSpare[2] = {0.0f, 0.0f};  // streamed, copied and compared only
    NiVec3 m_kPosition;
    NiVec3 m_kWorldPosition;

protected:
    NiForce* CopyOne() const override;
};
