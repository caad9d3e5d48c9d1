// NiClodSkinController: the skin of a continuous-level-of-detail shape: deforms only the
// output slots in use at the current level, and again whenever the level changed.
#pragma once

#include "engine/geometry/NiTriShapeSkinController.h"

class NiClod;

class NiClodSkinController : public NiTriShapeSkinController {
    NI_DECLARE_CLASS(NiClodSkinController)
    NI_DECLARE_CREATE_FUNCTION

public:
    NiClodSkinController() = default;

    // Level-of-detail shapes and their subclasses.
    bool AcceptsTarget(NiObjectNET* pkObject) override;
    NiSkinController* CreateEmpty() const override { return new NiClodSkinController; }
    // Zeroes the active slots and sums into each the influences of the wedge that occupies
    // it; influences of inactive wedges are passed over. Clears the mesh's changed flag.
    void DeformVertices(NiVec3* pkOutput) override;
    // A pending deformation, or a level change since the last deformation.
    bool NeedsDeform() const override;

protected:
    NiClod* TargetClod() const;
    // The mesh's output data.
    NiGeometryData* DeformedData() const override;
};
