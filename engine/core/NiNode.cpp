// NiNode: child array, effect list, downward passes, bound merge, state accumulation,
// collision descent, copy, record, equality and debug lines.
#include "engine/core/NiNode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/NiCloneExtraData.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiDynamicEffect.h"
#include "engine/core/NiEffectState.h"
#include "engine/core/NiListEquality.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiStream.h"
#include "engine/geometry/NiPickQuery.h"

NI_IMPLEMENT_CLASS(NiNode, NiAVObject)
NI_IMPLEMENT_CONCRETE_LOADER(NiNode)

NiNode::NiNode() : NiNode(1, 1) {}

NiNode::NiNode(uint32_t uiCapacity, uint32_t uiGrowBy) : m_kChildren(uiCapacity, uiGrowBy) {
    m_usFlags = static_cast<uint16_t>(m_usFlags | (1u << VISUAL_BIT));
}

namespace {
// Children whose parent is being destroyed, held until the outermost node destructor
// releases them one by one (null while no node destructor runs).
std::vector<NiRef<NiAVObject>>* g_pkOrphans = nullptr;
}  // namespace

NiNode::~NiNode() {
    DetachAllEffects();
    std::vector<NiRef<NiAVObject>> kOrphans;
    const bool bOutermost = g_pkOrphans == nullptr;
    if (bOutermost) g_pkOrphans = &kOrphans;
    for (uint32_t i = 0; i < m_kChildren.GetSize(); ++i) {
        if (NiAVObject* pkChild = m_kChildren.GetAt(i)) {
            pkChild->m_pkParent = nullptr;
            g_pkOrphans->emplace_back(pkChild);
        }
    }
    m_kChildren.RemoveAll();
    if (!bOutermost) return;
    // Releasing a child may destroy it, and a node adds its own children to the list.
    while (!kOrphans.empty()) {
        NiRef<NiAVObject> spChild = std::move(kOrphans.back());
        kOrphans.pop_back();
        spChild = nullptr;
    }
    g_pkOrphans = nullptr;
}

// ------------------------------------------------------------------------------ children

void NiNode::InsertChild(NiAVObject* pkChild, bool bUseFirstEmpty) {
    if (!pkChild) return;
    // Leaving the old parent drops that parent's reference; when it was the only one the
    // child would be freed before this node stores it.
    NiRef<NiAVObject> spKeep(pkChild);
    pkChild->SetParent(this);
    uint32_t uiUsedBefore = m_kChildren.GetUsed();
    if (bUseFirstEmpty) m_kChildren.AddFirstEmpty(pkChild);
    else m_kChildren.Add(pkChild);
    // An array that cannot grow stores nothing: the child then has no parent either.
    if (m_kChildren.GetUsed() == uiUsedBefore) pkChild->m_pkParent = nullptr;
}

NiRef<NiAVObject> NiNode::RemoveChildAt(uint32_t uiIndex) {
    uint32_t uiSize = m_kChildren.GetSize();
    if (uiIndex >= uiSize) return nullptr;
    NiRef<NiAVObject> spChild = m_kChildren.GetAt(uiIndex);
    if (!spChild) return nullptr;
    spChild->m_pkParent = nullptr;
    m_kChildren.PutAt(uiIndex, nullptr);
    // Lower the high-water count by exactly one, keeping the capacity (in place: a node
    // whose last children go one by one would otherwise copy its array at each removal).
    if (uiIndex == uiSize - 1) m_kChildren.LowerSize(uiSize - 1);
    return spChild;
}

NiRef<NiAVObject> NiNode::RemoveChild(NiAVObject* pkChild) {
    if (!pkChild) return nullptr;
    for (uint32_t i = 0; i < m_kChildren.GetSize(); ++i) {
        if (m_kChildren.GetAt(i) == pkChild) return RemoveChildAt(i);
    }
    return nullptr;
}

NiRef<NiAVObject> NiNode::ReplaceChildAt(uint32_t uiIndex, NiAVObject* pkChild) {
    NiRef<NiAVObject> spKeep(pkChild);
    if (uiIndex >= m_kChildren.GetSize()) {
        if (pkChild) pkChild->SetParent(this);
        m_kChildren.PutAtGrowing(uiIndex, pkChild);
        if (pkChild && m_kChildren.GetAt(uiIndex) != pkChild) pkChild->m_pkParent = nullptr;
        return nullptr;
    }
    NiRef<NiAVObject> spPrevious = m_kChildren.GetAt(uiIndex);
    if (spPrevious) spPrevious->m_pkParent = nullptr;
    if (pkChild) pkChild->SetParent(this);
    m_kChildren.PutAt(uiIndex, pkChild);
    return spPrevious;
}

