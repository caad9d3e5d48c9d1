// NiProperty: flags word, record prefix, controller animation and the default-object table.
#include "engine/core/NiProperty.h"

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiProperty, NiObjectNET)
NI_IMPLEMENT_ABSTRACT_LOADER(NiProperty)

namespace {
NiProperty::DefaultFunction s_apfnDefaults[NiProperty::MAX_TYPES] = {};
}

NiProperty::NiProperty() = default;

void NiProperty::AnimateControllers(float fTime) {
    for (NiTimeController* p = FirstController(); p; p = p->GetNext()) p->AdvanceTo(fTime);
}

void NiProperty::RegisterDefault(int iType, DefaultFunction pfnDefault) {
    if (iType < 0 || iType >= MAX_TYPES) return;
    s_apfnDefaults[iType] = pfnDefault;
}

NiProperty* NiProperty::GetDefaultOfType(int iType) {
    if (iType < 0 || iType >= MAX_TYPES || !s_apfnDefaults[iType]) return nullptr;
    return s_apfnDefaults[iType]();
}

NiObject* NiProperty::CreateCopy() { return nullptr; }

void NiProperty::CopyMembers(NiProperty* pkCopy) {
    NiObjectNET::CopyMembers(pkCopy);
    pkCopy->m_usFlags = m_usFlags;
}

void NiProperty::ReadFromStream(NiStream& kStream) {
    NiObjectNET::ReadFromStream(kStream);
    kStream.ReadUInt16(m_usFlags);
}

void NiProperty::WriteToStream(NiStream& kStream) const {
    NiObjectNET::WriteToStream(kStream);
    kStream.WriteUInt16(m_usFlags);
}

bool NiProperty::IsEqualTo(const NiObject* pkOther) const {
    return NiObjectNET::IsEqualTo(pkOther) && NiCastTo<NiProperty>(pkOther);
}

void NiProperty::AppendDebugStrings(NiDebugLines& kLines) const {
    NiObjectNET::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiProperty"));
}
