// NiPlanarCollider: bounces particles off a bounded rectangle of a plane.
#pragma once

#include "engine/animation/NiForce.h"

class NiPlanarCollider : public NiForce {
    NI_DECLARE_CLASS(NiPlanarCollider)
    NI_DECLARE_CREATE_FUNCTION
public:
    // A particle whose step crosses the plane within width × height of the position is
    // reflected (velocity × bounce), moved to the hit point, and the time step becomes
    // the time left after the hit. The plane is faced towards each particle on a copy
    // of the normal, so the collider is the same for every particle of a step.
    bool Apply(NiVec3& kPosition, NiVec3& kVelocity, float& fTimeStep, float fTime) override;
    // Moves position, axes and normal; the world plane constant follows the normal.
    void Transform(const NiMat3& kRotation, const NiVec3& kTranslation, float fScale) override;
    void ResetWorld() override;

    // Record: plane constant, height, width, bounce, position, x axis, y axis, normal.
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;

    float m_fHeight = 1.0f;
    float m_fWidth = 1.0f;
    float m_fBounce = 1.0f;
    NiVec3 m_kPosition;
    NiVec3 m_kXAxis;
    NiVec3 m_kYAxis;
    NiVec3 m_kNormal;
    float m_fPlaneConstant = 0.0f;
    NiVec3 m_kWorldPosition;
    NiVec3 m_kWorldXAxis;
    NiVec3 m_kWorldYAxis;
    NiVec3 m_kWorldNormal;
    float m_fWorldPlaneConstant = 0.0f;

protected:
    NiForce* CopyOne() const override;
};
