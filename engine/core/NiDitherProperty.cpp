// NiDitherProperty: default, copy, equality on bit 0, debug lines.
#include "engine/core/NiDitherProperty.h"

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiDitherProperty, NiProperty)
NI_IMPLEMENT_CONCRETE_LOADER(NiDitherProperty)

NiDitherProperty::NiDitherProperty() { SetFlagBit(false, SWITCH_BIT); }

NiRef<NiDitherProperty> NiDitherProperty::GetDefault() {
    static NiRef<NiDitherProperty> s_spDefault(new NiDitherProperty);
    return s_spDefault;
}

NiProperty* NiDitherProperty::GetDefaultProperty() { return GetDefault(); }

NiObject* NiDitherProperty::CreateCopy() {
    if (NiObject* pkDone = LookupCopy()) return pkDone;
    NiDitherProperty* pkCopy = new NiDitherProperty;
    CopyMembers(pkCopy);
    return pkCopy;
}

bool NiDitherProperty::IsEqualTo(const NiObject* pkOther) const {
    if (!NiProperty::IsEqualTo(pkOther)) return false;
    const NiDitherProperty* pkSame = NiCastTo<NiDitherProperty>(pkOther);
    return pkSame && pkSame->GetDithering() == GetDithering();
}

void NiDitherProperty::AppendDebugStrings(NiDebugLines& kLines) const {
    NiProperty::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiDitherProperty"));
    NiAppendDebugLine(kLines, NiDebugLineBool("m_bDither", GetDithering()));
}
