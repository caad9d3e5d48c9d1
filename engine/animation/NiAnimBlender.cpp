// NiAnimBlender: record, copy and comparison of the carried sequences.
#include "engine/animation/NiAnimBlender.h"

#include <set>
#include <utility>

#include "engine/animation/NiKeyframeController.h"
#include "engine/animation/NiLoadedLink.h"
#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiHoldingLinksWalk.h"
#include "engine/core/NiObjectNET.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiAnimBlender, NiTimeController)

namespace {

// Link ids a blender's record reads.
class NiAnimBlenderLinkRecord : public NiLinkRecord {
public:
    uint32_t m_uiRoot = 0;
    std::vector<uint32_t> m_kObjects;
    std::vector<uint32_t> m_kControllers;
};

// The smallest stored key of any type (a time and a linear value).
// Text key: time and a string length.
constexpr uint32_t MIN_TEXT_KEY_BYTES = 8;

// Set while a blender compares its objects and controllers (see IsEqualTo).
thread_local bool t_bComparingBlender = false;

NiPosKey* CopyPosKey(const NiPosKey* pkKey, uint32_t eType) {
    switch (eType) {
        case NiAnimationKey::KEY_LINEAR: return new NiLinPosKey(*static_cast<const NiLinPosKey*>(pkKey));
        case NiAnimationKey::KEY_BEZIER: return new NiBezPosKey(*static_cast<const NiBezPosKey*>(pkKey));
        case NiAnimationKey::KEY_TCB: return new NiTCBPosKey(*static_cast<const NiTCBPosKey*>(pkKey));
        default: return new NiPosKey(*pkKey);
    }
}

NiRotKey* CopyRotKey(const NiRotKey* pkKey, uint32_t eType) {
    switch (eType) {
        case NiAnimationKey::KEY_LINEAR: return new NiLinRotKey(*static_cast<const NiLinRotKey*>(pkKey));
        case NiAnimationKey::KEY_BEZIER: return new NiBezRotKey(*static_cast<const NiBezRotKey*>(pkKey));
        case NiAnimationKey::KEY_TCB: return new NiTCBRotKey(*static_cast<const NiTCBRotKey*>(pkKey));
        case NiAnimationKey::KEY_EULER: {
            const auto* pkEuler = static_cast<const NiEulerRotKey*>(pkKey);
            auto* pkCopy = new NiEulerRotKey;
            pkCopy->m_fTime = pkEuler->m_fTime;
            pkCopy->m_kQuat = pkEuler->m_kQuat;
            pkCopy->m_uiAxisOrder = pkEuler->m_uiAxisOrder;
            for (int a = 0; a < 3; ++a) {
                const NiFloatKeySequence& kAxis = pkEuler->m_akAxes[a];
                const auto* pkOps = NiFloatKeyTable::GetOperations(kAxis.GetKeyType());
                if (!pkOps || !pkOps->pfnCopyKey || kAxis.GetNumKeys() == 0) continue;
                NiFloatKey** ppkKeys = new NiFloatKey*[kAxis.GetNumKeys()];
                for (uint32_t k = 0; k < kAxis.GetNumKeys(); ++k) {
                    ppkKeys[k] = pkOps->pfnCopyKey(kAxis.GetKeys()[k], 0);
                }
                pkCopy->m_akAxes[a].Replace(ppkKeys, kAxis.GetNumKeys(), kAxis.GetKeyType());
            }
            return pkCopy;
        }
        default: return new NiRotKey(*pkKey);
    }
}

template <class TSequence, class TCopy>
void CopySequence(const TSequence& kFrom, TSequence& rkTo, TCopy pfnCopy) {
    const uint32_t uiCount = kFrom.GetNumKeys();
    if (uiCount == 0) {
        rkTo.Clear();
        return;
    }
    auto** ppkKeys = new typename TSequence::Key*[uiCount];
    for (uint32_t k = 0; k < uiCount; ++k) ppkKeys[k] = pfnCopy(kFrom.GetKeys()[k], kFrom.GetKeyType());
    rkTo.Replace(ppkKeys, uiCount, kFrom.GetKeyType());
}

}  // namespace

void NiAnimBlender::CreateFromStream(NiStream& kStream, NiObject*& rpkObject) {
    auto* pkObject = new NiAnimBlender;
    kStream.StartObject(pkObject, new NiAnimBlenderLinkRecord);
    rpkObject = pkObject;
    pkObject->ReadFromStream(kStream);
}

bool NiAnimBlender::RegisterLoader() {
    static bool s_bRegistered = false;
    if (s_bRegistered) return false;
    s_bRegistered = true;
    NiClassLoaderMap::Insert("NiAnimBlender", &CreateFromStream);
    return true;
}

NiAnimBlender::~NiAnimBlender() = default;

