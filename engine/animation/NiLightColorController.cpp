// NiLightColorController: the clamped key colour into the light's colours.
#include "engine/animation/NiLightColorController.h"

#include "engine/core/NiLight.h"

NI_IMPLEMENT_CLASS(NiLightColorController, NiTimeController)
NI_IMPLEMENT_CONCRETE_LOADER(NiLightColorController)

NiLightColorController::NiLightColorController() = default;
NiLightColorController::~NiLightColorController() = default;

bool NiLightColorController::AcceptsTarget(NiObjectNET* pkObject) {
    return NiCastTo<NiLight>(pkObject) != nullptr;
}

void NiLightColorController::WriteColor(const NiRgb& kColor) {
    NiLight* pkTarget = NiCastTo<NiLight>(GetTarget());
    if (!pkTarget) return;
    const NiRgb kBlack(0.0f, 0.0f, 0.0f);
    const bool bAmbient = GetAmbient();
    // One change count per colour written.
    pkTarget->m_amb = bAmbient ? kColor : kBlack;
    ++pkTarget->revision;
    pkTarget->m_diff = bAmbient ? kBlack : kColor;
    ++pkTarget->revision;
    pkTarget->m_spec = bAmbient ? kBlack : kColor;
    ++pkTarget->revision;
}
