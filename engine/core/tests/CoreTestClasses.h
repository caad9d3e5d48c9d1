// Small engine classes for the object-model and stream tests: an item with values, a
// text, an owned link and a plain link; a shared data block; an abstract class.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/NiObject.h"
#include "engine/core/NiStream.h"

// Record after the class name: own link id, i32 value, f32 value, string text, owned child
// link, plain target link.
class CoreTestItem : public NiObject {
    NI_DECLARE_CLASS(CoreTestItem)
    NI_DECLARE_CREATE_FUNCTION
public:
    CoreTestItem() { ++s_iLive; }
    ~CoreTestItem() override;

    NiObject* CreateCopy() override;
    void FinishCopy(NiObject* pkCopy) override;
    void ReleaseCopyMap() override;
    NiObject* LookupCopy() const override { return m_pkCopy; }

    void ReadFromStream(NiStream& kStream) override;
    void ResolveLinks(NiStream& kStream) override;
    void AfterLinks(NiStream& kStream) override;
    bool CollectForWrite(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

    void SetText(const char* pcText);

    int32_t m_iValue = 0;
    float m_fValue = 0.0f;
    char* m_pcText = nullptr;
    NiRef<NiObject> m_spChild;       // owned: an item or a data block
    CoreTestItem* m_pkTarget = nullptr;  // not owned
    int m_iAfterLinksCalls = 0;

    static int s_iLive;

protected:
    void CopyMembers(CoreTestItem* pkCopy) const;

private:
    CoreTestItem* m_pkCopy = nullptr;  // the copy map entry of the copy in progress
};

// A data block that copies share. Record: own link id, u32 count, count bytes.
class CoreTestData : public NiObject {
    NI_DECLARE_CLASS(CoreTestData)
    NI_DECLARE_CREATE_FUNCTION
public:
    CoreTestData() { ++s_iLive; }
    ~CoreTestData() override { --s_iLive; }

    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;

    std::vector<uint8_t> m_kBytes;
    static int s_iLive;
};

// An abstract class: its create function makes nothing.
class CoreTestAbstract : public NiObject {
    NI_DECLARE_CLASS(CoreTestAbstract)
};

// Registers the three classes (idempotent).
void RegisterCoreTestClasses();