void NiAnimBlender::Clear() {
    m_pkRoot = nullptr;
    m_uiNumObjects = 0;
    m_uiNumSequences = 0;
    m_kObjects.clear();
    m_kControllers.clear();
    m_spPosKeys.reset();
    m_spRotKeys.reset();
    m_kLengths.clear();
    m_kTextKeys.clear();
    m_kCycleTypes.clear();
}

void NiAnimBlender::SetShape(NiObjectNET* pkRoot, const std::vector<NiObjectNET*>& kObjects,
                             const std::vector<NiTimeController*>& kControllers,
                             uint32_t uiSequences) {
    Clear();
    m_pkRoot = pkRoot;
    m_uiNumObjects = static_cast<uint32_t>(kObjects.size());
    m_uiNumSequences = uiSequences;
    m_kObjects = kObjects;
    m_kControllers = kControllers;
    m_kControllers.resize(m_uiNumObjects, nullptr);
    const size_t uiLists = size_t(uiSequences) * m_uiNumObjects;
    m_spPosKeys.reset(uiLists ? new NiPosKeySequence[uiLists] : nullptr);
    m_spRotKeys.reset(uiLists ? new NiRotKeySequence[uiLists] : nullptr);
    m_kLengths.assign(uiSequences, 0.0f);
    m_kTextKeys.resize(uiSequences);
    m_kCycleTypes.assign(uiSequences, 0);
}

void NiAnimBlender::AddTextKey(uint32_t s, float fTime, const char* pcText) {
    if (s < m_uiNumSequences) m_kTextKeys[s].push_back(std::make_unique<NiTextKey>(fTime, pcText));
}

// ------------------------------------------------------------------------ copy

NiObject* NiAnimBlender::CreateCopy() {
    auto* pkCopy = new NiAnimBlender;
    CopyMembers(pkCopy);
    pkCopy->SetShape(m_pkRoot, m_kObjects, m_kControllers, m_uiNumSequences);
    const size_t uiLists = size_t(m_uiNumSequences) * m_uiNumObjects;
    for (size_t i = 0; i < uiLists; ++i) {
        CopySequence(m_spPosKeys[i], pkCopy->m_spPosKeys[i], CopyPosKey);
        CopySequence(m_spRotKeys[i], pkCopy->m_spRotKeys[i], CopyRotKey);
    }
    pkCopy->m_kLengths = m_kLengths;
    pkCopy->m_kCycleTypes = m_kCycleTypes;
    for (uint32_t s = 0; s < m_uiNumSequences; ++s) {
        for (const auto& rspKey : m_kTextKeys[s]) {
            auto spCopy = std::make_unique<NiTextKey>();
            spCopy->CopyFrom(*rspKey);
            pkCopy->m_kTextKeys[s].push_back(std::move(spCopy));
        }
    }
    return pkCopy;
}

void NiAnimBlender::FinishCopy(NiObject* pkCopy) {
    NiTimeController::FinishCopy(pkCopy);
    auto* pkBlender = NiCastTo<NiAnimBlender>(pkCopy);
    if (!pkBlender) return;
    auto CloneOf = [](NiObjectNET* pkObject) {
        return pkObject ? NiCastTo<NiObjectNET>(pkObject->LookupCopy()) : nullptr;
    };
    pkBlender->m_pkRoot = CloneOf(m_pkRoot);
    for (uint32_t n = 0; n < m_uiNumObjects; ++n) {
        NiObjectNET* pkClone = CloneOf(m_kObjects[n]);
        pkBlender->m_kObjects[n] = pkClone;
        pkBlender->m_kControllers[n] = nullptr;
        for (NiTimeController* p = pkClone ? pkClone->FirstController() : nullptr; p; p = p->GetNext()) {
            if (p->IsExactly(&NiKeyframeController::ms_kTypeRecord)) {
                pkBlender->m_kControllers[n] = p;
                break;
            }
        }
    }
}

// ------------------------------------------------------------------------ record

