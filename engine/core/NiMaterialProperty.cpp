// NiMaterialProperty: defaults and serial numbers, record with the shininess guard, copy,
// equality, debug lines; the property state's hand-over of the material to the renderer.
#include "engine/core/NiMaterialProperty.h"

#include <cmath>

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiMaterialProperty, NiProperty)
NI_IMPLEMENT_CONCRETE_LOADER(NiMaterialProperty)

uint32_t NiMaterialProperty::NextIndex = 1;

NiMaterialProperty::NiMaterialProperty() : m_uiMaterialIndex(NextIndex++) { SetChanged(true); }

NiRef<NiMaterialProperty> NiMaterialProperty::GetDefault() {
    static NiRef<NiMaterialProperty> s_spDefault(new NiMaterialProperty);
    return s_spDefault;
}

NiProperty* NiMaterialProperty::GetDefaultProperty() { return GetDefault(); }

NiObject* NiMaterialProperty::CreateCopy() {
    if (NiObject* pkDone = LookupCopy()) return pkDone;
    NiMaterialProperty* pkCopy = new NiMaterialProperty;
    CopyMembers(pkCopy);
    return pkCopy;
}

void NiMaterialProperty::CopyMembers(NiMaterialProperty* pkCopy) {
    // The whole flags word travels, so the copy's changed bit is the source's.
    NiProperty::CopyMembers(pkCopy);
    pkCopy->m_amb = m_amb;
    pkCopy->m_diff = m_diff;
    pkCopy->m_spec = m_spec;
    pkCopy->m_emit = m_emit;
    pkCopy->m_fShine = m_fShine;
    pkCopy->m_fAlpha = m_fAlpha;
}

void NiMaterialProperty::ReadFromStream(NiStream& kStream) {
    NiProperty::ReadFromStream(kStream);
    m_amb.ReadFromStream(kStream);
    m_diff.ReadFromStream(kStream);
    m_spec.ReadFromStream(kStream);
    m_emit.ReadFromStream(kStream);
    kStream.ReadFloat(m_fShine);
    kStream.ReadFloat(m_fAlpha);
    // "Not above 1" includes NaN, which fails every comparison.
    if (!(m_fShine > MIN_SHINE)) m_fShine = DEFAULT_SHINE;
}

void NiMaterialProperty::WriteToStream(NiStream& kStream) const {
    NiProperty::WriteToStream(kStream);
    m_amb.WriteToStream(kStream);
    m_diff.WriteToStream(kStream);
    m_spec.WriteToStream(kStream);
    m_emit.WriteToStream(kStream);
    kStream.WriteFloat(m_fShine);
    kStream.WriteFloat(m_fAlpha);
}

bool NiMaterialProperty::IsEqualTo(const NiObject* pkOther) const {
    if (!NiProperty::IsEqualTo(pkOther)) return false;
    const NiMaterialProperty* pkMat = NiCastTo<NiMaterialProperty>(pkOther);
    return pkMat && m_amb == pkMat->m_amb && m_diff == pkMat->m_diff &&
           m_spec == pkMat->m_spec && m_emit == pkMat->m_emit &&
           m_fShine == pkMat->m_fShine && m_fAlpha == pkMat->m_fAlpha;
}

void NiMaterialProperty::AppendDebugStrings(NiDebugLines& kLines) const {
    NiProperty::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiMaterialProperty"));
    NiAppendDebugLine(kLines, m_amb.FormatDebugLine("m_amb"));
    NiAppendDebugLine(kLines, m_diff.FormatDebugLine("m_diff"));
    NiAppendDebugLine(kLines, m_spec.FormatDebugLine("m_spec"));
    NiAppendDebugLine(kLines, m_emit.FormatDebugLine("m_emit"));
    NiAppendDebugLine(kLines, NiDebugLineFloat("m_fShine", m_fShine));
    NiAppendDebugLine(kLines, NiDebugLineFloat("m_fAlpha", m_fAlpha));
}

NiMaterialProperty* NiPropertyState::GetMaterial() {
    NiMaterialProperty* pkMaterial = static_cast<NiMaterialProperty*>(GetProperty(NiProperty::MATERIAL));
    if (pkMaterial && pkMaterial->IsChanged()) {
        pkMaterial->SetChanged(false);
        pkMaterial->IncrementRevision();
    }
    return pkMaterial;
}
