// NiTriStripsData: any number of triangle strips, each a run of 16-bit vertex indices in
// one index array; every triangle of every strip is in use.
#pragma once

#include <cstdint>

#include "engine/geometry/NiTriBasedGeomData.h"

class NiTriStripsData : public NiTriBasedGeomData {
    NI_DECLARE_CLASS(NiTriStripsData)
    NI_DECLARE_CREATE_FUNCTION

public:
    // No strips and no arrays (the create function's object).
    NiTriStripsData() = default;
    // Vertex arrays as NiTriBasedGeomData's constructor, then usStrips strips with their
    // lengths and indices (all taken over; the index array holds the lengths' sum). The
    // triangle count is that sum less two per strip. Without either array, or with a
    // strip shorter than 2, the data keeps no strips.
    NiTriStripsData(uint16_t usVertices, NiVec3* pkVertex, NiVec3* pkNormal, NiRgba* pkColor,
                    NiVec2* pkTexture, uint16_t usStrips, uint16_t* pusStripLengths,
                    uint16_t* pusStripLists);
    // Frees the lengths and indices; the strip lookup cache forgets this data.
    ~NiTriStripsData() override;

    // Entries of m_pStripLists: 2 × m_usStrips + m_usTriangles (0 without strips).
    uint32_t IndexCount() const;
    // The three vertex indices of triangle usTriangle by the strip walk (through the
    // process-wide NiStripLookupCache); false, writing nothing, for a triangle the strips
    // do not hold.
    bool TriangleIndices(uint16_t usTriangle, uint16_t& rusI0, uint16_t& rusI1,
                         uint16_t& rusI2) const;

    // Smooth normals: each triangle of each strip adds its unit face normal (wound like
    // the strip's first triangle) to its three vertices; then all normals are made unit
    // length. Joins with a repeated index add nothing.
    void RebuildNormals() override;

    NiObject* CreateCopy() override { return this; }
    // Record: NiTriBasedGeomData's, u16 strips; when not 0 the lengths and then
    // 2 × strips + triangles indices. Every length must be at least 2, the lengths must
    // add up to the index count and every index must name an existing vertex; anything
    // else fails the load.
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

    uint16_t m_usStrips = 0;
    uint16_t* m_pStripLengths = nullptr;  // owned, m_usStrips entries
    uint16_t* m_pStripLists = nullptr;    // owned, IndexCount() entries
};
