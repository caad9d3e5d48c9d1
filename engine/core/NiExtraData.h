// NiExtraData: a record of raw bytes chained to a named object's extra-data list.
#pragma once

#include <cstdint>

#include "engine/core/NiObject.h"

// The records of one owner are chained through their next reference, first record held by
// the owner (NiObjectNET). Bytes are kept and written only by records whose class is
// exactly NiExtraData; derived records keep m_uiSize as read but no bytes.
class NiExtraData : public NiObject {
    NI_DECLARE_CLASS(NiExtraData)
    NI_DECLARE_CREATE_FUNCTION
public:
    NiExtraData();
    // Frees the bytes and releases the rest of the chain (iteratively, so a long chain
    // read from a file does not recurse once per record).
    ~NiExtraData() override;

    uint32_t GetSize() const { return m_uiSize; }
    const uint8_t* GetData() const { return m_pucData; }
    // Takes over a new[] block of uiSize bytes (the record frees it); a null block leaves
    // the record with size 0 and no bytes.
    void SetData(uint32_t uiSize, uint8_t* pucData);

    NiExtraData* GetNext() const { return m_spNext; }
    void SetNext(NiExtraData* pkNext) { m_spNext = pkNext; }
    // Records from this one to the end of the chain.
    uint32_t CountChain() const;

    // A new record of this class holding copies of the members and of the rest of the
    // chain (copy-map records are never copied).
    NiObject* CreateCopy() override;

    // Record: own link id, next record's link id, u32 m_uiSize, then m_uiSize bytes when
    // the class is exactly NiExtraData. The link record has one field: the next record's
    // id (it replaces the own id in field 0).
    void ReadFromStream(NiStream& kStream) override;
    void ResolveLinks(NiStream& kStream) override;
    bool CollectForWrite(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    // Same class, size and bytes, then the next records (both none, or equal).
    bool IsEqualTo(const NiObject* pkOther) const override;
    // "--- NiExtraData ---" and m_uiSize (no NiObject lines, nothing of the next record).
    void AppendDebugStrings(NiDebugLines& kLines) const override;

protected:
    // Copies m_uiSize, the bytes (exactly NiExtraData only) and the rest of the chain.
    // Derived classes call it first from their CreateCopy.
    void CopyMembers(NiExtraData* pkCopy) const;
    // Bytes equal to the other record's (both without bytes count as equal).
    bool HasSameData(const NiExtraData* pkOther) const;

private:
    friend class NiObjectNET;  // compares its list record by record
    // The record each chain walk is visiting: it does its own part only and leaves the rest
    // of the chain to the walk, so long chains never recurse once per record.
    static thread_local const NiExtraData* ms_pkCollectStep;
    static thread_local const NiExtraData* ms_pkCopyStep;
    static thread_local const NiExtraData* ms_pkCompareStep;

    uint32_t m_uiSize = 0;
    uint8_t* m_pucData = nullptr;
    NiRef<NiExtraData> m_spNext;
};
