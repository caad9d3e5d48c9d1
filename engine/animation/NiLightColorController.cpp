// NiLightColorController: clamped key colour into the target, record, copy, equality.
#include "engine/animation/NiLightColorController.h"

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiLight.h"
#include "engine/core/NiRgb.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiLightColorController, NiTimeController)
NI_IMPLEMENT_CONCRETE_LOADER(NiLightColorController)

namespace {

constexpr uint32_t DATA_LINK_FIELD = NiTimeController::LINK_FIELD_COUNT;
// Bits 4 to 6 carry the class's colour choice.
constexpr uint16_t CHOICE_BITS = 0x0070;

float Clamp01(float f) { return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f); }

}  // namespace

NiLightColorController::NiLightColorController() = default;
NiLightColorController::~NiLightColorController() = default;

void NiLightColorController::SetPosData(NiPosData* pkData) {
    m_spPosData = pkData;
    m_uiLastIdx = 0;
}

bool NiLightColorController::AcceptsTarget(NiObjectNET* pkObject) {
    return NiCastTo<NiLight>(pkObject) != nullptr;
}

NiObject* NiLightColorController::CreateCopy() {
    auto* pkCopy = new NiLightColorController;
    CopyMembers(pkCopy);
    pkCopy->m_spPosData = m_spPosData;
    return pkCopy;
}

void NiLightColorController::ReadFromStream(NiStream& kStream) {
    NiTimeController::ReadFromStream(kStream);
    uint32_t uiData = 0;
    kStream.ReadLinkId(uiData);
    if (NiLinkRecord* pkRecord = kStream.GetCurrentLinkRecord()) {
        pkRecord->SetLinkId(DATA_LINK_FIELD, uiData);
    }
}

void NiLightColorController::ResolveLinks(NiStream& kStream) {
    NiTimeController::ResolveLinks(kStream);
    SetPosData(kStream.LookupLinkField<NiPosData>(DATA_LINK_FIELD));
}

bool NiLightColorController::CollectForWrite(NiStream& kStream) {
    if (!NiTimeController::CollectForWrite(kStream)) return false;
    if (m_spPosData) m_spPosData->CollectForWrite(kStream);
    return true;
}

void NiLightColorController::WriteToStream(NiStream& kStream) const {
    NiTimeController::WriteToStream(kStream);
    kStream.WriteLinkId(m_spPosData);
}

bool NiLightColorController::IsEqualTo(const NiObject* pkOther) const {
    if (!NiTimeController::IsEqualTo(pkOther)) return false;
    const auto* pkController = NiCastTo<NiLightColorController>(pkOther);
    if (!pkController) return false;
    if ((GetFlags() & CHOICE_BITS) != (pkController->GetFlags() & CHOICE_BITS)) return false;
    const NiPosData* pkA = m_spPosData;
    const NiPosData* pkB = pkController->m_spPosData;
    if (!pkA || !pkB) return !pkA && !pkB;
    return pkA->IsEqualTo(pkB);
}

void NiLightColorController::AppendDebugStrings(NiDebugLines& kLines) const {
    NiTimeController::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiLightColorController"));
    const NiPosData* pkData = m_spPosData;
    NiAppendDebugLine(kLines, NiDebugLineUInt("m_uiNumKeys", pkData ? pkData->GetNumKeys() : 0));
}

void NiLightColorController::AdvanceTo(float fTime) {
    if (!IsActive() || fTime == GetLastTime()) return;
    // Evaluation needs a key: without one nothing changes.
    if (!m_spPosData || m_spPosData->GetNumKeys() == 0) return;
    const float fKeyTime = ComputeLocalTime(fTime);
    const NiVec3 kValue = NiPosKeyTable::Evaluate(fKeyTime, m_spPosData->GetKeys(),
                                                  m_spPosData->GetKeyType(),
                                                  m_spPosData->GetNumKeys(), m_uiLastIdx);
    const NiRgb kColor(Clamp01(kValue.x), Clamp01(kValue.y), Clamp01(kValue.z));
    NiLight* pkTarget = NiCastTo<NiLight>(GetTarget());
    if (!pkTarget) return;
    const NiRgb kBlack(0.0f, 0.0f, 0.0f);
    const bool bAmbient = GetAmbient();
    // One change count per colour written.
    pkTarget->m_amb = bAmbient ? kColor : kBlack;
    ++pkTarget->revision;
    pkTarget->m_diff = bAmbient ? kBlack : kColor;
    ++pkTarget->revision;
    pkTarget->m_spec = bAmbient ? kBlack : kColor;
    ++pkTarget->revision;
}
