// NiFloatData: float key sequence record.
#include "engine/animation/NiFloatData.h"

#include "engine/core/NiDebugLine.h"

NI_IMPLEMENT_CLASS(NiFloatData, NiObject)
NI_IMPLEMENT_CONCRETE_LOADER(NiFloatData)

void NiFloatData::ReadFromStream(NiStream& kStream) {
    NiObject::ReadFromStream(kStream);
    m_kKeys.Read(kStream);
}

void NiFloatData::WriteToStream(NiStream& kStream) const {
    NiObject::WriteToStream(kStream);
    m_kKeys.Write(kStream);
}

bool NiFloatData::IsEqualTo(const NiObject* pkOther) const {
    if (!NiObject::IsEqualTo(pkOther)) return false;
    const NiFloatData* pkData = NiCastTo<NiFloatData>(pkOther);
    return pkData && m_kKeys.KeysEqual(pkData->m_kKeys);
}

void NiFloatData::AppendDebugStrings(NiDebugLines& kLines) const {
    NiObject::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiFloatData"));
    NiAppendDebugLine(kLines, NiDebugLineUInt("m_uiNumKeys", m_kKeys.GetNumKeys()));
}
