// NiTransparentProperty: default, record, copy, equality, debug lines.
#include "engine/core/NiTransparentProperty.h"

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiTransparentProperty, NiProperty)
NI_IMPLEMENT_CONCRETE_LOADER(NiTransparentProperty)

NiTransparentProperty::NiTransparentProperty() { SetFlagBit(false, TRANSPARENT_BIT); }

NiRef<NiTransparentProperty> NiTransparentProperty::GetDefault() {
    static NiRef<NiTransparentProperty> s_spDefault(new NiTransparentProperty);
    return s_spDefault;
}

NiProperty* NiTransparentProperty::GetDefaultProperty() { return GetDefault(); }

NiObject* NiTransparentProperty::CreateCopy() {
    if (NiObject* pkDone = LookupCopy()) return pkDone;
    NiTransparentProperty* pkCopy = new NiTransparentProperty;
    CopyMembers(pkCopy);
    return pkCopy;
}

void NiTransparentProperty::CopyMembers(NiTransparentProperty* pkCopy) {
    NiProperty::CopyMembers(pkCopy);
    pkCopy->m_uiColor = m_uiColor;
}

void NiTransparentProperty::ReadFromStream(NiStream& kStream) {
    NiProperty::ReadFromStream(kStream);
    kStream.ReadUInt32(m_uiColor);
}

void NiTransparentProperty::WriteToStream(NiStream& kStream) const {
    NiProperty::WriteToStream(kStream);
    kStream.WriteUInt32(m_uiColor);
}

bool NiTransparentProperty::IsEqualTo(const NiObject* pkOther) const {
    if (!NiProperty::IsEqualTo(pkOther)) return false;
    const NiTransparentProperty* pkT = NiCastTo<NiTransparentProperty>(pkOther);
    return pkT && pkT->GetTransparent() == GetTransparent() && pkT->m_uiColor == m_uiColor;
}

void NiTransparentProperty::AppendDebugStrings(NiDebugLines& kLines) const {
    NiProperty::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiTransparentProperty"));
    NiAppendDebugLine(kLines, NiDebugLineBool("m_bTransparent", GetTransparent()));
    NiAppendDebugLine(kLines, NiDebugLineUInt("m_uiColor", m_uiColor));
}