void NiNode::PropagateBoundUpward() {
    RecomputeWorldBound();
    if (m_pkParent) m_pkParent->PropagateBoundUpward();
}

// ------------------------------------------------------------------------------ effects

const NiPtrListNode<NiDynamicEffect>& NiNode::GetEffectList() const {
    static const NiPtrListNode<NiDynamicEffect> s_kNoEffects;
    return m_spEffects ? *m_spEffects : s_kNoEffects;
}

void NiNode::AttachEffect(NiDynamicEffect* pkEffect) {
    if (!pkEffect || GetEffectList().Contains(pkEffect)) return;
    if (!m_spEffects) m_spEffects = std::make_unique<NiPtrListNode<NiDynamicEffect>>();
    m_spEffects->AddHead(pkEffect);
    pkEffect->AttachAffectedNode(this);
}

void NiNode::DetachEffect(NiDynamicEffect* pkEffect) {
    if (!pkEffect || !m_spEffects || !m_spEffects->Remove(pkEffect)) return;
    pkEffect->DetachAffectedNode(this);
}

void NiNode::DetachAllEffects() {
    while (NiDynamicEffect* pkEffect = GetEffectList().GetItem()) DetachEffect(pkEffect);
}

// ------------------------------------------------------------------------------ update, bound

void NiNode::UpdateDownward(float fTime) {
    UpdateControllersAndTransform(fTime);
    bool bAny = false;
    for (uint32_t i = 0; i < m_kChildren.GetSize(); ++i) {
        NiAVObject* pkChild = m_kChildren.GetAt(i);
        if (!pkChild) continue;
        pkChild->UpdateDownward(fTime);
        if (!pkChild->ContributesToBound()) continue;
        if (bAny) m_worldBound.Merge(*pkChild->GetWorldBound());
        else m_worldBound = *pkChild->GetWorldBound();
        bAny = true;
    }
    SetVisual(bAny);
}

void NiNode::MergeChildBounds() {
    bool bAny = false;
    for (uint32_t i = 0; i < m_kChildren.GetSize(); ++i) {
        NiAVObject* pkChild = m_kChildren.GetAt(i);
        if (!pkChild || !pkChild->ContributesToBound()) continue;
        if (bAny) m_worldBound.Merge(*pkChild->GetWorldBound());
        else m_worldBound = *pkChild->GetWorldBound();
        bAny = true;
    }
    SetVisual(bAny);
}

void NiNode::SetVisual(bool bVisual) {
    if (bVisual) m_usFlags = static_cast<uint16_t>(m_usFlags | (1u << VISUAL_BIT));
    else m_usFlags = static_cast<uint16_t>(m_usFlags & ~(1u << VISUAL_BIT));
}

void NiNode::RecomputeWorldBound() { MergeChildBounds(); }

bool NiNode::ContributesToBound() const { return IsVisual(); }

// ------------------------------------------------------------------------------ states

NiRef<NiPropertyState> NiNode::AccumulatedPropertyState() const {
    NiRef<NiPropertyState> spState = m_pkParent ? m_pkParent->AccumulatedPropertyState()
                                                : NiRef<NiPropertyState>(new NiPropertyState);
    // The state is private to this call, so it is changed in place.
    return MergePropertyState(spState, false);
}

void NiNode::ApplyPropertyState(NiPropertyState* pkState) {
    NiRef<NiPropertyState> spState = MergePropertyState(pkState, true);
    for (uint32_t i = 0; i < m_kChildren.GetSize(); ++i) {
        if (NiAVObject* pkChild = m_kChildren.GetAt(i)) pkChild->ApplyPropertyState(spState);
    }
}

NiRef<NiEffectState> NiNode::MergeEffectState(NiEffectState* pkState, bool bCopy) const {
    if (GetEffectList().IsEmpty()) return pkState;
    NiRef<NiEffectState> spState;
    if (!pkState) spState = new NiEffectState;
    else if (bCopy) spState = pkState->Copy();
    else spState = pkState;
    for (const NiPtrListNode<NiDynamicEffect>* p = &GetEffectList(); p && p->GetItem(); p = p->GetNext()) {
        spState->AddEffect(p->GetItem());
    }
    return spState;
}

