// NiTriStrip: the shape that draws one triangle strip (NiTriStripData): triangle i is
// vertices i, i + 1, i + 2, odd triangles with their indices swapped to keep the winding.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/geometry/NiTriBasedGeom.h"
#include "engine/geometry/NiTriStripData.h"

class NiTriStrip : public NiTriBasedGeom {
    NI_DECLARE_CLASS(NiTriStrip)
    NI_DECLARE_CREATE_FUNCTION

public:
    // A shape without data.
    NiTriStrip() = default;
    // A shape on existing data (a reference is added).
    explicit NiTriStrip(NiTriStripData* pkData) : NiTriBasedGeom(pkData) {}

    NiTriStripData* StripData() const { return static_cast<NiTriStripData*>(m_pModelData); }
    const NiTypeRecord* ModelDataType() const override {
        return &NiTriStripData::ms_kTypeRecord;
    }

    // Vertices i, i + 1, i + 2 in that order (never swapped); null addresses for a
    // triangle the arrays do not hold.
    void ModelTriangle(uint16_t usTriangle, NiVec3*& rpkP0, NiVec3*& rpkP1,
                       NiVec3*& rpkP2) const override;
    void WorldTriangle(uint16_t usTriangle, NiVec3*& rpkP0, NiVec3*& rpkP1,
                       NiVec3*& rpkP2) const override;
    // Even i: i, i + 1, i + 2; odd i: i, i + 2, i + 1.
    void TriangleIndices(uint16_t usTriangle, uint16_t& rusI0, uint16_t& rusI1,
                         uint16_t& rusI2) const override;

    // The index list a collision tree is built from: three indices per triangle of the
    // strip, wound as TriangleIndices gives them.
    std::vector<uint16_t> CollisionList() const;
    // Nothing when the shape has a tree; otherwise a tree over CollisionList().
    void CreateCollisionTree(uint32_t uiBuildParameter) override;
    // Offer to the accumulator; planes and transform; DrawTriStrip; statistics.
    void DrawSelf(NiCamera* pkCamera) override;

    NiObject* CreateCopy() override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;
};
