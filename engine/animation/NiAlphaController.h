// NiAlphaController: sets the alpha of its target material from float keys and marks the material changed.
#pragma once

#include "engine/animation/NiFloatController.h"

class NiAlphaController : public NiFloatController {
    NI_DECLARE_CLASS(NiAlphaController)
    NI_DECLARE_CREATE_FUNCTION
public:
    NiAlphaController();
    ~NiAlphaController() override;

    void AdvanceTo(float fTime) override;
    // Targets derived from NiMaterialProperty.
    bool AcceptsTarget(NiObjectNET* pkObject) override;
    // A new controller sharing the data.
    NiObject* CreateCopy() override;
};
