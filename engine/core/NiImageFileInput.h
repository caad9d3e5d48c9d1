// Checked little- and big-endian reads over a buffered file for the image file readers:
// bytes past the end of the file read as 0.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/core/NiSystem.h"

class NiImageFileInput {
public:
    explicit NiImageFileInput(NiBufferedFile& kFile) : m_kFile(kFile) {}

    // Reads uiBytes bytes; those the file does not have are 0. Returns the bytes read.
    uint32_t Read(void* pvDest, uint32_t uiBytes) {
        uint32_t uiRead = m_kFile.Read(pvDest, uiBytes);
        if (uiRead < uiBytes) {
            std::memset(static_cast<uint8_t*>(pvDest) + uiRead, 0, uiBytes - uiRead);
            m_bEnded = true;
        }
        return uiRead;
    }
    // True once a read has come up short since the last SeekTo: every later read (until
    // the next SeekTo) gives only zeros.
    bool HasEnded() const { return m_bEnded; }
    uint8_t U8() {
        uint8_t uc = 0;
        Read(&uc, 1);
        return uc;
    }
    uint16_t U16LE() {
        uint8_t a[2];
        Read(a, 2);
        return static_cast<uint16_t>(a[0] | (a[1] << 8));
    }
    uint32_t U32LE() {
        uint8_t a[4];
        Read(a, 4);
        return uint32_t(a[0]) | (uint32_t(a[1]) << 8) | (uint32_t(a[2]) << 16) | (uint32_t(a[3]) << 24);
    }
    uint16_t U16BE() {
        uint8_t a[2];
        Read(a, 2);
        return static_cast<uint16_t>((a[0] << 8) | a[1]);
    }
    uint32_t U32BE() {
        uint8_t a[4];
        Read(a, 4);
        return (uint32_t(a[0]) << 24) | (uint32_t(a[1]) << 16) | (uint32_t(a[2]) << 8) | uint32_t(a[3]);
    }
    // Moves forward by uiBytes (any 64-bit count, in steps a long can hold).
    void Skip(uint64_t uiBytes) {
        while (uiBytes > 0) {
            uint64_t uiStep = uiBytes < 0x40000000u ? uiBytes : 0x40000000u;
            m_kFile.Seek(static_cast<long>(uiStep), NiBufferedFile::SEEK_FROM_CURRENT);
            uiBytes -= uiStep;
        }
    }
    // Moves to an absolute position; reads may give file bytes again.
    void SeekTo(uint64_t uiOffset) {
        m_bEnded = false;
        m_kFile.Seek(0, NiBufferedFile::SEEK_FROM_START);
        Skip(uiOffset);
    }
    bool IsGood() const { return m_kFile.IsGood(); }

private:
    NiBufferedFile& m_kFile;
    bool m_bEnded = false;
};
