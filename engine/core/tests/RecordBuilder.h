// RecordBuilder: writes scene-file bytes for tests, independently of the engine's own
// writer: plain little-endian byte pushing, so that a reader and a writer that share one
// misunderstanding of the format cannot agree with each other.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class RecordBuilder {
public:
    static constexpr const char* kHeader = "Nimbusware File Format, Version 3.1";

    // The current header line and three lines of 47, 23 and 19 characters.
    RecordBuilder& Header() { return Header(kHeader); }
    // Any first line, then the three fixed-length lines.
    RecordBuilder& Header(const std::string& kFirstLine) {
        return Line(kFirstLine).Line(std::string(47, 'a')).Line(std::string(23, 'b')).Line(
            std::string(19, 'c'));
    }
    // A text followed by a line feed.
    RecordBuilder& Line(const std::string& kText) {
        for (char c : kText) m_kBytes.push_back(static_cast<uint8_t>(c));
        m_kBytes.push_back(10);
        return *this;
    }

    RecordBuilder& U8(uint8_t uiValue) {
        m_kBytes.push_back(uiValue);
        return *this;
    }
    RecordBuilder& U16(uint16_t uiValue) { return U8(uiValue & 0xFF).U8(uiValue >> 8); }
    RecordBuilder& U32(uint32_t uiValue) {
        return U8(uiValue & 0xFF).U8((uiValue >> 8) & 0xFF).U8((uiValue >> 16) & 0xFF).U8(
            uiValue >> 24);
    }
    RecordBuilder& I32(int32_t iValue) { return U32(static_cast<uint32_t>(iValue)); }
    RecordBuilder& F32(float fValue) {
        uint32_t uiBits;
        std::memcpy(&uiBits, &fValue, 4);
        return U32(uiBits);
    }
    RecordBuilder& Raw(const void* pvBytes, std::size_t uiCount) {
        const uint8_t* p = static_cast<const uint8_t*>(pvBytes);
        m_kBytes.insert(m_kBytes.end(), p, p + uiCount);
        return *this;
    }
    // A string: 32-bit length and the bytes; null gives length 0.
    RecordBuilder& Str(const char* pcText) {
        if (!pcText) return U32(0);
        std::size_t uiLength = std::strlen(pcText);
        U32(static_cast<uint32_t>(uiLength));
        return Raw(pcText, uiLength);
    }
    RecordBuilder& Link(uint32_t uiLinkId) { return U32(uiLinkId); }

    RecordBuilder& TopLevel() { return Str("Top Level Object"); }
    // The class name and the object's own link id (the start of every record).
    RecordBuilder& Record(const char* pcClassName, uint32_t uiLinkId) {
        return Str(pcClassName).Link(uiLinkId);
    }
    RecordBuilder& End() { return Str("End Of File"); }

    const std::vector<uint8_t>& Bytes() const { return m_kBytes; }
    const uint8_t* Data() const { return m_kBytes.data(); }
    std::size_t Size() const { return m_kBytes.size(); }

private:
    std::vector<uint8_t> m_kBytes;
};
