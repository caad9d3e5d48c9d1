// NiKeyframeManager: sequence map, activation and deactivation on the model, driving of
// the active sequences, and the record with file and inline sequences.
#include "engine/animation/NiKeyframeManager.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/NiAVObject.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiSystem.h"

NI_IMPLEMENT_CLASS(NiKeyframeManager, NiTimeController)

namespace {

// The smallest stream forms: an entry (empty name, flag) and an inline object (empty name,
// controller link id).
constexpr uint64_t MIN_ENTRY_BYTES = 5;
constexpr uint64_t MIN_OBJECT_BYTES = 8;

using OwnedText = std::unique_ptr<char[]>;

// File references inside a scene file stay inside the program's folder: no absolute path
// (nor a drive letter) and no ".." component, with either kind of separator.
bool IsContainedPath(const char* pcPath) {
    if (!pcPath || !*pcPath) return false;
    if (pcPath[0] == '/' || pcPath[0] == '\\') return false;
    if (std::strchr(pcPath, ':')) return false;
    const char* pcPart = pcPath;
    for (const char* p = pcPath;; ++p) {
        if (*p == '/' || *p == '\\' || *p == '\0') {
            if (p - pcPart == 2 && pcPart[0] == '.' && pcPart[1] == '.') return false;
            if (*p == '\0') break;
            pcPart = p + 1;
        }
    }
    return true;
}

bool SameText(const char* pcA, const char* pcB) {
    if (!pcA || !pcB) return !pcA && !pcB;
    return std::strcmp(pcA, pcB) == 0;
}

}  // namespace

// The inline entries of a manager's record, kept until their links are resolved: per
// entry its name, reference value, text-key link id and object count, and per object its
// name and controller link id (all entries' objects one after the other).
class NiKeyframeManagerLinkRecord : public NiLinkRecord {
public:
    std::vector<OwnedText> m_kNames;
    std::vector<uint32_t> m_kRefValues;
    std::vector<uint32_t> m_kTextKeyIds;
    std::vector<uint32_t> m_kObjectCounts;
    std::vector<OwnedText> m_kObjectNames;
    std::vector<uint32_t> m_kControllerIds;
};

void NiKeyframeManager::CreateFromStream(NiStream& kStream, NiObject*& rpkObject) {
    auto* pkManager = new NiKeyframeManager;
    kStream.StartObject(pkManager, new NiKeyframeManagerLinkRecord);
    rpkObject = pkManager;
    pkManager->ReadFromStream(kStream);
}

bool NiKeyframeManager::RegisterLoader() {
    static bool s_bRegistered = false;
    if (s_bRegistered) return false;
    s_bRegistered = true;
    NiClassLoaderMap::Insert("NiKeyframeManager", &NiKeyframeManager::CreateFromStream);
    return true;
}

NiKeyframeManager::NiKeyframeManager() = default;

NiKeyframeManager::NiKeyframeManager(NiObjectNET* pkTarget) {
    // AttachToTarget puts the manager at the head of the target's list.
    if (pkTarget) NiTimeController::AttachToTarget(pkTarget);
}

NiKeyframeManager::~NiKeyframeManager() {
    m_kSequences.ForEach([](const char*, NiKeyframeSequence* pkSequence) { delete pkSequence; });
    m_kSequences.RemoveAll();
}

NiAVObject* NiKeyframeManager::GetTargetObject() const {
    return NiCastTo<NiAVObject>(GetTarget());
}

void NiKeyframeManager::FileSequence(std::unique_ptr<NiKeyframeSequence> spSequence) {
    if (!spSequence) return;
    spSequence->SetManager(this);
    const char* pcName = spSequence->GetName();
    NiKeyframeSequence* pkOld = nullptr;
    if (m_kSequences.GetAt(pcName, pkOld) && pkOld) {
        // The replaced sequence must not leave its controllers on the model.
        if (pkOld->GetState() == NiKeyframeSequence::ACTIVE) DeactivateSequence(pkOld);
    }
    m_kSequences.SetAt(pcName, spSequence.release());
    delete pkOld;
}

