// NiTimeController: flags, key-time mapping, target attachment, subtree activation,
// chain copy, stream record, equality and debug lines.
#include "engine/core/NiTimeController.h"

#include <cmath>
#include <cstdio>

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiObjectNET.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiSystem.h"

NI_IMPLEMENT_CLASS(NiTimeController, NiObject)
NI_IMPLEMENT_ABSTRACT_LOADER(NiTimeController)

namespace {

constexpr uint32_t TARGET_LINK_FIELD = 1;
constexpr uint32_t NEXT_LINK_FIELD = 2;
// Anim type and cycle type: the flag bits that equality compares.
constexpr uint16_t COMPARED_FLAG_BITS = 0x0007;

}  // namespace

thread_local const NiTimeController* NiTimeController::ms_pkCollectStep = nullptr;
thread_local const NiTimeController* NiTimeController::ms_pkCopyStep = nullptr;
thread_local const NiTimeController* NiTimeController::ms_pkFinishStep = nullptr;
thread_local const NiTimeController* NiTimeController::ms_pkClearStep = nullptr;

NiTimeController::NiTimeController() = default;

NiTimeController::~NiTimeController() {
    // Free the controllers only this chain holds one at a time (no recursion per link).
    NiRef<NiTimeController> spController = std::move(m_spNext);
    while (spController && spController->GetRefCount() == 1) {
        NiRef<NiTimeController> spNext = std::move(spController->m_spNext);
        spController = std::move(spNext);
    }
}

void NiTimeController::SetFlagField(uint16_t usValue, uint16_t usMask, uint16_t usShift) {
    m_usFlags = static_cast<uint16_t>((m_usFlags & ~(usMask << usShift)) | (usValue << usShift));
}

void NiTimeController::SetFlagBit(bool bOn, uint16_t usBit) {
    if (bOn) m_usFlags = static_cast<uint16_t>(m_usFlags | (1u << usBit));
    else m_usFlags = static_cast<uint16_t>(m_usFlags & ~(1u << usBit));
}

uint32_t NiTimeController::CountChain() const {
    uint32_t uiCount = 0;
    for (const NiTimeController* p = this; p; p = p->m_spNext) ++uiCount;
    return uiCount;
}

void NiTimeController::Activate() {
    SetFlagBit(true, ACTIVE_BIT);
    m_fStartTime = -FLT_MAX;
    m_fLastTime = -FLT_MAX;
}

void NiTimeController::ActivateAt(float fTime) {
    SetFlagBit(true, ACTIVE_BIT);
    m_fStartTime = fTime;
    m_fLastTime = -FLT_MAX;
}

void NiTimeController::Deactivate() {
    SetFlagBit(false, ACTIVE_BIT);
    m_fStartTime = -FLT_MAX;
    m_fLastTime = -FLT_MAX;
}

void NiTimeController::ApplyResult() {}

void NiTimeController::AttachToTarget(NiObjectNET* pkTarget) {
    if (pkTarget == m_pTarget) return;
    // Keeps the controller alive while it moves between lists; releasing it at the end
    // deletes a controller that nothing holds any more.
    NiRef<NiTimeController> spKeep(this);
    if (m_pTarget && m_pTarget->FirstController()) m_pTarget->UnlinkController(this);
    m_pTarget = pkTarget;
    if (pkTarget && !pkTarget->HoldsController(this)) pkTarget->AddController(this);
}

void NiTimeController::ForEachUnownedLink(const std::function<void(const NiObject*)>&) const {}

void NiTimeController::ClearAppliedFlags() {
    if (ms_pkClearStep == this) return;
    const NiTimeController* pkOuterStep = ms_pkClearStep;
    for (NiTimeController* p = m_spNext; p; p = p->m_spNext) {
        ms_pkClearStep = p;
        p->ClearAppliedFlags();
    }
    ms_pkClearStep = pkOuterStep;
}

float NiTimeController::ComputeLocalTime(float fTime) {
    m_fLastTime = fTime;
    float t = fTime;
    if (GetAnimType() == APP_INIT) {
        if (m_fStartTime == -FLT_MAX) m_fStartTime = t;
        t = t - m_fStartTime + m_fLoKeyTime;
    }
    t = t * m_fFrequency + m_fPhase;

    float fSpan = m_fHiKeyTime - m_fLoKeyTime;
    switch (GetCycleType()) {
        case LOOP:
            t = fSpan == 0.0f ? m_fLoKeyTime : std::fmod(t, fSpan) + m_fLoKeyTime;
            break;
        case REVERSE: {
            float x = fSpan == 0.0f ? m_fLoKeyTime : std::fmod(t, fSpan) + m_fLoKeyTime;
            // The number of whole spans, truncated toward zero; its parity is taken in
            // floating point so that no quotient can overflow an integer.
            bool bOdd = fSpan != 0.0f && std::fmod(std::trunc(t / fSpan), 2.0f) != 0.0f;
            if (bOdd) x = m_fHiKeyTime - x + m_fLoKeyTime;
            t = x;
            break;
        }
        default:  // CLAMP, and the unused value 3
            break;
    }

    if (t > m_fHiKeyTime) return m_fHiKeyTime;
    if (!(t >= m_fLoKeyTime)) return m_fLoKeyTime;  // below, or not a number
    return t;
}

