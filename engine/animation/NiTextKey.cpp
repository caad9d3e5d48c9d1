// Text keys: text ownership, stream form and comparison.
#include "engine/animation/NiTextKey.h"

#include <cstring>

#include "engine/core/NiStream.h"

void NiTextKey::SetText(const char* pcText) {
    char* pcCopy = nullptr;
    if (pcText) {
        const std::size_t uiLength = std::strlen(pcText);
        pcCopy = new char[uiLength + 1];
        std::memcpy(pcCopy, pcText, uiLength + 1);
    }
    delete[] m_pcText;
    m_pcText = pcCopy;
}

void NiTextKey::CopyFrom(const NiTextKey& kOther) {
    m_fTime = kOther.m_fTime;
    SetText(kOther.m_pcText);
}

bool NiTextKey::ReadFromStream(NiStream& kStream) {
    if (!kStream.ReadFloat(m_fTime)) return false;
    char* pcText = nullptr;
    const bool bRead = kStream.ReadString(pcText);
    delete[] m_pcText;
    m_pcText = pcText;
    return bRead;
}

void NiTextKey::WriteToStream(NiStream& kStream) const {
    kStream.WriteFloat(m_fTime);
    kStream.WriteString(m_pcText);
}

bool NiTextKey::IsEqual(const NiTextKey& kOther) const {
    if (m_fTime != kOther.m_fTime) return false;
    if (!m_pcText || !kOther.m_pcText) return m_pcText == kOther.m_pcText;
    return std::strcmp(m_pcText, kOther.m_pcText) == 0;
}