NiRef<NiEffectState> NiNode::AccumulatedEffectState() const {
    NiRef<NiEffectState> spState;
    if (m_pkParent) spState = m_pkParent->AccumulatedEffectState();
    return MergeEffectState(spState, false);
}

void NiNode::ApplyEffectState(NiEffectState* pkState) {
    NiRef<NiEffectState> spState = MergeEffectState(pkState, true);
    for (uint32_t i = 0; i < m_kChildren.GetSize(); ++i) {
        if (NiAVObject* pkChild = m_kChildren.GetAt(i)) pkChild->ApplyEffectState(spState);
    }
}

// ------------------------------------------------------------------------------ passes over children

void NiNode::DrawSelf(NiCamera* pkCamera) {
    if (!ContributesToBound()) return;
    for (uint32_t i = 0; i < m_kChildren.GetSize(); ++i) {
        if (NiAVObject* pkChild = m_kChildren.GetAt(i)) pkChild->CullAndDraw(pkCamera);
    }
}

void NiNode::ApplyTransformToData(const NiMat3& kRotate, const NiVec3& kTranslate,
                                  bool bInLocalFrame) {
    if (m_kChildren.GetUsed() == 0) return;
    NiMat3 kR = kRotate;
    NiVec3 kT = kTranslate;
    if (bInLocalFrame) {
        // Express the transform in this node's frame: R' = L^T R L,
        // t' = L^T (R Lt + t - Lt) / s. A zero (or not finite) scale has no such frame:
        // the transform is not passed on.
        float fScale = m_fLocalScale;
        if (fScale == 0.0f || !std::isfinite(fScale)) return;
        NiMat3 kLT = m_localRotate.Transpose();
        kR = kLT * kRotate * m_localRotate;
        kT = (kLT * (kRotate * m_localTranslate + kTranslate - m_localTranslate)) / fScale;
    }
    for (uint32_t i = 0; i < m_kChildren.GetSize(); ++i) {
        if (NiAVObject* pkChild = m_kChildren.GetAt(i)) pkChild->ApplyTransformToData(kR, kT, true);
    }
}

#define NI_NODE_FOR_EACH_CHILD(call)                                          \
    for (uint32_t i = 0; i < m_kChildren.GetSize(); ++i) {                    \
        if (NiAVObject* pkChild = m_kChildren.GetAt(i)) pkChild->call;        \
    }

void NiNode::AllocWorldVertexArray() { NI_NODE_FOR_EACH_CHILD(AllocWorldVertexArray()) }
void NiNode::TransformWorldVertices() { NI_NODE_FOR_EACH_CHILD(TransformWorldVertices()) }
void NiNode::FreeWorldVertexArray() { NI_NODE_FOR_EACH_CHILD(FreeWorldVertexArray()) }
void NiNode::AllocWorldNormalArray() { NI_NODE_FOR_EACH_CHILD(AllocWorldNormalArray()) }
void NiNode::TransformWorldNormals() { NI_NODE_FOR_EACH_CHILD(TransformWorldNormals()) }
void NiNode::FreeWorldNormalArray() { NI_NODE_FOR_EACH_CHILD(FreeWorldNormalArray()) }
void NiNode::CreateCollisionTree(uint32_t uiArgument) {
    NI_NODE_FOR_EACH_CHILD(CreateCollisionTree(uiArgument))
}
void NiNode::DestroyCollisionTree() { NI_NODE_FOR_EACH_CHILD(DestroyCollisionTree()) }

#undef NI_NODE_FOR_EACH_CHILD

NiAVObject* NiNode::FindObjectNamed(const char* pcName) {
    if (NiAVObject* pkFound = NiAVObject::FindObjectNamed(pcName)) return pkFound;
    if (!pcName) return nullptr;
    for (uint32_t i = 0; i < m_kChildren.GetSize(); ++i) {
        NiAVObject* pkChild = m_kChildren.GetAt(i);
        if (!pkChild) continue;
        if (NiAVObject* pkFound = pkChild->FindObjectNamed(pcName)) return pkFound;
    }
    return nullptr;
}

void NiNode::ForEachSubtreeMember(const std::function<void(NiObjectNET*)>& kVisit) {
    NiAVObject::ForEachSubtreeMember(kVisit);
    for (uint32_t i = 0; i < m_kChildren.GetSize(); ++i) {
        if (NiAVObject* pkChild = m_kChildren.GetAt(i)) kVisit(pkChild);
    }
}

// ------------------------------------------------------------------------------ collision