void NiTimeController::WalkSubtree(NiObjectNET* pkObject, Operation pfnOperation, float fTime) {
    if (!pkObject) return;
    for (NiTimeController* p = pkObject->FirstController(); p; p = p->GetNext()) {
        pfnOperation(p, fTime);
    }
    pkObject->ForEachSubtreeMember(
        [&](NiObjectNET* pkMember) { WalkSubtree(pkMember, pfnOperation, fTime); });
}

void NiTimeController::ActivateSubtree(NiObjectNET* pkObject) {
    WalkSubtree(pkObject, [](NiTimeController* p, float) { p->Activate(); }, 0.0f);
}

void NiTimeController::ActivateSubtreeAt(NiObjectNET* pkObject, float fTime) {
    WalkSubtree(pkObject, [](NiTimeController* p, float t) { p->ActivateAt(t); }, fTime);
}

void NiTimeController::DeactivateSubtree(NiObjectNET* pkObject) {
    WalkSubtree(pkObject, [](NiTimeController* p, float) { p->Deactivate(); }, 0.0f);
}

NiObject* NiTimeController::CreateCopy() { return nullptr; }

void NiTimeController::CopyMembers(NiTimeController* pkCopy) const {
    NiObject::CopyMembers(pkCopy);
    pkCopy->m_usFlags = m_usFlags;
    pkCopy->m_fFrequency = m_fFrequency;
    pkCopy->m_fPhase = m_fPhase;
    pkCopy->m_fLoKeyTime = m_fLoKeyTime;
    pkCopy->m_fHiKeyTime = m_fHiKeyTime;
    pkCopy->m_fStartTime = m_fStartTime;
    pkCopy->m_fLastTime = m_fLastTime;
    // The owner records its copy before it copies its controllers, so a controller that
    // animates its owner points at the owner's copy.
    pkCopy->m_pTarget = m_pTarget ? NiCastTo<NiObjectNET>(m_pTarget->LookupCopy()) : nullptr;
    // The rest of the chain: each controller copies only itself here and this loop links
    // the copies. Controllers whose class makes no copy are left out.
    if (ms_pkCopyStep == this) return;
    const NiTimeController* pkOuterStep = ms_pkCopyStep;
    NiTimeController* pkTail = pkCopy;
    for (NiTimeController* p = m_spNext; p; p = p->m_spNext) {
        ms_pkCopyStep = p;
        if (NiTimeController* pkNext = NiCastTo<NiTimeController>(p->CreateCopy())) {
            pkTail->m_spNext = pkNext;
            pkTail = pkNext;
        }
    }
    ms_pkCopyStep = pkOuterStep;
}

void NiTimeController::FinishChainCopy(NiTimeController* pkSource, NiTimeController* pkCopy) {
    const NiTimeController* pkOuterStep = ms_pkFinishStep;
    while (pkSource) {
        // A source controller and its copy are of one class; controllers that made no
        // copy are passed over.
        while (pkSource && !(pkCopy && pkSource->IsExactly(pkCopy->GetTypeRecord()))) {
            pkSource = pkSource->m_spNext;
        }
        if (!pkSource) break;
        ms_pkFinishStep = pkSource;
        pkSource->FinishCopy(pkCopy);
        pkSource = pkSource->m_spNext;
        pkCopy = pkCopy->m_spNext;
    }
    ms_pkFinishStep = pkOuterStep;
}

void NiTimeController::FinishCopy(NiObject* pkCopy) {
    NiObject::FinishCopy(pkCopy);
    if (ms_pkFinishStep == this) return;
    NiTimeController* pkCopyController = NiCastTo<NiTimeController>(pkCopy);
    FinishChainCopy(m_spNext, pkCopyController ? pkCopyController->GetNext() : nullptr);
}

void NiTimeController::ReadFromStream(NiStream& kStream) {
    NiObject::ReadFromStream(kStream);
    uint32_t uiNext = 0;
    uint32_t uiTarget = 0;
    kStream.ReadLinkId(uiNext);
    kStream.ReadUInt16(m_usFlags);
    kStream.ReadFloat(m_fFrequency);
    kStream.ReadFloat(m_fPhase);
    kStream.ReadFloat(m_fLoKeyTime);
    kStream.ReadFloat(m_fHiKeyTime);
    kStream.ReadLinkId(uiTarget);
    if (NiLinkRecord* pkRecord = kStream.GetCurrentLinkRecord()) {
        pkRecord->SetLinkId(TARGET_LINK_FIELD, uiTarget);
        pkRecord->SetLinkId(NEXT_LINK_FIELD, uiNext);
    }
}

