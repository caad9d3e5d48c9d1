// NiObjectNET: name, extra-data and controller lists, copy with the copy map, stream
// part, equality and debug lines.
#include "engine/core/NiObjectNET.h"

#include <cstring>

#include "engine/core/NiCloneExtraData.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiObjectNET, NiObject)
NI_IMPLEMENT_ABSTRACT_LOADER(NiObjectNET)

namespace {

constexpr uint32_t EXTRA_DATA_LINK_FIELD = 1;
constexpr uint32_t CONTROLLER_LINK_FIELD = 2;

char* CopyText(const char* pcText) {
    if (!pcText) return nullptr;
    std::size_t uiLength = std::strlen(pcText);
    char* pcCopy = new char[uiLength + 1];
    std::memcpy(pcCopy, pcText, uiLength + 1);
    return pcCopy;
}

bool SameText(const char* pcA, const char* pcB) {
    if (!pcA || !pcB) return !pcA && !pcB;
    return std::strcmp(pcA, pcB) == 0;
}

// Takes pkItem out of the chain that starts at rspFirst (Item has GetNext/SetNext and is
// held by NiRef). The item stays alive until its links are cut; the chain's reference
// to it is dropped at the end. False when the item is not in the chain.
template <class Item>
bool UnlinkFromChain(NiRef<Item>& rspFirst, Item* pkItem) {
    if (!pkItem || !rspFirst) return false;
    NiRef<Item> spKeep(pkItem);
    if (rspFirst == pkItem) {
        rspFirst = pkItem->GetNext();
    } else {
        Item* pkPrev = rspFirst;
        while (pkPrev->GetNext() && pkPrev->GetNext() != pkItem) pkPrev = pkPrev->GetNext();
        if (!pkPrev->GetNext()) return false;
        pkPrev->SetNext(pkItem->GetNext());
    }
    pkItem->SetNext(nullptr);
    return true;
}

template <class Item>
bool ChainHolds(const Item* pkFirst, const Item* pkItem) {
    for (const Item* p = pkFirst; p; p = p->GetNext()) {
        if (p == pkItem) return true;
    }
    return false;
}

// Pushes the item at the head of the chain; an item already in the chain moves there
// (pushing it in place would close the chain into a loop).
template <class Item>
void PushOnChain(NiRef<Item>& rspFirst, Item* pkItem) {
    if (!pkItem) return;
    NiRef<Item> spKeep(pkItem);
    if (ChainHolds<Item>(rspFirst, pkItem)) UnlinkFromChain(rspFirst, pkItem);
    pkItem->SetNext(rspFirst);
    rspFirst = pkItem;
}

}  // namespace

NiObjectNET::NiObjectNET() = default;

NiObjectNET::~NiObjectNET() {
    delete[] m_pName;
    for (NiTimeController* p = m_spControllers; p; p = p->GetNext()) {
        if (p->m_pTarget == this) p->m_pTarget = nullptr;
    }
    m_spExtraData.Release();
    m_spControllers.Release();
}

void NiObjectNET::AssignName(const char* pcName) {
    char* pcCopy = CopyText(pcName);
    delete[] m_pName;
    m_pName = pcCopy;
}

void NiObjectNET::AddExtraData(NiExtraData* pkRecord) { PushOnChain(m_spExtraData, pkRecord); }

void NiObjectNET::RemoveExtraData(NiExtraData* pkRecord) {
    UnlinkFromChain(m_spExtraData, pkRecord);
}

void NiObjectNET::AddController(NiTimeController* pkController) {
    PushOnChain(m_spControllers, pkController);
}

void NiObjectNET::UnlinkController(NiTimeController* pkController) {
    UnlinkFromChain(m_spControllers, pkController);
}

void NiObjectNET::ClearControllers() { m_spControllers.Release(); }

bool NiObjectNET::HoldsController(const NiTimeController* pkController) const {
    return pkController && ChainHolds<NiTimeController>(m_spControllers, pkController);
}

void NiObjectNET::ForEachSubtreeMember(const std::function<void(NiObjectNET*)>&) {}

NiObject* NiObjectNET::LookupCopy() const {
    NiCloneExtraData* pkClone = NiCloneExtraData::AsCloneRecord(m_spExtraData);
    return pkClone ? pkClone->GetClone() : nullptr;
}

void NiObjectNET::CopyMembers(NiObjectNET* pkCopy) {
    NiObject::CopyMembers(pkCopy);
    pkCopy->AssignName(nullptr);

    // Copy the chain once (copy-map records are left out by the records' own copy),
    // then push the copies one by one: the copy's list ends up in reverse order.
    NiExtraData* pkFirst = m_spExtraData;
    while (NiCloneExtraData::AsCloneRecord(pkFirst)) pkFirst = pkFirst->GetNext();
    NiRef<NiExtraData> spCopies;
    for (NiExtraData* p = pkFirst; p && !spCopies; p = p->GetNext()) {
        if (NiCloneExtraData::AsCloneRecord(p)) continue;
        spCopies = NiCastTo<NiExtraData>(p->CreateCopy());
    }
    while (spCopies) {
        NiRef<NiExtraData> spRecord = spCopies;
        spCopies = spRecord->GetNext();
        spRecord->SetNext(pkCopy->m_spExtraData);
        pkCopy->m_spExtraData = spRecord;
    }

    // The copy map entry of this object, recorded before the controllers are copied.
    if (!NiCloneExtraData::AsCloneRecord(m_spExtraData)) {
        AddExtraData(new NiCloneExtraData(pkCopy));
    }

    for (NiTimeController* p = m_spControllers; p; p = p->GetNext()) {
        if (NiTimeController* pkCopied = NiCastTo<NiTimeController>(p->CreateCopy())) {
            pkCopy->m_spControllers = pkCopied;
            break;
        }
    }
}

