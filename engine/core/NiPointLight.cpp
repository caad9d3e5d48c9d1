// NiPointLight: attenuation, world update, record, copy, equality, debug lines.
#include "engine/core/NiPointLight.h"

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiPointLight, NiLight)
NI_IMPLEMENT_CONCRETE_LOADER(NiPointLight)

NiPointLight::NiPointLight() = default;

NiPointLight::~NiPointLight() { ForgetInRenderers(this); }

void NiPointLight::UpdateWorldTransform() {
    NiLight::UpdateWorldTransform();
    ++revision;
}

NiObject* NiPointLight::CreateCopy() { return MakeLightCopy<NiPointLight>(); }

void NiPointLight::CopyMembers(NiPointLight* pkCopy) {
    NiLight::CopyMembers(pkCopy);
    pkCopy->m_fAtten0 = m_fAtten0;
    pkCopy->m_fAtten1 = m_fAtten1;
    pkCopy->m_fAtten2 = m_fAtten2;
}

void NiPointLight::ReadFromStream(NiStream& kStream) {
    NiLight::ReadFromStream(kStream);
    kStream.ReadFloat(m_fAtten0);
    kStream.ReadFloat(m_fAtten1);
    kStream.ReadFloat(m_fAtten2);
}

void NiPointLight::WriteToStream(NiStream& kStream) const {
    NiLight::WriteToStream(kStream);
    kStream.WriteFloat(m_fAtten0);
    kStream.WriteFloat(m_fAtten1);
    kStream.WriteFloat(m_fAtten2);
}

bool NiPointLight::IsEqualTo(const NiObject* pkOther) const {
    if (!NiLight::IsEqualTo(pkOther)) return false;
    const NiPointLight* pkLight = NiCastTo<NiPointLight>(pkOther);
    return pkLight && m_fAtten0 == pkLight->m_fAtten0 && m_fAtten1 == pkLight->m_fAtten1 &&
           m_fAtten2 == pkLight->m_fAtten2;
}

void NiPointLight::AppendDebugStrings(NiDebugLines& kLines) const {
    NiLight::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiPointLight"));
    NiAppendDebugLine(kLines, NiDebugLineFloat("m_fAtten0", m_fAtten0));
    NiAppendDebugLine(kLines, NiDebugLineFloat("m_fAtten1", m_fAtten1));
    NiAppendDebugLine(kLines, NiDebugLineFloat("m_fAtten2", m_fAtten2));
}
