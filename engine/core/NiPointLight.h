// NiPointLight: a light of kind 2 at its world translation, with attenuation.
#pragma once

#include "engine/core/NiLight.h"

class NiPointLight : public NiLight {
    NI_DECLARE_CLASS(NiPointLight)
    NI_DECLARE_CREATE_FUNCTION
public:
    // Attenuation (0, 1, 0).
    NiPointLight();
    // Tells every renderer to forget the light first.
    ~NiPointLight() override;
    int GetDynamicEffectKind() const override { return POINT_LIGHT; }
    // The world transform; revision + 1.
    void UpdateWorldTransform() override;
    NiObject* CreateCopy() override;
    // Record after the light's: the three attenuation factors (f32 each).
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

    // The light's members and the attenuation factors.
    void CopyMembers(NiPointLight* pkCopy);

    // Attenuation 1 / (m_fAtten0 + m_fAtten1 d + m_fAtten2 d^2) at distance d.
    float m_fAtten0 = 0.0f;
    float m_fAtten1 = 1.0f;
    float m_fAtten2 = 0.0f;
};
