// NiLODNode: ranges and their world values, child choice by camera distance, collision
// over ranged children, copy, record, equality, debug lines.
#include "engine/core/NiLODNode.h"

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"
#include "engine/render/NiCamera.h"

NI_IMPLEMENT_CLASS(NiLODNode, NiSwitchNode)
NI_IMPLEMENT_CONCRETE_LOADER(NiLODNode)

namespace {
// Bytes of one range in the record: near, far and the centre.
constexpr uint32_t RANGE_RECORD_BYTES = 20;
}  // namespace

NiLODNode::NiLODNode() = default;

NiLODNode::~NiLODNode() = default;

void NiLODNode::SetRange(uint32_t uiIndex, float fNear, float fFar, const NiVec3& kCentre) {
    if (uiIndex >= m_kRanges.size()) m_kRanges.resize(uiIndex + 1);
    if (!m_kRanges[uiIndex]) m_kRanges[uiIndex] = std::make_unique<NiLODRange>();
    NiLODRange& kRange = *m_kRanges[uiIndex];
    kRange.near = fNear;
    kRange.far = fFar;
    kRange.centre = kCentre;
}

void NiLODNode::UpdateWorldTransform() {
    NiSwitchNode::UpdateWorldTransform();
    for (const std::unique_ptr<NiLODRange>& spRange : m_kRanges) {
        if (!spRange) continue;
        spRange->worldCentre = m_worldTranslate + m_worldRotate * (spRange->centre * m_worldScale);
        spRange->worldNear = spRange->near * m_worldScale;
        spRange->worldFar = spRange->far * m_worldScale;
    }
}

void NiLODNode::PrepareForDraw(NiCamera* pkCamera) {
    if (GetChildCount() == 0) return;
    float fScale = NiCamera::LodScaleOf(pkCamera);
    float fScale2 = fScale * fScale;
    const NiVec3& kEye = NiCamera::LocationOf(pkCamera);
    bool bPositionInRange = GetPositionInRange();
    float fDist2 = 0.0f;
    if (!bPositionInRange) {
        NiAVObject* pkReference = GetChildAt(0);
        // The distance needs child 0's bound: without child 0 nothing is selected.
        if (!pkReference) {
            m_iIndex = -1;
            return;
        }
        if (GetUpdateOnlyActive()) UpdateChildOnce(0);
        fDist2 = fScale2 * (kEye - pkReference->GetWorldBound()->centre).SqrLength();
    }
    m_iIndex = -1;
    for (uint32_t i = 0; i < m_kRanges.size(); ++i) {
        const NiLODRange* pkRange = m_kRanges[i].get();
        if (!pkRange) continue;
        if (bPositionInRange) fDist2 = fScale2 * (kEye - pkRange->worldCentre).SqrLength();
        if (pkRange->worldNear * pkRange->worldNear <= fDist2 &&
            fDist2 < pkRange->worldFar * pkRange->worldFar) {
            m_iIndex = static_cast<int32_t>(i);
            NiSwitchNode::PrepareForDraw(pkCamera);
        }
    }
}

void NiLODNode::AfterDraw(NiCamera*) {}

bool NiLODNode::TestCollisionTree(float fTime, NiCollisionSide& kSideA, NiCollisionSide& kSideB) {
    if (GetUpdateOnlyActive()) return TestActiveCollision(fTime, kSideA, kSideB);
    uint32_t uiCount = GetChildCount() < GetRangeCount() ? GetChildCount() : GetRangeCount();
    for (uint32_t i = 0; i < uiCount; ++i) {
        NiAVObject* pkChild = GetChildAt(i);
        if (!pkChild) continue;
        NiCollisionSide kChildSide = kSideA;
        kChildSide.current = pkChild;
        if (pkChild->TestCollisionTree(fTime, kChildSide, kSideB)) return true;
    }
    return false;
}

