// NiLinesData: a vertex array with one connection byte per vertex: a non-zero byte joins
// vertex i to vertex i + 1, and the last vertex back to vertex 0.
#pragma once

#include <cstdint>

#include "engine/geometry/NiGeometryData.h"

class NiLinesData : public NiGeometryData {
    NI_DECLARE_CLASS(NiLinesData)
    NI_DECLARE_CREATE_FUNCTION

public:
    // No vertices and no connection bytes (the create function's object).
    NiLinesData() = default;
    // usVertices vertices without normals (positions, colours and texture coordinates
    // taken over; colours and texture coordinates may be null). The connection bytes are
    // taken over when given (usVertices entries), otherwise made as 1, 0, 1, 0, …
    NiLinesData(uint16_t usVertices, NiVec3* pkVertex, NiRgba* pkColor, NiVec2* pkTexture,
                uint8_t* pucFlags);
    ~NiLinesData() override;

    // Replaces the vertex count and the vertex arrays (arrays not passed again are freed;
    // the bound is recomputed) and keeps the connection bytes matching the count: given
    // bytes are taken over; otherwise the current bytes stay when they cover the new count
    // (users write them in place), and a larger count gets a larger array holding the old
    // bytes followed by the default pattern.
    void SetArrays(uint16_t usVertices, NiVec3* pkVertex, NiVec3* pkNormal, NiRgba* pkColor,
                   NiVec2* pkTexture, uint8_t* pucFlags = nullptr);
    // A new array of usVertices bytes, 1 at even entries and 0 at odd ones.
    static uint8_t* DefaultFlags(uint16_t usVertices);
    // Whether there is anything to draw: vertices, positions and connection bytes.
    bool IsDrawable() const { return m_usVertices && m_pVertex && m_pFlags; }

    // Line normals are never rebuilt.
    void RebuildNormals() override {}

    NiObject* CreateCopy() override { return this; }
    // Record: NiGeometryData's, then one connection byte per vertex.
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

    uint8_t* m_pFlags = nullptr;  // owned, m_usVertices entries (or more), or null

private:
    uint32_t m_uiFlagCapacity = 0;  // entries of m_pFlags
};
