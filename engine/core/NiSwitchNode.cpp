// NiSwitchNode: active child, child stamps, model bound, update, drawing, collision and
// picking restricted to the active child, copy, record, equality, debug lines.
#include "engine/core/NiSwitchNode.h"

#include <cmath>

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"
#include "engine/geometry/NiPickQuery.h"

NI_IMPLEMENT_CLASS(NiSwitchNode, NiNode)
NI_IMPLEMENT_CONCRETE_LOADER(NiSwitchNode)

NiSwitchNode::NiSwitchNode() = default;

NiSwitchNode::~NiSwitchNode() = default;

// ------------------------------------------------------------------------------ children

void NiSwitchNode::ClearStamp(uint32_t uiIndex) {
    if (uiIndex >= m_kChildStamps.size()) m_kChildStamps.resize(uiIndex + 1, 0);
    m_kChildStamps[uiIndex] = 0;
}

void NiSwitchNode::TrimStamps() {
    if (m_kChildStamps.size() > GetChildCount()) m_kChildStamps.resize(GetChildCount());
}

void NiSwitchNode::InsertChild(NiAVObject* pkChild, bool bUseFirstEmpty) {
    m_uiUpdateSerial = 1;
    NiNode::InsertChild(pkChild, bUseFirstEmpty);
    if (!pkChild || pkChild->GetParent() != this) return;
    for (uint32_t i = 0; i < GetChildCount(); ++i) {
        if (GetChildAt(i) == pkChild) {
            ClearStamp(i);
            break;
        }
    }
}

NiRef<NiAVObject> NiSwitchNode::RemoveChild(NiAVObject* pkChild) {
    if (!pkChild) return nullptr;
    for (uint32_t i = 0; i < GetChildCount(); ++i) {
        if (GetChildAt(i) == pkChild) return RemoveChildAt(i);
    }
    m_uiUpdateSerial = 1;
    return nullptr;
}

NiRef<NiAVObject> NiSwitchNode::RemoveChildAt(uint32_t uiIndex) {
    m_uiUpdateSerial = 1;
    NiRef<NiAVObject> spChild = NiNode::RemoveChildAt(uiIndex);
    if (spChild) {
        ClearStamp(uiIndex);
        TrimStamps();
    }
    return spChild;
}

NiRef<NiAVObject> NiSwitchNode::ReplaceChildAt(uint32_t uiIndex, NiAVObject* pkChild) {
    m_uiUpdateSerial = 1;
    NiRef<NiAVObject> spPrevious = NiNode::ReplaceChildAt(uiIndex, pkChild);
    if (uiIndex < GetChildCount()) ClearStamp(uiIndex);
    return spPrevious;
}

// ------------------------------------------------------------------------------ bound, update

void NiSwitchNode::RebuildModelBound() {
    float fScale = m_worldScale;
    bool bAny = false;
    // A zero or non-finite scale has no node frame to take the bounds into.
    if (fScale != 0.0f && std::isfinite(fScale)) {
        NiMat3 kInverseRotate = m_worldRotate.Transpose();
        for (uint32_t i = 0; i < GetChildCount(); ++i) {
            NiAVObject* pkChild = GetChildAt(i);
            if (!pkChild || !pkChild->ContributesToBound()) continue;
            const NiBoundSphere& kWorld = *pkChild->GetWorldBound();
            NiBoundSphere kModel(kInverseRotate * (kWorld.centre - m_worldTranslate) / fScale,
                                 kWorld.radius / fScale);
            if (bAny) m_modelBound.Merge(kModel);
            else m_modelBound = kModel;
            bAny = true;
        }
    }
    SetVisual(bAny);
}

void NiSwitchNode::WorldBoundFromModel() {
    m_worldBound = NiBoundSphere(m_worldRotate * m_modelBound.centre * m_worldScale + m_worldTranslate,
                                 m_modelBound.radius * m_worldScale);
}

void NiSwitchNode::UpdateDownward(float fTime) {
    // Unlike a plain node, the node's own and its properties' controllers are not run.
    UpdateWorldTransform();
    m_fLastUpdateTime = fTime;
    if (GetUpdateOnlyActive()) {
        if (m_iIndex < 0) return;
        ++m_uiUpdateSerial;
    } else {
        for (uint32_t i = 0; i < GetChildCount(); ++i) {
            if (NiAVObject* pkChild = GetChildAt(i)) pkChild->UpdateDownward(fTime);
        }
        RebuildModelBound();
    }
    WorldBoundFromModel();
}

void NiSwitchNode::PropagateBoundUpward() {
    RebuildModelBound();
    WorldBoundFromModel();
    if (m_pkParent) m_pkParent->PropagateBoundUpward();
}

void NiSwitchNode::UpdateChildOnce(uint32_t uiIndex) {
    NiAVObject* pkChild = GetChildAt(uiIndex);
    if (!pkChild) return;
    if (uiIndex >= m_kChildStamps.size()) m_kChildStamps.resize(uiIndex + 1, 0);
    if (m_kChildStamps[uiIndex] == m_uiUpdateSerial) return;
    m_kChildStamps[uiIndex] = m_uiUpdateSerial;
    pkChild->UpdateDownward(m_fLastUpdateTime);
}

