// NiKeyframeSequence: loading from KF files and the attach and detach walks over a model.
#include "engine/animation/NiKeyframeSequence.h"

#include <cstring>

#include "engine/animation/NiKeyframeManager.h"
#include "engine/animation/NiSequenceStreamHelper.h"
#include "engine/core/NiAVObject.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiStringExtraData.h"

namespace {

char* CopyText(const char* pcText) {
    if (!pcText) return nullptr;
    const std::size_t uiLength = std::strlen(pcText);
    char* pcCopy = new char[uiLength + 1];
    std::memcpy(pcCopy, pcText, uiLength + 1);
    return pcCopy;
}

bool NameMatches(const NiAVObject* pkObject, const char* pcName) {
    const char* pcObjectName = pkObject->GetNameText();
    return pcObjectName && pcName && std::strcmp(pcObjectName, pcName) == 0;
}

// The stream's process-wide error state, kept across a nested load so that the load in
// progress does not report the nested one's failure as its own.
struct SavedStreamError {
    SavedStreamError() : iCode(NiStreamErrorCode) {
        std::memcpy(acText, NiStreamErrorText, sizeof(acText));
    }
    ~SavedStreamError() {
        NiStreamErrorCode = iCode;
        std::memcpy(NiStreamErrorText, acText, sizeof(acText));
    }
    int32_t iCode;
    char acText[sizeof(NiStreamErrorText)];
};

}  // namespace

NiKeyframeSequence::NiKeyframeSequence(const char* pcName, uint32_t uiCapacity,
                                       uint32_t uiGrowBy)
    : m_pcName(CopyText(pcName)), m_kNames(uiCapacity, uiGrowBy),
      m_kControllers(uiCapacity, uiGrowBy) {}

NiKeyframeSequence::~NiKeyframeSequence() {
    for (uint32_t i = 0; i < m_kNames.GetSize(); ++i) delete[] m_kNames.GetAt(i);
    m_kNames.RemoveAll();
    m_kControllers.RemoveAll();
    m_spTextKeys = nullptr;
    delete[] m_pcFileName;
    delete[] m_pcName;
}

void NiKeyframeSequence::SetFileName(const char* pcFileName) {
    char* pcCopy = CopyText(pcFileName);
    delete[] m_pcFileName;
    m_pcFileName = pcCopy;
}

void NiKeyframeSequence::AddObject(const char* pcName, NiKeyframeController* pkController) {
    m_kNames.PutAtGrowing(m_uiNumObjects, CopyText(pcName));
    m_kControllers.PutAtGrowing(m_uiNumObjects, pkController);
    ++m_uiNumObjects;
}

std::unique_ptr<NiKeyframeSequence> NiKeyframeSequence::LoadFromFile(const char* pcFileName,
                                                                     const char* pcName,
                                                                     uint32_t uiIndex) {
    if (!pcFileName) return nullptr;
    const SavedStreamError kSaved;
    NiStream kStream;
    if (!kStream.LoadFile(pcFileName)) return nullptr;
    if (uiIndex >= kStream.GetTopLevelCount()) return nullptr;
    NiSequenceStreamHelper* pkHelper =
        NiCastTo<NiSequenceStreamHelper>(kStream.TopLevelObject(uiIndex));
    if (!pkHelper) return nullptr;

    auto spSequence = std::make_unique<NiKeyframeSequence>(pcName, DEFAULT_CAPACITY,
                                                           DEFAULT_CAPACITY);
    spSequence->SetFileName(pcFileName);
    spSequence->m_uiIndex = uiIndex;

    NiExtraData* pkExtra = pkHelper->FirstExtraData();
    if (NiTextKeyExtraData* pkTextKeys = NiCastTo<NiTextKeyExtraData>(pkExtra)) {
        spSequence->m_spTextKeys = pkTextKeys;
        pkExtra = pkExtra->GetNext();
    }
    // One name record per controller, in step. A record of another kind is passed over
    // with its controller; controllers beyond the last name are not taken.
    NiTimeController* pkController = pkHelper->FirstController();
    for (; pkExtra; pkExtra = pkExtra->GetNext()) {
        NiTimeController* pkCurrent = pkController;
        if (pkController) pkController = pkController->GetNext();
        const NiStringExtraData* pkName = NiCastTo<NiStringExtraData>(pkExtra);
        if (!pkName) continue;
        spSequence->AddObject(pkName->GetString(), NiCastTo<NiKeyframeController>(pkCurrent));
    }
    // The controllers leave the helper: no target and no chain of their own until they
    // are attached to the model.
    for (uint32_t i = 0; i < spSequence->m_uiNumObjects; ++i) {
        if (NiKeyframeController* pkKept = spSequence->GetController(i)) {
            pkKept->AttachToTarget(nullptr);
        }
    }
    for (uint32_t i = 0; i < spSequence->m_uiNumObjects; ++i) {
        if (NiKeyframeController* pkKept = spSequence->GetController(i)) pkKept->SetNext(nullptr);
    }
    return spSequence;
}

bool NiKeyframeSequence::ActivateWalk(NiAVObject* pkObject, uint32_t& ruiIndex) {
    if (!pkObject) return false;
    if (ruiIndex < m_uiNumObjects && NameMatches(pkObject, GetObjectName(ruiIndex))) {
        if (NiKeyframeController* pkController = GetController(ruiIndex)) {
            pkController->AttachToTarget(pkObject);
            pkController->Deactivate();
            NiTimeController* pkManager = m_pkManager;
            if (pkManager && pkManager->GetTarget() == pkObject &&
                pkObject->HoldsController(pkManager) && pkManager != pkController) {
                // Driven right after the manager: behind it in the target's list.
                NiRef<NiKeyframeController> spKeep(pkController);
                pkObject->UnlinkController(pkController);
                pkController->SetNext(pkManager->GetNext());
                pkManager->SetNext(pkController);
            }
        }
        ++ruiIndex;
    }
    if (ruiIndex >= m_uiNumObjects) return true;
    if (NiNode* pkNode = NiCastTo<NiNode>(pkObject)) {
        for (uint32_t i = 0; i < pkNode->GetChildCount(); ++i) {
            if (ActivateWalk(pkNode->GetChildAt(i), ruiIndex)) return true;
        }
    }
    return false;
}

bool NiKeyframeSequence::DeactivateWalk(NiAVObject* pkObject, int32_t& riIndex) {
    if (!pkObject) return false;
    if (NiNode* pkNode = NiCastTo<NiNode>(pkObject)) {
        for (uint32_t i = pkNode->GetChildCount(); i-- > 0;) {
            if (DeactivateWalk(pkNode->GetChildAt(i), riIndex)) return true;
        }
    }
    if (riIndex < 0 || static_cast<uint32_t>(riIndex) >= m_uiNumObjects) return false;
    if (!NameMatches(pkObject, GetObjectName(static_cast<uint32_t>(riIndex)))) return false;
    if (NiKeyframeController* pkController = GetController(static_cast<uint32_t>(riIndex))) {
        NiRef<NiKeyframeController> spKeep(pkController);
        pkObject->UnlinkController(pkController);
        pkController->AttachToTarget(nullptr);
    }
    if (riIndex == 0) return true;
    --riIndex;
    return false;
}
