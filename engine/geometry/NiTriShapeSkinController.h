// NiTriShapeSkinController: the skin of a triangle shape: the bones' bound at each new
// time, and the deformed positions (and normals) written when the shape is drawn.
#pragma once

#include <cstdint>

#include "engine/geometry/NiSkinController.h"

class NiGeometry;
class NiGeometryData;

class NiTriShapeSkinController : public NiSkinController {
    NI_DECLARE_CLASS(NiTriShapeSkinController)
    NI_DECLARE_CREATE_FUNCTION

public:
    // Flag bit (value 16): rebuild the target's normals after each deformation.
    static constexpr uint16_t REBUILD_NORMALS_BIT = 4;

    NiTriShapeSkinController() = default;

    bool IsDeformPending() const { return m_bDeformPending != 0; }

    // When active and the time differs from the last one: the target's data takes the
    // bones' bound and a deformation becomes pending.
    void AdvanceTo(float fTime) override;
    // While a deformation is needed: deformed positions into the target's vertex array,
    // normals rebuilt when asked for and present, the data marked changed. The pending
    // flag stays set until ClearAppliedFlags.
    void ApplyResult() override;
    // The rest of the chain first, then the pending flag is cleared.
    void ClearAppliedFlags() override;
    // Triangle shapes and their subclasses.
    bool AcceptsTarget(NiObjectNET* pkObject) override;
    // The full vertex count of the target's model data.
    uint16_t TargetVertexCount() const override;
    NiSkinController* CreateEmpty() const override { return new NiTriShapeSkinController; }
    // Only the controller chain: the bones are collected through the scene that holds them.
    bool CollectForWrite(NiStream& kStream) override;

    // True when ApplyResult must deform: here, a pending deformation.
    virtual bool NeedsDeform() const { return m_bDeformPending != 0; }

protected:
    // The target as a shape (null when it is none).
    NiGeometry* TargetShape() const;
    // The data that receives the deformed positions, the bound and the change mark.
    virtual NiGeometryData* DeformedData() const;

    uint8_t m_bDeformPending = 0;
};
