// NiObjectNET: base of engine objects with a name, an extra-data list and a controller
// list.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/NiExtraData.h"
#include "engine/core/NiObject.h"
#include "engine/core/NiTimeController.h"

class NiObjectNET : public NiObject {
    NI_DECLARE_CLASS(NiObjectNET)
public:
    NiObjectNET();
    // Frees the name and releases both lists. Controllers that animate this object but
    // live on elsewhere lose their target instead of keeping a dangling one.
    ~NiObjectNET() override;

    // Stores a copy of the text (none for null).
    void AssignName(const char* pcName);
    const char* GetNameText() const { return m_pName; }

    // --- Extra data: newest first, chained through each record's next reference.
    NiExtraData* FirstExtraData() const { return m_spExtraData; }
    // Pushes the record at the head (null does nothing). A record already in this list
    // moves to the head.
    void AddExtraData(NiExtraData* pkRecord);
    // Takes the record out of the list (a record not in it changes nothing); its next
    // becomes none and the list's reference is dropped.
    void RemoveExtraData(NiExtraData* pkRecord);

    // --- Controllers: the same two operations on the controller list.
    NiTimeController* FirstController() const { return m_spControllers; }
    void AddController(NiTimeController* pkController);
    void UnlinkController(NiTimeController* pkController);
    // Releases the first controller; the list becomes empty.
    void ClearControllers();
    bool HoldsController(const NiTimeController* pkController) const;

    // Objects directly below this one that subtree-wide controller walks descend into:
    // an AV object's properties, then a node's children (in child order). Scene-graph
    // classes override it and call their base first; here there are none.
    virtual void ForEachSubtreeMember(const std::function<void(NiObjectNET*)>& kVisit);

    // --- Copy protocol. A concrete derived class makes its copy with
    //     if (NiObject* pkDone = LookupCopy()) return pkDone;   // copied already
    //     auto* pkCopy = new NiNode; CopyMembers(pkCopy); return pkCopy;
    // (or lets its holders call CopyOnce), so that an object held by several holders is
    // copied once per copy operation.
    // The copy made of this object in the copy operation in progress: the clone of the
    // NiCloneExtraData at the head of the list, or null.
    NiObject* LookupCopy() const override;
    // Passes the call to the controller chain.
    void FinishCopy(NiObject* pkCopy) override;
    // Removes the copy-map record at the head of the list.
    void ReleaseCopyMap() override;

    // --- Stream. Record part: own link id, m_pName (string), first extra-data record's
    // link id, first controller's link id. Link-record fields: 0 own id, 1 extra data,
    // 2 controller; derived classes append theirs after LINK_FIELD_COUNT.
    static constexpr uint32_t LINK_FIELD_COUNT = 3;
    void ReadFromStream(NiStream& kStream) override;
    void ResolveLinks(NiStream& kStream) override;
    bool CollectForWrite(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    // Same class and name; extra-data lists and controller lists of equal length and
    // equal record by record.
    bool IsEqualTo(const NiObject* pkOther) const override;
    // NiObject's lines, "--- NiObjectNET ---", m_pName, then the lines of every
    // extra-data record and every controller in list order.
    void AppendDebugStrings(NiDebugLines& kLines) const override;

protected:
    // Called first by the CopyMembers of every derived class: the copy gets no name,
    // copies of the extra-data records (in reverse order, copy-map records left out),
    // and a copy of the controller chain; this object gets the copy-map record naming
    // the copy, before the controllers are copied so that they can find it.
    void CopyMembers(NiObjectNET* pkCopy);

private:
    char* m_pName = nullptr;
    NiRef<NiExtraData> m_spExtraData;
    NiRef<NiTimeController> m_spControllers;
};
