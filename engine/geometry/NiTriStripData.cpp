// NiTriStripData: active counts, strip normals, record and debug lines.
#include "engine/geometry/NiTriStripData.h"

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"
#include "engine/geometry/NiNormalizeArray.h"
#include "engine/geometry/NiShapeRecordCheck.h"

NI_IMPLEMENT_CLASS(NiTriStripData, NiTriBasedGeomData)
NI_IMPLEMENT_CONCRETE_LOADER(NiTriStripData)

NiTriStripData::NiTriStripData(uint16_t usVertices, NiVec3* pkVertex, NiVec3* pkNormal,
                               NiRgba* pkColor, NiVec2* pkTexture)
    : NiTriBasedGeomData(usVertices, pkVertex, pkNormal, pkColor, pkTexture,
                         static_cast<uint16_t>(usVertices >= 3 ? usVertices - 2 : 0)),
      m_usTrianglesInUse(m_usTriangles) {}

void NiTriStripData::ChangeActiveVertexCount(uint16_t usCount) {
    if (usCount < 3) {
        m_usTrianglesInUse = 0;
    } else if (usCount >= m_usVertices) {
        m_usTrianglesInUse = m_usTriangles;
    } else {
        m_usTrianglesInUse = static_cast<uint16_t>(usCount - 2);
    }
}

uint16_t NiTriStripData::ActiveVertexCount() const {
    return m_usTrianglesInUse ? static_cast<uint16_t>(m_usTrianglesInUse + 2) : 0;
}

void NiTriStripData::ChangeActiveTriangleCount(uint16_t usCount) {
    m_usTrianglesInUse = usCount < m_usTriangles ? usCount : m_usTriangles;
}

void NiTriStripData::RebuildNormals() {
    CreateNormals(true);
    if (!m_pVertex || !m_pNormal) return;
    uint32_t uiTriangles = ActiveTriangleCount();
    // Data built in memory may name fewer vertices than its triangles need.
    if (uiTriangles + 2 > m_usVertices) uiTriangles = m_usVertices >= 2 ? m_usVertices - 2u : 0;
    const NiVec3* pkV = m_pVertex;
    NiVec3* pkN = m_pNormal;
    // Pairs of an even and an odd triangle: A B C, then B C D with the strip's winding.
    for (uint32_t k = 0; k < uiTriangles / 2; ++k) {
        uint32_t a = 2 * k;
        NiVec3 kN1 = NiFastUnit((pkV[a + 1] - pkV[a]).Cross(pkV[a + 2] - pkV[a + 1]));
        pkN[a] += kN1;
        pkN[a + 1] += kN1;
        pkN[a + 2] += kN1;
        NiVec3 kN2 = NiFastUnit((pkV[a + 3] - pkV[a + 2]).Cross(pkV[a + 2] - pkV[a + 1]));
        pkN[a + 1] += kN2;
        pkN[a + 2] += kN2;
        pkN[a + 3] += kN2;
    }
    if (uiTriangles % 2) {
        uint32_t a = uiTriangles - 1;
        NiVec3 kN = NiFastUnit((pkV[a + 1] - pkV[a]).Cross(pkV[a + 2] - pkV[a + 1]));
        pkN[a] += kN;
        pkN[a + 1] += kN;
        pkN[a + 2] += kN;
    }
    NiNormalizeArray(m_pNormal, uiTriangles ? uiTriangles + 2 : 0);
}

void NiTriStripData::ReadFromStream(NiStream& kStream) {
    NiTriBasedGeomData::ReadFromStream(kStream);
    kStream.ReadUInt16(m_usTrianglesInUse);
    if (kStream.HasFailed()) return;
    if (m_usTriangles && m_usTriangles + 2u > m_usVertices) {
        NiFailShapeRecord(kStream, "NiTriStripData: %u triangles need %u vertices, it has %u",
                          m_usTriangles, m_usTriangles + 2u, m_usVertices);
        return;
    }
    if (m_usTrianglesInUse > m_usTriangles) {
        NiFailShapeRecord(kStream, "NiTriStripData: %u triangles in use of %u",
                          m_usTrianglesInUse, m_usTriangles);
    }
}

void NiTriStripData::WriteToStream(NiStream& kStream) const {
    NiTriBasedGeomData::WriteToStream(kStream);
    kStream.WriteUInt16(m_usTrianglesInUse);
}

bool NiTriStripData::IsEqualTo(const NiObject* pkOther) const {
    return NiTriBasedGeomData::IsEqualTo(pkOther);
}

void NiTriStripData::AppendDebugStrings(NiDebugLines& kLines) const {
    NiTriBasedGeomData::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiTriStripData"));
}
