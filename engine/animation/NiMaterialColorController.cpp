// NiMaterialColorController: the clamped key colour into one colour of the material.
#include "engine/animation/NiMaterialColorController.h"

#include "engine/core/NiMaterialProperty.h"

NI_IMPLEMENT_CLASS(NiMaterialColorController, NiTimeController)
NI_IMPLEMENT_CONCRETE_LOADER(NiMaterialColorController)

NiMaterialColorController::NiMaterialColorController() = default;
NiMaterialColorController::~NiMaterialColorController() = default;

bool NiMaterialColorController::AcceptsTarget(NiObjectNET* pkObject) {
    return NiCastTo<NiMaterialProperty>(pkObject) != nullptr;
}

void NiMaterialColorController::WriteColor(const NiRgb& kColor) {
    NiMaterialProperty* pkTarget = NiCastTo<NiMaterialProperty>(GetTarget());
    if (!pkTarget) return;
    switch (GetField()) {
        case AMB: pkTarget->SetAmbientColor(kColor); break;
        case DIFF: pkTarget->SetDiffuseColor(kColor); break;
        case SPECULAR: pkTarget->SetSpecularColor(kColor); break;
        case SELF_ILLUM: pkTarget->SetEmittance(kColor); break;
        default: return;  // values 4 to 7 drive nothing
    }
    pkTarget->SetChanged(true);
}
