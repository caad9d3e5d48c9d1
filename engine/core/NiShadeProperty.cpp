// NiShadeProperty: default, copy, equality on bit 0, debug lines.
#include "engine/core/NiShadeProperty.h"

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiShadeProperty, NiProperty)
NI_IMPLEMENT_CONCRETE_LOADER(NiShadeProperty)

NiShadeProperty::NiShadeProperty() { SetFlagBit(true, SWITCH_BIT); }

NiRef<NiShadeProperty> NiShadeProperty::GetDefault() {
    static NiRef<NiShadeProperty> s_spDefault(new NiShadeProperty);
    return s_spDefault;
}

NiProperty* NiShadeProperty::GetDefaultProperty() { return GetDefault(); }

NiObject* NiShadeProperty::CreateCopy() {
    if (NiObject* pkDone = LookupCopy()) return pkDone;
    NiShadeProperty* pkCopy = new NiShadeProperty;
    CopyMembers(pkCopy);
    return pkCopy;
}

bool NiShadeProperty::IsEqualTo(const NiObject* pkOther) const {
    if (!NiProperty::IsEqualTo(pkOther)) return false;
    const NiShadeProperty* pkSame = NiCastTo<NiShadeProperty>(pkOther);
    return pkSame && pkSame->GetSmooth() == GetSmooth();
}

void NiShadeProperty::AppendDebugStrings(NiDebugLines& kLines) const {
    NiProperty::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiShadeProperty"));
    NiAppendDebugLine(kLines, NiDebugLineBool("m_bSmooth", GetSmooth()));
}
