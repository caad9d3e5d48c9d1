// The SGI reader: verbatim (one or two bytes per sample) and run-length images of one to
// four channels, rows stored bottom-up.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/NiImageFile.h"
#include "engine/core/NiImageFileInput.h"
#include "engine/core/NiRawImageData.h"

namespace {

constexpr uint16_t SGI_MAGIC = 474;
constexpr uint32_t SGI_HEADER_BYTES = 512;
// Channels of the output pixel: red, green, blue, alpha.
constexpr uint32_t SGI_MAX_CHANNELS = 4;
// Compressed data is read in chunks of this size, so that a length table promising more
// than the file holds costs no more memory than the file.
constexpr uint32_t SGI_READ_CHUNK = 65536;

// One sample as a channel byte: a two-byte (big-endian) sample gives its high byte.
uint8_t NiSgiReadSample8(const uint8_t* pSample) { return pSample[0]; }
uint8_t NiSgiReadSample16(const uint8_t* pSample) { return pSample[0]; }

// Fills channel uiChannel of one row from the next xsize samples of the file.
void NiSgiReadVerbatimRow(NiImageFileInput& kIn, uint32_t uiBytesPerSample,
                          std::vector<uint8_t>& rkScratch, uint8_t* pRow, uint32_t uiWidth,
                          uint32_t uiPixelStride, uint32_t uiChannel) {
    rkScratch.resize(uint64_t(uiWidth) * uiBytesPerSample);
    kIn.Read(rkScratch.data(), static_cast<uint32_t>(rkScratch.size()));
    const uint8_t* pSample = rkScratch.data();
    for (uint32_t x = 0; x < uiWidth; ++x, pSample += uiBytesPerSample)
        pRow[x * uiPixelStride + uiChannel] =
            uiBytesPerSample == 2 ? NiSgiReadSample16(pSample) : NiSgiReadSample8(pSample);
}

// Decodes one run-length row starting at uiStart of the data block. Runs that pass the
// row's end are cut there; the row ends at the block's end as well.
void NiSgiReadRleRow(const std::vector<uint8_t>& kBlock, uint64_t uiStart, uint8_t* pRow,
                     uint32_t uiWidth, uint32_t uiPixelStride, uint32_t uiChannel) {
    const uint64_t uiEnd = kBlock.size();
    uint64_t uiPos = uiStart;
    uint32_t x = 0;
    while (uiPos < uiEnd && x < uiWidth) {
        uint8_t c = kBlock[uiPos++];
        uint32_t n = c & 0x7f;
        if (n == 0) break;
        if (c & 0x80) {
            for (; n > 0 && uiPos < uiEnd && x < uiWidth; --n, ++x)
                pRow[x * uiPixelStride + uiChannel] = kBlock[uiPos++];
            uiPos += n;  // samples beyond the row are passed over
        } else {
            if (uiPos >= uiEnd) break;
            uint8_t v = kBlock[uiPos++];
            for (; n > 0 && x < uiWidth; --n, ++x) pRow[x * uiPixelStride + uiChannel] = v;
        }
    }
}

}  // namespace

