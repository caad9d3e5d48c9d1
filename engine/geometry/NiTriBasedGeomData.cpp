// NiTriBasedGeomData: triangle count, record, equality and debug lines.
#include "engine/geometry/NiTriBasedGeomData.h"

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiTriBasedGeomData, NiGeometryData)
NI_IMPLEMENT_ABSTRACT_LOADER(NiTriBasedGeomData)

NiTriBasedGeomData::NiTriBasedGeomData(uint16_t usVertices, NiVec3* pkVertex, NiVec3* pkNormal,
                                       NiRgba* pkColor, NiVec2* pkTexture, uint16_t usTriangles)
    : NiGeometryData(usVertices, pkVertex, pkNormal, pkColor, pkTexture),
      m_usTriangles(usTriangles) {}

void NiTriBasedGeomData::ChangeActiveTriangleCount(uint16_t) {}

void NiTriBasedGeomData::ReadFromStream(NiStream& kStream) {
    NiGeometryData::ReadFromStream(kStream);
    kStream.ReadUInt16(m_usTriangles);
}

void NiTriBasedGeomData::WriteToStream(NiStream& kStream) const {
    NiGeometryData::WriteToStream(kStream);
    kStream.WriteUInt16(m_usTriangles);
}

bool NiTriBasedGeomData::IsEqualTo(const NiObject* pkOther) const {
    if (!NiGeometryData::IsEqualTo(pkOther)) return false;
    const NiTriBasedGeomData* pkData = NiCastTo<NiTriBasedGeomData>(pkOther);
    return pkData && m_usTriangles == pkData->m_usTriangles;
}

void NiTriBasedGeomData::AppendDebugStrings(NiDebugLines& kLines) const {
    NiGeometryData::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiTriBasedGeomData"));
    NiAppendDebugLine(kLines, NiDebugLineUShort("m_usTriangles", m_usTriangles));
}
