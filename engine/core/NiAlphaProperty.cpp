// NiAlphaProperty: blending and alpha-test settings, record, copy, equality, debug lines.
#include "engine/core/NiAlphaProperty.h"

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiDebugLineEnum.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiAlphaProperty, NiProperty)
NI_IMPLEMENT_CONCRETE_LOADER(NiAlphaProperty)

namespace {
const char* const s_apcBlendNames[] = {
    "ALPHA_ONE",          "ALPHA_ZERO",       "ALPHA_SRCCOLOR",     "ALPHA_INVSRCCOLOR",
    "ALPHA_DESTCOLOR",    "ALPHA_INVDESTCOLOR", "ALPHA_SRCALPHA",   "ALPHA_INVSRCALPHA",
    "ALPHA_DESTALPHA",    "ALPHA_INVDESTALPHA", "ALPHA_SRCALPHASAT"};
}

NiAlphaProperty::NiAlphaProperty() {
    SetFlagBit(false, ALPHA_BLEND_BIT);
    SetSrcBlendMode(ALPHA_SRCALPHA);
    SetDestBlendMode(ALPHA_INVSRCALPHA);
    SetFlagBit(false, ALPHA_TEST_BIT);
    SetTestMode(TEST_ALWAYS);
}

NiRef<NiAlphaProperty> NiAlphaProperty::GetDefault() {
    static NiRef<NiAlphaProperty> s_spDefault(new NiAlphaProperty);
    return s_spDefault;
}

NiProperty* NiAlphaProperty::GetDefaultProperty() { return GetDefault(); }

NiObject* NiAlphaProperty::CreateCopy() {
    if (NiObject* pkDone = LookupCopy()) return pkDone;
    NiAlphaProperty* pkCopy = new NiAlphaProperty;
    CopyMembers(pkCopy);
    return pkCopy;
}

void NiAlphaProperty::CopyMembers(NiAlphaProperty* pkCopy) {
    NiProperty::CopyMembers(pkCopy);
    pkCopy->m_ucTestThreshold = m_ucTestThreshold;
}

void NiAlphaProperty::ReadFromStream(NiStream& kStream) {
    NiProperty::ReadFromStream(kStream);
    kStream.ReadUInt8(m_ucTestThreshold);
}

void NiAlphaProperty::WriteToStream(NiStream& kStream) const {
    NiProperty::WriteToStream(kStream);
    kStream.WriteUInt8(m_ucTestThreshold);
}

bool NiAlphaProperty::IsEqualTo(const NiObject* pkOther) const {
    if (!NiProperty::IsEqualTo(pkOther)) return false;
    const NiAlphaProperty* pkAlpha = NiCastTo<NiAlphaProperty>(pkOther);
    return pkAlpha && ((GetFlags() ^ pkAlpha->GetFlags()) & COMPARED_BITS) == 0 &&
           m_ucTestThreshold == pkAlpha->m_ucTestThreshold;
}

void NiAlphaProperty::AppendDebugStrings(NiDebugLines& kLines) const {
    NiProperty::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiAlphaProperty"));
    NiAppendDebugLine(kLines, NiDebugLineBool("m_bAlpha", GetAlphaBlending()));
    NiAppendDebugLine(kLines, NiDebugLineEnum("m_destBlend", GetDestBlendMode(), s_apcBlendNames));
}
