// NiTrianglesData: independent triangles without an index list: every three consecutive
// vertices form one triangle, and only the leading m_usTrianglesInUse are in use.
#pragma once

#include <cstdint>

#include "engine/geometry/NiTriBasedGeomData.h"

class NiTrianglesData : public NiTriBasedGeomData {
    NI_DECLARE_CLASS(NiTrianglesData)
    NI_DECLARE_CREATE_FUNCTION

public:
    // The vertex count is 16-bit, so at most this many triangles fit.
    static constexpr uint16_t MAX_TRIANGLES = 65535 / 3;

    // No vertices, no triangles, none in use (the create function's object).
    NiTrianglesData() = default;
    // 3 × usTriangles vertices (arrays taken over; normals, colours and texture
    // coordinates may be null), all triangles in use. A count above MAX_TRIANGLES is cut
    // to it.
    NiTrianglesData(NiVec3* pkVertex, NiVec3* pkNormal, NiRgba* pkColor, NiVec2* pkTexture,
                    uint16_t usTriangles);

    // n vertices in use means n / 3 triangles in use.
    void ChangeActiveVertexCount(uint16_t usCount) override;
    uint16_t ActiveVertexCount() const override {
        return static_cast<uint16_t>(3u * m_usTrianglesInUse);
    }
    // The smaller of the count and m_usTriangles.
    void ChangeActiveTriangleCount(uint16_t usCount) override;
    uint16_t ActiveTriangleCount() const override { return m_usTrianglesInUse; }
    // Flat normals: every triangle (in use or not) stores its unit face normal at its
    // three vertices.
    void RebuildNormals() override;

    NiObject* CreateCopy() override { return this; }
    // Record: NiTriBasedGeomData's, then u16 triangles in use. The vertices must hold
    // every triangle and the count in use must not pass the triangle count.
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    // NiTriBasedGeomData's comparison; the count in use is not compared.
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

    uint16_t m_usTrianglesInUse = 0;
};
