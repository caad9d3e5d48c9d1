// NiKeyframeController: keyframe playback onto a local transform, key-time range, copy,
// stream record, equality and debug lines.
#include "engine/animation/NiKeyframeController.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/core/NiAVObject.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiKeyframeController, NiTimeController)
NI_IMPLEMENT_CONCRETE_LOADER(NiKeyframeController)

namespace {

constexpr uint32_t DATA_LINK_FIELD = NiTimeController::LINK_FIELD_COUNT;

template <class TKey>
void WidenRange(TKey* const* ppkKeys, uint32_t uiNumKeys, float& rfLo, float& rfHi) {
    if (!ppkKeys || uiNumKeys == 0) return;
    rfLo = std::min(rfLo, ppkKeys[0]->m_fTime);
    rfHi = std::max(rfHi, ppkKeys[uiNumKeys - 1]->m_fTime);
}

}  // namespace

NiKeyframeController::NiKeyframeController() = default;
NiKeyframeController::~NiKeyframeController() = default;

void NiKeyframeController::SetKeyframeData(NiKeyframeData* pkData) {
    m_spKeyframeData = pkData;
    m_uiLastRotIdx = m_uiLastPosIdx = m_uiLastScaleIdx = 0;
}

void NiKeyframeController::SetRotationKeys(NiRotKey** ppkKeys, uint32_t uiNumKeys,
                                           uint32_t eType, bool bRecompute) {
    if (!m_spKeyframeData) m_spKeyframeData = new NiKeyframeData;
    m_spKeyframeData->SetRotationKeys(ppkKeys, uiNumKeys, eType);
    m_uiLastRotIdx = 0;
    if (bRecompute) RecomputeKeyTimeRange();
}

void NiKeyframeController::SetPositionKeys(NiPosKey** ppkKeys, uint32_t uiNumKeys,
                                           uint32_t eType, bool bRecompute) {
    if (!m_spKeyframeData) m_spKeyframeData = new NiKeyframeData;
    m_spKeyframeData->SetPositionKeys(ppkKeys, uiNumKeys, eType);
    m_uiLastPosIdx = 0;
    if (bRecompute) RecomputeKeyTimeRange();
}

void NiKeyframeController::RecomputeKeyTimeRange() {
    float fLo = FLT_MAX;
    float fHi = -FLT_MAX;
    if (const NiKeyframeData* pkData = m_spKeyframeData) {
        NiRotKey** ppkRot = pkData->GetRotKeys();
        const uint32_t uiNumRot = pkData->GetNumRotKeys();
        if (pkData->GetRotKeyType() == NiAnimationKey::KEY_EULER) {
            // The first Euler record stands for the whole rotation (it is the only one
            // played); its own time says nothing, its axes carry the keys.
            if (ppkRot && uiNumRot > 0) {
                const auto* pkEuler = static_cast<const NiEulerRotKey*>(ppkRot[0]);
                for (const NiFloatKeySequence& kAxis : pkEuler->m_akAxes) {
                    WidenRange(kAxis.GetKeys(), kAxis.GetNumKeys(), fLo, fHi);
                }
            }
        } else {
            WidenRange(ppkRot, uiNumRot, fLo, fHi);
        }
        WidenRange(pkData->GetPosKeys(), pkData->GetNumPosKeys(), fLo, fHi);
        WidenRange(pkData->GetScaleKeys(), pkData->GetNumScaleKeys(), fLo, fHi);
    }
    SetKeyTimes(fLo, fHi);
}

void NiKeyframeController::AdvanceTo(float fTime) {
    if (!IsActive() || fTime == GetLastTime()) return;
    NiAVObject* pkTarget = NiCastTo<NiAVObject>(GetTarget());
    if (!pkTarget) return;
    const float fKeyTime = ComputeLocalTime(fTime);
    NiKeyframeData* pkData = m_spKeyframeData;
    if (!pkData) return;

    if (pkData->GetNumRotKeys() > 0) {
        const NiQuat kRot = NiRotKeyTable::Evaluate(fKeyTime, pkData->GetRotKeys(),
                                                    pkData->GetRotKeyType(),
                                                    pkData->GetNumRotKeys(), m_uiLastRotIdx);
        pkTarget->m_localRotate = kRot.ToRotation();
    }
    if (pkData->GetNumPosKeys() > 0) {
        pkTarget->m_localTranslate =
            NiPosKeyTable::Evaluate(fKeyTime, pkData->GetPosKeys(), pkData->GetPosKeyType(),
                                    pkData->GetNumPosKeys(), m_uiLastPosIdx);
    }
    if (pkData->GetNumScaleKeys() > 0) {
        const float fScale =
            NiFloatKeyTable::Evaluate(fKeyTime, pkData->GetScaleKeys(), pkData->GetScaleKeyType(),
                                      pkData->GetNumScaleKeys(), m_uiLastScaleIdx);
        pkTarget->m_fLocalScale = std::fabs(fScale);
    }
}

bool NiKeyframeController::AcceptsTarget(NiObjectNET* pkObject) {
    return NiCastTo<NiAVObject>(pkObject) != nullptr;
}

NiObject* NiKeyframeController::CreateCopy() {
    auto* pkCopy = new NiKeyframeController;
    CopyMembers(pkCopy);
    pkCopy->m_spKeyframeData = m_spKeyframeData;
    pkCopy->RecomputeKeyTimeRange();
    return pkCopy;
}

void NiKeyframeController::ReadFromStream(NiStream& kStream) {
    NiTimeController::ReadFromStream(kStream);
    uint32_t uiData = 0;
    kStream.ReadLinkId(uiData);
    if (NiLinkRecord* pkRecord = kStream.GetCurrentLinkRecord()) {
        pkRecord->SetLinkId(DATA_LINK_FIELD, uiData);
    }
}

void NiKeyframeController::ResolveLinks(NiStream& kStream) {
    NiTimeController::ResolveLinks(kStream);
    SetKeyframeData(kStream.LookupLinkField<NiKeyframeData>(DATA_LINK_FIELD));
}

bool NiKeyframeController::CollectForWrite(NiStream& kStream) {
    if (!NiTimeController::CollectForWrite(kStream)) return false;
    if (m_spKeyframeData) m_spKeyframeData->CollectForWrite(kStream);
    return true;
}

void NiKeyframeController::WriteToStream(NiStream& kStream) const {
    NiTimeController::WriteToStream(kStream);
    kStream.WriteLinkId(m_spKeyframeData);
}

bool NiKeyframeController::IsEqualTo(const NiObject* pkOther) const {
    if (!NiTimeController::IsEqualTo(pkOther)) return false;
    const auto* pkController = NiCastTo<NiKeyframeController>(pkOther);
    if (!pkController) return false;
    const NiKeyframeData* pkA = m_spKeyframeData;
    const NiKeyframeData* pkB = pkController->m_spKeyframeData;
    if (!pkA || !pkB) return !pkA && !pkB;
    return pkA->IsEqualTo(pkB);
}

void NiKeyframeController::AppendDebugStrings(NiDebugLines& kLines) const {
    NiTimeController::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiKeyframeController"));
}