void NiObjectNET::FinishCopy(NiObject* pkCopy) {
    NiObject::FinishCopy(pkCopy);
    if (!m_spControllers) return;
    NiObjectNET* pkCopyObject = NiCastTo<NiObjectNET>(pkCopy);
    NiTimeController::FinishChainCopy(m_spControllers,
                                      pkCopyObject ? pkCopyObject->FirstController() : nullptr);
}

void NiObjectNET::ReleaseCopyMap() {
    NiObject::ReleaseCopyMap();
    if (NiCloneExtraData* pkClone = NiCloneExtraData::AsCloneRecord(m_spExtraData)) {
        RemoveExtraData(pkClone);
    }
}

void NiObjectNET::ReadFromStream(NiStream& kStream) {
    NiObject::ReadFromStream(kStream);
    char* pcName = nullptr;
    kStream.ReadString(pcName);
    delete[] m_pName;
    m_pName = pcName;
    uint32_t uiExtraData = 0;
    uint32_t uiController = 0;
    kStream.ReadLinkId(uiExtraData);
    kStream.ReadLinkId(uiController);
    if (NiLinkRecord* pkRecord = kStream.GetCurrentLinkRecord()) {
        pkRecord->SetLinkId(EXTRA_DATA_LINK_FIELD, uiExtraData);
        pkRecord->SetLinkId(CONTROLLER_LINK_FIELD, uiController);
    }
}

void NiObjectNET::ResolveLinks(NiStream& kStream) {
    NiObject::ResolveLinks(kStream);
    m_spExtraData = kStream.LookupLinkField<NiExtraData>(EXTRA_DATA_LINK_FIELD);
    m_spControllers = kStream.LookupLinkField<NiTimeController>(CONTROLLER_LINK_FIELD);
}

bool NiObjectNET::CollectForWrite(NiStream& kStream) {
    if (!NiObject::CollectForWrite(kStream)) return false;
    if (m_spExtraData) m_spExtraData->CollectForWrite(kStream);
    if (m_spControllers) m_spControllers->CollectForWrite(kStream);
    return true;
}

void NiObjectNET::WriteToStream(NiStream& kStream) const {
    NiObject::WriteToStream(kStream);
    kStream.WriteString(m_pName);
    kStream.WriteLinkId(m_spExtraData);
    kStream.WriteLinkId(m_spControllers);
}

bool NiObjectNET::IsEqualTo(const NiObject* pkOther) const {
    if (!NiObject::IsEqualTo(pkOther)) return false;
    const NiObjectNET* pkNamed = NiCastTo<NiObjectNET>(pkOther);
    if (!pkNamed || !SameText(m_pName, pkNamed->m_pName)) return false;

    const NiExtraData* pkA = m_spExtraData;
    const NiExtraData* pkB = pkNamed->m_spExtraData;
    if ((pkA ? pkA->CountChain() : 0) != (pkB ? pkB->CountChain() : 0)) return false;
    const NiExtraData* pkOuterStep = NiExtraData::ms_pkCompareStep;
    bool bEqual = true;
    for (; pkA && bEqual; pkA = pkA->GetNext(), pkB = pkB->GetNext()) {
        NiExtraData::ms_pkCompareStep = pkA;  // each record compares itself only
        bEqual = pkA->IsEqualTo(pkB);
    }
    NiExtraData::ms_pkCompareStep = pkOuterStep;
    if (!bEqual) return false;

    const NiTimeController* pkCA = m_spControllers;
    const NiTimeController* pkCB = pkNamed->m_spControllers;
    if ((pkCA ? pkCA->CountChain() : 0) != (pkCB ? pkCB->CountChain() : 0)) return false;
    for (; pkCA; pkCA = pkCA->GetNext(), pkCB = pkCB->GetNext()) {
        if (!pkCA->IsEqualTo(pkCB)) return false;
    }
    return true;
}

void NiObjectNET::AppendDebugStrings(NiDebugLines& kLines) const {
    NiObject::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiObjectNET"));
    NiAppendDebugLine(kLines, NiDebugLineString("m_pName", m_pName));
    for (const NiExtraData* p = m_spExtraData; p; p = p->GetNext()) p->AppendDebugStrings(kLines);
    for (const NiTimeController* p = m_spControllers; p; p = p->GetNext()) {
        p->AppendDebugStrings(kLines);
    }
}
