// Small concrete classes for the named-object and controller tests: a named object with a
// value, a held (possibly shared) object and members for subtree walks; a controller
// with a tag; a controller class that makes no copies.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/NiObjectNET.h"
#include "engine/core/NiStream.h"

// Record: the NiObjectNET part, i32 value, link id of the held object.
class NetTestObject : public NiObjectNET {
    NI_DECLARE_CLASS(NetTestObject)
    NI_DECLARE_CREATE_FUNCTION
public:
    NetTestObject() { ++s_iLive; }
    ~NetTestObject() override { --s_iLive; }

    NiObject* CreateCopy() override;
    void FinishCopy(NiObject* pkCopy) override;
    void ReleaseCopyMap() override;
    void ForEachSubtreeMember(const std::function<void(NiObjectNET*)>& kVisit) override;

    void ReadFromStream(NiStream& kStream) override;
    void ResolveLinks(NiStream& kStream) override;
    bool CollectForWrite(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;

    int32_t m_iValue = 0;
    NiRef<NetTestObject> m_spHeld;                   // streamed, copied once per operation
    std::vector<NiRef<NetTestObject>> m_kMembers;  // subtree walks only

    static int s_iLive;

protected:
    void CopyMembers(NetTestObject* pkCopy);
};

// Record: the NiTimeController part, then u32 tag.
class NetTestController : public NiTimeController {
    NI_DECLARE_CLASS(NetTestController)
    NI_DECLARE_CREATE_FUNCTION
public:
    NetTestController() { ++s_iLive; }
    ~NetTestController() override { --s_iLive; }

    void AdvanceTo(float fTime) override { m_fLocalTime = ComputeLocalTime(fTime); }
    bool AcceptsTarget(NiObjectNET*) override { return true; }
    void ClearAppliedFlags() override {
        ++s_iClearCalls;
        NiTimeController::ClearAppliedFlags();
    }
    NiObject* CreateCopy() override;
    void FinishCopy(NiObject* pkCopy) override;

    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;

    uint32_t m_uiTag = 0;
    float m_fLocalTime = 0.0f;
    // The copy this controller was finished with (FinishCopy), for the chain tests.
    NiObject* m_pkFinishedWith = nullptr;

    static int s_iLive;
    static int s_iClearCalls;
};

// A controller class whose objects are left out of copies. Not registered.
class NetTestUncopiedController : public NetTestController {
    NI_DECLARE_CLASS(NetTestUncopiedController)
public:
    NiObject* CreateCopy() override { return nullptr; }
};

// The core classes and the classes above.
void RegisterNamedTestClasses();
