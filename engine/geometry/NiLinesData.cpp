// NiLinesData: connection bytes, array replacement, record, equality and debug lines.
#include "engine/geometry/NiLinesData.h"

#include <cstring>

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiLinesData, NiGeometryData)
NI_IMPLEMENT_CONCRETE_LOADER(NiLinesData)

NiLinesData::NiLinesData(uint16_t usVertices, NiVec3* pkVertex, NiRgba* pkColor,
                         NiVec2* pkTexture, uint8_t* pucFlags)
    : NiGeometryData(usVertices, pkVertex, nullptr, pkColor, pkTexture),
      m_pFlags(pucFlags ? pucFlags : DefaultFlags(usVertices)),
      m_uiFlagCapacity(usVertices) {}

NiLinesData::~NiLinesData() { NiFreeArray(m_pFlags); }

uint8_t* NiLinesData::DefaultFlags(uint16_t usVertices) {
    uint8_t* pucFlags = NiAllocArray<uint8_t>(usVertices);
    for (uint32_t i = 0; i < usVertices; i += 2) pucFlags[i] = 1;
    return pucFlags;
}

void NiLinesData::SetArrays(uint16_t usVertices, NiVec3* pkVertex, NiVec3* pkNormal,
                            NiRgba* pkColor, NiVec2* pkTexture, uint8_t* pucFlags) {
    ReplaceArrays(usVertices, pkVertex, pkNormal, pkColor, pkTexture);
    if (pucFlags) {
        if (m_pFlags != pucFlags) NiFreeArray(m_pFlags);
        m_pFlags = pucFlags;
        m_uiFlagCapacity = usVertices;
    } else if (!m_pFlags || usVertices > m_uiFlagCapacity) {
        uint8_t* pucGrown = DefaultFlags(usVertices);
        if (m_pFlags) std::memcpy(pucGrown, m_pFlags, m_uiFlagCapacity);
        NiFreeArray(m_pFlags);
        m_pFlags = pucGrown;
        m_uiFlagCapacity = usVertices;
    }
}

void NiLinesData::ReadFromStream(NiStream& kStream) {
    NiGeometryData::ReadFromStream(kStream);
    if (kStream.HasFailed() || !m_usVertices) return;
    if (!kStream.CheckCount(m_usVertices, 1, "NiLinesData connection bytes")) return;
    m_pFlags = NiAllocArray<uint8_t>(m_usVertices);
    m_uiFlagCapacity = m_usVertices;
    kStream.ReadUInt8Array(m_pFlags, m_usVertices);
}

void NiLinesData::WriteToStream(NiStream& kStream) const {
    NiGeometryData::WriteToStream(kStream);
    // The record has no presence word: data without bytes writes zeros (no segments).
    for (uint32_t i = 0; i < m_usVertices; ++i) kStream.WriteUInt8(m_pFlags ? m_pFlags[i] : 0);
}

bool NiLinesData::IsEqualTo(const NiObject* pkOther) const {
    if (!NiGeometryData::IsEqualTo(pkOther)) return false;
    const NiLinesData* pkData = NiCastTo<NiLinesData>(pkOther);
    if (!pkData || (m_pFlags != nullptr) != (pkData->m_pFlags != nullptr)) return false;
    return !m_pFlags || std::memcmp(m_pFlags, pkData->m_pFlags, m_usVertices) == 0;
}

void NiLinesData::AppendDebugStrings(NiDebugLines& kLines) const {
    NiGeometryData::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiLinesData"));
    NiAppendDebugLine(kLines, NiDebugLinePointer("m_pFlags", m_pFlags));
}
