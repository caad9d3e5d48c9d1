// NiAmbientLight: a light of kind 0, colours only.
#pragma once

#include "engine/core/NiLight.h"

class NiAmbientLight : public NiLight {
    NI_DECLARE_CLASS(NiAmbientLight)
    NI_DECLARE_CREATE_FUNCTION
public:
    NiAmbientLight();
    // Tells every renderer to forget the light first.
    ~NiAmbientLight() override;
    int GetDynamicEffectKind() const override { return AMBIENT_LIGHT; }
    NiObject* CreateCopy() override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

    using NiLight::CopyMembers;
};
