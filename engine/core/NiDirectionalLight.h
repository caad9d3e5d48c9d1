// NiDirectionalLight: a light of kind 1 shining along the first column of its world
// rotation.
#pragma once

#include "engine/core/NiLight.h"

class NiDirectionalLight : public NiLight {
    NI_DECLARE_CLASS(NiDirectionalLight)
    NI_DECLARE_CREATE_FUNCTION
public:
    NiDirectionalLight();
    // Tells every renderer to forget the light first.
    ~NiDirectionalLight() override;
    int GetDynamicEffectKind() const override { return DIRECTIONAL_LIGHT; }
    // The world transform, then worldDir = world rotation x (1, 0, 0); revision + 1.
    void UpdateWorldTransform() override;
    NiObject* CreateCopy() override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

    // The light's members and worldDir.
    void CopyMembers(NiDirectionalLight* pkCopy);

    // World direction of the light; derived, never streamed or compared.
    NiVec3 worldDir{1.0f, 0.0f, 0.0f};
};
