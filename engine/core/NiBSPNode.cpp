// NiBSPNode: two fixed child slots, world plane, drawing order by camera side, transform
// of the plane, copy, record, equality, debug lines.
#include "engine/core/NiBSPNode.h"

#include <cmath>

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"
#include "engine/render/NiCamera.h"

NI_IMPLEMENT_CLASS(NiBSPNode, NiNode)
NI_IMPLEMENT_CONCRETE_LOADER(NiBSPNode)

NiBSPNode::NiBSPNode() : NiNode(CHILD_SLOTS, 0) {}

void NiBSPNode::InsertChild(NiAVObject* pkChild, bool bUseFirstEmpty) {
    if (!pkChild) return;
    uint32_t uiTarget = bUseFirstEmpty ? m_kChildren.FirstEmpty() : GetChildCount();
    if (uiTarget >= CHILD_SLOTS) return;
    NiNode::InsertChild(pkChild, bUseFirstEmpty);
}

NiRef<NiAVObject> NiBSPNode::ReplaceChildAt(uint32_t uiIndex, NiAVObject* pkChild) {
    if (uiIndex >= CHILD_SLOTS) return nullptr;
    return NiNode::ReplaceChildAt(uiIndex, pkChild);
}

void NiBSPNode::UpdateWorldTransform() {
    NiNode::UpdateWorldTransform();
    NiVec3 kNormal = m_worldRotate * m_modelPlane.normal;
    m_worldPlane.normal = kNormal;
    m_worldPlane.constant = m_worldScale * m_modelPlane.constant + kNormal.Dot(m_worldTranslate);
}

void NiBSPNode::DrawSelf(NiCamera* pkCamera) {
    float fSide = m_worldPlane.Distance(NiCamera::LocationOf(pkCamera));
    // On the plane, the view direction decides; a direction is tested against the normal
    // alone (the plane constant is a distance, not a direction).
    if (fSide == 0.0f) fSide = m_worldPlane.normal.Dot(NiCamera::DirectionOf(pkCamera));
    uint32_t uiFirst = fSide < 0.0f ? 1 : 0;
    for (uint32_t uiStep = 0; uiStep < CHILD_SLOTS; ++uiStep) {
        uint32_t uiIndex = uiStep == 0 ? uiFirst : 1 - uiFirst;
        if (NiAVObject* pkChild = GetChildAt(uiIndex)) pkChild->CullAndDraw(pkCamera);
    }
}

void NiBSPNode::ApplyTransformToData(const NiMat3& kRotate, const NiVec3& kTranslate,
                                     bool bInLocalFrame) {
    NiMat3 kM = kRotate;
    NiVec3 kV = kTranslate;
    bool bHaveFrame = true;
    if (bInLocalFrame) {
        float fScale = m_fLocalScale;
        if (fScale == 0.0f || !std::isfinite(fScale)) {
            bHaveFrame = false;
        } else {
            NiMat3 kLT = m_localRotate.Transpose();
            kM = kLT * kRotate * m_localRotate;
            kV = (kLT * (kRotate * m_localTranslate + kTranslate - m_localTranslate)) / fScale;
        }
    }
    NiMat3 kInverse;
    if (bHaveFrame && kM.Inverse(kInverse)) {
        NiVec3 kNormal = kInverse.Transpose() * m_modelPlane.normal;
        m_modelPlane.constant += kNormal.Dot(kV);
        m_modelPlane.normal = kNormal;
    }
    NiNode::ApplyTransformToData(kRotate, kTranslate, bInLocalFrame);
}

NiObject* NiBSPNode::CreateCopy() {
    if (NiObject* pkDone = LookupCopy()) return pkDone;
    NiBSPNode* pkCopy = new NiBSPNode;
    CopyInto(pkCopy);
    // The node's copy stores only the children it has; an empty second slot still counts.
    if (pkCopy->GetChildCount() < GetChildCount()) pkCopy->m_kChildren.PutAt(GetChildCount() - 1, nullptr);
    pkCopy->m_modelPlane = m_modelPlane;
    return pkCopy;
}

void NiBSPNode::ReadFromStream(NiStream& kStream) {
    NiNode::ReadFromStream(kStream);
    if (NiLinkRecord* pkRecord = kStream.GetCurrentLinkRecord(); pkRecord && !kStream.HasFailed()) {
        uint32_t uiCountField = NiAVObject::LinkFieldEnd(*pkRecord);
        uint32_t uiCount = pkRecord->GetLinkId(uiCountField);
        for (uint32_t i = CHILD_SLOTS; i < uiCount; ++i) {
            if (pkRecord->GetLinkId(uiCountField + 1 + i) != 0) {
                kStream.Fail(NI_STREAM_BAD_VALUE, "NiBSPNode: a child beyond the two slots");
                return;
            }
        }
    }
    m_modelPlane.Read(kStream);
}

void NiBSPNode::WriteToStream(NiStream& kStream) const {
    NiNode::WriteToStream(kStream);
    m_modelPlane.Write(kStream);
}

bool NiBSPNode::IsEqualTo(const NiObject* pkOther) const {
    if (!NiNode::IsEqualTo(pkOther)) return false;
    const NiBSPNode* pkBsp = NiCastTo<NiBSPNode>(pkOther);
    return pkBsp && m_modelPlane == pkBsp->m_modelPlane;
}

void NiBSPNode::AppendDebugStrings(NiDebugLines& kLines) const {
    NiNode::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiBSPNode"));
    NiAppendDebugLine(kLines, m_modelPlane.FormatDebugLine("m_modelPlane"));
    NiAppendDebugLine(kLines, m_worldPlane.FormatDebugLine("m_worldPlane"));
}
