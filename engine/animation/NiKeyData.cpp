// The key sequence objects: record, comparison and debug lines, and their classes.
#include "engine/animation/NiKeyData.h"

#include "engine/animation/NiColorData.h"
#include "engine/animation/NiFloatData.h"
#include "engine/animation/NiPosData.h"
#include "engine/core/NiDebugLine.h"

template <class TTable>
void NiKeyData<TTable>::ReadFromStream(NiStream& kStream) {
    NiObject::ReadFromStream(kStream);
    m_kKeys.Read(kStream);
}

template <class TTable>
void NiKeyData<TTable>::WriteToStream(NiStream& kStream) const {
    NiObject::WriteToStream(kStream);
    m_kKeys.Write(kStream);
}

template <class TTable>
bool NiKeyData<TTable>::IsEqualTo(const NiObject* pkOther) const {
    // The base comparison holds only for an object of the same class.
    if (!NiObject::IsEqualTo(pkOther)) return false;
    return m_kKeys.KeysEqual(static_cast<const NiKeyData*>(pkOther)->m_kKeys);
}

template <class TTable>
void NiKeyData<TTable>::AppendDebugStrings(NiDebugLines& kLines) const {
    NiObject::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader(GetClassName()));
    NiAppendDebugLine(kLines, NiDebugLineUInt("m_uiNumKeys", m_kKeys.GetNumKeys()));
}

template class NiKeyData<NiPosKeyTable>;
template class NiKeyData<NiFloatKeyTable>;
template class NiKeyData<NiColorKeyTable>;

NI_IMPLEMENT_CLASS(NiPosData, NiObject)
NI_IMPLEMENT_CONCRETE_LOADER(NiPosData)
NI_IMPLEMENT_CLASS(NiFloatData, NiObject)
NI_IMPLEMENT_CONCRETE_LOADER(NiFloatData)
NI_IMPLEMENT_CLASS(NiColorData, NiObject)
NI_IMPLEMENT_CONCRETE_LOADER(NiColorData)
