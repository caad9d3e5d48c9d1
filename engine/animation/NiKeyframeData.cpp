// NiKeyframeData: rotation, position and scale sequences record.
#include "engine/animation/NiKeyframeData.h"

#include "engine/core/NiDebugLine.h"

NI_IMPLEMENT_CLASS(NiKeyframeData, NiObject)
NI_IMPLEMENT_CONCRETE_LOADER(NiKeyframeData)

void NiKeyframeData::ReadFromStream(NiStream& kStream) {
    NiObject::ReadFromStream(kStream);
    if (!m_kRotKeys.Read(kStream, 0, "rotation key count")) return;
    if (!m_kPosKeys.Read(kStream, 0, "position key count")) return;
    m_kScaleKeys.Read(kStream, 0, "scale key count");
}

void NiKeyframeData::WriteToStream(NiStream& kStream) const {
    NiObject::WriteToStream(kStream);
    m_kRotKeys.Write(kStream);
    m_kPosKeys.Write(kStream);
    m_kScaleKeys.Write(kStream);
}

bool NiKeyframeData::IsEqualTo(const NiObject* pkOther) const {
    if (!NiObject::IsEqualTo(pkOther)) return false;
    const NiKeyframeData* pkData = NiCastTo<NiKeyframeData>(pkOther);
    if (!pkData) return false;
    if (!m_kRotKeys.HasSameShape(pkData->m_kRotKeys) ||
        !m_kPosKeys.HasSameShape(pkData->m_kPosKeys) ||
        !m_kScaleKeys.HasSameShape(pkData->m_kScaleKeys))
        return false;
    return m_kRotKeys.KeysEqual(pkData->m_kRotKeys) && m_kPosKeys.KeysEqual(pkData->m_kPosKeys) &&
           m_kScaleKeys.KeysEqual(pkData->m_kScaleKeys);
}

void NiKeyframeData::AppendDebugStrings(NiDebugLines& kLines) const {
    NiObject::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiKeyframeData"));
    NiAppendDebugLine(kLines, NiDebugLineUInt("m_uiNumRotKeys", m_kRotKeys.GetNumKeys()));
    NiAppendDebugLine(kLines, NiDebugLineUInt("m_uiNumPosKeys", m_kPosKeys.GetNumKeys()));
    NiAppendDebugLine(kLines, NiDebugLineUInt("m_uiNumScaleKeys", m_kScaleKeys.GetNumKeys()));
}
