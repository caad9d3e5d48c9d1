// NiD3DVertexBufferCache: vertex buffers for the renderer: per vertex format a pair of
// dynamic buffers used in turn, buffers filled from geometry data and from screen-polygon
// points, and two index lists that only grow.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/render/d3d/NiD3DCommon.h"

class NiGeometryData;
class NiRgba;
class NiVec2;
class NiVec3;

class NiD3DVertexBufferCache {
public:
    NiD3DVertexBufferCache(IDirect3D7* pkD3D, IDirect3DDevice7* pkDevice, bool bSystemMemory);
    ~NiD3DVertexBufferCache();

    // The format's next buffer of at least uiCount vertices (owned by the cache), or null.
    IDirect3DVertexBuffer7* GetDynamicBuffer(DWORD dwFormat, uint32_t uiCount);
    // A dynamic buffer holding the points as (x w, y w, w), w = fScale z + fOffset, with
    // packed colours and texture coordinates when given.
    IDirect3DVertexBuffer7* FillPoints(uint32_t uiCount, const NiVec3* pkPositions,
                                       const NiRgba* pkColours, const NiVec2* pkTexCoords,
                                       float fScale, float fOffset);
    // The given buffer refilled (same format, same count, never optimised) or a new one
    // (one reference for the caller) holding the data's active vertices; null on failure.
    IDirect3DVertexBuffer7* FillFromGeometry(NiGeometryData* pkData, IDirect3DVertexBuffer7* pkBuffer);
    uint16_t* GetIndexScratch(uint32_t uiCount);
    const uint16_t* GetQuadIndices(uint32_t uiQuads);

    static DWORD FormatOf(const NiGeometryData* pkData, uint32_t* puiSets = nullptr);
    static DWORD PackColour(const NiRgba& kColour);

private:
    struct Entry {
        IDirect3DVertexBuffer7* m_apkBuffers[2] = {nullptr, nullptr};
        uint32_t m_auiCounts[2] = {0, 0};
        uint32_t m_uiNext = 0;
    };
    IDirect3D7* m_pkD3D;
    IDirect3DDevice7* m_pkDevice;
    DWORD m_dwCaps;
    std::map<DWORD, Entry> m_kEntries;
    std::vector<uint16_t> m_kScratch;
    std::vector<uint16_t> m_kQuads;
};