void NiKeyframeManager::AddSequence(const char* pcFileName, const char* pcSequenceName,
                                    uint32_t uiIndex) {
    FileSequence(NiKeyframeSequence::LoadFromFile(pcFileName, pcSequenceName, uiIndex));
}

NiKeyframeSequence* NiKeyframeManager::FindSequence(const char* pcName) const {
    NiKeyframeSequence* pkSequence = nullptr;
    return m_kSequences.GetAt(pcName, pkSequence) ? pkSequence : nullptr;
}

bool NiKeyframeManager::ActivateSequence(NiKeyframeSequence* pkSequence) {
    if (!pkSequence) return false;
    NiAVObject* pkTarget = GetTargetObject();
    uint32_t uiIndex = 0;
    if (pkSequence->ActivateWalk(pkTarget, uiIndex)) {
        pkSequence->SetState(NiKeyframeSequence::ACTIVE);
        return true;
    }
    if (uiIndex > 0) {
        int32_t iIndex = static_cast<int32_t>(uiIndex) - 1;
        pkSequence->DeactivateWalk(pkTarget, iIndex);
    }
    return false;
}

bool NiKeyframeManager::DetachSequence(NiKeyframeSequence* pkSequence) {
    const uint32_t uiCount = pkSequence->GetNumObjects();
    if (uiCount == 0) return true;
    NiAVObject* pkTarget = GetTargetObject();
    const int32_t iLast = static_cast<int32_t>(uiCount) - 1;
    int32_t iIndex = iLast;
    if (pkSequence->DeactivateWalk(pkTarget, iIndex)) return true;
    if (iIndex < iLast) {
        // Names iIndex + 1 to the last were detached: attach them again from the first of
        // them (name iIndex itself was not found).
        uint32_t uiIndex = static_cast<uint32_t>(iIndex + 1);
        pkSequence->ActivateWalk(pkTarget, uiIndex);
    }
    return false;
}

bool NiKeyframeManager::DeactivateSequence(NiKeyframeSequence* pkSequence) {
    if (!pkSequence) return false;
    if (!DetachSequence(pkSequence)) return false;
    pkSequence->SetState(NiKeyframeSequence::INACTIVE);
    return true;
}

bool NiKeyframeManager::DeactivateBlendPair(const char* pcFirst, const char* pcSecond) {
    NiKeyframeSequence* pkFirst = FindSequence(pcFirst);
    NiKeyframeSequence* pkSecond = FindSequence(pcSecond);
    if (!pkFirst || !pkSecond) return false;
    if (!DetachSequence(pkSecond) || !DetachSequence(pkFirst)) {
        NiOutputDebugString("Cannot deactivate a blending sequence\n");
        return false;
    }
    pkFirst->SetState(NiKeyframeSequence::INACTIVE);
    pkSecond->SetState(NiKeyframeSequence::INACTIVE);
    return true;
}

void NiKeyframeManager::Activate() {}
void NiKeyframeManager::ActivateAt(float) {}
void NiKeyframeManager::Deactivate() {}

void NiKeyframeManager::AdvanceTo(float fTime) {
    m_kSequences.ForEach([fTime](const char*, NiKeyframeSequence* pkSequence) {
        if (pkSequence->GetState() != NiKeyframeSequence::ACTIVE) return;
        for (uint32_t i = 0; i < pkSequence->GetNumObjects(); ++i) {
            NiKeyframeController* pkController = pkSequence->GetController(i);
            if (!pkController || !pkController->GetKeyframeData()) continue;
            pkController->Activate();
            pkController->AdvanceTo(fTime);
            pkController->Deactivate();
        }
    });
}

bool NiKeyframeManager::AcceptsTarget(NiObjectNET* pkObject) {
    return NiCastTo<NiAVObject>(pkObject) != nullptr;
}

void NiKeyframeManager::NoOpHook() {}

const NiTypeRecord* NiKeyframeManager::GetTargetTypeRecord() const {
    return &NiAVObject::ms_kTypeRecord;
}

NiObject* NiKeyframeManager::CreateCopy() {
    auto* pkCopy = new NiKeyframeManager;
    CopyMembers(pkCopy);
    return pkCopy;
}

