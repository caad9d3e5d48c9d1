#include "engine/render/d3d/NiD3DVertexBufferCache.h"

#include <cmath>
#include <cstring>

#include "engine/core/NiRgba.h"
#include "engine/core/NiVec2.h"
#include "engine/core/NiVec3.h"
#include "engine/geometry/NiGeometryData.h"
#include "engine/render/d3d/NiD3DCommon.h"

NiD3DVertexBufferCache::NiD3DVertexBufferCache(IDirect3D7* pkD3D, IDirect3DDevice7* pkDevice,
                                               bool bSystemMemory)
    : m_pkD3D(pkD3D), m_pkDevice(pkDevice),
      m_dwCaps(D3DVBCAPS_WRITEONLY | (bSystemMemory ? D3DVBCAPS_SYSTEMMEMORY : 0)) {
    m_pkD3D->AddRef();
    m_pkDevice->AddRef();
}

NiD3DVertexBufferCache::~NiD3DVertexBufferCache() {
    for (auto& kPair : m_kEntries)
        for (auto*& pkBuffer : kPair.second.m_apkBuffers) NiD3DRelease(pkBuffer);
    m_pkDevice->Release();
    m_pkD3D->Release();
}

DWORD NiD3DVertexBufferCache::PackColour(const NiRgba& c) {
    auto kByte = [](float f) {
        return static_cast<DWORD>(std::lround(std::fmin(std::fmax(f, 0.0f), 1.0f) * 255.0f));
    };
    return kByte(c.a) << 24 | kByte(c.r) << 16 | kByte(c.g) << 8 | kByte(c.b);
}

IDirect3DVertexBuffer7* NiD3DVertexBufferCache::GetDynamicBuffer(DWORD dwFormat, uint32_t uiCount) {
    auto [it, bNew] = m_kEntries.try_emplace(dwFormat);
    Entry& kEntry = it->second;
    if (bNew) kEntry.m_auiCounts[0] = uiCount;
    const uint32_t i = kEntry.m_uiNext;
    if (kEntry.m_apkBuffers[i] && kEntry.m_auiCounts[i] < uiCount) NiD3DRelease(kEntry.m_apkBuffers[i]);
    if (kEntry.m_auiCounts[i] < uiCount) kEntry.m_auiCounts[i] = uiCount;
    if (!kEntry.m_apkBuffers[i]) {
        D3DVERTEXBUFFERDESC kDesc{sizeof(D3DVERTEXBUFFERDESC), m_dwCaps, dwFormat, kEntry.m_auiCounts[i]};
        if (FAILED(m_pkD3D->CreateVertexBuffer(&kDesc, &kEntry.m_apkBuffers[i], 0))) {
            kEntry.m_apkBuffers[i] = nullptr;
            kEntry.m_auiCounts[i] = 0;
            return nullptr;
        }
    }
    kEntry.m_uiNext = 1 - i;
    return kEntry.m_apkBuffers[i];
}

IDirect3DVertexBuffer7* NiD3DVertexBufferCache::FillPoints(uint32_t uiCount, const NiVec3* pkPositions,
                                                           const NiRgba* pkColours,
                                                           const NiVec2* pkTexCoords, float fScale,
                                                           float fOffset) {
    const DWORD dwFormat = D3DFVF_XYZ | (pkColours ? D3DFVF_DIFFUSE : 0) | (pkTexCoords ? D3DFVF_TEX1 : 0);
    IDirect3DVertexBuffer7* pkBuffer = GetDynamicBuffer(dwFormat, uiCount);
    if (!pkBuffer) return nullptr;
    void* pvData = nullptr;
    if (FAILED(pkBuffer->Lock(DDLOCK_WAIT | DDLOCK_WRITEONLY | DDLOCK_DISCARDCONTENTS, &pvData, nullptr)))
        return nullptr;
    auto* pfOut = static_cast<float*>(pvData);
    for (uint32_t i = 0; i < uiCount; ++i) {
        const float w = fScale * pkPositions[i].z + fOffset;
        *pfOut++ = pkPositions[i].x * w;
        *pfOut++ = pkPositions[i].y * w;
        *pfOut++ = w;
        if (pkColours) {
            const DWORD dwColour = PackColour(pkColours[i]);
            std::memcpy(pfOut++, &dwColour, 4);
        }
        if (pkTexCoords) {
            *pfOut++ = pkTexCoords[i].x;
            *pfOut++ = pkTexCoords[i].y;
        }
    }
    pkBuffer->Unlock();
    return pkBuffer;
}

