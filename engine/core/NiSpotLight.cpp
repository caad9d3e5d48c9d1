// NiSpotLight: cone direction, world update, record, copy, equality, debug lines.
#include "engine/core/NiSpotLight.h"

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiSpotLight, NiPointLight)
NI_IMPLEMENT_CONCRETE_LOADER(NiSpotLight)

NiSpotLight::NiSpotLight() = default;

NiSpotLight::~NiSpotLight() { ForgetInRenderers(this); }

void NiSpotLight::UpdateWorldTransform() {
    NiPointLight::UpdateWorldTransform();
    m_wDir = m_worldRotate.GetColumn(0);
    ++revision;
}

NiObject* NiSpotLight::CreateCopy() { return MakeLightCopy<NiSpotLight>(); }

void NiSpotLight::CopyMembers(NiSpotLight* pkCopy) {
    NiPointLight::CopyMembers(pkCopy);
    pkCopy->m_wDir = m_wDir;
    pkCopy->m_fSpotAngle = m_fSpotAngle;
    pkCopy->m_fSpotExponent = m_fSpotExponent;
}

void NiSpotLight::ReadFromStream(NiStream& kStream) {
    NiPointLight::ReadFromStream(kStream);
    kStream.ReadFloat(m_fSpotAngle);
    kStream.ReadFloat(m_fSpotExponent);
}

void NiSpotLight::WriteToStream(NiStream& kStream) const {
    NiPointLight::WriteToStream(kStream);
    kStream.WriteFloat(m_fSpotAngle);
    kStream.WriteFloat(m_fSpotExponent);
}

bool NiSpotLight::IsEqualTo(const NiObject* pkOther) const {
    if (!NiPointLight::IsEqualTo(pkOther)) return false;
    const NiSpotLight* pkLight = NiCastTo<NiSpotLight>(pkOther);
    return pkLight && m_fSpotAngle == pkLight->m_fSpotAngle &&
           m_fSpotExponent == pkLight->m_fSpotExponent;
}

void NiSpotLight::AppendDebugStrings(NiDebugLines& kLines) const {
    NiPointLight::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiSpotLight"));
    NiAppendDebugLine(kLines, NiDebugLineFormat("m_wDir = (%f,%f,%f)", m_wDir.x, m_wDir.y, m_wDir.z));
    NiAppendDebugLine(kLines, NiDebugLineFloat("m_fSpotAngle", m_fSpotAngle));
    NiAppendDebugLine(kLines, NiDebugLineFloat("m_fSpotExponent", m_fSpotExponent));
}
