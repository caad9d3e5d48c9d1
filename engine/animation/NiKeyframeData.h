// NiKeyframeData: the rotation, position and scale key sequences of one animated object.
#pragma once

#include "engine/animation/NiFloatKey.h"
#include "engine/animation/NiPosKey.h"
#include "engine/animation/NiRotKey.h"
#include "engine/core/NiObject.h"

// Shared, not duplicated, when a scene is copied (CreateCopy answers the object itself).
class NiKeyframeData : public NiObject {
    NI_DECLARE_CLASS(NiKeyframeData)
    NI_DECLARE_CREATE_FUNCTION
public:
    NiKeyframeData() = default;

    uint32_t GetNumRotKeys() const { return m_kRotKeys.GetNumKeys(); }
    NiRotKey** GetRotKeys() const { return m_kRotKeys.GetKeys(); }
    uint32_t GetRotKeyType() const { return m_kRotKeys.GetKeyType(); }
    uint32_t GetNumPosKeys() const { return m_kPosKeys.GetNumKeys(); }
    NiPosKey** GetPosKeys() const { return m_kPosKeys.GetKeys(); }
    uint32_t GetPosKeyType() const { return m_kPosKeys.GetKeyType(); }
    uint32_t GetNumScaleKeys() const { return m_kScaleKeys.GetNumKeys(); }
    NiFloatKey** GetScaleKeys() const { return m_kScaleKeys.GetKeys(); }
    uint32_t GetScaleKeyType() const { return m_kScaleKeys.GetKeyType(); }

    // With an array and a count, the old records are freed and the new ones (a new[] array
    // of new'd records) become the object's; otherwise the sequence becomes empty (count
    // 0, no array, type 0). Users reset their cursors after a change.
    void SetRotationKeys(NiRotKey** ppkKeys, uint32_t uiNumKeys, uint32_t eType) {
        m_kRotKeys.Replace(ppkKeys, uiNumKeys, eType);
    }
    void SetPositionKeys(NiPosKey** ppkKeys, uint32_t uiNumKeys, uint32_t eType) {
        m_kPosKeys.Replace(ppkKeys, uiNumKeys, eType);
    }
    void SetScaleKeys(NiFloatKey** ppkKeys, uint32_t uiNumKeys, uint32_t eType) {
        m_kScaleKeys.Replace(ppkKeys, uiNumKeys, eType);
    }

    // Record: the NiObject part, then the rotation, position and scale sequences.
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    // Same class, then all three counts and types, then the keys of each sequence.
    bool IsEqualTo(const NiObject* pkOther) const override;
    // NiObject's lines, "--- NiKeyframeData ---", then m_uiNumRotKeys, m_uiNumPosKeys and
    // m_uiNumScaleKeys.
    void AppendDebugStrings(NiDebugLines& kLines) const override;

private:
    NiRotKeySequence m_kRotKeys;
    NiPosKeySequence m_kPosKeys;
    NiFloatKeySequence m_kScaleKeys;
};
