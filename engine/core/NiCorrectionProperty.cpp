// NiCorrectionProperty: default, copy, equality on bit 0, debug lines.
#include "engine/core/NiCorrectionProperty.h"

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiCorrectionProperty, NiProperty)
NI_IMPLEMENT_CONCRETE_LOADER(NiCorrectionProperty)

NiCorrectionProperty::NiCorrectionProperty() { SetFlagBit(true, SWITCH_BIT); }

NiRef<NiCorrectionProperty> NiCorrectionProperty::GetDefault() {
    static NiRef<NiCorrectionProperty> s_spDefault(new NiCorrectionProperty);
    return s_spDefault;
}

NiProperty* NiCorrectionProperty::GetDefaultProperty() { return GetDefault(); }

NiObject* NiCorrectionProperty::CreateCopy() {
    if (NiObject* pkDone = LookupCopy()) return pkDone;
    NiCorrectionProperty* pkCopy = new NiCorrectionProperty;
    CopyMembers(pkCopy);
    return pkCopy;
}

bool NiCorrectionProperty::IsEqualTo(const NiObject* pkOther) const {
    if (!NiProperty::IsEqualTo(pkOther)) return false;
    const NiCorrectionProperty* pkSame = NiCastTo<NiCorrectionProperty>(pkOther);
    return pkSame && pkSame->GetCorrection() == GetCorrection();
}

void NiCorrectionProperty::AppendDebugStrings(NiDebugLines& kLines) const {
    NiProperty::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiCorrectionProperty"));
    NiAppendDebugLine(kLines, NiDebugLineBool("m_bCorrect", GetCorrection()));
}
