// NiTriShapeData: triangle list and normal groups, normal rebuilding, record, equality and
// debug lines.
#include "engine/geometry/NiTriShapeData.h"

#include <cstdio>
#include <cstring>

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiFastSqrt.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"
#include "engine/geometry/NiNormalizeArray.h"

NI_IMPLEMENT_CLASS(NiTriShapeData, NiTriBasedGeomData)
NI_IMPLEMENT_CONCRETE_LOADER(NiTriShapeData)

namespace {
// Files older than this carry no normal groups.
constexpr const char* GROUPS_AFTER_VERSION = "3.05";

void FailBadValue(NiStream& kStream, const char* pcFormat, uint32_t a, uint32_t b, uint32_t c) {
    char acText[160];
    std::snprintf(acText, sizeof(acText), pcFormat, a, b, c);
    kStream.Fail(NI_STREAM_BAD_VALUE, acText);
}
}  // namespace

NiTriShapeData::NiTriShapeData(uint16_t usVertices, NiVec3* pkVertex, NiVec3* pkNormal,
                               NiRgba* pkColor, NiVec2* pkTexture, uint16_t usTriangles,
                               uint16_t* pusTriList)
    : NiTriBasedGeomData(usVertices, pkVertex, pkNormal, pkColor, pkTexture, usTriangles),
      m_uiTriListLength(pusTriList ? 3u * usTriangles : 0),
      m_pTriList(pusTriList) {}

NiTriShapeData::~NiTriShapeData() {
    NiFreeArray(m_pTriList);
    FreeNormalGroups();
}

void NiTriShapeData::FreeNormalGroups() {
    for (uint32_t i = 0; m_pNormalGroups && i < m_usNormalGroupCount; ++i) {
        NiFreeArray(m_pNormalGroups[i].indices);
    }
    NiFreeArray(m_pNormalGroups);
    m_usNormalGroupCount = 0;
}

uint32_t NiTriShapeData::SetTriangleList(uint16_t* pusTriList) {
    m_pTriList = pusTriList;
    // A missing list has no entries, whatever the triangle count says.
    m_uiTriListLength = pusTriList ? 3u * m_usTriangles : 0;
    return m_uiTriListLength;
}

void NiTriShapeData::ReplaceTriangleList(uint16_t* pusTriList) {
    if (m_pTriList != pusTriList) NiFreeArray(m_pTriList);
    SetTriangleList(pusTriList);
}

void NiTriShapeData::ReplaceNormalGroups(uint16_t usCount, NiNormalGroup* pkGroups) {
    FreeNormalGroups();
    m_pNormalGroups = pkGroups;
    m_usNormalGroupCount = pkGroups ? usCount : 0;
}

// ------------------------------------------------------------------------------ normals

void NiTriShapeData::RebuildNormals() {
    CreateNormals(true);
    if (!m_pVertex || !m_pNormal || !m_pTriList) return;
    uint32_t uiTriangles = ActiveTriangleCount();
    if (uiTriangles > m_uiTriListLength / 3) uiTriangles = m_uiTriListLength / 3;
    const bool bGroups = m_pNormalGroups && m_usNormalGroupCount == m_usVertices;
    for (uint32_t t = 0; t < uiTriangles; ++t) {
        const uint16_t* pusTri = m_pTriList + 3 * t;
        if (pusTri[0] >= m_usVertices || pusTri[1] >= m_usVertices || pusTri[2] >= m_usVertices) {
            continue;  // only data built in memory can hold such entries
        }
        const NiVec3& kP0 = m_pVertex[pusTri[0]];
        const NiVec3& kP1 = m_pVertex[pusTri[1]];
        const NiVec3& kP2 = m_pVertex[pusTri[2]];
        NiVec3 kFace = (kP1 - kP0).Cross(kP2 - kP1);
        float fSqr = kFace.Dot(kFace);
        kFace *= fSqr != 0.0f ? 1.0f / NiFastSqrt(fSqr) : 0.0f;
        for (int k = 0; k < 3; ++k) m_pNormal[pusTri[k]] += kFace;
        if (!bGroups) continue;
        for (int k = 0; k < 3; ++k) {
            const NiNormalGroup& kGroup = m_pNormalGroups[pusTri[k]];
            for (uint32_t j = kGroup.count; j-- > 0;) {
                if (kGroup.indices[j] < m_usVertices) m_pNormal[kGroup.indices[j]] += kFace;
            }
        }
    }
    uint32_t uiActive = ActiveVertexCount();
    NiNormalizeArray(m_pNormal, uiActive < m_usVertices ? uiActive : m_usVertices);
}