int NiLODNode::FindCollisionsTree(float fTime, NiCollisionSide& kSideA, NiCollisionSide& kSideB) {
    if (GetUpdateOnlyActive()) return FindActiveCollisions(fTime, kSideA, kSideB);
    uint32_t uiCount = GetChildCount() < GetRangeCount() ? GetChildCount() : GetRangeCount();
    for (uint32_t i = 0; i < uiCount; ++i) {
        NiAVObject* pkChild = GetChildAt(i);
        if (!pkChild) continue;
        NiCollisionSide kChildSide = kSideA;
        kChildSide.current = pkChild;
        if (pkChild->FindCollisionsTree(fTime, kChildSide, kSideB) == 1) return 1;
    }
    return 0;
}

NiObject* NiLODNode::CreateCopy() {
    if (NiObject* pkDone = LookupCopy()) return pkDone;
    NiLODNode* pkCopy = new NiLODNode;
    CopySwitchMembers(pkCopy);
    pkCopy->m_kRanges.resize(m_kRanges.size());
    for (std::size_t i = 0; i < m_kRanges.size(); ++i) {
        if (m_kRanges[i]) pkCopy->m_kRanges[i] = std::make_unique<NiLODRange>(*m_kRanges[i]);
    }
    return pkCopy;
}

void NiLODNode::ReadFromStream(NiStream& kStream) {
    NiSwitchNode::ReadFromStream(kStream);
    uint32_t uiCount = 0;
    kStream.ReadUInt32(uiCount);
    if (!kStream.CheckCount(uiCount, RANGE_RECORD_BYTES, "NiLODNode range count")) return;
    m_kRanges.clear();
    m_kRanges.resize(uiCount);
    for (uint32_t i = 0; i < uiCount && !kStream.HasFailed(); ++i) {
        auto spRange = std::make_unique<NiLODRange>();
        kStream.ReadFloat(spRange->near);
        kStream.ReadFloat(spRange->far);
        spRange->centre.ReadFromStream(kStream);
        m_kRanges[i] = std::move(spRange);
    }
}

void NiLODNode::WriteToStream(NiStream& kStream) const {
    NiSwitchNode::WriteToStream(kStream);
    kStream.WriteUInt32(GetRangeCount());
    for (const std::unique_ptr<NiLODRange>& spRange : m_kRanges) {
        // An empty slot (only possible for ranges set by hand) is written as a range that
        // never matches.
        NiLODRange kEmpty;
        const NiLODRange& kRange = spRange ? *spRange : kEmpty;
        kStream.WriteFloat(kRange.near);
        kStream.WriteFloat(kRange.far);
        kRange.centre.WriteToStream(kStream);
    }
}

bool NiLODNode::IsEqualTo(const NiObject* pkOther) const {
    if (!NiSwitchNode::IsEqualTo(pkOther)) return false;
    const NiLODNode* pkLod = NiCastTo<NiLODNode>(pkOther);
    if (!pkLod || m_kRanges.size() != pkLod->m_kRanges.size()) return false;
    if (GetPositionInRange() != pkLod->GetPositionInRange()) return false;
    for (std::size_t i = 0; i < m_kRanges.size(); ++i) {
        const NiLODRange* pkA = m_kRanges[i].get();
        const NiLODRange* pkB = pkLod->m_kRanges[i].get();
        if (!pkA || !pkB) {
            if (pkA || pkB) return false;
            continue;
        }
        if (pkA->near != pkB->near || pkA->far != pkB->far || !(pkA->centre == pkB->centre)) return false;
    }
    return true;
}

void NiLODNode::AppendDebugStrings(NiDebugLines& kLines) const {
    NiSwitchNode::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiLODNode"));
    NiAppendDebugLine(kLines, NiDebugLineBool("m_bPositionInRange", GetPositionInRange()));
    for (const std::unique_ptr<NiLODRange>& spRange : m_kRanges) {
        if (!spRange) continue;
        NiAppendDebugLine(kLines, NiDebugLineFormat("N=%f,WN=%f,F=%f,WF=%f, loc=(%f,%f,%f)",
                                                    static_cast<double>(spRange->near),
                                                    static_cast<double>(spRange->worldNear),
                                                    static_cast<double>(spRange->far),
                                                    static_cast<double>(spRange->worldFar),
                                                    static_cast<double>(spRange->centre.x),
                                                    static_cast<double>(spRange->centre.y),
                                                    static_cast<double>(spRange->centre.z)));
    }
}
