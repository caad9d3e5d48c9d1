// NiWireframeProperty: default, copy, equality on bit 0, debug lines.
#include "engine/core/NiWireframeProperty.h"

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiWireframeProperty, NiProperty)
NI_IMPLEMENT_CONCRETE_LOADER(NiWireframeProperty)

NiWireframeProperty::NiWireframeProperty() { SetFlagBit(false, SWITCH_BIT); }

NiRef<NiWireframeProperty> NiWireframeProperty::GetDefault() {
    static NiRef<NiWireframeProperty> s_spDefault(new NiWireframeProperty);
    return s_spDefault;
}

NiProperty* NiWireframeProperty::GetDefaultProperty() { return GetDefault(); }

NiObject* NiWireframeProperty::CreateCopy() {
    if (NiObject* pkDone = LookupCopy()) return pkDone;
    NiWireframeProperty* pkCopy = new NiWireframeProperty;
    CopyMembers(pkCopy);
    return pkCopy;
}

bool NiWireframeProperty::IsEqualTo(const NiObject* pkOther) const {
    if (!NiProperty::IsEqualTo(pkOther)) return false;
    const NiWireframeProperty* pkSame = NiCastTo<NiWireframeProperty>(pkOther);
    return pkSame && pkSame->GetWireframe() == GetWireframe();
}

void NiWireframeProperty::AppendDebugStrings(NiDebugLines& kLines) const {
    NiProperty::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiWireframeProperty"));
    NiAppendDebugLine(kLines, NiDebugLineBool("m_bWireframe", GetWireframe()));
}
