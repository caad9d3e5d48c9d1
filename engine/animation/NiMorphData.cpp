// NiMorphData: targets and weight curves; record.
#include "engine/animation/NiMorphData.h"

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiMorphData, NiObject)
NI_IMPLEMENT_CONCRETE_LOADER(NiMorphData)

namespace {
// Smallest stored target: key count, key type, no keys, no vertices.
constexpr uint32_t MIN_TARGET_BYTES = 8;
constexpr uint32_t VERTEX_BYTES = 12;
}  // namespace

void NiMorphData::ReplaceTargets(uint32_t uiTargets, uint32_t uiVerts) {
    m_spTargets.reset(uiTargets ? new NiMorphTarget[uiTargets] : nullptr);
    for (uint32_t i = 0; i < uiTargets; ++i) m_spTargets[i].m_kVertices.assign(uiVerts, NiVec3());
    m_uiNumTargets = uiTargets;
    m_uiNumVertsPerTarget = uiVerts;
}

void NiMorphData::ReadFromStream(NiStream& kStream) {
    NiObject::ReadFromStream(kStream);
    uint32_t uiTargets = 0, uiVerts = 0;
    uint8_t ucRelative = 0;
    kStream.ReadUInt32(uiTargets);
    kStream.ReadUInt32(uiVerts);
    kStream.ReadUInt8(ucRelative);
    if (!kStream.CheckCount(uiTargets, MIN_TARGET_BYTES, "morph target count")) return;
    if (uiTargets > 0 &&
        !kStream.CheckCount(uint64_t(uiTargets) * uiVerts, VERTEX_BYTES, "morph vertex count"))
        return;
    ReplaceTargets(uiTargets, uiVerts);
    m_bRelative = ucRelative == 1;
    for (uint32_t i = 0; i < uiTargets; ++i) {
        NiMorphTarget& rkTarget = m_spTargets[i];
        uint32_t uiKeys = 0, eType = 0;
        kStream.ReadUInt32(uiKeys);
        kStream.ReadUInt32(eType);
        if (!rkTarget.m_kKeys.ReadKeysOfType(kStream, uiKeys, eType, uiTargets, "morph key count"))
            return;
        if (!kStream.ReadFloatArray(reinterpret_cast<float*>(rkTarget.m_kVertices.data()), uiVerts * 3)) return;
    }
}

void NiMorphData::WriteToStream(NiStream& kStream) const {
    NiObject::WriteToStream(kStream);
    kStream.WriteUInt32(m_uiNumTargets);
    kStream.WriteUInt32(m_uiNumVertsPerTarget);
    kStream.WriteUInt8(m_bRelative ? 1 : 0);
    for (uint32_t i = 0; i < m_uiNumTargets; ++i) {
        const NiMorphTarget& kTarget = m_spTargets[i];
        const bool bKeys = kTarget.m_kKeys.HasStreamForm();
        kStream.WriteUInt32(bKeys ? kTarget.m_kKeys.GetNumKeys() : 0);
        kStream.WriteUInt32(kTarget.m_kKeys.GetKeyType());
        if (bKeys) kTarget.m_kKeys.WriteKeys(kStream);
        kStream.WriteFloatArray(reinterpret_cast<const float*>(kTarget.m_kVertices.data()), m_uiNumVertsPerTarget * 3);
    }
}

bool NiMorphData::IsEqualTo(const NiObject* pkOther) const {
    if (!NiObject::IsEqualTo(pkOther)) return false;
    const auto* pkData = NiCastTo<NiMorphData>(pkOther);
    if (!pkData || m_uiNumTargets != pkData->m_uiNumTargets ||
        m_uiNumVertsPerTarget != pkData->m_uiNumVertsPerTarget || m_bRelative != pkData->m_bRelative)
        return false;
    for (uint32_t i = 0; i < m_uiNumTargets; ++i) {
        const NiMorphTarget& kA = m_spTargets[i];
        const NiMorphTarget& kB = pkData->m_spTargets[i];
        if (!kA.m_kKeys.KeysEqual(kB.m_kKeys) || kA.m_kVertices != kB.m_kVertices) return false;
    }
    return true;
}

void NiMorphData::AppendDebugStrings(NiDebugLines& kLines) const {
    NiObject::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiMorphData"));
    NiAppendDebugLine(kLines, NiDebugLineUInt("m_uiNumTargets", m_uiNumTargets));
    NiAppendDebugLine(kLines, NiDebugLineUInt("m_uiNumVertsPerTarget", m_uiNumVertsPerTarget));
}