// ------------------------------------------------------------------------------ stream

void NiTriShapeData::ReadFromStream(NiStream& kStream) {
    NiTriBasedGeomData::ReadFromStream(kStream);
    uint32_t uiLength = 0;
    if (!kStream.ReadUInt32(uiLength)) return;
    // List positions are 16-bit, and every triangle needs its three entries.
    if (uiLength > MAX_LIST_LENGTH || uiLength < 3u * m_usTriangles) {
        FailBadValue(kStream, "NiTriShapeData: list length %u for %u triangles (at most %u)",
                     uiLength, m_usTriangles, MAX_LIST_LENGTH);
        return;
    }
    if (uiLength) {
        if (!kStream.CheckCount(uiLength, 2, "NiTriShapeData triangle list")) return;
        m_pTriList = kStream.AllocArray<uint16_t>(uiLength);
        m_uiTriListLength = uiLength;
        if (!kStream.ReadUInt16Array(m_pTriList, uiLength)) return;
        for (uint32_t i = 0; i < uiLength; ++i) {
            if (m_pTriList[i] >= m_usVertices) {
                FailBadValue(kStream, "NiTriShapeData: list entry %u names vertex %u of %u", i,
                             m_pTriList[i], m_usVertices);
                return;
            }
        }
    }
    if (!kStream.IsVersionAbove(GROUPS_AFTER_VERSION)) return;

    uint16_t usGroups = 0;
    if (!kStream.ReadUInt16(usGroups)) return;
    if (!kStream.CheckCount(usGroups, 2, "NiTriShapeData normal groups")) return;
    m_pNormalGroups = kStream.AllocArray<NiNormalGroup>(usGroups);
    m_usNormalGroupCount = usGroups;
    for (uint32_t g = 0; g < usGroups; ++g) {
        NiNormalGroup& kGroup = m_pNormalGroups[g];
        uint16_t usCount = 0;
        if (!kStream.ReadUInt16(usCount)) return;
        if (!usCount) continue;
        if (!kStream.CheckCount(usCount, 2, "NiTriShapeData normal group")) return;
        kGroup.indices = kStream.AllocArray<uint16_t>(usCount);
        kGroup.count = usCount;
        if (!kStream.ReadUInt16Array(kGroup.indices, usCount)) return;
        for (uint32_t i = 0; i < usCount; ++i) {
            if (kGroup.indices[i] >= m_usVertices) {
                FailBadValue(kStream, "NiTriShapeData: normal group %u names vertex %u of %u", g,
                             kGroup.indices[i], m_usVertices);
                return;
            }
        }
    }
}

void NiTriShapeData::WriteToStream(NiStream& kStream) const {
    NiTriBasedGeomData::WriteToStream(kStream);
    uint32_t uiLength = m_pTriList ? m_uiTriListLength : 0;
    kStream.WriteUInt32(uiLength);
    if (uiLength) kStream.WriteUInt16Array(m_pTriList, uiLength);
    uint16_t usGroups = m_pNormalGroups ? m_usNormalGroupCount : 0;
    kStream.WriteUInt16(usGroups);
    for (uint32_t g = 0; g < usGroups; ++g) {
        const NiNormalGroup& kGroup = m_pNormalGroups[g];
        uint16_t usCount = kGroup.indices ? kGroup.count : 0;
        kStream.WriteUInt16(usCount);
        if (usCount) kStream.WriteUInt16Array(kGroup.indices, usCount);
    }
}

// ------------------------------------------------------------------------------ equality, debug

bool NiTriShapeData::IsEqualTo(const NiObject* pkOther) const {
    if (!NiTriBasedGeomData::IsEqualTo(pkOther)) return false;
    const NiTriShapeData* pkData = NiCastTo<NiTriShapeData>(pkOther);
    if (!pkData || m_uiTriListLength != pkData->m_uiTriListLength) return false;
    if (m_uiTriListLength == 0) return true;
    if (!m_pTriList || !pkData->m_pTriList) return m_pTriList == pkData->m_pTriList;
    return std::memcmp(m_pTriList, pkData->m_pTriList, 2u * m_uiTriListLength) == 0;
}

void NiTriShapeData::AppendDebugStrings(NiDebugLines& kLines) const {
    NiTriBasedGeomData::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiTriShapeData"));
    NiAppendDebugLine(kLines, NiDebugLineUInt("m_uiTriListLength", m_uiTriListLength));
    NiAppendDebugLine(kLines, NiDebugLinePointer("m_pTriList", m_pTriList));
}
