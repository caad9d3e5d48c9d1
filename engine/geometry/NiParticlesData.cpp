// NiParticlesData and NiAutoNormalParticlesData: sizes, record, equality and debug lines.
#include "engine/geometry/NiParticlesData.h"

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"
#include "engine/geometry/NiShapeRecordCheck.h"

NI_IMPLEMENT_CLASS(NiParticlesData, NiTriBasedGeomData)
NI_IMPLEMENT_CONCRETE_LOADER(NiParticlesData)
NI_IMPLEMENT_CLASS(NiAutoNormalParticlesData, NiParticlesData)
NI_IMPLEMENT_CONCRETE_LOADER(NiAutoNormalParticlesData)

namespace {
float* UnitSizes(uint16_t usCount) {
    float* pfSizes = NiAllocArray<float>(usCount);
    for (uint32_t i = 0; i < usCount; ++i) pfSizes[i] = 1.0f;
    return pfSizes;
}
}  // namespace

NiParticlesData::NiParticlesData(uint16_t usCount, NiVec3* pkVertex, NiVec3* pkNormal,
                                 NiRgba* pkColor)
    : NiTriBasedGeomData(usCount, pkVertex, pkNormal, pkColor, nullptr, usCount),
      m_usActive(usCount),
      m_pSizes(UnitSizes(usCount)) {}

NiParticlesData::~NiParticlesData() { NiFreeArray(m_pSizes); }

void NiParticlesData::ReadFromStream(NiStream& kStream) {
    NiTriBasedGeomData::ReadFromStream(kStream);
    kStream.ReadFloat(m_fRadius);
    kStream.ReadUInt16(m_usActive);
    uint32_t uiHasSizes = 0;
    kStream.ReadUInt32(uiHasSizes);
    if (kStream.HasFailed()) return;
    if (uiHasSizes) {
        if (!kStream.CheckCount(m_usVertices, 4, "NiParticlesData sizes")) return;
        m_pSizes = NiAllocArray<float>(m_usVertices);
        if (!kStream.ReadFloatArray(m_pSizes, m_usVertices)) return;
    } else {
        m_pSizes = UnitSizes(m_usVertices);
    }
    if (m_usActive > m_usVertices) {
        NiFailShapeRecord(kStream, "%s: %u particles in use of %u", GetClassName(), m_usActive,
                          m_usVertices);
        return;
    }
    if (m_usTriangles > m_usVertices) {
        NiFailShapeRecord(kStream, "%s: %u particle triangles for %u particles", GetClassName(),
                          m_usTriangles, m_usVertices);
    }
}

void NiParticlesData::WriteToStream(NiStream& kStream) const {
    NiTriBasedGeomData::WriteToStream(kStream);
    kStream.WriteFloat(m_fRadius);
    kStream.WriteUInt16(m_usActive);
    kStream.WritePresence(m_pSizes != nullptr);
    if (m_pSizes) kStream.WriteFloatArray(m_pSizes, m_usVertices);
}

bool NiParticlesData::IsEqualTo(const NiObject* pkOther) const {
    if (!NiTriBasedGeomData::IsEqualTo(pkOther)) return false;
    const NiParticlesData* pkData = NiCastTo<NiParticlesData>(pkOther);
    if (!pkData || m_fRadius != pkData->m_fRadius || m_usActive != pkData->m_usActive)
        return false;
    if ((m_pSizes != nullptr) != (pkData->m_pSizes != nullptr)) return false;
    for (uint32_t i = 0; m_pSizes && i < m_usVertices; ++i) {
        if (m_pSizes[i] != pkData->m_pSizes[i]) return false;
    }
    return true;
}

void NiParticlesData::AppendDebugStrings(NiDebugLines& kLines) const {
    NiTriBasedGeomData::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiParticlesData"));
    NiAppendDebugLine(kLines, NiDebugLineFloat("m_fRadius", m_fRadius));
    NiAppendDebugLine(kLines, NiDebugLineUShort("m_usActive", m_usActive));
    NiAppendDebugLine(kLines, NiDebugLinePointer("m_pSizes", m_pSizes));
}

void NiAutoNormalParticlesData::AppendDebugStrings(NiDebugLines& kLines) const {
    NiParticlesData::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiAutoNormalParticlesData"));
}
