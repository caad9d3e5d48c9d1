// NiTriShapeDynamicData: active vertex and triangle counts, record, equality, debug lines.
#include "engine/geometry/NiTriShapeDynamicData.h"

#include <cstdio>

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiTriShapeDynamicData, NiTriShapeData)
NI_IMPLEMENT_CONCRETE_LOADER(NiTriShapeDynamicData)

NiTriShapeDynamicData::NiTriShapeDynamicData(uint16_t usVertices, NiVec3* pkVertex,
                                             NiVec3* pkNormal, NiRgba* pkColor,
                                             NiVec2* pkTexture, uint16_t usTriangles,
                                             uint16_t* pusTriList, uint16_t usActiveVertices,
                                             uint16_t usActiveTriangles)
    // Built on the active counts first, so that the bound covers the active vertices.
    : NiTriShapeData(usActiveVertices, pkVertex, pkNormal, pkColor, pkTexture,
                     usActiveTriangles, pusTriList),
      m_usActiveVertices(usActiveVertices),
      m_usActiveTriangles(usActiveTriangles) {
    m_usTriangles = usTriangles;
    m_uiTriListLength = pusTriList ? 3u * usTriangles : 0;
    m_usVertices = usVertices;
}

void NiTriShapeDynamicData::ReadFromStream(NiStream& kStream) {
    NiTriShapeData::ReadFromStream(kStream);
    kStream.ReadUInt16(m_usActiveVertices);
    if (!kStream.ReadUInt16(m_usActiveTriangles)) return;
    // Drawing and picking trust the active counts: they must lie within the arrays.
    if (m_usActiveVertices > m_usVertices || m_usActiveTriangles > m_usTriangles) {
        char acText[160];
        std::snprintf(acText, sizeof(acText),
                      "NiTriShapeDynamicData: %u of %u vertices and %u of %u triangles active",
                      m_usActiveVertices, m_usVertices, m_usActiveTriangles, m_usTriangles);
        kStream.Fail(NI_STREAM_BAD_VALUE, acText);
    }
}

void NiTriShapeDynamicData::WriteToStream(NiStream& kStream) const {
    NiTriShapeData::WriteToStream(kStream);
    kStream.WriteUInt16(m_usActiveVertices);
    kStream.WriteUInt16(m_usActiveTriangles);
}

bool NiTriShapeDynamicData::IsEqualTo(const NiObject* pkOther) const {
    if (!NiTriShapeData::IsEqualTo(pkOther)) return false;
    const NiTriShapeDynamicData* pkData = NiCastTo<NiTriShapeDynamicData>(pkOther);
    return pkData && m_usActiveVertices == pkData->m_usActiveVertices &&
           m_usActiveTriangles == pkData->m_usActiveTriangles;
}

void NiTriShapeDynamicData::AppendDebugStrings(NiDebugLines& kLines) const {
    NiTriShapeData::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiTriShapeDynamicData"));
    NiAppendDebugLine(kLines, NiDebugLineUShort("m_usActiveVertices", m_usActiveVertices));
    NiAppendDebugLine(kLines, NiDebugLineUShort("m_usActiveTriangles", m_usActiveTriangles));
}