bool NiReadSgiImage(NiBufferedFile& kFile, NiRawImageData* pkTarget) {
    if (!pkTarget) return false;
    NiImageFileInput kIn(kFile);
    if (kIn.U16BE() != SGI_MAGIC || !kIn.IsGood()) return false;
    const uint32_t uiStorage = kIn.U8();
    if (uiStorage > 1 || !kIn.IsGood()) return false;
    const uint32_t uiBytesPerSample = kIn.U8();
    if (uiBytesPerSample != 1 && uiBytesPerSample != 2) return false;
    kIn.U16BE();  // dimension
    const uint32_t uiXSize = kIn.U16BE();
    const uint32_t uiYSize = kIn.U16BE();
    const uint32_t uiZSize = kIn.U16BE();
    const bool bRunLength = uiStorage == 1;
    if (bRunLength && uiBytesPerSample != 1) return false;
    // No channel: nothing to make the image of.
    if (uiZSize == 0) return false;

    const uint32_t uiFormat = (uiZSize == 2 || uiZSize > 3) ? NiRawImageData::FORMAT_RGBA
                                                             : NiRawImageData::FORMAT_RGB;
    if (!pkTarget->SetFormat(uiFormat, uiXSize, uiYSize)) return false;
    uint8_t* pPixels = pkTarget->GetPixels();
    if (!pPixels) return uiXSize == 0 || uiYSize == 0;
    std::memset(pPixels, 0, static_cast<std::size_t>(pkTarget->GetPixelBytes()));

    // The file channel behind each output channel.
    uint32_t auiSource[SGI_MAX_CHANNELS] = {0, 0, 0, 0};
    if (uiZSize >= 3) {
        auiSource[1] = 1;
        auiSource[2] = 2;
    }
    auiSource[3] = uiZSize > 3 ? 3 : 1;
    const uint32_t uiOutChannels = pkTarget->GetPixelStride();
    const uint32_t uiRowStride = pkTarget->GetRowStride();
    auto kImageRow = [&](uint32_t y) { return pPixels + uint64_t(uiYSize - 1 - y) * uiRowStride; };

    if (!bRunLength) {
        const uint64_t uiChannelBytes = uint64_t(uiXSize) * uiYSize * uiBytesPerSample;
        std::vector<uint8_t> kScratch;
        for (uint32_t c = 0; c < uiOutChannels; ++c) {
            kIn.SeekTo(SGI_HEADER_BYTES + auiSource[c] * uiChannelBytes);
            // Rows past the file's end read as zero samples, which the cleared image already
            // holds: the channel's reading stops there.
            for (uint32_t y = 0; y < uiYSize && !kIn.HasEnded(); ++y)
                NiSgiReadVerbatimRow(kIn, uiBytesPerSample, kScratch, kImageRow(y), uiXSize, uiOutChannels, c);
        }
        return true;
    }

    // Row start offsets of the channels used (the tables cover every channel) and the sum
    // of every row length.
    const uint32_t uiKeptChannels = std::min(uiZSize, SGI_MAX_CHANNELS);
    const uint64_t uiEntries = uint64_t(uiYSize) * uiZSize;
    kIn.SeekTo(SGI_HEADER_BYTES);
    std::vector<uint32_t> kStarts(uint64_t(uiYSize) * uiKeptChannels, 0);
    for (uint64_t i = 0; i < uiEntries && kIn.IsGood(); ++i) {
        uint8_t aucEntry[4];
        if (kIn.Read(aucEntry, 4) < 4) break;  // the file ended inside the table
        if (i < kStarts.size())
            kStarts[i] = (uint32_t(aucEntry[0]) << 24) | (uint32_t(aucEntry[1]) << 16) |
                         (uint32_t(aucEntry[2]) << 8) | aucEntry[3];
    }
    kIn.SeekTo(SGI_HEADER_BYTES + 4 * uiEntries);
    uint64_t uiTotal = 0;
    for (uint64_t i = 0; i < uiEntries && kIn.IsGood(); ++i) {
        uint8_t aucEntry[4];
        if (kIn.Read(aucEntry, 4) < 4) break;
        uiTotal += (uint32_t(aucEntry[0]) << 24) | (uint32_t(aucEntry[1]) << 16) |
                   (uint32_t(aucEntry[2]) << 8) | aucEntry[3];
    }

    // The compressed block: as much of the promised length as the file holds.
    const uint64_t uiBlockStart = SGI_HEADER_BYTES + 8 * uiEntries;
    kIn.SeekTo(uiBlockStart);
    std::vector<uint8_t> kBlock;
    while (kBlock.size() < uiTotal && kIn.IsGood()) {
        std::size_t uiOld = kBlock.size();
        uint32_t uiChunk = static_cast<uint32_t>(std::min<uint64_t>(SGI_READ_CHUNK, uiTotal - uiOld));
        kBlock.resize(uiOld + uiChunk);
        uint32_t uiRead = kIn.Read(kBlock.data() + uiOld, uiChunk);
        kBlock.resize(uiOld + uiRead);
        if (uiRead < uiChunk) break;
    }

    for (uint32_t c = 0; c < uiOutChannels; ++c) {
        for (uint32_t y = 0; y < uiYSize; ++y) {
            uint64_t uiStart = kStarts[uint64_t(auiSource[c]) * uiYSize + y];
            // Starts outside the block leave the row's channel at 0.
            if (uiStart < uiBlockStart) continue;
            NiSgiReadRleRow(kBlock, uiStart - uiBlockStart, kImageRow(y), uiXSize, uiOutChannels, c);
        }
    }
    return true;
}
