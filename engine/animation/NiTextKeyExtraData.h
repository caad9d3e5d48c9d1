// NiTextKeyExtraData: named time markers of an object, kept as extra data.
#pragma once

#include "engine/animation/NiTextKey.h"
#include "engine/core/NiExtraData.h"

// Keeps the NiExtraData size 0 and no bytes. Unlike the key data objects it is copied
// (deeply, texts duplicated) when its owner is copied.
class NiTextKeyExtraData : public NiExtraData {
    NI_DECLARE_CLASS(NiTextKeyExtraData)
    NI_DECLARE_CREATE_FUNCTION
public:
    NiTextKeyExtraData() = default;
    ~NiTextKeyExtraData() override;

    uint32_t GetNumKeys() const { return m_uiNumKeys; }
    const NiTextKey* GetKeys() const { return m_pkKeys; }
    // Takes over a new[] block of keys (null or 0 empties the record).
    void ReplaceKeys(NiTextKey* pkKeys, uint32_t uiNumKeys);

    // The NiExtraData members, the rest of the chain and a deep copy of the keys.
    NiObject* CreateCopy() override;

    // Record: the NiExtraData part, the count, then per key time (f32) and text.
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    // Unequal when the other is missing or of another class, when either has a size or
    // bytes, when the next records differ (or only one exists), or when the counts, times
    // or texts differ.
    bool IsEqualTo(const NiObject* pkOther) const override;
    // NiExtraData's lines, "--- NiTextKeyExtraData ---" and "m_uiNumKeys = <count>".
    void AppendDebugStrings(NiDebugLines& kLines) const override;

private:
    uint32_t m_uiNumKeys = 0;
    NiTextKey* m_pkKeys = nullptr;
};
