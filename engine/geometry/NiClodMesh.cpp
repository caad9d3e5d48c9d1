// NiClodMesh: allocation, copies of a template and the cut of the output arrays.
#include "engine/geometry/NiClodMesh.h"

#include <algorithm>

#include "engine/core/NiMemory.h"

namespace {
template <class T>
T* CopyArray(const T* pSource, uint32_t uiCount) {
    if (!pSource) return nullptr;
    T* pCopy = NiAllocArray<T>(uiCount);
    std::copy(pSource, pSource + uiCount, pCopy);
    return pCopy;
}
}  // namespace

NiClodMesh::NiClodMesh(const NiClodMesh& kTemplate)
    : m_usActiveTriangles(kTemplate.m_usActiveTriangles),
      m_usIdCounter(kTemplate.m_usIdCounter),
      m_usActiveWedges(kTemplate.m_usActiveWedges),
      m_usAppliedSplits(kTemplate.m_usAppliedSplits),
      m_usTriangleCapacity(kTemplate.m_usTriangleCapacity),
      m_usOwnerCapacity(kTemplate.m_usOwnerCapacity) {
    const uint32_t uiEntries = 3u * m_usTriangleCapacity;
    m_pNeighbours = CopyArray(kTemplate.m_pNeighbours, uiEntries);
    m_pSlotOwners = CopyArray(kTemplate.m_pSlotOwners, m_usOwnerCapacity);
    m_pTriList = CopyArray(kTemplate.m_pTriList, uiEntries);
    const NiTriShapeDynamicData* pkFrom = kTemplate.m_spOutput;
    if (!pkFrom) return;
    const uint16_t usSlots = pkFrom->m_usVertices;
    const uint32_t uiTexture = pkFrom->TexCoordCount();
    m_spOutput = new NiTriShapeDynamicData(
        usSlots, CopyArray(pkFrom->m_pVertex, usSlots), CopyArray(pkFrom->m_pNormal, usSlots),
        CopyArray(pkFrom->m_pColor, usSlots), CopyArray(pkFrom->m_pTexture, uiTexture),
        m_usTriangleCapacity, m_pTriList, pkFrom->ActiveVertexCount(),
        pkFrom->ActiveTriangleCount());
    m_spOutput->SetTextureSets(pkFrom->GetTextureSets());
    m_spOutput->m_bound = pkFrom->m_bound;
}

NiClodMesh::~NiClodMesh() {
    NiFreeArray(m_pNeighbours);
    NiFreeArray(m_pSlotOwners);
    // The triangle list belongs to the output data.
}

void NiClodMesh::Allocate(uint16_t usTriangles, uint16_t usWedges, uint16_t usTextureSets,
                          bool bColors, bool bNormals) {
    NiFreeArray(m_pNeighbours);
    NiFreeArray(m_pSlotOwners);
    m_spOutput = nullptr;
    m_usTriangleCapacity = usTriangles;
    m_usOwnerCapacity = usWedges;
    const uint32_t uiEntries = 3u * usTriangles;
    m_pNeighbours = NiAllocArray<uint16_t>(uiEntries);
    std::fill(m_pNeighbours, m_pNeighbours + uiEntries, NONE);
    m_pSlotOwners = NiAllocArray<uint16_t>(usWedges);
    m_pTriList = NiAllocArray<uint16_t>(uiEntries);
    const uint32_t uiTexture = static_cast<uint32_t>(usWedges) * usTextureSets;
    m_spOutput =
        new NiTriShapeDynamicData(usWedges, NiAllocArray<NiVec3>(usWedges),
                                  bNormals ? NiAllocArray<NiVec3>(usWedges) : nullptr,
                                  bColors ? NiAllocArray<NiRgba>(usWedges) : nullptr,
                                  NiAllocArray<NiVec2>(uiTexture), usTriangles, m_pTriList, 0, 0);
    m_spOutput->SetTextureSets(uiTexture ? usTextureSets : 0);
}

void NiClodMesh::FinishOutput(uint16_t usSlots, uint16_t usTextureSets) {
    NiTriShapeDynamicData* pkOut = m_spOutput;
    if (!pkOut) return;
    usSlots = std::min(usSlots, pkOut->m_usVertices);
    const uint16_t usSets = pkOut->m_pTexture ? usTextureSets : 0;
    NiVec2* pkTexture = nullptr;
    if (usSets) {
        // Coordinates are stored set after set: each set is cut on its own.
        pkTexture = NiAllocArray<NiVec2>(static_cast<uint32_t>(usSlots) * usSets);
        for (uint32_t s = 0; s < usSets; ++s) {
            const NiVec2* pkFrom = pkOut->m_pTexture + s * pkOut->m_usVertices;
            std::copy(pkFrom, pkFrom + usSlots, pkTexture + s * usSlots);
        }
    }
    NiBoundSphere kBound = pkOut->m_bound;
    pkOut->ReplaceArrays(usSlots, CopyArray(pkOut->m_pVertex, usSlots),
                         CopyArray(pkOut->m_pNormal, usSlots), CopyArray(pkOut->m_pColor, usSlots),
                         pkTexture);
    pkOut->SetTextureSets(usSets);
    pkOut->m_bound = kBound;
}