DWORD NiD3DVertexBufferCache::FormatOf(const NiGeometryData* pkData, uint32_t* puiSets) {
    uint32_t uiSets = pkData->GetTextures() ? pkData->GetTextureSets() : 0;
    if (uiSets > 8) uiSets = 8;
    if (puiSets) *puiSets = uiSets;
    return D3DFVF_XYZ | (pkData->GetNormals() ? D3DFVF_NORMAL : 0) |
           (pkData->GetColors() ? D3DFVF_DIFFUSE : 0) | (uiSets << D3DFVF_TEXCOUNT_SHIFT);
}

IDirect3DVertexBuffer7* NiD3DVertexBufferCache::FillFromGeometry(NiGeometryData* pkData,
                                                                 IDirect3DVertexBuffer7* pkBuffer) {
    const uint32_t uiCount = pkData->ActiveVertexCount();
    if (!uiCount || !pkData->GetVertices()) return nullptr;
    uint32_t uiSets = 0;
    const DWORD dwFormat = FormatOf(pkData, &uiSets);
    bool bReuse = false;
    if (pkBuffer) {
        D3DVERTEXBUFFERDESC kDesc{sizeof(D3DVERTEXBUFFERDESC), 0, 0, 0};
        bReuse = SUCCEEDED(pkBuffer->GetVertexBufferDesc(&kDesc)) && kDesc.dwFVF == dwFormat &&
                 kDesc.dwNumVertices == uiCount && !(kDesc.dwCaps & D3DVBCAPS_OPTIMIZED);
    }
    if (!bReuse) {
        D3DVERTEXBUFFERDESC kDesc{sizeof(D3DVERTEXBUFFERDESC), m_dwCaps, dwFormat, uiCount};
        pkBuffer = nullptr;
        if (FAILED(m_pkD3D->CreateVertexBuffer(&kDesc, &pkBuffer, 0))) return nullptr;
    }
    void* pvData = nullptr;
    if (FAILED(pkBuffer->Lock(DDLOCK_WAIT | DDLOCK_WRITEONLY | DDLOCK_DISCARDCONTENTS, &pvData, nullptr))) {
        if (!bReuse) pkBuffer->Release();
        return nullptr;
    }
    const NiVec3* pkVertex = pkData->GetVertices();
    const NiVec3* pkNormal = pkData->GetNormals();
    const NiRgba* pkColour = pkData->GetColors();
    const NiVec2* pkTexture = pkData->GetTextures();
    const uint32_t uiAll = pkData->GetVertexCount();
    auto* pfOut = static_cast<float*>(pvData);
    for (uint32_t i = 0; i < uiCount; ++i) {
        *pfOut++ = pkVertex[i].x;
        *pfOut++ = pkVertex[i].y;
        *pfOut++ = pkVertex[i].z;
        if (pkNormal) {
            *pfOut++ = pkNormal[i].x;
            *pfOut++ = pkNormal[i].y;
            *pfOut++ = pkNormal[i].z;
        }
        if (pkColour) {
            const DWORD dwColour = PackColour(pkColour[i]);
            std::memcpy(pfOut++, &dwColour, 4);
        }
        for (uint32_t s = 0; s < uiSets; ++s) {
            *pfOut++ = pkTexture[s * uiAll + i].x;
            *pfOut++ = pkTexture[s * uiAll + i].y;
        }
    }
    pkBuffer->Unlock();
    if (bReuse) pkBuffer->AddRef();
    return pkBuffer;
}

uint16_t* NiD3DVertexBufferCache::GetIndexScratch(uint32_t uiCount) {
    if (m_kScratch.size() < uiCount) m_kScratch.resize(uiCount);
    return m_kScratch.data();
}

const uint16_t* NiD3DVertexBufferCache::GetQuadIndices(uint32_t uiQuads) {
    const uint32_t uiHave = static_cast<uint32_t>(m_kQuads.size() / 6);
    for (uint32_t q = uiHave; q < uiQuads; ++q) {
        const uint16_t b = static_cast<uint16_t>(4 * q);
        for (uint16_t v : {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3)})
            m_kQuads.push_back(v);
    }
    return m_kQuads.data();
}