bool NiNode::TestCollisionTree(float fTime, NiCollisionSide& kSideA, NiCollisionSide& kSideB) {
    NiAVObject* pkOther = kSideB.current;
    if (!pkOther || !TestCollision(fTime, pkOther)) return false;
    if (GetPropagationMode() != NONE) {
        for (uint32_t i = 0; i < m_kChildren.GetSize(); ++i) {
            NiAVObject* pkChild = m_kChildren.GetAt(i);
            if (!pkChild) continue;
            NiCollisionSide kChildSide = kSideA;
            kChildSide.current = pkChild;
            if (pkChild->TestCollisionTree(fTime, kChildSide, kSideB)) return true;
        }
        return false;
    }
    if (pkOther->GetPropagationMode() == NONE) return true;
    return pkOther->TestCollisionTree(fTime, kSideB, kSideA);
}

int NiNode::FindCollisionsTree(float fTime, NiCollisionSide& kSideA, NiCollisionSide& kSideB) {
    NiAVObject* pkOther = kSideB.current;
    if (!pkOther || !TestCollision(fTime, pkOther)) return 0;
    if (GetPropagationMode() != NONE) {
        for (uint32_t i = 0; i < m_kChildren.GetSize(); ++i) {
            NiAVObject* pkChild = m_kChildren.GetAt(i);
            if (!pkChild) continue;
            NiCollisionSide kChildSide = kSideA;
            kChildSide.current = pkChild;
            if (pkChild->FindCollisionsTree(fTime, kChildSide, kSideB) == 1) return 1;
        }
        return 0;
    }
    if (pkOther->GetPropagationMode() != NONE) return pkOther->FindCollisionsTree(fTime, kSideB, kSideA);
    NiCollisionRecord kRecord;
    if (!FindCollisions(fTime, pkOther, kRecord.time, kRecord.point, true, kRecord.normalA,
                        kRecord.normalB)) {
        return 0;
    }
    kRecord.rootA = kSideA.root;
    kRecord.rootB = kSideB.root;
    kRecord.currentA = kSideA.current;
    kRecord.currentB = kSideB.current;
    return ReportCollision(kRecord);
}

// ------------------------------------------------------------------------------ picking

bool NiNode::PickWithRay(const NiVec3& kOrigin, const NiVec3& kDirection, NiPickQuery& kQuery) {
    if (kQuery.skipAppCulled && GetAppCulledFlag()) return false;
    if (!RayHitsBound(kOrigin, kDirection)) return false;
    if (kQuery.triangleMode != 0 || kQuery.firstHitMode != 1) {
        bool bAny = false;
        for (uint32_t i = 0; i < m_kChildren.GetSize(); ++i) {
            if (kQuery.firstHitMode == 1 && kQuery.orderMode == 1 && kQuery.results.GetUsed() > 0) {
                return true;
            }
            NiAVObject* pkChild = m_kChildren.GetAt(i);
            if (pkChild && pkChild->PickWithRay(kOrigin, kDirection, kQuery)) bAny = true;
        }
        return bAny;
    }
    // The first bound hit is enough: the node records itself.
    NiPickRecord* pkRecord = new NiPickRecord;
    pkRecord->object = this;
    kQuery.AddRecord(pkRecord);
    return true;
}

// ------------------------------------------------------------------------------ copy

NiObject* NiNode::CreateCopy() {
    if (NiObject* pkDone = LookupCopy()) return pkDone;
    NiNode* pkCopy = new NiNode;
    CopyInto(pkCopy);
    return pkCopy;
}

void NiNode::CopyInto(NiNode* pkCopy) {
    CopyMembers(pkCopy);
    for (uint32_t i = 0; i < m_kChildren.GetSize(); ++i) {
        NiAVObject* pkChild = m_kChildren.GetAt(i);
        if (!pkChild) continue;
        pkCopy->ReplaceChildAt(i, NiCastTo<NiAVObject>(pkChild->CopyOnce()));
    }
}

