// The shared render properties of the GUI.
#include "game/gui/CGuiSharedProperties.h"

namespace {

struct SharedProperties {
    NiRef<NiTextureModeProperty> spTextureMode;
    NiRef<NiDitherProperty> spDither;
    NiRef<NiVertexColorProperty> spVertexColour;
    NiRef<NiAlphaProperty> spBlending;
    NiRef<NiZBufferProperty> spDepthTested;
    NiRef<NiZBufferProperty> spDepthWriteOnly;
};

SharedProperties& Shared()
{
    static SharedProperties s_kShared;
    return s_kShared;
}

NiZBufferProperty* MakeDepth(bool bTest)
{
    auto* pkDepth = new NiZBufferProperty;
    pkDepth->SetZBufferTest(bTest);
    pkDepth->SetZBufferWrite(true);
    return pkDepth;
}

}  // namespace

NiTextureModeProperty* CGuiSharedProperties::MakeTextureMode()
{
    auto* pkMode = new NiTextureModeProperty;
    pkMode->SetApplyMode(NiTextureModeProperty::APPLY_MODULATE);
    pkMode->SetFilterMode(NiTextureModeProperty::FILTER_BILERP);
    pkMode->SetClampMode(NiTextureModeProperty::CLAMP_S_CLAMP_T);
    pkMode->SetL(0);
    pkMode->SetK(-75);
    return pkMode;
}

NiVertexColorProperty* CGuiSharedProperties::MakeVertexColour(NiVertexColorProperty::SourceVertexMode eSource)
{
    auto* pkColour = new NiVertexColorProperty;
    pkColour->SetSourceMode(eSource);
    pkColour->SetLightingMode(NiVertexColorProperty::LIGHTING_E);
    return pkColour;
}

NiTextureModeProperty* CGuiSharedProperties::GetTextureMode()
{
    SharedProperties& k = Shared();
    if (!k.spTextureMode)
        k.spTextureMode = MakeTextureMode();
    return k.spTextureMode;
}

NiDitherProperty* CGuiSharedProperties::GetDither()
{
    SharedProperties& k = Shared();
    if (!k.spDither) {
        k.spDither = new NiDitherProperty;
        k.spDither->SetDithering(true);
    }
    return k.spDither;
}

NiVertexColorProperty* CGuiSharedProperties::GetVertexColour()
{
    SharedProperties& k = Shared();
    if (!k.spVertexColour)
        k.spVertexColour = MakeVertexColour(NiVertexColorProperty::SOURCE_EMISSIVE);
    return k.spVertexColour;
}

NiAlphaProperty* CGuiSharedProperties::GetBlending()
{
    SharedProperties& k = Shared();
    if (!k.spBlending) {
        k.spBlending = new NiAlphaProperty;
        k.spBlending->SetAlphaBlending(true);
        k.spBlending->SetSrcBlendMode(NiAlphaProperty::ALPHA_SRCALPHA);
        k.spBlending->SetDestBlendMode(NiAlphaProperty::ALPHA_INVSRCALPHA);
        k.spBlending->SetAlphaTesting(true);
        k.spBlending->SetTestMode(NiAlphaProperty::TEST_GREATER);
        k.spBlending->SetTestRef(0);
    }
    return k.spBlending;
}

NiZBufferProperty* CGuiSharedProperties::GetDepthTested()
{
    SharedProperties& k = Shared();
    if (!k.spDepthTested)
        k.spDepthTested = MakeDepth(true);
    return k.spDepthTested;
}

NiZBufferProperty* CGuiSharedProperties::GetDepthWriteOnly()
{
    SharedProperties& k = Shared();
    if (!k.spDepthWriteOnly)
        k.spDepthWriteOnly = MakeDepth(false);
    return k.spDepthWriteOnly;
}

void CGuiSharedProperties::Release()
{
    Shared() = SharedProperties{};
}
