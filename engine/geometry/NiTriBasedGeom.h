// NiTriBasedGeom: base of every shape made of triangles: the triangle accessors, the
// optional collision tree, ray picking down to single triangles and the collision-tree
// queries between shapes; NiRayTriangleIntersect, the one ray-triangle test.
#pragma once

#include <cstdint>

#include "engine/geometry/NiGeometry.h"
#include "engine/geometry/NiPickQuery.h"
#include "engine/geometry/NiTriBasedGeomData.h"

class NiOBBTree;

// Ray O + t·D against the triangle V0, V1, V2 (single precision, eps 0.00001). With bCull a
// triangle met from behind (its normal (V1-V0)×(V2-V1) along D) is missed. On a hit the
// point, t and the barycentric u (weight of V1) and v (of V2) are written; on a miss the
// outputs hold whatever was written before the failing test.
bool NiRayTriangleIntersect(const NiVec3& kOrigin, const NiVec3& kDir, const NiVec3& kV0,
                            const NiVec3& kV1, const NiVec3& kV2, bool bCull, NiVec3& kPoint,
                            float& fT, float& fU, float& fV);

class NiTriBasedGeom : public NiGeometry {
    NI_DECLARE_CLASS(NiTriBasedGeom)

public:
    NiTriBasedGeom() = default;
    explicit NiTriBasedGeom(NiGeometryData* pkData) : NiGeometry(pkData) {}
    // Deletes the collision tree.
    ~NiTriBasedGeom() override;

    // --- Triangle accessors.
    // Addresses of the three model-space vertices of triangle i.
    virtual void ModelTriangle(uint16_t usTriangle, NiVec3*& rpkP0, NiVec3*& rpkP1,
                               NiVec3*& rpkP2) const = 0;
    // Addresses of its vertices in the world vertex array; three nulls without that array.
    virtual void WorldTriangle(uint16_t usTriangle, NiVec3*& rpkP0, NiVec3*& rpkP1,
                               NiVec3*& rpkP2) const = 0;
    // Its three vertex indices; the base writes nothing.
    virtual void TriangleIndices(uint16_t usTriangle, uint16_t& rusI0, uint16_t& rusI1,
                                 uint16_t& rusI2) const;

    NiTriBasedGeomData* TriData() const { return static_cast<NiTriBasedGeomData*>(m_pModelData); }
    // The data whose arrays are drawn and picked: its active triangles and vertex count
    // bound the triangle indices. The model data, unless a shape draws other data.
    virtual NiTriBasedGeomData* DrawnTriData() const { return TriData(); }
    const NiTypeRecord* ModelDataType() const override {
        return &NiTriBasedGeomData::ms_kTypeRecord;
    }

    // --- Collision tree, built by each shape kind's CreateCollisionTree over its triangles.
    NiOBBTree* GetCollisionTree() const { return m_pOBBRoot; }
    void DestroyCollisionTree() override;
    // NiGeometry's, then the tree goes (its leaves point into the old vertex arrays).
    void ReplaceModelData(NiGeometryData* pkData) override;
    // The tree's leaves point into the world vertex array: whatever frees or re-makes
    // that array destroys the tree first.
    void FreeWorldVertexArray() override;
    void TransformWorldVertices() override;

    // --- Queries.
    bool PickWithRay(const NiVec3& kOrigin, const NiVec3& kDirection, NiPickQuery& kQuery) override;
    bool TestCollisionTree(float fTime, NiCollisionSide& kSideA, NiCollisionSide& kSideB) override;
    int FindCollisionsTree(float fTime, NiCollisionSide& kSideA, NiCollisionSide& kSideB) override;

    // Triangle helpers over all m_usTriangles triangles, reading world triangles (the
    // callers prepare the world vertex arrays).
    static bool TestTrianglesAgainstShape(NiTriBasedGeom* pkA, float fTime, NiTriBasedGeom* pkB);
    static int FindTrianglesAgainstShape(NiTriBasedGeom* pkA, float fTime, NiTriBasedGeom* pkB,
                                         NiCollisionRecord& kRecord, bool bWantNormals);
    static bool TestTrianglesAgainstVolume(NiTriBasedGeom* pkT, float fTime, NiAVObject* pkO);
    static int FindTrianglesAgainstVolume(NiTriBasedGeom* pkT, float fTime, NiAVObject* pkO,
                                          NiCollisionRecord& kRecord, bool bWantNormals);

    void AppendDebugStrings(NiDebugLines& kLines) const override;

protected:
    // NiGeometry's, then the copy builds its own tree when this shape has one.
    void CopyMembers(NiTriBasedGeom* pkCopy);
    // Builds the tree over usTriangles triangles of the list (three indices each) when the
    // shape has none. The world vertex array is made first when missing, so the leaves
    // always point into a live array.
    void BuildCollisionTree(const uint16_t* pusTriList, uint16_t usTriangles,
                            uint32_t uiBuildParameter);
    // For shapes whose triangles are runs of consecutive vertices: the addresses of the
    // model-space (or world) vertices uiFirst, uiFirst + 1 and uiFirst + 2, or three nulls
    // when the array is missing or ends before them. The world array counts only what it
    // holds: it may not have grown with the data yet.
    void ModelVertexRun(uint32_t uiFirst, NiVec3*& rpkP0, NiVec3*& rpkP1, NiVec3*& rpkP2) const;
    void WorldVertexRun(uint32_t uiFirst, NiVec3*& rpkP0, NiVec3*& rpkP1, NiVec3*& rpkP2) const;

    NiOBBTree* m_pOBBRoot = nullptr;  // owned
};
