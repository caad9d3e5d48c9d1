// NiExtraData: raw-byte records, their chain, stream record, copy and equality.
#include "engine/core/NiExtraData.h"

#include <cstring>

#include "engine/core/NiCloneExtraData.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiExtraData, NiObject)
NI_IMPLEMENT_CONCRETE_LOADER(NiExtraData)

namespace {

// Link-record field holding the next record's id (it replaces the own id).
constexpr uint32_t NEXT_LINK_FIELD = 0;

}  // namespace

thread_local const NiExtraData* NiExtraData::ms_pkCollectStep = nullptr;
thread_local const NiExtraData* NiExtraData::ms_pkCopyStep = nullptr;
thread_local const NiExtraData* NiExtraData::ms_pkCompareStep = nullptr;

NiExtraData::NiExtraData() = default;

NiExtraData::~NiExtraData() {
    delete[] m_pucData;
    // Free the records only this chain holds one at a time: each is detached from its
    // successor before it goes, so no destructor recurses down the chain.
    NiRef<NiExtraData> spRecord = std::move(m_spNext);
    while (spRecord && spRecord->GetRefCount() == 1) {
        NiRef<NiExtraData> spNext = std::move(spRecord->m_spNext);
        spRecord = std::move(spNext);
    }
}

void NiExtraData::SetData(uint32_t uiSize, uint8_t* pucData) {
    delete[] m_pucData;
    m_pucData = pucData;
    m_uiSize = pucData ? uiSize : 0;
}

uint32_t NiExtraData::CountChain() const {
    uint32_t uiCount = 0;
    for (const NiExtraData* p = this; p; p = p->m_spNext) ++uiCount;
    return uiCount;
}

NiObject* NiExtraData::CreateCopy() {
    NiExtraData* pkCopy = new NiExtraData;
    CopyMembers(pkCopy);
    return pkCopy;
}

void NiExtraData::CopyMembers(NiExtraData* pkCopy) const {
    NiObject::CopyMembers(pkCopy);
    pkCopy->m_uiSize = m_uiSize;
    if (IsExactly(&ms_kTypeRecord) && m_uiSize > 0 && m_pucData) {
        pkCopy->m_pucData = new uint8_t[m_uiSize];
        std::memcpy(pkCopy->m_pucData, m_pucData, m_uiSize);
    }
    // The rest of the chain, without copy-map records (they belong to the copy in
    // progress, not to the data) and without records whose class makes no copy. Each
    // record copies only itself here; this loop links the copies.
    if (ms_pkCopyStep == this) return;
    const NiExtraData* pkOuterStep = ms_pkCopyStep;
    NiExtraData* pkTail = pkCopy;
    for (NiExtraData* p = m_spNext; p; p = p->m_spNext) {
        if (NiCloneExtraData::AsCloneRecord(p)) continue;
        ms_pkCopyStep = p;
        if (NiExtraData* pkNext = NiCastTo<NiExtraData>(p->CreateCopy())) {
            pkTail->m_spNext = pkNext;
            pkTail = pkNext;
        }
    }
    ms_pkCopyStep = pkOuterStep;
}

void NiExtraData::ReadFromStream(NiStream& kStream) {
    NiObject::ReadFromStream(kStream);
    uint32_t uiNext = 0;
    kStream.ReadLinkId(uiNext);
    if (NiLinkRecord* pkRecord = kStream.GetCurrentLinkRecord()) {
        pkRecord->SetLinkId(NEXT_LINK_FIELD, uiNext);
    }
    kStream.ReadUInt32(m_uiSize);
    if (!IsExactly(&ms_kTypeRecord) || m_uiSize == 0) return;
    if (!kStream.CheckCount(m_uiSize, 1, "NiExtraData bytes")) {
        m_uiSize = 0;
        return;
    }
    m_pucData = new uint8_t[m_uiSize];
    if (!kStream.ReadBytes(m_pucData, m_uiSize)) SetData(0, nullptr);
}

void NiExtraData::ResolveLinks(NiStream& kStream) {
    NiObject::ResolveLinks(kStream);
    NiExtraData* pkNext = kStream.LookupLinkField<NiExtraData>(NEXT_LINK_FIELD);
    // A chain that leads back to this record would hold itself forever and never end.
    for (const NiExtraData* p = pkNext; p; p = p->m_spNext) {
        if (p == this) {
            kStream.Fail(NI_STREAM_BAD_VALUE, "NiExtraData chain leads back to itself");
            return;
        }
    }
    m_spNext = pkNext;
}

bool NiExtraData::CollectForWrite(NiStream& kStream) {
    if (!NiObject::CollectForWrite(kStream)) return false;
    if (ms_pkCollectStep == this) return true;
    // Collect the chain record by record; a record collected already was collected
    // with the rest of its chain.
    const NiExtraData* pkOuterStep = ms_pkCollectStep;
    for (NiExtraData* p = m_spNext; p; p = p->m_spNext) {
        ms_pkCollectStep = p;
        if (!p->CollectForWrite(kStream)) break;
    }
    ms_pkCollectStep = pkOuterStep;
    return true;
}

void NiExtraData::WriteToStream(NiStream& kStream) const {
    NiObject::WriteToStream(kStream);
    kStream.WriteLinkId(m_spNext);
    if (!IsExactly(&ms_kTypeRecord)) {
        kStream.WriteUInt32(m_uiSize);
        return;
    }
    // A plain record writes exactly as many bytes as its size says.
    uint32_t uiSize = m_pucData ? m_uiSize : 0;
    kStream.WriteUInt32(uiSize);
    if (uiSize > 0) kStream.WriteBytes(m_pucData, uiSize);
}

bool NiExtraData::HasSameData(const NiExtraData* pkOther) const {
    if (!m_pucData || !pkOther->m_pucData) return !m_pucData && !pkOther->m_pucData;
    return std::memcmp(m_pucData, pkOther->m_pucData, m_uiSize) == 0;
}

bool NiExtraData::IsEqualTo(const NiObject* pkOther) const {
    if (!NiObject::IsEqualTo(pkOther)) return false;
    const NiExtraData* pkData = NiCastTo<NiExtraData>(pkOther);
    if (!pkData || m_uiSize != pkData->m_uiSize || !HasSameData(pkData)) return false;
    if (ms_pkCompareStep == this) return true;  // the caller compares the rest pair by pair
    if (!m_spNext || !pkData->m_spNext) return !m_spNext && !pkData->m_spNext;
    return m_spNext->IsEqualTo(pkData->m_spNext);
}

void NiExtraData::AppendDebugStrings(NiDebugLines& kLines) const {
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiExtraData"));
    NiAppendDebugLine(kLines, NiDebugLineUInt("m_uiSize", m_uiSize));
}
