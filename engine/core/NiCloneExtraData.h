// NiCloneExtraData: the copy-map record a copy operation leaves on each object it copied.
#pragma once

#include "engine/core/NiExtraData.h"

class NiObjectNET;

// Pushed at the head of a source object's extra-data list while that object is being
// copied; names the copy. It has a type record but no loader (it never occurs in files),
// and copying a chain never copies it.
class NiCloneExtraData : public NiExtraData {
public:
    static const NiTypeRecord ms_kTypeRecord;
    const NiTypeRecord* GetTypeRecord() const override { return &ms_kTypeRecord; }

    explicit NiCloneExtraData(NiObjectNET* pkClone = nullptr) : m_pkClone(pkClone) {}

    // The copy made of the object whose list holds this record (not held).
    NiObjectNET* GetClone() const { return m_pkClone; }
    void SetClone(NiObjectNET* pkClone) { m_pkClone = pkClone; }

    // The record when pkRecord is exactly a NiCloneExtraData, else null.
    static NiCloneExtraData* AsCloneRecord(NiExtraData* pkRecord) {
        return pkRecord && pkRecord->IsExactly(&ms_kTypeRecord)
                   ? static_cast<NiCloneExtraData*>(pkRecord)
                   : nullptr;
    }

private:
    NiObjectNET* m_pkClone;
};
