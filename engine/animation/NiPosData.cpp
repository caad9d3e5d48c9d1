// NiPosData: position key sequence record.
#include "engine/animation/NiPosData.h"

#include "engine/core/NiDebugLine.h"

NI_IMPLEMENT_CLASS(NiPosData, NiObject)
NI_IMPLEMENT_CONCRETE_LOADER(NiPosData)

void NiPosData::ReadFromStream(NiStream& kStream) {
    NiObject::ReadFromStream(kStream);
    m_kKeys.Read(kStream);
}

void NiPosData::WriteToStream(NiStream& kStream) const {
    NiObject::WriteToStream(kStream);
    m_kKeys.Write(kStream);
}

bool NiPosData::IsEqualTo(const NiObject* pkOther) const {
    if (!NiObject::IsEqualTo(pkOther)) return false;
    const NiPosData* pkData = NiCastTo<NiPosData>(pkOther);
    return pkData && m_kKeys.KeysEqual(pkData->m_kKeys);
}

void NiPosData::AppendDebugStrings(NiDebugLines& kLines) const {
    NiObject::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiPosData"));
    NiAppendDebugLine(kLines, NiDebugLineUInt("m_uiNumKeys", m_kKeys.GetNumKeys()));
}