void NiNode::FinishCopy(NiObject* pkCopy) {
    NiAVObject::FinishCopy(pkCopy);
    NiNode* pkNodeCopy = NiCastTo<NiNode>(pkCopy);
    if (!pkNodeCopy) return;
    // The copy's effects: each effect's copy when it was copied in this operation, else
    // the effect itself; taken from the last to the first so the copy keeps the order.
    std::vector<NiDynamicEffect*> kEffects;
    for (const NiPtrListNode<NiDynamicEffect>* p = &GetEffectList(); p && p->GetItem(); p = p->GetNext()) {
        kEffects.push_back(p->GetItem());
    }
    for (auto it = kEffects.rbegin(); it != kEffects.rend(); ++it) {
        NiDynamicEffect* pkEffect = *it;
        if (NiCloneExtraData* pkClone = NiCloneExtraData::AsCloneRecord(pkEffect->FirstExtraData())) {
            pkEffect = NiCastTo<NiDynamicEffect>(pkClone->GetClone());
        }
        if (pkEffect) pkNodeCopy->AttachEffect(pkEffect);
    }
    for (uint32_t i = 0; i < m_kChildren.GetSize(); ++i) {
        NiAVObject* pkChild = m_kChildren.GetAt(i);
        NiAVObject* pkChildCopy = pkNodeCopy->GetChildAt(i);
        if (pkChild && pkChildCopy) pkChild->FinishCopy(pkChildCopy);
    }
}

void NiNode::ReleaseCopyMap() {
    NiAVObject::ReleaseCopyMap();
    for (uint32_t i = 0; i < m_kChildren.GetSize(); ++i) {
        if (NiAVObject* pkChild = m_kChildren.GetAt(i)) pkChild->ReleaseCopyMap();
    }
}

// ------------------------------------------------------------------------------ stream

// Link-record layout after the AV object's fields: child count, child ids, effect count,
// effect ids.
uint32_t NiNode::LinkFieldEnd(const NiLinkRecord& kRecord) {
    uint32_t uiChildField = NiAVObject::LinkFieldEnd(kRecord);
    uint32_t uiEffectField = uiChildField + 1 + kRecord.GetLinkId(uiChildField);
    return uiEffectField + 1 + kRecord.GetLinkId(uiEffectField);
}

void NiNode::ReadFromStream(NiStream& kStream) {
    NiAVObject::ReadFromStream(kStream);
    NiLinkRecord* pkRecord = kStream.GetCurrentLinkRecord();
    uint32_t uiField = pkRecord ? NiAVObject::LinkFieldEnd(*pkRecord) : 0;
    for (const char* pcWhat : {"NiNode child count", "NiNode effect count"}) {
        uint32_t uiCount = 0;
        kStream.ReadUInt32(uiCount);
        if (!kStream.CheckCount(uiCount, 4, pcWhat)) return;
        if (pkRecord) pkRecord->SetLinkId(uiField, uiCount);
        for (uint32_t i = 0; i < uiCount; ++i) {
            uint32_t uiId = 0;
            kStream.ReadLinkId(uiId);
            if (pkRecord) pkRecord->SetLinkId(uiField + 1 + i, uiId);
        }
        uiField += 1 + uiCount;
    }
}

void NiNode::ResolveLinks(NiStream& kStream) {
    NiAVObject::ResolveLinks(kStream);
    NiLinkRecord* pkRecord = kStream.GetCurrentLinkRecord();
    if (!pkRecord) return;
    uint32_t uiChildField = NiAVObject::LinkFieldEnd(*pkRecord);
    uint32_t uiChildCount = pkRecord->GetLinkId(uiChildField);
    // Room for every entry at once: growing by one entry per store would take time
    // quadratic in the count the file gives. An array that may not grow keeps its size.
    if (uiChildCount > m_kChildren.GetCapacity() && m_kChildren.GetGrowBy() > 0) {
        m_kChildren.Resize(uiChildCount);
    }
    // This node and its ancestors as linked so far, sorted for the look-ups below (made
    // only for a node with children); the walk stops once the tree is too deep anyway.
    std::vector<const NiAVObject*> kLine;
    if (uiChildCount > 0) {
        for (const NiAVObject* p = this; p && kLine.size() < MAX_LOADED_DEPTH; p = p->GetParent()) {
            kLine.push_back(p);
        }
        std::sort(kLine.begin(), kLine.end());
    }
    for (uint32_t i = 0; i < uiChildCount; ++i) {
        NiAVObject* pkChild = kStream.LookupLinkAs<NiAVObject>(pkRecord->GetLinkId(uiChildField + 1 + i));
        if (!pkChild) {
            ReplaceChildAt(i, nullptr);
            continue;
        }
        if (kLine.size() >= MAX_LOADED_DEPTH) {
            FailTooDeep(kStream);
            return;
        }
        // A child that is this node or one of its ancestors would close a loop that every
        // pass over the tree would follow for ever.
        if (std::binary_search(kLine.begin(), kLine.end(), pkChild)) {
            kStream.Fail(NI_STREAM_BAD_VALUE, "NiNode: a child link leads back to the node itself");
            return;
        }
        ReplaceChildAt(i, pkChild);
    }
    uint32_t uiEffectField = uiChildField + 1 + uiChildCount;
    uint32_t uiEffectCount = pkRecord->GetLinkId(uiEffectField);
    for (uint32_t i = uiEffectCount; i-- > 0;) {
        AttachEffect(kStream.LookupLinkAs<NiDynamicEffect>(pkRecord->GetLinkId(uiEffectField + 1 + i)));
    }
}

