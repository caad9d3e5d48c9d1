// NiTriShapeDynamicData: triangle-list data of which only the leading vertices and
// triangles are in use.
#pragma once

#include <cstdint>

#include "engine/geometry/NiTriShapeData.h"

class NiTriShapeDynamicData : public NiTriShapeData {
    NI_DECLARE_CLASS(NiTriShapeDynamicData)
    NI_DECLARE_CREATE_FUNCTION

public:
    NiTriShapeDynamicData() = default;
    // All arrays taken over. The bound covers the active vertices only.
    NiTriShapeDynamicData(uint16_t usVertices, NiVec3* pkVertex, NiVec3* pkNormal,
                          NiRgba* pkColor, NiVec2* pkTexture, uint16_t usTriangles,
                          uint16_t* pusTriList, uint16_t usActiveVertices,
                          uint16_t usActiveTriangles);

    // Callers keep the counts within m_usVertices and m_usTriangles.
    void ChangeActiveVertexCount(uint16_t usCount) override { m_usActiveVertices = usCount; }
    uint16_t ActiveVertexCount() const override { return m_usActiveVertices; }
    void ChangeActiveTriangleCount(uint16_t usCount) override { m_usActiveTriangles = usCount; }
    uint16_t ActiveTriangleCount() const override { return m_usActiveTriangles; }

    // Record: NiTriShapeData's, then u16 active vertices and u16 active triangles, which
    // must not exceed the full counts.
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

    uint16_t m_usActiveVertices = 0;
    uint16_t m_usActiveTriangles = 0;
};
