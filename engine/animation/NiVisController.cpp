// NiVisController: visibility keys onto the application-culled flag; record and copy.
#include "engine/animation/NiVisController.h"

#include "engine/core/NiAVObject.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiVisController, NiTimeController)
NI_IMPLEMENT_CONCRETE_LOADER(NiVisController)

namespace {
constexpr uint32_t DATA_LINK_FIELD = NiTimeController::LINK_FIELD_COUNT;
}

NiVisController::NiVisController() = default;
NiVisController::~NiVisController() = default;

void NiVisController::SetVisData(NiVisData* pkData) {
    m_spVisData = pkData;
    m_uiLastIdx = 0;
}

void NiVisController::AdvanceTo(float fTime) {
    if (!IsActive() || fTime == GetLastTime()) return;
    NiAVObject* pkObject = NiCastTo<NiAVObject>(GetTarget());
    if (!pkObject || !m_spVisData || m_spVisData->GetNumKeys() == 0) return;
    const float fKeyTime = ComputeLocalTime(fTime);
    const bool bVisible = EvaluateVisKeys(fKeyTime, m_spVisData->GetKeys(),
                                          m_spVisData->GetNumKeys(), m_uiLastIdx);
    pkObject->SetAppCulledFlag(!bVisible);
}

bool NiVisController::AcceptsTarget(NiObjectNET* pkObject) {
    return NiCastTo<NiAVObject>(pkObject) != nullptr;
}

NiObject* NiVisController::CreateCopy() {
    auto* pkCopy = new NiVisController;
    CopyMembers(pkCopy);
    pkCopy->m_spVisData = m_spVisData;
    return pkCopy;
}

void NiVisController::ReadFromStream(NiStream& kStream) {
    NiTimeController::ReadFromStream(kStream);
    uint32_t uiData = 0;
    kStream.ReadLinkId(uiData);
    if (NiLinkRecord* pkRecord = kStream.GetCurrentLinkRecord()) {
        pkRecord->SetLinkId(DATA_LINK_FIELD, uiData);
    }
}

void NiVisController::ResolveLinks(NiStream& kStream) {
    NiTimeController::ResolveLinks(kStream);
    SetVisData(kStream.LookupLinkField<NiVisData>(DATA_LINK_FIELD));
}

bool NiVisController::CollectForWrite(NiStream& kStream) {
    if (!NiTimeController::CollectForWrite(kStream)) return false;
    if (m_spVisData) m_spVisData->CollectForWrite(kStream);
    return true;
}

void NiVisController::WriteToStream(NiStream& kStream) const {
    NiTimeController::WriteToStream(kStream);
    kStream.WriteLinkId(m_spVisData);
}

bool NiVisController::IsEqualTo(const NiObject* pkOther) const {
    if (!NiTimeController::IsEqualTo(pkOther)) return false;
    const auto* pkController = NiCastTo<NiVisController>(pkOther);
    if (!pkController) return false;
    const NiVisData* pkA = m_spVisData;
    const NiVisData* pkB = pkController->m_spVisData;
    if (!pkA || !pkB) return !pkA && !pkB;
    return pkA->IsEqualTo(pkB);
}

void NiVisController::AppendDebugStrings(NiDebugLines& kLines) const {
    NiTimeController::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiVisController"));
}
