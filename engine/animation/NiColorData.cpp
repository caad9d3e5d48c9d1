// NiColorData: colour key sequence record.
#include "engine/animation/NiColorData.h"

#include "engine/core/NiDebugLine.h"

NI_IMPLEMENT_CLASS(NiColorData, NiObject)
NI_IMPLEMENT_CONCRETE_LOADER(NiColorData)

void NiColorData::ReadFromStream(NiStream& kStream) {
    NiObject::ReadFromStream(kStream);
    m_kKeys.Read(kStream);
}

void NiColorData::WriteToStream(NiStream& kStream) const {
    NiObject::WriteToStream(kStream);
    m_kKeys.Write(kStream);
}

bool NiColorData::IsEqualTo(const NiObject* pkOther) const {
    if (!NiObject::IsEqualTo(pkOther)) return false;
    const NiColorData* pkData = NiCastTo<NiColorData>(pkOther);
    return pkData && m_kKeys.KeysEqual(pkData->m_kKeys);
}

void NiColorData::AppendDebugStrings(NiDebugLines& kLines) const {
    NiObject::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiColorData"));
    NiAppendDebugLine(kLines, NiDebugLineUInt("m_uiNumKeys", m_kKeys.GetNumKeys()));
}
