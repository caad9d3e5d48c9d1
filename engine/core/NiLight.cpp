// NiLight: colours, dimmer, record, equality and debug lines shared by every light.
#include "engine/core/NiLight.h"

#include <utility>

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiLight, NiDynamicEffect)
NI_IMPLEMENT_ABSTRACT_LOADER(NiLight)

NiLight::NiLight() = default;
NiLight::~NiLight() = default;

NiObject* NiLight::CreateCopy() { return nullptr; }

void NiLight::CopyMembers(NiLight* pkCopy) {
    NiDynamicEffect::CopyMembers(pkCopy);
    pkCopy->m_fDimmer = m_fDimmer;
    pkCopy->m_amb = m_amb;
    pkCopy->m_diff = m_diff;
    pkCopy->m_spec = m_spec;
}

void NiLight::ReadFromStream(NiStream& kStream) {
    NiDynamicEffect::ReadFromStream(kStream);
    kStream.ReadFloat(m_fDimmer);
    m_amb.ReadFromStream(kStream);
    m_diff.ReadFromStream(kStream);
    m_spec.ReadFromStream(kStream);
}

void NiLight::WriteToStream(NiStream& kStream) const {
    NiDynamicEffect::WriteToStream(kStream);
    kStream.WriteFloat(m_fDimmer);
    m_amb.WriteToStream(kStream);
    m_diff.WriteToStream(kStream);
    m_spec.WriteToStream(kStream);
}

bool NiLight::IsEqualTo(const NiObject* pkOther) const {
    if (!NiDynamicEffect::IsEqualTo(pkOther)) return false;
    const NiLight* pkLight = NiCastTo<NiLight>(pkOther);
    return pkLight && m_fDimmer == pkLight->m_fDimmer && m_amb == pkLight->m_amb &&
           m_diff == pkLight->m_diff && m_spec == pkLight->m_spec;
}

void NiLight::AppendDebugStrings(NiDebugLines& kLines) const {
    NiDynamicEffect::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiLight"));
    NiAppendDebugLine(kLines, NiDebugLineFloat("m_fDimmer", m_fDimmer));
    for (auto [pcName, pkColour] : {std::pair{"m_amb", &m_amb}, std::pair{"m_diff", &m_diff},
                                    std::pair{"m_spec", &m_spec}}) {
        NiAppendDebugLine(kLines, NiDebugLineFormat("%s = (%5.3f,%5.3f,%5.3f)", pcName,
                                                    pkColour->r, pkColour->g, pkColour->b));
    }
}
