// NiClod: the shape that draws continuous-level-of-detail data: before each draw it moves
// its mesh state to the triangle count its size on screen deserves, then draws the
// mesh's output data as an ordinary triangle list.
#pragma once

#include <cstdint>

#include "engine/core/NiRef.h"
#include "engine/geometry/NiClodData.h"
#include "engine/geometry/NiClodMesh.h"
#include "engine/geometry/NiTriBasedGeom.h"

class NiClodShapeBuilder;

class NiClod : public NiTriBasedGeom {
    NI_DECLARE_CLASS(NiClod)
    NI_DECLARE_CREATE_FUNCTION

public:
    // The largest triangle target the screen size can ask for.
    static constexpr uint16_t MAX_TARGET = 65535;

    NiClod() = default;
    // A shape on prepared data (a reference is added); it takes the data's instance mesh.
    explicit NiClod(NiClodData* pkData);
    ~NiClod() override;

    NiClodData* ClodData() const { return static_cast<NiClodData*>(m_pModelData); }
    NiClodMesh* GetMesh() const { return m_spMesh; }
    // The data drawn: the mesh's output data (null without a mesh).
    NiTriShapeDynamicData* OutputData() const;
    const NiTypeRecord* ModelDataType() const override { return &NiClodData::ms_kTypeRecord; }
    // The output data: its active counts are the level shown.
    NiTriBasedGeomData* DrawnTriData() const override;

    // Moves the mesh to the level nearest the target; when the count changes, the output
    // data's active counts follow, it is marked changed, and so is the mesh.
    void SetTargetTriangles(uint16_t usTarget);
    // The target for a camera: screen width × height × projected size × density, 65535
    // at most (and for a bound centred in the eye plane).
    uint16_t TargetForCamera(NiCamera* pkCamera) const;

    // --- Geometry accessors answer the output data.
    NiVec3* VertexArray() const override;
    NiVec3* NormalArray() const override;
    NiRgba* ColorArray() const override;
    NiVec2* TexCoordArray() const override;
    void RebuildNormals() override;
    void ReplaceModelData(NiGeometryData* pkData) override;
    // Triangles beyond the active count give nulls (and write no indices).
    void ModelTriangle(uint16_t usTriangle, NiVec3*& rpkP0, NiVec3*& rpkP1,
                       NiVec3*& rpkP2) const override;
    void WorldTriangle(uint16_t usTriangle, NiVec3*& rpkP0, NiVec3*& rpkP1,
                       NiVec3*& rpkP2) const override;
    void TriangleIndices(uint16_t usTriangle, uint16_t& rusI0, uint16_t& rusI1,
                         uint16_t& rusI2) const override;

    // --- World arrays: one entry per output slot, filled for the active slots.
    void AllocWorldVertexArray() override;
    void TransformWorldVertices() override;
    void AllocWorldNormalArray() override;
    void TransformWorldNormals() override;
    void RecomputeWorldBound() override;

    // --- Drawing.
    // The level from the camera, then the geometry's preparation (controllers, states).
    void PrepareForDraw(NiCamera* pkCamera) override;
    // Draws the output data unless an accumulator takes the shape; the controllers' flags
    // are not cleared here.
    void DrawSelf(NiCamera* pkCamera) override;

    virtual NiClodShapeBuilder* CreateShapeBuilder() const;

    // --- Object protocol.
    NiObject* CreateCopy() override;
    void ResolveLinks(NiStream& kStream) override;
    // The triangle-shape comparison, then the two meshes compared at their base levels on
    // scratch copies: comparing never changes what either shape shows.
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

private:
    NiRef<NiClodMesh> m_spMesh;
};