void NiKeyframeManager::ReadFromStream(NiStream& kStream) {
    NiTimeController::ReadFromStream(kStream);
    auto* pkRecord = dynamic_cast<NiKeyframeManagerLinkRecord*>(kStream.GetCurrentLinkRecord());
    uint32_t uiCount = 0;
    if (!kStream.ReadUInt32(uiCount)) return;
    if (!kStream.CheckCount(uiCount, MIN_ENTRY_BYTES, "keyframe sequence count")) return;
    for (uint32_t i = 0; i < uiCount && !kStream.HasFailed(); ++i) {
        char* pcName = nullptr;
        kStream.ReadString(pcName);
        OwnedText spName(pcName);
        bool bInFile = false;
        kStream.ReadBool(bInFile);
        if (bInFile) {
            char* pcFileName = nullptr;
            kStream.ReadString(pcFileName);
            OwnedText spFileName(pcFileName);
            uint32_t uiIndex = 0;
            kStream.ReadUInt32(uiIndex);
            if (kStream.HasFailed()) return;
            // A reference outside the program's folder is dropped like one that does not load.
            if (IsContainedPath(spFileName.get())) {
                FileSequence(
                    NiKeyframeSequence::LoadFromFile(spFileName.get(), spName.get(), uiIndex));
            }
            continue;
        }
        uint32_t uiRefValue = 0, uiTextKeys = 0, uiObjects = 0;
        kStream.ReadUInt32(uiRefValue);
        kStream.ReadLinkId(uiTextKeys);
        kStream.ReadUInt32(uiObjects);
        if (!kStream.CheckCount(uiObjects, MIN_OBJECT_BYTES, "keyframe sequence object count")) {
            return;
        }
        std::vector<OwnedText> kObjectNames;
        std::vector<uint32_t> kControllerIds;
        for (uint32_t j = 0; j < uiObjects && !kStream.HasFailed(); ++j) {
            char* pcObject = nullptr;
            kStream.ReadString(pcObject);
            kObjectNames.emplace_back(pcObject);
            uint32_t uiController = 0;
            kStream.ReadLinkId(uiController);
            kControllerIds.push_back(uiController);
        }
        if (kStream.HasFailed() || !pkRecord) return;
        pkRecord->m_kNames.push_back(std::move(spName));
        pkRecord->m_kRefValues.push_back(uiRefValue);
        pkRecord->m_kTextKeyIds.push_back(uiTextKeys);
        pkRecord->m_kObjectCounts.push_back(uiObjects);
        for (auto& spObject : kObjectNames) pkRecord->m_kObjectNames.push_back(std::move(spObject));
        for (uint32_t uiId : kControllerIds) pkRecord->m_kControllerIds.push_back(uiId);
    }
}

void NiKeyframeManager::ResolveLinks(NiStream& kStream) {
    // The inline sequences are made in AfterLinks, once every holding link is in place.
    NiTimeController::ResolveLinks(kStream);
}

void NiKeyframeManager::AfterLinks(NiStream& kStream) {
    NiTimeController::AfterLinks(kStream);
    auto* pkRecord = dynamic_cast<NiKeyframeManagerLinkRecord*>(kStream.GetCurrentLinkRecord());
    if (!pkRecord || kStream.HasFailed()) return;
    std::size_t uiObject = 0;
    for (std::size_t i = 0; i < pkRecord->m_kNames.size(); ++i) {
        auto spSequence = std::make_unique<NiKeyframeSequence>(pkRecord->m_kNames[i].get());
        spSequence->SetReferenceValue(pkRecord->m_kRefValues[i]);
        spSequence->SetTextKeys(kStream.LookupLinkAs<NiTextKeyExtraData>(pkRecord->m_kTextKeyIds[i]));
        for (uint32_t j = 0; j < pkRecord->m_kObjectCounts[i]; ++j, ++uiObject) {
            NiObject* pkController =
                kStream.LookupLinkAs<NiKeyframeController>(pkRecord->m_kControllerIds[uiObject]);
            if (kStream.HasFailed()) return;
            // A controller that holds this manager (through its chain) would close a
            // reference loop: its entry stays, empty.
            if (kStream.HoldsThroughLinks(&pkController, 1, this)) {
                NiOutputDebugString(
                    "NiKeyframeManager: a sequence's controller link dropped: the controller "
                    "holds the manager\n");
                pkController = nullptr;
            }
            spSequence->AddObject(pkRecord->m_kObjectNames[uiObject].get(),
                                  static_cast<NiKeyframeController*>(pkController));
        }
        FileSequence(std::move(spSequence));
    }
}