void NiAnimBlender::ReadFromStream(NiStream& kStream) {
    NiTimeController::ReadFromStream(kStream);
    auto* pkRecord = dynamic_cast<NiAnimBlenderLinkRecord*>(kStream.GetCurrentLinkRecord());
    NiAnimBlenderLinkRecord kScratch;
    if (!pkRecord) pkRecord = &kScratch;

    uint32_t uiObjects = 0, uiSequences = 0;
    kStream.ReadLinkId(pkRecord->m_uiRoot);
    kStream.ReadUInt32(uiObjects);
    if (!kStream.CheckCount(uiObjects, 8, "animated object count")) return;
    pkRecord->m_kObjects.resize(uiObjects);
    pkRecord->m_kControllers.resize(uiObjects);
    kStream.ReadUInt32Array(pkRecord->m_kObjects.data(), uiObjects);
    kStream.ReadUInt32Array(pkRecord->m_kControllers.data(), uiObjects);
    kStream.ReadUInt32(uiSequences);
    // Each sequence stores at least its key counts, a length, a text-key count and a
    // cycle type.
    if (!kStream.CheckCount(uiSequences, uint64_t(uiObjects) * 8 + 12, "sequence count")) return;
    SetShape(nullptr, std::vector<NiObjectNET*>(uiObjects), {}, uiSequences);
    const size_t uiLists = size_t(uiSequences) * uiObjects;

    std::vector<uint32_t> kCounts(uiLists);
    kStream.ReadUInt32Array(kCounts.data(), static_cast<uint32_t>(uiLists));
    for (size_t i = 0; i < uiLists; ++i) {
        if (kCounts[i] == 0) continue;
        uint32_t eType = 0;
        kStream.ReadUInt32(eType);
        if (!m_spPosKeys[i].ReadKeysOfType(kStream, kCounts[i], eType, 0, "position key count")) return;
    }
    kStream.ReadUInt32Array(kCounts.data(), static_cast<uint32_t>(uiLists));
    for (size_t i = 0; i < uiLists; ++i) {
        if (kCounts[i] == 0) continue;
        uint32_t eType = 0;
        kStream.ReadUInt32(eType);
        if (!m_spRotKeys[i].ReadKeysOfType(kStream, kCounts[i], eType, 0, "rotation key count")) return;
    }
    kStream.ReadFloatArray(m_kLengths.data(), uiSequences);
    std::vector<uint32_t> kTextCounts(uiSequences);
    kStream.ReadUInt32Array(kTextCounts.data(), uiSequences);
    for (uint32_t s = 0; s < uiSequences; ++s) {
        if (!kStream.CheckCount(kTextCounts[s], MIN_TEXT_KEY_BYTES, "text key count")) return;
        for (uint32_t i = 0; i < kTextCounts[s]; ++i) {
            auto spKey = std::make_unique<NiTextKey>();
            if (!spKey->ReadFromStream(kStream)) return;
            m_kTextKeys[s].push_back(std::move(spKey));
        }
    }
    kStream.ReadUInt32Array(m_kCycleTypes.data(), uiSequences);
}

void NiAnimBlender::ResolveLinks(NiStream& kStream) {
    NiTimeController::ResolveLinks(kStream);
    auto* pkRecord = dynamic_cast<NiAnimBlenderLinkRecord*>(kStream.GetCurrentLinkRecord());
    if (!pkRecord) return;
    m_pkRoot = kStream.LookupLinkAs<NiObjectNET>(pkRecord->m_uiRoot);
    for (uint32_t n = 0; n < m_uiNumObjects && n < pkRecord->m_kObjects.size(); ++n) {
        m_kObjects[n] = kStream.LookupLinkAs<NiObjectNET>(pkRecord->m_kObjects[n]);
        m_kControllers[n] = kStream.LookupLinkAs<NiTimeController>(pkRecord->m_kControllers[n]);
    }
}

void NiAnimBlender::AfterLinks(NiStream& kStream) {
    NiTimeController::AfterLinks(kStream);
    // The links are kept only to objects that the file's top-level objects hold: any other
    // goes when the load ends, and a write and a comparison follow the links.
    kStream.OnceLinked([this](const NiHeldObjects& kHeld) {
        m_pkRoot = NiKeepIfHeld(m_pkRoot, kHeld);
        for (uint32_t n = 0; n < m_uiNumObjects; ++n) {
            m_kObjects[n] = NiKeepIfHeld(m_kObjects[n], kHeld);
            m_kControllers[n] = NiKeepIfHeld(m_kControllers[n], kHeld);
        }
    });
}

bool NiAnimBlender::CollectForWrite(NiStream& kStream) {
    if (!NiTimeController::CollectForWrite(kStream)) return false;
    // The blender names its objects and controllers without holding them: a walk of the
    // holding links only leaves them out.
    if (NiHoldingLinksWalk::IsActive()) return true;
    for (NiObjectNET* pkObject : m_kObjects) {
        if (pkObject) pkObject->CollectForWrite(kStream);
    }
    for (NiTimeController* pkController : m_kControllers) {
        if (pkController) pkController->CollectForWrite(kStream);
    }
    return true;
}

