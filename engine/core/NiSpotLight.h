// NiSpotLight: a point light of kind 3 with a cone along the first column of its world
// rotation.
#pragma once

#include "engine/core/NiPointLight.h"

class NiSpotLight : public NiPointLight {
    NI_DECLARE_CLASS(NiSpotLight)
    NI_DECLARE_CREATE_FUNCTION
public:
    NiSpotLight();
    // Tells every renderer to forget the light first.
    ~NiSpotLight() override;
    int GetDynamicEffectKind() const override { return SPOT_LIGHT; }
    // The point light's update (revision + 1), then m_wDir = world rotation x (1, 0, 0)
    // and revision + 1 again.
    void UpdateWorldTransform() override;
    NiObject* CreateCopy() override;
    // Record after the point light's: f32 angle, f32 exponent.
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

    // The point light's members, the direction, angle and exponent.
    void CopyMembers(NiSpotLight* pkCopy);

    // World direction of the cone's axis; derived, never streamed or compared.
    NiVec3 m_wDir{1.0f, 0.0f, 0.0f};
    // Half-angle of the cone in degrees.
    float m_fSpotAngle = 0.0f;
    float m_fSpotExponent = 0.0f;
};