void NiNode::AfterLinks(NiStream& kStream) {
    NiAVObject::AfterLinks(kStream);
    if (m_pkParent || kStream.HasFailed()) return;
    // Depth first over the nodes of this tree, without recursion.
    std::vector<std::pair<const NiNode*, uint32_t>> kPending = {{this, 1}};
    while (!kPending.empty()) {
        auto [pkNode, uiDepth] = kPending.back();
        kPending.pop_back();
        if (uiDepth > MAX_LOADED_DEPTH) {
            FailTooDeep(kStream);
            return;
        }
        for (uint32_t i = 0; i < pkNode->m_kChildren.GetSize(); ++i) {
            if (const NiNode* pkChild = NiCastTo<NiNode>(pkNode->m_kChildren.GetAt(i))) {
                kPending.emplace_back(pkChild, uiDepth + 1);
            }
        }
    }
}

void NiNode::FailTooDeep(NiStream& kStream) {
    char acText[96];
    std::snprintf(acText, sizeof(acText), "NiNode: the node tree is deeper than %u levels",
                  MAX_LOADED_DEPTH);
    kStream.Fail(NI_STREAM_BAD_VALUE, acText);
}

bool NiNode::CollectForWrite(NiStream& kStream) {
    if (!NiAVObject::CollectForWrite(kStream)) return false;
    for (uint32_t i = 0; i < m_kChildren.GetSize(); ++i) {
        if (NiAVObject* pkChild = m_kChildren.GetAt(i)) pkChild->CollectForWrite(kStream);
    }
    for (const NiPtrListNode<NiDynamicEffect>* p = &GetEffectList(); p; p = p->GetNext()) {
        if (p->GetItem()) p->GetItem()->CollectForWrite(kStream);
    }
    return true;
}

void NiNode::WriteToStream(NiStream& kStream) const {
    NiAVObject::WriteToStream(kStream);
    kStream.WriteUInt32(m_kChildren.GetSize());
    for (uint32_t i = 0; i < m_kChildren.GetSize(); ++i) kStream.WriteLinkId(m_kChildren.GetAt(i));
    kStream.WriteUInt32(GetEffectList().CountItems());
    for (const NiPtrListNode<NiDynamicEffect>* p = &GetEffectList(); p; p = p->GetNext()) {
        if (p->GetItem()) kStream.WriteLinkId(p->GetItem());
    }
}

// ------------------------------------------------------------------------------ equality, debug

bool NiNode::IsEqualTo(const NiObject* pkOther) const {
    if (!NiAVObject::IsEqualTo(pkOther)) return false;
    const NiNode* pkNode = NiCastTo<NiNode>(pkOther);
    if (!pkNode || IsVisual() != pkNode->IsVisual()) return false;
    if (GetChildCount() != pkNode->GetChildCount()) return false;
    for (uint32_t i = 0; i < GetChildCount(); ++i) {
        const NiAVObject* pkA = GetChildAt(i);
        const NiAVObject* pkB = pkNode->GetChildAt(i);
        if (!pkA || !pkB) {
            if (pkA || pkB) return false;
            continue;
        }
        if (!pkA->IsEqualTo(pkB)) return false;
    }
    return NiListItemsEqual(GetEffectList(), pkNode->GetEffectList());
}

void NiNode::AppendDebugStrings(NiDebugLines& kLines) const {
    NiAVObject::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiNode"));
    NiAppendDebugLine(kLines, NiDebugLineBool("m_bVisual", IsVisual()));
    int iIndex = 0;
    for (const NiPtrListNode<NiDynamicEffect>* p = &GetEffectList(); p; p = p->GetNext()) {
        if (!p->GetItem()) continue;
        char acLabel[32];
        std::snprintf(acLabel, sizeof(acLabel), "effect[%d]", iIndex++);
        NiAppendDebugLine(kLines, NiDebugLinePointer(acLabel, p->GetItem()));
    }
}
