// NiMaterialColorController: clamped key colour into the target, record, copy, equality.
#include "engine/animation/NiMaterialColorController.h"

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiRgb.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiMaterialColorController, NiTimeController)
NI_IMPLEMENT_CONCRETE_LOADER(NiMaterialColorController)

namespace {

constexpr uint32_t DATA_LINK_FIELD = NiTimeController::LINK_FIELD_COUNT;
// Bits 4 to 6 carry the class's colour choice.
constexpr uint16_t CHOICE_BITS = 0x0070;

float Clamp01(float f) { return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f); }

}  // namespace

NiMaterialColorController::NiMaterialColorController() = default;
NiMaterialColorController::~NiMaterialColorController() = default;

void NiMaterialColorController::SetPosData(NiPosData* pkData) {
    m_spPosData = pkData;
    m_uiLastIdx = 0;
}

bool NiMaterialColorController::AcceptsTarget(NiObjectNET* pkObject) {
    return NiCastTo<NiMaterialProperty>(pkObject) != nullptr;
}

NiObject* NiMaterialColorController::CreateCopy() {
    auto* pkCopy = new NiMaterialColorController;
    CopyMembers(pkCopy);
    pkCopy->m_spPosData = m_spPosData;
    return pkCopy;
}

void NiMaterialColorController::ReadFromStream(NiStream& kStream) {
    NiTimeController::ReadFromStream(kStream);
    uint32_t uiData = 0;
    kStream.ReadLinkId(uiData);
    if (NiLinkRecord* pkRecord = kStream.GetCurrentLinkRecord()) {
        pkRecord->SetLinkId(DATA_LINK_FIELD, uiData);
    }
}

void NiMaterialColorController::ResolveLinks(NiStream& kStream) {
    NiTimeController::ResolveLinks(kStream);
    SetPosData(kStream.LookupLinkField<NiPosData>(DATA_LINK_FIELD));
}

bool NiMaterialColorController::CollectForWrite(NiStream& kStream) {
    if (!NiTimeController::CollectForWrite(kStream)) return false;
    if (m_spPosData) m_spPosData->CollectForWrite(kStream);
    return true;
}

void NiMaterialColorController::WriteToStream(NiStream& kStream) const {
    NiTimeController::WriteToStream(kStream);
    kStream.WriteLinkId(m_spPosData);
}

bool NiMaterialColorController::IsEqualTo(const NiObject* pkOther) const {
    if (!NiTimeController::IsEqualTo(pkOther)) return false;
    const auto* pkController = NiCastTo<NiMaterialColorController>(pkOther);
    if (!pkController) return false;
    if ((GetFlags() & CHOICE_BITS) != (pkController->GetFlags() & CHOICE_BITS)) return false;
    const NiPosData* pkA = m_spPosData;
    const NiPosData* pkB = pkController->m_spPosData;
    if (!pkA || !pkB) return !pkA && !pkB;
    return pkA->IsEqualTo(pkB);
}

void NiMaterialColorController::AppendDebugStrings(NiDebugLines& kLines) const {
    NiTimeController::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiMaterialColorController"));
    const NiPosData* pkData = m_spPosData;
    NiAppendDebugLine(kLines, NiDebugLineUInt("m_uiNumKeys", pkData ? pkData->GetNumKeys() : 0));
}

void NiMaterialColorController::AdvanceTo(float fTime) {
    if (!IsActive() || fTime == GetLastTime()) return;
    // Evaluation needs a key: without one nothing changes.
    if (!m_spPosData || m_spPosData->GetNumKeys() == 0) return;
    const float fKeyTime = ComputeLocalTime(fTime);
    const NiVec3 kValue = NiPosKeyTable::Evaluate(fKeyTime, m_spPosData->GetKeys(),
                                                  m_spPosData->GetKeyType(),
                                                  m_spPosData->GetNumKeys(), m_uiLastIdx);
    const NiRgb kColor(Clamp01(kValue.x), Clamp01(kValue.y), Clamp01(kValue.z));
    NiMaterialProperty* pkTarget = NiCastTo<NiMaterialProperty>(GetTarget());
    if (!pkTarget) return;
    switch (GetField()) {
        case AMB: pkTarget->SetAmbientColor(kColor); break;
        case DIFF: pkTarget->SetDiffuseColor(kColor); break;
        case SPECULAR: pkTarget->SetSpecularColor(kColor); break;
        case SELF_ILLUM: pkTarget->SetEmittance(kColor); break;
        default: return;  // values 4 to 7 drive nothing
    }
    pkTarget->SetChanged(true);
}