bool NiKeyframeManager::CollectForWrite(NiStream& kStream) {
    if (!NiTimeController::CollectForWrite(kStream)) return false;
    ForEachSequence([&kStream](NiKeyframeSequence* pkSequence) {
        if (pkSequence->GetFileName()) return;
        if (NiTextKeyExtraData* pkKeys = pkSequence->GetTextKeys()) pkKeys->CollectForWrite(kStream);
        for (uint32_t i = 0; i < pkSequence->GetNumObjects(); ++i) {
            if (NiKeyframeController* pkController = pkSequence->GetController(i)) {
                pkController->CollectForWrite(kStream);
            }
        }
    });
    return true;
}

void NiKeyframeManager::WriteToStream(NiStream& kStream) const {
    NiTimeController::WriteToStream(kStream);
    kStream.WriteUInt32(m_kSequences.GetCount());
    ForEachSequence([&kStream](NiKeyframeSequence* pkSequence) {
        kStream.WriteString(pkSequence->GetName());
        if (pkSequence->GetFileName()) {
            kStream.WriteUInt8(1);
            kStream.WriteString(pkSequence->GetFileName());
            kStream.WriteUInt32(pkSequence->GetTopLevelIndex());
            return;
        }
        kStream.WriteUInt8(0);
        kStream.WriteUInt32(pkSequence->GetReferenceValue());
        kStream.WriteLinkId(pkSequence->GetTextKeys());
        kStream.WriteUInt32(pkSequence->GetNumObjects());
        for (uint32_t i = 0; i < pkSequence->GetNumObjects(); ++i) {
            kStream.WriteString(pkSequence->GetObjectName(i));
            kStream.WriteLinkId(pkSequence->GetController(i));
        }
    });
}

bool NiKeyframeManager::IsEqualTo(const NiObject* pkOther) const {
    if (!NiTimeController::IsEqualTo(pkOther)) return false;
    const auto* pkManager = NiCastTo<NiKeyframeManager>(pkOther);
    if (!pkManager || GetSequenceCount() != pkManager->GetSequenceCount()) return false;
    std::vector<const NiKeyframeSequence*> kMine, kTheirs;
    ForEachSequence([&kMine](NiKeyframeSequence* p) { kMine.push_back(p); });
    pkManager->ForEachSequence([&kTheirs](NiKeyframeSequence* p) { kTheirs.push_back(p); });
    if (kMine.size() != kTheirs.size()) return false;
    auto SameObject = [](const NiObject* pkA, const NiObject* pkB) {
        return (!pkA || !pkB) ? (!pkA && !pkB) : pkA->IsEqualTo(pkB);
    };
    for (std::size_t i = 0; i < kMine.size(); ++i) {
        const NiKeyframeSequence* pkA = kMine[i];
        const NiKeyframeSequence* pkB = kTheirs[i];
        if (!SameText(pkA->GetName(), pkB->GetName())) return false;
        if (pkA->GetFileName() && pkB->GetFileName()) {
            if (!SameText(pkA->GetFileName(), pkB->GetFileName()) ||
                pkA->GetTopLevelIndex() != pkB->GetTopLevelIndex())
                return false;
            continue;
        }
        if (!SameObject(pkA->GetTextKeys(), pkB->GetTextKeys())) return false;
        if (pkA->GetNumObjects() != pkB->GetNumObjects()) return false;
        for (uint32_t j = 0; j < pkA->GetNumObjects(); ++j) {
            if (!SameText(pkA->GetObjectName(j), pkB->GetObjectName(j))) return false;
            if (!SameObject(pkA->GetController(j), pkB->GetController(j))) return false;
        }
    }
    return true;
}
