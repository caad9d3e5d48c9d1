// NiTriStripsData: strip arrays, strip normals, record, equality and debug lines.
#include "engine/geometry/NiTriStripsData.h"

#include <cstring>

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"
#include "engine/geometry/NiNormalizeArray.h"
#include "engine/geometry/NiShapeRecordCheck.h"
#include "engine/geometry/NiStripLookupCache.h"

NI_IMPLEMENT_CLASS(NiTriStripsData, NiTriBasedGeomData)
NI_IMPLEMENT_CONCRETE_LOADER(NiTriStripsData)

namespace {
// Triangles a strip of the given length holds.
uint32_t StripTriangles(uint32_t uiLength) { return uiLength >= 2 ? uiLength - 2 : 0; }
}  // namespace

NiTriStripsData::NiTriStripsData(uint16_t usVertices, NiVec3* pkVertex, NiVec3* pkNormal,
                                 NiRgba* pkColor, NiVec2* pkTexture, uint16_t usStrips,
                                 uint16_t* pusStripLengths, uint16_t* pusStripLists)
    : NiTriBasedGeomData(usVertices, pkVertex, pkNormal, pkColor, pkTexture, 0),
      m_usStrips(usStrips),
      m_pStripLengths(pusStripLengths),
      m_pStripLists(pusStripLists) {
    bool bUsable = m_pStripLengths && m_pStripLists;
    uint32_t uiTriangles = 0;
    for (uint32_t s = 0; bUsable && s < m_usStrips; ++s) {
        bUsable = m_pStripLengths[s] >= 2;
        uiTriangles += StripTriangles(m_pStripLengths[s]);
    }
    if (!bUsable || uiTriangles > 0xFFFF) {
        // Strips the counts cannot describe are not kept.
        NiFreeArray(m_pStripLengths);
        NiFreeArray(m_pStripLists);
        m_usStrips = 0;
        uiTriangles = 0;
    }
    m_usTriangles = static_cast<uint16_t>(uiTriangles);
}

NiTriStripsData::~NiTriStripsData() {
    NiStripLookupCache::Forget(this);
    NiFreeArray(m_pStripLengths);
    NiFreeArray(m_pStripLists);
}

uint32_t NiTriStripsData::IndexCount() const {
    return m_usStrips ? 2u * m_usStrips + m_usTriangles : 0;
}

bool NiTriStripsData::TriangleIndices(uint16_t usTriangle, uint16_t& rusI0, uint16_t& rusI1,
                                      uint16_t& rusI2) const {
    return NiStripLookupCache::Lookup(this, usTriangle, rusI0, rusI1, rusI2);
}

void NiTriStripsData::RebuildNormals() {
    CreateNormals(true);
    if (!m_pVertex || !m_pNormal) return;
    const uint32_t uiIndexCount = m_pStripLengths && m_pStripLists ? IndexCount() : 0;
    uint32_t uiStart = 0;
    for (uint32_t s = 0; s < m_usStrips && uiIndexCount; ++s) {
        const uint32_t uiLength = m_pStripLengths[s];
        if (uiStart + uiLength > uiIndexCount) break;  // only in-memory data gets here
        const uint16_t* r = m_pStripLists + uiStart;
        uiStart += uiLength;
        for (uint32_t j = 2; j < uiLength; ++j) {
            // Every triangle takes the winding of the strip's first one.
            uint16_t a = r[j - 2];
            uint16_t b = j % 2 ? r[j] : r[j - 1];
            uint16_t c = j % 2 ? r[j - 1] : r[j];
            if (a >= m_usVertices || b >= m_usVertices || c >= m_usVertices) continue;
            const NiVec3* pkV = m_pVertex;
            NiVec3 kFace = NiFastUnit((pkV[b] - pkV[a]).Cross(pkV[c] - pkV[b]));
            m_pNormal[a] += kFace;
            m_pNormal[b] += kFace;
            m_pNormal[c] += kFace;
        }
    }
    NiNormalizeArray(m_pNormal, m_usVertices);
}

