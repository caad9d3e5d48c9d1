// NiAlphaController: material alpha from float keys.
#include "engine/animation/NiAlphaController.h"

#include "engine/core/NiMaterialProperty.h"

NI_IMPLEMENT_CLASS(NiAlphaController, NiFloatController)
NI_IMPLEMENT_CONCRETE_LOADER(NiAlphaController)

NiAlphaController::NiAlphaController() = default;
NiAlphaController::~NiAlphaController() = default;

void NiAlphaController::AdvanceTo(float fTime) {
    NiMaterialProperty* pkMaterial = NiCastTo<NiMaterialProperty>(GetTarget());
    if (!pkMaterial) return;
    float fAlpha = 0.0f;
    if (!EvaluateAt(fTime, fAlpha)) return;
    pkMaterial->SetAlpha(fAlpha);
    pkMaterial->SetChanged(true);
}

bool NiAlphaController::AcceptsTarget(NiObjectNET* pkObject) {
    return NiCastTo<NiMaterialProperty>(pkObject) != nullptr;
}

NiObject* NiAlphaController::CreateCopy() {
    auto* pkCopy = new NiAlphaController;
    CopyMembers(pkCopy);
    return pkCopy;
}
