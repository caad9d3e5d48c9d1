// NiVertexColorProperty: default, record, copy, equality, debug lines.
#include "engine/core/NiVertexColorProperty.h"

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiDebugLineEnum.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiVertexColorProperty, NiProperty)
NI_IMPLEMENT_CONCRETE_LOADER(NiVertexColorProperty)

namespace {
const char* const s_apcSourceNames[] = {"SOURCE_IGNORE", "SOURCE_EMISSIVE", "SOURCE_AMB_DIFF"};
const char* const s_apcLightingNames[] = {"LIGHTING_E", "LIGHTING_E_A_D"};
}  // namespace

NiVertexColorProperty::NiVertexColorProperty() = default;

NiRef<NiVertexColorProperty> NiVertexColorProperty::GetDefault() {
    static NiRef<NiVertexColorProperty> s_spDefault(new NiVertexColorProperty);
    return s_spDefault;
}

NiProperty* NiVertexColorProperty::GetDefaultProperty() { return GetDefault(); }

NiObject* NiVertexColorProperty::CreateCopy() {
    if (NiObject* pkDone = LookupCopy()) return pkDone;
    NiVertexColorProperty* pkCopy = new NiVertexColorProperty;
    CopyMembers(pkCopy);
    return pkCopy;
}

void NiVertexColorProperty::CopyMembers(NiVertexColorProperty* pkCopy) {
    NiProperty::CopyMembers(pkCopy);
    pkCopy->m_eSource = m_eSource;
    pkCopy->m_eLighting = m_eLighting;
}

void NiVertexColorProperty::ReadFromStream(NiStream& kStream) {
    NiProperty::ReadFromStream(kStream);
    uint32_t uiSource = 0, uiLighting = 0;
    kStream.ReadUInt32(uiSource);
    kStream.ReadUInt32(uiLighting);
    m_eSource = static_cast<SourceVertexMode>(uiSource);
    m_eLighting = static_cast<LightingMode>(uiLighting);
}

void NiVertexColorProperty::WriteToStream(NiStream& kStream) const {
    NiProperty::WriteToStream(kStream);
    kStream.WriteUInt32(m_eSource);
    kStream.WriteUInt32(m_eLighting);
}

bool NiVertexColorProperty::IsEqualTo(const NiObject* pkOther) const {
    if (!NiProperty::IsEqualTo(pkOther)) return false;
    const NiVertexColorProperty* pkV = NiCastTo<NiVertexColorProperty>(pkOther);
    return pkV && pkV->m_eSource == m_eSource && pkV->m_eLighting == m_eLighting;
}

void NiVertexColorProperty::AppendDebugStrings(NiDebugLines& kLines) const {
    NiProperty::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiVertexColorProperty"));
    NiAppendDebugLine(kLines, NiDebugLineEnum("m_eSource", m_eSource, s_apcSourceNames));
    NiAppendDebugLine(kLines, NiDebugLineEnum("m_eLighting", m_eLighting, s_apcLightingNames));
}
