// NiVisData: visibility keys (time and flag), evaluated stepwise by their controller.
#pragma once

#include "engine/animation/NiVisKey.h"
#include "engine/core/NiObject.h"

// Shared, not duplicated, when a scene is copied (CreateCopy answers the object itself).
class NiVisData : public NiObject {
    NI_DECLARE_CLASS(NiVisData)
    NI_DECLARE_CREATE_FUNCTION
public:
    NiVisData() = default;
    ~NiVisData() override;

    uint32_t GetNumKeys() const { return m_uiNumKeys; }
    const NiVisKey* GetKeys() const { return m_pkKeys; }
    // Takes over a new[] block of records (null or 0 empties the object).
    void ReplaceKeys(NiVisKey* pkKeys, uint32_t uiNumKeys);

    // Record: the NiObject part, the count, then per key time (f32) and flag (u8). A count
    // of 0 leaves the keys as they were.
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    // Same class, count, then each key's time and flag.
    bool IsEqualTo(const NiObject* pkOther) const override;
    // NiObject's lines, "--- NiVisData ---" and "m_uiNumVisKeys = <count>".
    void AppendDebugStrings(NiDebugLines& kLines) const override;

private:
    uint32_t m_uiNumKeys = 0;
    NiVisKey* m_pkKeys = nullptr;
};
