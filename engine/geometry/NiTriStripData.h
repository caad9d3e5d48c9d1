// NiTriStripData: one triangle strip without an index list: the vertices are in strip
// order, triangle t is vertices t, t + 1, t + 2 (odd triangles wound the other way), and
// only the leading m_usTrianglesInUse are in use.
#pragma once

#include <cstdint>

#include "engine/geometry/NiTriBasedGeomData.h"

class NiTriStripData : public NiTriBasedGeomData {
    NI_DECLARE_CLASS(NiTriStripData)
    NI_DECLARE_CREATE_FUNCTION

public:
    // No vertices, no triangles, none in use (the create function's object).
    NiTriStripData() = default;
    // A strip over usVertices vertices (arrays taken over; normals, colours and texture
    // coordinates may be null): vertices − 2 triangles, all in use.
    NiTriStripData(uint16_t usVertices, NiVec3* pkVertex, NiVec3* pkNormal, NiRgba* pkColor,
                   NiVec2* pkTexture);

    // Fewer than 3 vertices: none in use; the vertex count or more: every triangle;
    // otherwise n − 2 triangles.
    void ChangeActiveVertexCount(uint16_t usCount) override;
    // 0 without triangles in use, else the triangles in use + 2.
    uint16_t ActiveVertexCount() const override;
    void ChangeActiveTriangleCount(uint16_t usCount) override;
    uint16_t ActiveTriangleCount() const override { return m_usTrianglesInUse; }
    // Smooth normals over the triangles in use: each adds its unit face normal (odd ones
    // with the strip's winding) to its vertices; the vertices in use are then made unit
    // length and the others stay zero.
    void RebuildNormals() override;

    NiObject* CreateCopy() override { return this; }
    // Record: NiTriBasedGeomData's, then u16 triangles in use. The vertices must hold
    // every triangle (triangles + 2) and the count in use must not pass the triangles.
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    // NiTriBasedGeomData's comparison; the count in use is not compared.
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

    uint16_t m_usTrianglesInUse = 0;
};
