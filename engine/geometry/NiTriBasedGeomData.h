// NiTriBasedGeomData: geometry data made of triangles: a triangle count and the active
// triangle count that drawing and picking use.
#pragma once

#include <cstdint>

#include "engine/geometry/NiGeometryData.h"

class NiTriBasedGeomData : public NiGeometryData {
    NI_DECLARE_CLASS(NiTriBasedGeomData)

public:
    NiTriBasedGeomData() = default;
    // NiGeometryData's constructor (arrays taken over), then the triangle count.
    NiTriBasedGeomData(uint16_t usVertices, NiVec3* pkVertex, NiVec3* pkNormal, NiRgba* pkColor,
                       NiVec2* pkTexture, uint16_t usTriangles);

    virtual void ChangeActiveTriangleCount(uint16_t usCount);
    virtual uint16_t ActiveTriangleCount() const { return m_usTriangles; }
    uint16_t GetTriangleCount() const { return m_usTriangles; }

    // Record: NiGeometryData's, then u16 triangles.
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

    uint16_t m_usTriangles = 0;
};
