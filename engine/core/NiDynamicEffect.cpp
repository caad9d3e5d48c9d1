// NiDynamicEffect: attachment to nodes, identity, record, equality and debug lines.
#include "engine/core/NiDynamicEffect.h"

#include <cstdio>

#include "engine/core/NiCloneExtraData.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiEffectState.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiStream.h"
#include "engine/render/NiRender.h"

NI_IMPLEMENT_CLASS(NiDynamicEffect, NiAVObject)
NI_IMPLEMENT_ABSTRACT_LOADER(NiDynamicEffect)

int32_t NiDynamicEffect::NextIndex = 1;

NiDynamicEffect::NiDynamicEffect() : effectIndex(NextIndex++) {}

NiDynamicEffect::~NiDynamicEffect() {
    DetachAllAffectedNodes();
    NiEffectState::ForgetEffect(this);
}

void NiDynamicEffect::AttachAffectedNode(NiNode* pkNode) {
    if (!pkNode || m_kAffectedNodes.Contains(pkNode)) return;
    m_kAffectedNodes.AddHead(pkNode);
    // The node puts the effect into its list and calls back here, where it is found.
    pkNode->AttachEffect(this);
}

void NiDynamicEffect::DetachAffectedNode(NiNode* pkNode) {
    if (!pkNode || !m_kAffectedNodes.Remove(pkNode)) return;
    pkNode->DetachEffect(this);
}

void NiDynamicEffect::DetachAllAffectedNodes() {
    while (NiNode* pkNode = m_kAffectedNodes.GetItem()) DetachAffectedNode(pkNode);
}

void NiDynamicEffect::ForgetInRenderers(NiDynamicEffect* pkEffect) {
    NiRender::ForgetEffectEverywhere(pkEffect);
}

bool NiDynamicEffect::ContributesToBound() const { return false; }

NiObject* NiDynamicEffect::CreateCopy() { return nullptr; }

void NiDynamicEffect::CopyMembers(NiDynamicEffect* pkCopy) {
    NiAVObject::CopyMembers(pkCopy);
    pkCopy->revision = revision;
}

void NiDynamicEffect::ReleaseCopyMap() {
    NiAVObject::ReleaseCopyMap();
    if (NiCloneExtraData* pkClone = NiCloneExtraData::AsCloneRecord(FirstExtraData())) {
        RemoveExtraData(pkClone);
    }
}

void NiDynamicEffect::ReadFromStream(NiStream& kStream) {
    NiAVObject::ReadFromStream(kStream);
    uint32_t uiCount = 0;
    kStream.ReadUInt32(uiCount);
    if (!kStream.CheckCount(uiCount, 4, "NiDynamicEffect affected-node count")) return;
    for (uint32_t i = 0; i < uiCount; ++i) {
        uint32_t uiIgnored = 0;
        kStream.ReadLinkId(uiIgnored);
    }
}

void NiDynamicEffect::WriteToStream(NiStream& kStream) const {
    NiAVObject::WriteToStream(kStream);
    kStream.WriteUInt32(m_kAffectedNodes.CountItems());
    for (const NiPtrListNode<NiNode>* p = &m_kAffectedNodes; p; p = p->GetNext()) {
        if (p->GetItem()) kStream.WriteLinkId(p->GetItem());
    }
}

bool NiDynamicEffect::IsEqualTo(const NiObject* pkOther) const {
    if (!NiAVObject::IsEqualTo(pkOther)) return false;
    const NiDynamicEffect* pkEffect = NiCastTo<NiDynamicEffect>(pkOther);
    if (!pkEffect) return false;
    if (m_kAffectedNodes.CountItems() != pkEffect->m_kAffectedNodes.CountItems()) return false;
    const NiPtrListNode<NiNode>* pA = &m_kAffectedNodes;
    const NiPtrListNode<NiNode>* pB = &pkEffect->m_kAffectedNodes;
    while (true) {
        while (pA && !pA->GetItem()) pA = pA->GetNext();
        while (pB && !pB->GetItem()) pB = pB->GetNext();
        if (!pA || !pB) break;
        if (pA->GetItem() != pB->GetItem()) return false;
        pA = pA->GetNext();
        pB = pB->GetNext();
    }
    return true;
}

void NiDynamicEffect::AppendDebugStrings(NiDebugLines& kLines) const {
    NiAVObject::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiDynamicEffect"));
    int iIndex = 0;
    for (const NiPtrListNode<NiNode>* p = &m_kAffectedNodes; p; p = p->GetNext()) {
        if (!p->GetItem()) continue;
        char acLabel[32];
        std::snprintf(acLabel, sizeof(acLabel), "node[%d]", iIndex++);
        NiAppendDebugLine(kLines, NiDebugLinePointer(acLabel, p->GetItem()));
    }
}