void NiTimeController::ResolveLinks(NiStream& kStream) {
    NiObject::ResolveLinks(kStream);
    m_pTarget = kStream.LookupLinkField<NiObjectNET>(TARGET_LINK_FIELD);
    NiTimeController* pkNext = kStream.LookupLinkField<NiTimeController>(NEXT_LINK_FIELD);
    // A chain that leads back to this controller would hold itself and never end.
    for (const NiTimeController* p = pkNext; p; p = p->m_spNext) {
        if (p == this) {
            kStream.Fail(NI_STREAM_BAD_VALUE, "NiTimeController chain leads back to itself");
            return;
        }
    }
    m_spNext = pkNext;
}

void NiTimeController::AfterLinks(NiStream& kStream) {
    NiObject::AfterLinks(kStream);
    if (!m_pTarget || kStream.HasFailed()) return;
    // Each target's list is walked once per load: the controllers it holds that name it
    // are confirmed.
    if (kStream.MarkObject(m_pTarget, NiStream::MARK_TARGET_CHAIN_WALKED)) {
        for (NiTimeController* p = m_pTarget->FirstController(); p; p = p->m_spNext) {
            if (p->m_pTarget == m_pTarget) kStream.MarkObject(p, NiStream::MARK_TARGET_CONFIRMED);
        }
    }
    if (kStream.IsMarked(this, NiStream::MARK_TARGET_CONFIRMED)) return;
    char acText[160];
    std::snprintf(acText, sizeof(acText),
                  "%s: target link dropped: the %s it names does not hold the controller\n",
                  GetClassName(), m_pTarget->GetClassName());
    NiOutputDebugString(acText);
    m_pTarget = nullptr;
}

bool NiTimeController::CollectForWrite(NiStream& kStream) {
    if (!NiObject::CollectForWrite(kStream)) return false;
    if (ms_pkCollectStep == this) return true;
    // Collect the chain controller by controller; one collected already was collected
    // with the rest of its chain.
    const NiTimeController* pkOuterStep = ms_pkCollectStep;
    for (NiTimeController* p = m_spNext; p; p = p->m_spNext) {
        ms_pkCollectStep = p;
        if (!p->CollectForWrite(kStream)) break;
    }
    ms_pkCollectStep = pkOuterStep;
    return true;
}

void NiTimeController::WriteToStream(NiStream& kStream) const {
    NiObject::WriteToStream(kStream);
    kStream.WriteLinkId(m_spNext);
    kStream.WriteUInt16(m_usFlags);
    kStream.WriteFloat(m_fFrequency);
    kStream.WriteFloat(m_fPhase);
    kStream.WriteFloat(m_fLoKeyTime);
    kStream.WriteFloat(m_fHiKeyTime);
    kStream.WriteLinkId(m_pTarget);
}

bool NiTimeController::IsEqualTo(const NiObject* pkOther) const {
    if (!NiObject::IsEqualTo(pkOther)) return false;
    const NiTimeController* pkController = NiCastTo<NiTimeController>(pkOther);
    if (!pkController) return false;
    return (m_usFlags & COMPARED_FLAG_BITS) == (pkController->m_usFlags & COMPARED_FLAG_BITS) &&
           m_fFrequency == pkController->m_fFrequency && m_fPhase == pkController->m_fPhase &&
           m_fLoKeyTime == pkController->m_fLoKeyTime &&
           m_fHiKeyTime == pkController->m_fHiKeyTime &&
           (m_pTarget != nullptr) == (pkController->m_pTarget != nullptr);
}

void NiTimeController::AppendDebugStrings(NiDebugLines& kLines) const {
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiTimeController"));
    NiAppendDebugLine(kLines, NiDebugLineFloat("m_fFrequency", m_fFrequency));
    NiAppendDebugLine(kLines, NiDebugLineFloat("m_fPhase", m_fPhase));
    NiAppendDebugLine(kLines, NiDebugLineFloat("m_fLoKeyTime", m_fLoKeyTime));
    NiAppendDebugLine(kLines, NiDebugLineFloat("m_fHiKeyTime", m_fHiKeyTime));
    NiAppendDebugLine(kLines, NiDebugLineFloat("m_fStartTime", m_fStartTime));
    NiAppendDebugLine(kLines, NiDebugLineFloat("m_fLastTime", m_fLastTime));
    NiAppendDebugLine(kLines, NiDebugLinePointer("m_pTarget", m_pTarget));
    NiAppendDebugLine(kLines, NiDebugLineFormat("%s = %s", "anim type",
                                                GetAnimType() == APP_INIT ? "APP_INIT" : "APP_TIME"));
    static const char* const s_apcCycleNames[4] = {"LOOP", "REVERSE", "CLAMP", "CLAMP"};
    NiAppendDebugLine(kLines,
                      NiDebugLineFormat("%s = %s", "cycle type", s_apcCycleNames[GetCycleType()]));
}
