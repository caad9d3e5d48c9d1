// NiTriShape: the shape that draws an indexed triangle list; its triangle accessors, and
// the clean-up steps of the scene optimiser (degenerate triangles, vertex welding).
#pragma once

#include <cstdint>

#include "engine/geometry/NiTriBasedGeom.h"
#include "engine/geometry/NiTriShapeData.h"

class NiTriShape : public NiTriBasedGeom {
    NI_DECLARE_CLASS(NiTriShape)
    NI_DECLARE_CREATE_FUNCTION

public:
    // Attribute flags of CompareVertices.
    enum : uint32_t {
        COMPARE_POSITION = 1,
        COMPARE_NORMAL = 2,
        COMPARE_COLOR = 4,
        COMPARE_TEXTURE = 8,
        COMPARE_ALL = 15,
    };
    // A new-number entry of a vertex that no triangle uses.
    static constexpr uint16_t UNUSED_VERTEX = 0xFFFF;

    // A shape without data.
    NiTriShape() = default;
    // Makes new NiTriShapeData from all seven (arrays and list taken over; normals,
    // colours and texture coordinates may be null) and holds it.
    NiTriShape(uint16_t usVertices, NiVec3* pkVertex, NiVec3* pkNormal, NiRgba* pkColor,
               NiVec2* pkTexture, uint16_t usTriangles, uint16_t* pusTriList);
    // A shape on existing data (a reference is added).
    explicit NiTriShape(NiTriShapeData* pkData) : NiTriBasedGeom(pkData) {}

    NiTriShapeData* ShapeData() const { return static_cast<NiTriShapeData*>(m_pModelData); }
    const NiTypeRecord* ModelDataType() const override { return &NiTriShapeData::ms_kTypeRecord; }

    void ModelTriangle(uint16_t usTriangle, NiVec3*& rpkP0, NiVec3*& rpkP1,
                       NiVec3*& rpkP2) const override;
    void WorldTriangle(uint16_t usTriangle, NiVec3*& rpkP0, NiVec3*& rpkP1,
                       NiVec3*& rpkP2) const override;
    void TriangleIndices(uint16_t usTriangle, uint16_t& rusI0, uint16_t& rusI1,
                         uint16_t& rusI2) const override;

    // The collision tree is built over the shape's own list and world vertices.
    void CreateCollisionTree(uint32_t uiBuildParameter) override;
    void DrawSelf(NiCamera* pkCamera) override;

    // --- Clean-up.
    // A total order on vertices by their raw bytes, over the attributes the flags select.
    virtual int CompareVertices(uint16_t usA, uint16_t usB, uint32_t uiFlags) const;
    // Installs arrays of usNew vertices: old vertex i goes to pusNewIndex[i] unless that
    // is UNUSED_VERTEX.
    virtual void RebuildVertexArrays(uint16_t usNew, const uint16_t* pusNewIndex);
    // Whether the triangle at list entries k, k+1, k+2 is usable (distinct indices,
    // edges not vanishing, sides not wildly uneven, angle at its first vertex not flat).
    bool IsTriangleValid(uint32_t uiFirst) const;
    // Drops the degenerate triangles; true when none remains.
    bool RemoveDegenerateTriangles();
    // Makes vertices identical in every attribute one, then compacts. With ppusMap a new
    // array (NiAllocArray) maps every new vertex number to its old number.
    void WeldVertices(uint16_t** ppusMap = nullptr);
    // Renumbers the vertices in the order the list first uses them and drops the unused;
    // normal groups and skin controllers follow the new numbers.
    void CompactVertices(uint16_t** ppusMap = nullptr);

    NiObject* CreateCopy() override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

protected:
    // Renumbers the data's normal groups for the new vertex numbers (old vertex i became
    // pusNewIndex[i]); groups that were not one per old vertex are dropped.
    static void RemapNormalGroups(NiTriShapeData* pkData, uint32_t uiOld, uint32_t uiNew,
                                  const uint16_t* pusNewIndex);
    // The vertex numbers sorted by CompareVertices over all attributes.
    void SortVertexOrder(uint16_t* pusOrder) const;
};