// ------------------------------------------------------------------------------ drawing

void NiSwitchNode::PrepareForDraw(NiCamera* pkCamera) {
    NiAVObject::PrepareForDraw(pkCamera);
    if (GetUpdateOnlyActive() && GetActiveChild()) UpdateChildOnce(static_cast<uint32_t>(m_iIndex));
}

void NiSwitchNode::DrawSelf(NiCamera* pkCamera) {
    if (NiAVObject* pkChild = GetActiveChild()) pkChild->CullAndDraw(pkCamera);
}

// ------------------------------------------------------------------------------ collision, picking

bool NiSwitchNode::TestActiveCollision(float fTime, NiCollisionSide& kSideA, NiCollisionSide& kSideB) {
    NiAVObject* pkActive = GetActiveChild();
    NiAVObject* pkOther = kSideB.current;
    if (!pkActive || !pkOther) return false;
    NiCollisionSide kActiveSide = kSideA;
    kActiveSide.current = pkActive;
    return pkOther->TestCollisionTree(fTime, kSideB, kActiveSide);
}

int NiSwitchNode::FindActiveCollisions(float fTime, NiCollisionSide& kSideA, NiCollisionSide& kSideB) {
    NiAVObject* pkActive = GetActiveChild();
    NiAVObject* pkOther = kSideB.current;
    if (!pkActive || !pkOther) return 0;
    NiCollisionSide kActiveSide = kSideA;
    kActiveSide.current = pkActive;
    return pkOther->FindCollisionsTree(fTime, kSideB, kActiveSide);
}

bool NiSwitchNode::TestCollisionTree(float fTime, NiCollisionSide& kSideA, NiCollisionSide& kSideB) {
    if (!GetUpdateOnlyActive()) return NiNode::TestCollisionTree(fTime, kSideA, kSideB);
    return TestActiveCollision(fTime, kSideA, kSideB);
}

int NiSwitchNode::FindCollisionsTree(float fTime, NiCollisionSide& kSideA, NiCollisionSide& kSideB) {
    if (!GetUpdateOnlyActive()) return NiNode::FindCollisionsTree(fTime, kSideA, kSideB);
    return FindActiveCollisions(fTime, kSideA, kSideB);
}

bool NiSwitchNode::PickWithRay(const NiVec3& kOrigin, const NiVec3& kDirection, NiPickQuery& kQuery) {
    if (kQuery.skipAppCulled && GetAppCulledFlag()) return false;
    if (!RayHitsBound(kOrigin, kDirection)) return false;
    if (kQuery.triangleMode != 0 || kQuery.firstHitMode != 1) {
        if (kQuery.firstHitMode == 1 && kQuery.orderMode == 1 && kQuery.results.GetUsed() > 0) {
            return true;
        }
        NiAVObject* pkActive = GetActiveChild();
        return pkActive && pkActive->PickWithRay(kOrigin, kDirection, kQuery);
    }
    // The first bound hit is enough: the node records itself.
    NiPickRecord* pkRecord = new NiPickRecord;
    pkRecord->object = this;
    kQuery.AddRecord(pkRecord);
    return true;
}

// ------------------------------------------------------------------------------ copy, stream

NiObject* NiSwitchNode::CreateCopy() {
    if (NiObject* pkDone = LookupCopy()) return pkDone;
    NiSwitchNode* pkCopy = new NiSwitchNode;
    CopySwitchMembers(pkCopy);
    return pkCopy;
}

void NiSwitchNode::CopySwitchMembers(NiSwitchNode* pkCopy) {
    CopyInto(pkCopy);
    pkCopy->m_iIndex = m_iIndex;
}

void NiSwitchNode::ReadFromStream(NiStream& kStream) {
    NiNode::ReadFromStream(kStream);
    kStream.ReadInt32(m_iIndex);
}

void NiSwitchNode::WriteToStream(NiStream& kStream) const {
    NiNode::WriteToStream(kStream);
    kStream.WriteInt32(m_iIndex);
}

bool NiSwitchNode::IsEqualTo(const NiObject* pkOther) const {
    if (!NiNode::IsEqualTo(pkOther)) return false;
    const NiSwitchNode* pkSwitch = NiCastTo<NiSwitchNode>(pkOther);
    return pkSwitch && m_iIndex == pkSwitch->m_iIndex &&
           GetUpdateOnlyActive() == pkSwitch->GetUpdateOnlyActive();
}

void NiSwitchNode::AppendDebugStrings(NiDebugLines& kLines) const {
    NiNode::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiSwitchNode"));
    NiAppendDebugLine(kLines, NiDebugLineInt("m_iIndex", m_iIndex));
    NiAppendDebugLine(kLines, NiDebugLineBool("m_bUpdateOnlyActive", GetUpdateOnlyActive()));
    NiAppendDebugLine(kLines, m_modelBound.FormatDebugLine("m_modelBound"));
}
