// Text keys: a time and an owned text, the named markers of a keyframe sequence.
#pragma once

#include <cstdint>

class NiStream;

// Kept in blocks (new[]), not one by one. The key owns its text.
class NiTextKey {
public:
    NiTextKey() = default;
    NiTextKey(float fTime, const char* pcText) : m_fTime(fTime) { SetText(pcText); }
    ~NiTextKey() { delete[] m_pcText; }
    NiTextKey(const NiTextKey&) = delete;
    NiTextKey& operator=(const NiTextKey&) = delete;

    float GetTime() const { return m_fTime; }
    void SetTime(float fTime) { m_fTime = fTime; }
    // None for a key without text.
    const char* GetText() const { return m_pcText; }
    // Stores a copy (none for null).
    void SetText(const char* pcText);
    // Time and a copy of the text of another key.
    void CopyFrom(const NiTextKey& kOther);

    // Time (f32), then the text as u32 length and bytes (length 0 for none).
    bool ReadFromStream(NiStream& kStream);
    void WriteToStream(NiStream& kStream) const;
    // Same time and same text (byte-wise; both none counts as equal).
    bool IsEqual(const NiTextKey& kOther) const;

private:
    float m_fTime = 0.0f;
    char* m_pcText = nullptr;
};
