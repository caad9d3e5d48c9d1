// NiKeyData<TTable>: an object holding one key sequence of a family, shared by the
// controllers that use it: the accessors, the record, the comparison and the debug lines.
// NiPosData, NiFloatData and NiColorData are its concrete classes.
#pragma once

#include "engine/animation/NiAnimationKey.h"
#include "engine/core/NiObject.h"

// Shared, not duplicated, when a scene is copied (CreateCopy answers the object itself).
template <class TTable>
class NiKeyData : public NiObject {
public:
    using Key = typename TTable::Key;
    using Sequence = NiKeySequence<TTable>;

    uint32_t GetNumKeys() const { return m_kKeys.GetNumKeys(); }
    Key** GetKeys() const { return m_kKeys.GetKeys(); }
    uint32_t GetKeyType() const { return m_kKeys.GetKeyType(); }
    const Sequence& GetSequence() const { return m_kKeys; }
    // Takes over a new[] array of new'd records (an empty array or count empties the
    // sequence). Users keep their own cursors and reset them when the keys change.
    void ReplaceKeys(Key** ppkKeys, uint32_t uiNumKeys, uint32_t eType) {
        m_kKeys.Replace(ppkKeys, uiNumKeys, eType);
    }

    // Record: the NiObject part, then the sequence (count; type and keys when not 0).
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    // Same class, count and type, then every key with the type's KeysEqual.
    bool IsEqualTo(const NiObject* pkOther) const override;
    // NiObject's lines, "--- <class name> ---" and "m_uiNumKeys = <count>".
    void AppendDebugStrings(NiDebugLines& kLines) const override;

private:
    Sequence m_kKeys;
};