void NiAnimBlender::WriteToStream(NiStream& kStream) const {
    NiTimeController::WriteToStream(kStream);
    kStream.WriteLinkId(m_pkRoot);
    kStream.WriteUInt32(m_uiNumObjects);
    for (NiObjectNET* pkObject : m_kObjects) kStream.WriteLinkId(pkObject);
    for (NiTimeController* pkController : m_kControllers) kStream.WriteLinkId(pkController);
    kStream.WriteUInt32(m_uiNumSequences);
    const size_t uiLists = size_t(m_uiNumSequences) * m_uiNumObjects;
    // Lists a file cannot hold (possible only through code) are written as empty.
    for (size_t i = 0; i < uiLists; ++i) {
        kStream.WriteUInt32(m_spPosKeys[i].HasStreamForm() ? m_spPosKeys[i].GetNumKeys() : 0);
    }
    for (size_t i = 0; i < uiLists; ++i) {
        if (m_spPosKeys[i].GetNumKeys() == 0 || !m_spPosKeys[i].HasStreamForm()) continue;
        kStream.WriteUInt32(m_spPosKeys[i].GetKeyType());
        m_spPosKeys[i].WriteKeys(kStream);
    }
    for (size_t i = 0; i < uiLists; ++i) {
        kStream.WriteUInt32(m_spRotKeys[i].HasStreamForm() ? m_spRotKeys[i].GetNumKeys() : 0);
    }
    for (size_t i = 0; i < uiLists; ++i) {
        if (m_spRotKeys[i].GetNumKeys() == 0 || !m_spRotKeys[i].HasStreamForm()) continue;
        kStream.WriteUInt32(m_spRotKeys[i].GetKeyType());
        m_spRotKeys[i].WriteKeys(kStream);
    }
    kStream.WriteFloatArray(m_kLengths.data(), m_uiNumSequences);
    for (uint32_t s = 0; s < m_uiNumSequences; ++s) {
        kStream.WriteUInt32(static_cast<uint32_t>(m_kTextKeys[s].size()));
    }
    for (uint32_t s = 0; s < m_uiNumSequences; ++s) {
        for (const auto& rspKey : m_kTextKeys[s]) rspKey->WriteToStream(kStream);
    }
    kStream.WriteUInt32Array(m_kCycleTypes.data(), m_uiNumSequences);
}

bool NiAnimBlender::IsEqualTo(const NiObject* pkOther) const {
    if (!NiTimeController::IsEqualTo(pkOther)) return false;
    const auto* pkB = NiCastTo<NiAnimBlender>(pkOther);
    if (!pkB) return false;
    // Re-entry guard: a blender comparison already under way is not entered again, and
    // this one answers equal. A blender's holder may be among its objects or under one, and
    // two blenders may list each other's holders: comparing the objects would otherwise
    // recurse without end, and every blender met under a listed object would compare its
    // own objects again, multiplying the cost with each level.
    if (t_bComparingBlender) return true;
    if (m_pkRoot != pkB->m_pkRoot || m_uiNumObjects != pkB->m_uiNumObjects ||
        m_uiNumSequences != pkB->m_uiNumSequences)
        return false;
    const size_t uiLists = size_t(m_uiNumSequences) * m_uiNumObjects;
    for (size_t i = 0; i < uiLists; ++i) {
        if (!m_spPosKeys[i].KeysEqual(pkB->m_spPosKeys[i]) ||
            !m_spRotKeys[i].KeysEqual(pkB->m_spRotKeys[i]))
            return false;
    }
    if (m_kLengths != pkB->m_kLengths || m_kCycleTypes != pkB->m_kCycleTypes) return false;
    for (uint32_t s = 0; s < m_uiNumSequences; ++s) {
        if (m_kTextKeys[s].size() != pkB->m_kTextKeys[s].size()) return false;
        for (size_t i = 0; i < m_kTextKeys[s].size(); ++i) {
            if (!m_kTextKeys[s][i]->IsEqual(*pkB->m_kTextKeys[s][i])) return false;
        }
    }

    // The objects and controllers last, under the guard. A pair already found equal is not
    // compared again, so a list that names one object many times costs one comparison.
    struct Guard {
        Guard() { t_bComparingBlender = true; }
        ~Guard() { t_bComparingBlender = false; }
    } kGuard;
    std::set<std::pair<const NiObject*, const NiObject*>> kEqualPairs;
    auto Equal = [&kEqualPairs](const NiObject* pkX, const NiObject* pkY) {
        if (!pkX || !pkY) return !pkX && !pkY;
        if (!kEqualPairs.emplace(pkX, pkY).second) return true;
        return pkX->IsEqualTo(pkY);
    };
    bool bEqual = true;
    for (uint32_t n = 0; n < m_uiNumObjects && bEqual; ++n) {
        bEqual = Equal(m_kObjects[n], pkB->m_kObjects[n]) &&
                 Equal(m_kControllers[n], pkB->m_kControllers[n]);
    }
    return bEqual;
}

void NiAnimBlender::ForEachUnownedLink(const std::function<void(const NiObject*)>& kVisit) const {
    if (m_pkRoot) kVisit(m_pkRoot);
    for (const NiObjectNET* pkObject : m_kObjects)
        if (pkObject) kVisit(pkObject);
}
