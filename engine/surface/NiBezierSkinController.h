// NiBezierSkinController: skins a Bezier mesh's shared control points with bones when the
// animation time changes, then rebuilds its edge points and its patches.
#pragma once

#include "engine/geometry/NiSkinController.h"

class NiBezierSkinController : public NiSkinController {
    NI_DECLARE_CLASS(NiBezierSkinController)
    NI_DECLARE_CREATE_FUNCTION
public:
    // Active and a new time: the skinned positions into the mesh's control points
    // (points no bone lists end at the origin), then edge elevation, retessellation of
    // every patch and the mesh's bound. Times are not mapped: bones carry their own
    // animation.
    void AdvanceTo(float fTime) override;
    // No deformation at draw time.
    void ApplyResult() override {}
    bool AcceptsTarget(NiObjectNET* pkObject) override;
    // The mesh's control-point count.
    uint16_t TargetVertexCount() const override;
    NiSkinController* CreateEmpty() const override { return new NiBezierSkinController; }
};
