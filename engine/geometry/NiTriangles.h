// NiTriangles: the shape that draws independent triangles (NiTrianglesData): triangle t is
// vertices 3t, 3t + 1, 3t + 2.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/geometry/NiTriBasedGeom.h"
#include "engine/geometry/NiTrianglesData.h"

class NiTriangles : public NiTriBasedGeom {
    NI_DECLARE_CLASS(NiTriangles)
    NI_DECLARE_CREATE_FUNCTION

public:
    // A shape without data.
    NiTriangles() = default;
    // Makes new NiTrianglesData from the arrays (taken over; normals, colours and texture
    // coordinates may be null) and holds it.
    NiTriangles(NiVec3* pkVertex, NiVec3* pkNormal, NiRgba* pkColor, NiVec2* pkTexture,
                uint16_t usTriangles);
    // A shape on existing data (a reference is added).
    explicit NiTriangles(NiTrianglesData* pkData) : NiTriBasedGeom(pkData) {}

    NiTrianglesData* TrianglesData() const {
        return static_cast<NiTrianglesData*>(m_pModelData);
    }
    const NiTypeRecord* ModelDataType() const override {
        return &NiTrianglesData::ms_kTypeRecord;
    }

    // Triangle i: vertices 3i, 3i + 1, 3i + 2. Addresses are null for a triangle the
    // arrays do not hold.
    void ModelTriangle(uint16_t usTriangle, NiVec3*& rpkP0, NiVec3*& rpkP1,
                       NiVec3*& rpkP2) const override;
    void WorldTriangle(uint16_t usTriangle, NiVec3*& rpkP0, NiVec3*& rpkP1,
                       NiVec3*& rpkP2) const override;
    void TriangleIndices(uint16_t usTriangle, uint16_t& rusI0, uint16_t& rusI1,
                         uint16_t& rusI2) const override;

    // The index list a collision tree is built from: 0, 1, 2, … 3 × m_usTriangles − 1.
    std::vector<uint16_t> CollisionList() const;
    // Nothing when the shape has a tree; otherwise a tree over CollisionList().
    void CreateCollisionTree(uint32_t uiBuildParameter) override;
    // Offer to the accumulator; planes and transform; DrawTriangles; statistics.
    void DrawSelf(NiCamera* pkCamera) override;

    NiObject* CreateCopy() override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;
};
