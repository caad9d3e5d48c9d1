// NiSortAdjustNode: drawing with the accumulator the mode asks for, accumulator linking,
// copy, record, equality.
//
// The accumulator and renderer classes belong to the render library, which this library
// does not link: they are reached only through virtual calls and inline members, in
// functions that skip the sanitizer's dynamic-type check (NI_CORE_ACCESS), and the
// accumulator's class is recognised by its type record's name.
#include "engine/core/NiSortAdjustNode.h"

#include <cstring>

#include "engine/core/NiStream.h"
#include "engine/render/NiAccumulator.h"
#include "engine/render/NiCamera.h"
#include "engine/render/NiRender.h"

NI_IMPLEMENT_CLASS(NiSortAdjustNode, NiNode)
NI_IMPLEMENT_CONCRETE_LOADER(NiSortAdjustNode)

namespace {
// Files from this version on link an accumulator.
constexpr const char* ACCUMULATOR_VERSION = "3.01";
constexpr const char* ACCUMULATOR_CLASS = "NiAccumulator";

bool IsAccumulator(const NiObject* pkObject) {
    if (!pkObject) return false;
    for (const NiTypeRecord* pkRecord = pkObject->GetTypeRecord(); pkRecord; pkRecord = pkRecord->GetBase()) {
        if (std::strcmp(pkRecord->GetClassName(), ACCUMULATOR_CLASS) == 0) return true;
    }
    return false;
}

NI_CORE_ACCESS NiAccumulator* AsAccumulator(NiObject* pkObject) {
    return IsAccumulator(pkObject) ? static_cast<NiAccumulator*>(pkObject) : nullptr;
}

NI_CORE_ACCESS NiObject* AsObject(NiAccumulator* pkAccumulator) { return pkAccumulator; }

NI_CORE_ACCESS NiAccumulator* RendererAccumulator(NiRender* pkRender) {
    return pkRender->GetAccumulator();
}

NI_CORE_ACCESS void SetRendererAccumulator(NiRender* pkRender, NiAccumulator* pkAccumulator) {
    pkRender->SetAccumulator(pkAccumulator);
}

NI_CORE_ACCESS bool BeginCollect(NiAccumulator* pkAccumulator, NiCamera* pkCamera) {
    return pkAccumulator->BeginCollect(pkCamera);
}

NI_CORE_ACCESS void EndCollect(NiAccumulator* pkAccumulator) { pkAccumulator->EndCollect(); }
}  // namespace

NiSortAdjustNode::NiSortAdjustNode() = default;

NiSortAdjustNode::~NiSortAdjustNode() { m_spAccumulator = nullptr; }

void NiSortAdjustNode::SetAccumulator(NiAccumulator* pkAccumulator) { m_spAccumulator = pkAccumulator; }

void NiSortAdjustNode::DrawSelf(NiCamera* pkCamera) {
    NiRender* pkRender = NiCamera::RendererOf(pkCamera);
    if (!pkRender) {
        NiNode::DrawSelf(pkCamera);
        return;
    }
    // Held, so that a mode that replaces it cannot free it before it is put back.
    NiRef<NiAccumulator> spPrevious = RendererAccumulator(pkRender);
    if (sortingMode == SORT_NONE) {
        SetRendererAccumulator(pkRender, nullptr);
        NiNode::DrawSelf(pkCamera);
    } else if (sortingMode == SORT_OWN) {
        NiAccumulator* pkOwn = m_spAccumulator;
        SetRendererAccumulator(pkRender, pkOwn);
        if (pkOwn && BeginCollect(pkOwn, pkCamera)) {
            NiNode::DrawSelf(pkCamera);
            EndCollect(pkOwn);
        } else {
            SetRendererAccumulator(pkRender, nullptr);
            NiNode::DrawSelf(pkCamera);
        }
    } else {
        NiNode::DrawSelf(pkCamera);
    }
    SetRendererAccumulator(pkRender, spPrevious);
}

NiObject* NiSortAdjustNode::CreateCopy() {
    if (NiObject* pkDone = LookupCopy()) return pkDone;
    NiSortAdjustNode* pkCopy = new NiSortAdjustNode;
    CopyInto(pkCopy);
    pkCopy->sortingMode = sortingMode;
    if (m_spAccumulator) pkCopy->m_spAccumulator = AsAccumulator(AsObject(m_spAccumulator)->CreateCopy());
    return pkCopy;
}

void NiSortAdjustNode::ReadFromStream(NiStream& kStream) {
    NiNode::ReadFromStream(kStream);
    kStream.ReadInt32(sortingMode);
    if (kStream.IsVersionBelow(ACCUMULATOR_VERSION)) return;
    uint32_t uiId = 0;
    kStream.ReadLinkId(uiId);
    if (NiLinkRecord* pkRecord = kStream.GetCurrentLinkRecord(); pkRecord && !kStream.HasFailed()) {
        pkRecord->SetLinkId(NiNode::LinkFieldEnd(*pkRecord), uiId);
    }
}

void NiSortAdjustNode::ResolveLinks(NiStream& kStream) {
    NiNode::ResolveLinks(kStream);
    NiLinkRecord* pkRecord = kStream.GetCurrentLinkRecord();
    if (!pkRecord) return;
    NiObject* pkObject = kStream.LookupLink(pkRecord->GetLinkId(NiNode::LinkFieldEnd(*pkRecord)));
    if (pkObject && !IsAccumulator(pkObject)) {
        kStream.Fail(NI_STREAM_WRONG_LINK_CLASS, "NiSortAdjustNode: the accumulator link names another class");
        return;
    }
    m_spAccumulator = AsAccumulator(pkObject);
}

bool NiSortAdjustNode::CollectForWrite(NiStream& kStream) {
    if (!NiNode::CollectForWrite(kStream)) return false;
    if (m_spAccumulator) AsObject(m_spAccumulator)->CollectForWrite(kStream);
    return true;
}

void NiSortAdjustNode::WriteToStream(NiStream& kStream) const {
    NiNode::WriteToStream(kStream);
    kStream.WriteInt32(sortingMode);
    kStream.WriteLinkId(AsObject(m_spAccumulator));
}

bool NiSortAdjustNode::IsEqualTo(const NiObject* pkOther) const {
    if (!NiNode::IsEqualTo(pkOther)) return false;
    const NiSortAdjustNode* pkSort = NiCastTo<NiSortAdjustNode>(pkOther);
    if (!pkSort || sortingMode != pkSort->sortingMode) return false;
    if (!m_spAccumulator || !pkSort->m_spAccumulator) return !m_spAccumulator && !pkSort->m_spAccumulator;
    return AsObject(m_spAccumulator)->IsEqualTo(AsObject(pkSort->m_spAccumulator));
}
