// NiTrianglesData: active counts, flat normals, record and debug lines.
#include "engine/geometry/NiTrianglesData.h"

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"
#include "engine/geometry/NiShapeRecordCheck.h"

NI_IMPLEMENT_CLASS(NiTrianglesData, NiTriBasedGeomData)
NI_IMPLEMENT_CONCRETE_LOADER(NiTrianglesData)

namespace {
uint16_t CappedTriangles(uint16_t usTriangles) {
    return usTriangles < NiTrianglesData::MAX_TRIANGLES ? usTriangles
                                                        : NiTrianglesData::MAX_TRIANGLES;
}
}  // namespace

NiTrianglesData::NiTrianglesData(NiVec3* pkVertex, NiVec3* pkNormal, NiRgba* pkColor,
                                 NiVec2* pkTexture, uint16_t usTriangles)
    : NiTriBasedGeomData(static_cast<uint16_t>(3u * CappedTriangles(usTriangles)), pkVertex,
                         pkNormal, pkColor, pkTexture, CappedTriangles(usTriangles)),
      m_usTrianglesInUse(CappedTriangles(usTriangles)) {}

void NiTrianglesData::ChangeActiveVertexCount(uint16_t usCount) {
    ChangeActiveTriangleCount(static_cast<uint16_t>(usCount / 3));
}

void NiTrianglesData::ChangeActiveTriangleCount(uint16_t usCount) {
    m_usTrianglesInUse = usCount < m_usTriangles ? usCount : m_usTriangles;
}

void NiTrianglesData::RebuildNormals() {
    CreateNormals(true);
    if (!m_pVertex || !m_pNormal) return;
    // Data built in memory may name fewer vertices than its triangles need.
    uint32_t uiTriangles = m_usTriangles;
    if (uiTriangles > m_usVertices / 3u) uiTriangles = m_usVertices / 3u;
    for (uint32_t t = 0; t < uiTriangles; ++t) {
        const NiVec3* pkV = m_pVertex + 3 * t;
        NiVec3 kNormal = NiFastUnit((pkV[1] - pkV[0]).Cross(pkV[2] - pkV[1]));
        m_pNormal[3 * t] = kNormal;
        m_pNormal[3 * t + 1] = kNormal;
        m_pNormal[3 * t + 2] = kNormal;
    }
}

void NiTrianglesData::ReadFromStream(NiStream& kStream) {
    NiTriBasedGeomData::ReadFromStream(kStream);
    kStream.ReadUInt16(m_usTrianglesInUse);
    if (kStream.HasFailed()) return;
    if (3u * m_usTriangles > m_usVertices) {
        NiFailShapeRecord(kStream, "NiTrianglesData: %u triangles need %u vertices, it has %u",
                          m_usTriangles, 3u * m_usTriangles, m_usVertices);
        return;
    }
    if (m_usTrianglesInUse > m_usTriangles) {
        NiFailShapeRecord(kStream, "NiTrianglesData: %u triangles in use of %u",
                          m_usTrianglesInUse, m_usTriangles);
    }
}

void NiTrianglesData::WriteToStream(NiStream& kStream) const {
    NiTriBasedGeomData::WriteToStream(kStream);
    kStream.WriteUInt16(m_usTrianglesInUse);
}

bool NiTrianglesData::IsEqualTo(const NiObject* pkOther) const {
    return NiTriBasedGeomData::IsEqualTo(pkOther);
}

void NiTrianglesData::AppendDebugStrings(NiDebugLines& kLines) const {
    NiTriBasedGeomData::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiTrianglesData"));
}
