// NiFogProperty: default, record, copy, equality, debug lines.
#include "engine/core/NiFogProperty.h"

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiDebugLineEnum.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiFogProperty, NiProperty)
NI_IMPLEMENT_CONCRETE_LOADER(NiFogProperty)

namespace {
const char* const s_apcFunctionNames[] = {"FOG_Z_LINEAR", "FOG_RANGE_SQ", "FOG_VERTEX_ALPHA"};
}

NiFogProperty::NiFogProperty() {
    SetFlagBit(false, FOG_BIT);
    SetFogFunction(FOG_Z_LINEAR);
}

NiRef<NiFogProperty> NiFogProperty::GetDefault() {
    static NiRef<NiFogProperty> s_spDefault(new NiFogProperty);
    return s_spDefault;
}

NiProperty* NiFogProperty::GetDefaultProperty() { return GetDefault(); }

NiObject* NiFogProperty::CreateCopy() {
    if (NiObject* pkDone = LookupCopy()) return pkDone;
    NiFogProperty* pkCopy = new NiFogProperty;
    CopyMembers(pkCopy);
    return pkCopy;
}

void NiFogProperty::CopyMembers(NiFogProperty* pkCopy) {
    NiProperty::CopyMembers(pkCopy);
    pkCopy->m_fDepth = m_fDepth;
    pkCopy->m_color = m_color;
}

void NiFogProperty::ReadFromStream(NiStream& kStream) {
    NiProperty::ReadFromStream(kStream);
    kStream.ReadFloat(m_fDepth);
    m_color.ReadFromStream(kStream);
}

void NiFogProperty::WriteToStream(NiStream& kStream) const {
    NiProperty::WriteToStream(kStream);
    kStream.WriteFloat(m_fDepth);
    m_color.WriteToStream(kStream);
}

bool NiFogProperty::IsEqualTo(const NiObject* pkOther) const {
    if (!NiProperty::IsEqualTo(pkOther)) return false;
    const NiFogProperty* pkFog = NiCastTo<NiFogProperty>(pkOther);
    return pkFog && pkFog->GetFog() == GetFog() && pkFog->m_fDepth == m_fDepth &&
           pkFog->GetFogFunction() == GetFogFunction() && pkFog->m_color.r == m_color.r &&
           pkFog->m_color.g == m_color.g && pkFog->m_color.b == m_color.b;
}

void NiFogProperty::AppendDebugStrings(NiDebugLines& kLines) const {
    NiProperty::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiFogProperty"));
    NiAppendDebugLine(kLines, NiDebugLineBool("m_bFog", GetFog()));
    NiAppendDebugLine(kLines, NiDebugLineFloat("m_fDepth", m_fDepth));
    NiAppendDebugLine(kLines, NiDebugLineEnum("m_uiFunc", GetFogFunction(), s_apcFunctionNames));
    NiAppendDebugLine(kLines, m_color.FormatDebugLine("m_color"));
}
