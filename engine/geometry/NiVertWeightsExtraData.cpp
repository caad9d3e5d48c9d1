// NiVertWeightsExtraData: record, copy, equality and debug lines of per-vertex weights.
#include "engine/geometry/NiVertWeightsExtraData.h"

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiVertWeightsExtraData, NiExtraData)
NI_IMPLEMENT_CONCRETE_LOADER(NiVertWeightsExtraData)

NiVertWeightsExtraData::~NiVertWeightsExtraData() { NiFreeArray(m_pWeights); }

void NiVertWeightsExtraData::SetWeights(uint16_t usCount, const float* pfWeights) {
    NiFreeArray(m_pWeights);
    m_usWeightCount = pfWeights ? usCount : 0;
    m_pWeights = NiAllocArray<float>(m_usWeightCount);
    for (uint16_t i = 0; i < m_usWeightCount; ++i) m_pWeights[i] = pfWeights[i];
}

NiObject* NiVertWeightsExtraData::CreateCopy() {
    NiVertWeightsExtraData* pkCopy = new NiVertWeightsExtraData;
    NiExtraData::CopyMembers(pkCopy);
    pkCopy->SetWeights(m_usWeightCount, m_pWeights);
    return pkCopy;
}

void NiVertWeightsExtraData::ReadFromStream(NiStream& kStream) {
    NiExtraData::ReadFromStream(kStream);
    uint16_t usCount = 0;
    if (!kStream.ReadUInt16(usCount)) return;
    if (usCount == 0) return;
    if (!kStream.CheckCount(usCount, 4, "NiVertWeightsExtraData weights")) return;
    m_usWeightCount = usCount;
    m_pWeights = NiAllocArray<float>(usCount);
    kStream.ReadFloatArray(m_pWeights, usCount);
}

void NiVertWeightsExtraData::WriteToStream(NiStream& kStream) const {
    NiExtraData::WriteToStream(kStream);
    kStream.WriteUInt16(m_usWeightCount);
    kStream.WriteFloatArray(m_pWeights, m_usWeightCount);
}

bool NiVertWeightsExtraData::IsEqualTo(const NiObject* pkOther) const {
    if (!NiExtraData::IsEqualTo(pkOther)) return false;
    const NiVertWeightsExtraData* pkWeights = NiCastTo<NiVertWeightsExtraData>(pkOther);
    if (!pkWeights || pkWeights->m_usWeightCount != m_usWeightCount) return false;
    for (uint16_t i = 0; i < m_usWeightCount; ++i) {
        if (m_pWeights[i] != pkWeights->m_pWeights[i]) return false;
    }
    return true;
}

void NiVertWeightsExtraData::AppendDebugStrings(NiDebugLines& kLines) const {
    NiExtraData::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiVertWeightsExtraData"));
}
