// NiRollController: rolls its target object about its local Z axis by the float keys' angle (radians), on top of the current rotation.
#pragma once

#include "engine/animation/NiFloatController.h"

class NiRollController : public NiFloatController {
    NI_DECLARE_CLASS(NiRollController)
    NI_DECLARE_CREATE_FUNCTION
public:
    NiRollController();
    ~NiRollController() override;

    void AdvanceTo(float fTime) override;
    // Targets derived from NiAVObject.
    bool AcceptsTarget(NiObjectNET* pkObject) override;
    // A new controller sharing the data.
    NiObject* CreateCopy() override;
};
