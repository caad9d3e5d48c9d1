// NiFloatController: float-data link, value evaluation, copy, record, equality, debug lines.
#include "engine/animation/NiFloatController.h"

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiFloatController, NiTimeController)
NI_IMPLEMENT_ABSTRACT_LOADER(NiFloatController)

namespace {
constexpr uint32_t DATA_LINK_FIELD = NiTimeController::LINK_FIELD_COUNT;
}

NiFloatController::NiFloatController() = default;
NiFloatController::~NiFloatController() = default;

void NiFloatController::SetFloatData(NiFloatData* pkData) {
    m_spFloatData = pkData;
    m_uiLastIdx = 0;
}

void NiFloatController::GetKeys(uint32_t& ruiNumKeys, uint32_t& reType,
                                NiFloatKey**& rppkKeys) const {
    if (!m_spFloatData) {
        ruiNumKeys = 0, reType = 0, rppkKeys = nullptr;
        return;
    }
    ruiNumKeys = m_spFloatData->GetNumKeys();
    reType = m_spFloatData->GetKeyType();
    rppkKeys = m_spFloatData->GetKeys();
}

bool NiFloatController::EvaluateAt(float fTime, float& rfValue) {
    if (!IsActive() || fTime == GetLastTime() || !GetTarget()) return false;
    uint32_t uiNumKeys = 0, eType = 0;
    NiFloatKey** ppkKeys = nullptr;
    GetKeys(uiNumKeys, eType, ppkKeys);
    if (uiNumKeys == 0) return false;
    const float fKeyTime = ComputeLocalTime(fTime);
    rfValue = NiFloatKeyTable::Evaluate(fKeyTime, ppkKeys, eType, uiNumKeys, m_uiLastIdx);
    return true;
}

NiObject* NiFloatController::CreateCopy() { return nullptr; }

void NiFloatController::CopyMembers(NiFloatController* pkCopy) const {
    NiTimeController::CopyMembers(pkCopy);
    pkCopy->m_spFloatData = m_spFloatData;
}

void NiFloatController::ReadFromStream(NiStream& kStream) {
    NiTimeController::ReadFromStream(kStream);
    uint32_t uiData = 0;
    kStream.ReadLinkId(uiData);
    if (NiLinkRecord* pkRecord = kStream.GetCurrentLinkRecord()) {
        pkRecord->SetLinkId(DATA_LINK_FIELD, uiData);
    }
}

void NiFloatController::ResolveLinks(NiStream& kStream) {
    NiTimeController::ResolveLinks(kStream);
    SetFloatData(kStream.LookupLinkField<NiFloatData>(DATA_LINK_FIELD));
}

bool NiFloatController::CollectForWrite(NiStream& kStream) {
    if (!NiTimeController::CollectForWrite(kStream)) return false;
    if (m_spFloatData) m_spFloatData->CollectForWrite(kStream);
    return true;
}

void NiFloatController::WriteToStream(NiStream& kStream) const {
    NiTimeController::WriteToStream(kStream);
    kStream.WriteLinkId(m_spFloatData);
}

bool NiFloatController::IsEqualTo(const NiObject* pkOther) const {
    if (!NiTimeController::IsEqualTo(pkOther)) return false;
    const auto* pkController = NiCastTo<NiFloatController>(pkOther);
    if (!pkController) return false;
    const NiFloatData* pkA = m_spFloatData;
    const NiFloatData* pkB = pkController->m_spFloatData;
    if (!pkA || !pkB) return !pkA && !pkB;
    return pkA->IsEqualTo(pkB);
}

void NiFloatController::AppendDebugStrings(NiDebugLines& kLines) const {
    NiTimeController::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader(GetClassName()));
}
