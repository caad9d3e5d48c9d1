// Visibility keys: a time and a flag, evaluated stepwise (never interpolated).
#pragma once

#include <cstdint>

class NiStream;

struct NiVisKey {
    float m_fTime = 0.0f;
    bool m_bVisible = false;

    // Time (f32) and one byte: any non-zero byte reads as visible; written as 0 or 1.
    bool ReadFromStream(NiStream& kStream);
    void WriteToStream(NiStream& kStream) const;
    bool operator==(const NiVisKey& kOther) const {
        return m_fTime == kOther.m_fTime && m_bVisible == kOther.m_bVisible;
    }
};

// The flag of the last key whose time is not above t (the first key's flag before it).
// No keys give visible. The cursor is the caller's and restarts when time goes back.
bool EvaluateVisKeys(float fTime, const NiVisKey* pkKeys, uint32_t uiNumKeys,
                     uint32_t& ruiCursor);
