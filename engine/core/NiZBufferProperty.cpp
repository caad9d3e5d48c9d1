// NiZBufferProperty: default, copy, equality on bits 0-1, debug lines.
#include "engine/core/NiZBufferProperty.h"

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiZBufferProperty, NiProperty)
NI_IMPLEMENT_CONCRETE_LOADER(NiZBufferProperty)

NiZBufferProperty::NiZBufferProperty() {
    SetFlagBit(false, ZTEST_BIT);
    SetFlagBit(false, ZWRITE_BIT);
}

NiRef<NiZBufferProperty> NiZBufferProperty::GetDefault() {
    static NiRef<NiZBufferProperty> s_spDefault(new NiZBufferProperty);
    return s_spDefault;
}

NiProperty* NiZBufferProperty::GetDefaultProperty() { return GetDefault(); }

NiObject* NiZBufferProperty::CreateCopy() {
    if (NiObject* pkDone = LookupCopy()) return pkDone;
    NiZBufferProperty* pkCopy = new NiZBufferProperty;
    CopyMembers(pkCopy);
    return pkCopy;
}

bool NiZBufferProperty::IsEqualTo(const NiObject* pkOther) const {
    if (!NiProperty::IsEqualTo(pkOther)) return false;
    const NiZBufferProperty* pkZ = NiCastTo<NiZBufferProperty>(pkOther);
    return pkZ && ((GetFlags() ^ pkZ->GetFlags()) & COMPARED_BITS) == 0;
}

void NiZBufferProperty::AppendDebugStrings(NiDebugLines& kLines) const {
    NiProperty::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiZBufferProperty"));
    NiAppendDebugLine(kLines, NiDebugLineBool("m_bZTest", GetZBufferTest()));
    NiAppendDebugLine(kLines, NiDebugLineBool("m_bZWrite", GetZBufferWrite()));
}
