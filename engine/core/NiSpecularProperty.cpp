// NiSpecularProperty: default, copy, equality on bit 0, debug lines.
#include "engine/core/NiSpecularProperty.h"

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiSpecularProperty, NiProperty)
NI_IMPLEMENT_CONCRETE_LOADER(NiSpecularProperty)

NiSpecularProperty::NiSpecularProperty() { SetFlagBit(false, SWITCH_BIT); }

NiRef<NiSpecularProperty> NiSpecularProperty::GetDefault() {
    static NiRef<NiSpecularProperty> s_spDefault(new NiSpecularProperty);
    return s_spDefault;
}

NiProperty* NiSpecularProperty::GetDefaultProperty() { return GetDefault(); }

NiObject* NiSpecularProperty::CreateCopy() {
    if (NiObject* pkDone = LookupCopy()) return pkDone;
    NiSpecularProperty* pkCopy = new NiSpecularProperty;
    CopyMembers(pkCopy);
    return pkCopy;
}

bool NiSpecularProperty::IsEqualTo(const NiObject* pkOther) const {
    if (!NiProperty::IsEqualTo(pkOther)) return false;
    const NiSpecularProperty* pkSame = NiCastTo<NiSpecularProperty>(pkOther);
    return pkSame && pkSame->GetSpecular() == GetSpecular();
}

void NiSpecularProperty::AppendDebugStrings(NiDebugLines& kLines) const {
    NiProperty::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiSpecularProperty"));
    NiAppendDebugLine(kLines, NiDebugLineBool("m_bSpec", GetSpecular()));
}