// ------------------------------------------------------------------------------ stream

void NiTriStripsData::ReadFromStream(NiStream& kStream) {
    NiTriBasedGeomData::ReadFromStream(kStream);
    kStream.ReadUInt16(m_usStrips);
    if (kStream.HasFailed() || m_usStrips == 0) return;

    if (!kStream.CheckCount(m_usStrips, 2, "NiTriStripsData strip lengths")) return;
    m_pStripLengths = NiAllocArray<uint16_t>(m_usStrips);
    if (!kStream.ReadUInt16Array(m_pStripLengths, m_usStrips)) return;
    const uint32_t uiIndexCount = IndexCount();
    if (!kStream.CheckCount(uiIndexCount, 2, "NiTriStripsData strip indices")) return;
    m_pStripLists = NiAllocArray<uint16_t>(uiIndexCount);
    if (!kStream.ReadUInt16Array(m_pStripLists, uiIndexCount)) return;

    uint32_t uiSum = 0;
    for (uint32_t s = 0; s < m_usStrips; ++s) {
        if (m_pStripLengths[s] < 2) {
            NiFailShapeRecord(kStream, "NiTriStripsData: strip %u has %u indices", s,
                              m_pStripLengths[s]);
            return;
        }
        uiSum += m_pStripLengths[s];
    }
    if (uiSum != uiIndexCount) {
        NiFailShapeRecord(kStream,
                          "NiTriStripsData: strip lengths add up to %u, %u strips of %u "
                          "triangles need %u",
                          uiSum, m_usStrips, m_usTriangles, uiIndexCount);
        return;
    }
    for (uint32_t i = 0; i < uiIndexCount; ++i) {
        if (m_pStripLists[i] >= m_usVertices) {
            NiFailShapeRecord(kStream, "NiTriStripsData: index %u names vertex %u of %u", i,
                              m_pStripLists[i], m_usVertices);
            return;
        }
    }
}

void NiTriStripsData::WriteToStream(NiStream& kStream) const {
    NiTriBasedGeomData::WriteToStream(kStream);
    const uint16_t usStrips = m_pStripLengths && m_pStripLists ? m_usStrips : 0;
    kStream.WriteUInt16(usStrips);
    if (!usStrips) return;
    kStream.WriteUInt16Array(m_pStripLengths, usStrips);
    kStream.WriteUInt16Array(m_pStripLists, IndexCount());
}

// ------------------------------------------------------------------------------ equality, debug

bool NiTriStripsData::IsEqualTo(const NiObject* pkOther) const {
    if (!NiTriBasedGeomData::IsEqualTo(pkOther)) return false;
    const NiTriStripsData* pkData = NiCastTo<NiTriStripsData>(pkOther);
    if (!pkData || m_usStrips != pkData->m_usStrips) return false;
    if (m_usStrips == 0) return true;
    if (!m_pStripLengths || !pkData->m_pStripLengths || !m_pStripLists ||
        !pkData->m_pStripLists) {
        return m_pStripLengths == pkData->m_pStripLengths &&
               m_pStripLists == pkData->m_pStripLists;
    }
    return std::memcmp(m_pStripLengths, pkData->m_pStripLengths, 2u * m_usStrips) == 0 &&
           std::memcmp(m_pStripLists, pkData->m_pStripLists, 2u * IndexCount()) == 0;
}

void NiTriStripsData::AppendDebugStrings(NiDebugLines& kLines) const {
    NiTriBasedGeomData::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiTriStripsData"));
    NiAppendDebugLine(kLines, NiDebugLineUShort("m_usStrips", m_usStrips));
    NiAppendDebugLine(kLines, NiDebugLinePointer("m_pStripLengths", m_pStripLengths));
    NiAppendDebugLine(kLines, NiDebugLinePointer("m_pStripLists", m_pStripLists));
}
