// NiFloatData: one float key sequence (no per-key values), shared by the controllers that use it.
#pragma once

#include "engine/animation/NiFloatKey.h"
#include "engine/core/NiObject.h"

// Shared, not duplicated, when a scene is copied (CreateCopy answers the object itself).
class NiFloatData : public NiObject {
    NI_DECLARE_CLASS(NiFloatData)
    NI_DECLARE_CREATE_FUNCTION
public:
    NiFloatData() = default;

    uint32_t GetNumKeys() const { return m_kKeys.GetNumKeys(); }
    NiFloatKey** GetKeys() const { return m_kKeys.GetKeys(); }
    uint32_t GetKeyType() const { return m_kKeys.GetKeyType(); }
    const NiFloatKeySequence& GetSequence() const { return m_kKeys; }
    // Takes over a new[] array of new'd records (an empty array or count empties the
    // sequence). Users keep their own cursors and reset them when the keys change.
    void ReplaceKeys(NiFloatKey** ppkKeys, uint32_t uiNumKeys, uint32_t eType) {
        m_kKeys.Replace(ppkKeys, uiNumKeys, eType);
    }

    // Record: the NiObject part, then the sequence (count; type and keys when not 0).
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    // Same class, count and type, then every key with the type's KeysEqual.
    bool IsEqualTo(const NiObject* pkOther) const override;
    // NiObject's lines, "--- NiFloatData ---" and "m_uiNumKeys = <count>".
    void AppendDebugStrings(NiDebugLines& kLines) const override;

private:
    NiFloatKeySequence m_kKeys;
};
