// NiTextKeyExtraData: text key record, its copy and comparison.
#include "engine/animation/NiTextKeyExtraData.h"

#include "engine/animation/NiAnimationKey.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiTextKeyExtraData, NiExtraData)
NI_IMPLEMENT_CONCRETE_LOADER(NiTextKeyExtraData)

namespace {
// Time f32 and a text length u32 (a key with no text).
constexpr uint32_t TEXT_KEY_MIN_STREAM_BYTES = 8;
}  // namespace

NiTextKeyExtraData::~NiTextKeyExtraData() { delete[] m_pkKeys; }

void NiTextKeyExtraData::ReplaceKeys(NiTextKey* pkKeys, uint32_t uiNumKeys) {
    NiReplaceKeyArray(m_pkKeys, m_uiNumKeys, pkKeys, uiNumKeys);
}

NiObject* NiTextKeyExtraData::CreateCopy() {
    NiTextKeyExtraData* pkCopy = new NiTextKeyExtraData;
    CopyMembers(pkCopy);
    if (m_uiNumKeys) {
        NiTextKey* pkKeys = new NiTextKey[m_uiNumKeys];
        for (uint32_t i = 0; i < m_uiNumKeys; ++i) pkKeys[i].CopyFrom(m_pkKeys[i]);
        pkCopy->ReplaceKeys(pkKeys, m_uiNumKeys);
    }
    return pkCopy;
}

void NiTextKeyExtraData::ReadFromStream(NiStream& kStream) {
    NiExtraData::ReadFromStream(kStream);
    uint32_t uiNumKeys = 0;
    if (!kStream.ReadUInt32(uiNumKeys)) return;
    if (!kStream.CheckCount(uiNumKeys, TEXT_KEY_MIN_STREAM_BYTES, "text key count")) return;
    // No keys empties the record; a key that fails to read keeps what it had.
    NiTextKey* pkKeys = NiReadKeyArray<NiTextKey>(kStream, uiNumKeys);
    if (uiNumKeys && !pkKeys) return;
    ReplaceKeys(pkKeys, uiNumKeys);
}

void NiTextKeyExtraData::WriteToStream(NiStream& kStream) const {
    NiExtraData::WriteToStream(kStream);
    kStream.WriteUInt32(m_uiNumKeys);
    for (uint32_t i = 0; i < m_uiNumKeys; ++i) m_pkKeys[i].WriteToStream(kStream);
}

bool NiTextKeyExtraData::IsEqualTo(const NiObject* pkOther) const {
    // Class, size, bytes and the next records.
    if (!NiExtraData::IsEqualTo(pkOther)) return false;
    const NiTextKeyExtraData* pkData = NiCastTo<NiTextKeyExtraData>(pkOther);
    if (!pkData) return false;
    if (GetSize() != 0 || GetData() || pkData->GetSize() != 0 || pkData->GetData()) return false;
    if (m_uiNumKeys != pkData->m_uiNumKeys) return false;
    for (uint32_t i = 0; i < m_uiNumKeys; ++i) {
        if (!m_pkKeys[i].IsEqual(pkData->m_pkKeys[i])) return false;
    }
    return true;
}

void NiTextKeyExtraData::AppendDebugStrings(NiDebugLines& kLines) const {
    NiExtraData::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiTextKeyExtraData"));
    NiAppendDebugLine(kLines, NiDebugLineUInt("m_uiNumKeys", m_uiNumKeys));
}
