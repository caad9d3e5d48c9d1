// NiVisData: visibility key record.
#include "engine/animation/NiVisData.h"

#include "engine/animation/NiAnimationKey.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiVisData, NiObject)
NI_IMPLEMENT_CONCRETE_LOADER(NiVisData)

namespace {
// Time f32 and flag u8.
constexpr uint32_t VIS_KEY_STREAM_BYTES = 5;
}  // namespace

NiVisData::~NiVisData() { delete[] m_pkKeys; }

void NiVisData::ReplaceKeys(NiVisKey* pkKeys, uint32_t uiNumKeys) {
    NiReplaceKeyArray(m_pkKeys, m_uiNumKeys, pkKeys, uiNumKeys);
}

void NiVisData::ReadFromStream(NiStream& kStream) {
    NiObject::ReadFromStream(kStream);
    uint32_t uiNumKeys = 0;
    if (!kStream.ReadUInt32(uiNumKeys) || uiNumKeys == 0) return;
    if (!kStream.CheckCount(uiNumKeys, VIS_KEY_STREAM_BYTES, "visibility key count")) return;
    NiVisKey* pkKeys = NiReadKeyArray<NiVisKey>(kStream, uiNumKeys);
    if (pkKeys) ReplaceKeys(pkKeys, uiNumKeys);
}

void NiVisData::WriteToStream(NiStream& kStream) const {
    NiObject::WriteToStream(kStream);
    kStream.WriteUInt32(m_uiNumKeys);
    for (uint32_t i = 0; i < m_uiNumKeys; ++i) m_pkKeys[i].WriteToStream(kStream);
}

bool NiVisData::IsEqualTo(const NiObject* pkOther) const {
    if (!NiObject::IsEqualTo(pkOther)) return false;
    const NiVisData* pkData = NiCastTo<NiVisData>(pkOther);
    if (!pkData || m_uiNumKeys != pkData->m_uiNumKeys) return false;
    for (uint32_t i = 0; i < m_uiNumKeys; ++i) {
        if (!(m_pkKeys[i] == pkData->m_pkKeys[i])) return false;
    }
    return true;
}

void NiVisData::AppendDebugStrings(NiDebugLines& kLines) const {
    NiObject::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiVisData"));
    NiAppendDebugLine(kLines, NiDebugLineUInt("m_uiNumVisKeys", m_uiNumKeys));
}
