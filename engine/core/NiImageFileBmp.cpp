// The BMP reader: 4- and 8-bit palettized, 24- and 32-bit images, rows bottom-up or
// top-down, padded to four bytes.
#include <cstring>
#include <utility>
#include <vector>

#include "engine/core/NiImageFile.h"
#include "engine/core/NiImageFileInput.h"
#include "engine/core/NiRawImageData.h"

namespace {

constexpr uint32_t BMP_FILE_HEADER_BYTES = 14;
constexpr uint32_t BMP_INFO_HEADER_BYTES = 40;
constexpr uint32_t BMP_BITFIELDS = 3;

uint64_t PaddedRowBytes(uint64_t uiBytes) { return (uiBytes + 3) & ~uint64_t(3); }

}  // namespace

bool NiReadBmpImage(NiBufferedFile& kFile, NiRawImageData* pkTarget) {
    if (!pkTarget) return false;
    NiImageFileInput kIn(kFile);
    uint8_t aucSignature[2];
    kIn.Read(aucSignature, 2);
    if (aucSignature[0] != 'B' || aucSignature[1] != 'M') return false;
    kIn.U32LE();  // file size
    kIn.U32LE();  // reserved
    const uint32_t uiDataOffset = kIn.U32LE();
    const uint32_t uiInfoSize = kIn.U32LE();
    if (uiInfoSize == 4) return false;
    const int32_t iWidth = static_cast<int32_t>(kIn.U32LE());
    const int32_t iHeight = static_cast<int32_t>(kIn.U32LE());
    kIn.U16LE();  // planes
    const uint32_t uiBits = kIn.U16LE();
    const uint32_t uiCompression = kIn.U32LE();
    kIn.U32LE();  // image size
    kIn.U32LE();  // horizontal resolution
    kIn.U32LE();  // vertical resolution
    const uint32_t uiColoursUsed = kIn.U32LE();
    kIn.U32LE();  // colours important

    // A longer info header is passed over, so that the palette is read where it is.
    uint64_t uiHeaderBytes = BMP_FILE_HEADER_BYTES + BMP_INFO_HEADER_BYTES;
    if (uiInfoSize > BMP_INFO_HEADER_BYTES) {
        kIn.Skip(uiInfoSize - BMP_INFO_HEADER_BYTES);
        uiHeaderBytes += uiInfoSize - BMP_INFO_HEADER_BYTES;
    }

    uint32_t uiFormat;
    switch (uiBits) {
        case 4:
        case 8: uiFormat = NiRawImageData::FORMAT_PALETTIZED; break;
        case 24: uiFormat = NiRawImageData::FORMAT_RGB; break;
        case 32: uiFormat = NiRawImageData::FORMAT_RGBA; break;
        default: return false;
    }
    if (uiBits == 32 && uiCompression != 0 && uiCompression != BMP_BITFIELDS) return false;
    // A negative width is no image.
    if (iWidth < 0) return false;
    const bool bBottomUp = iHeight > 0;
    const int64_t iMagnitude = iHeight < 0 ? -int64_t(iHeight) : int64_t(iHeight);
    if (iMagnitude > 0xffffffffLL) return false;
    const uint32_t uiWidth = static_cast<uint32_t>(iWidth);
    const uint32_t uiHeight = static_cast<uint32_t>(iMagnitude);
    if (!pkTarget->SetFormat(uiFormat, uiWidth, uiHeight)) return false;

    uint32_t uiColours = uiColoursUsed;
    if (uiColours == 0) uiColours = uiBits == 4 ? 16 : uiBits == 8 ? 256 : 0;
    if (uiFormat == NiRawImageData::FORMAT_PALETTIZED) {
        // At most the palette's 256 entries are kept; the rest are passed over.
        uint32_t uiKept = uiColours < NiRawImageData::PALETTE_ENTRIES ? uiColours
                                                                      : NiRawImageData::PALETTE_ENTRIES;
        uint8_t* pPal = pkTarget->GetPalette();
        std::memset(pPal, 0, NiRawImageData::PALETTE_BYTES);
        kIn.Read(pPal, 4 * uiKept);
        for (uint32_t i = 0; i < uiKept; ++i) std::swap(pPal[4 * i], pPal[4 * i + 2]);
        kIn.Skip(4 * uint64_t(uiColours - uiKept));
    } else {
        kIn.Skip(4 * uint64_t(uiColours));
    }
    int64_t iGap = int64_t(uiDataOffset) - 4 * int64_t(uiColours) - int64_t(uiHeaderBytes);
    if (iGap > 0) kIn.Skip(static_cast<uint64_t>(iGap));

    uint8_t* pPixels = pkTarget->GetPixels();
    if (!pPixels) return uiWidth == 0 || uiHeight == 0;
    const uint32_t uiRowStride = pkTarget->GetRowStride();
    const uint64_t uiFileRow =
        PaddedRowBytes(uiBits == 4 ? (uint64_t(uiWidth) + 1) / 2 : uint64_t(uiRowStride));
    std::vector<uint8_t> kRow(static_cast<std::size_t>(uiFileRow));
    for (uint32_t k = 0; k < uiHeight; ++k) {
        if (kIn.HasEnded()) {
            // Every row past the file's end reads as zero bytes, which give zero pixels at
            // every depth: the rows left are cleared at once instead of being read one by one
            // (a header of a few bytes may claim 1 x 67,108,864 pixels).
            const uint64_t uiLeft = uiHeight - k;
            const uint64_t uiFirst = bBottomUp ? 0 : k;
            std::memset(pPixels + uiFirst * uiRowStride, 0, static_cast<std::size_t>(uiLeft * uiRowStride));
            break;
        }
        kIn.Read(kRow.data(), static_cast<uint32_t>(uiFileRow));
        uint32_t uiImageRow = bBottomUp ? uiHeight - 1 - k : k;
        uint8_t* pDest = pPixels + uint64_t(uiImageRow) * uiRowStride;
        if (uiBits == 4) {
            for (uint32_t x = 0; x < uiWidth; ++x) {
                uint8_t ucByte = kRow[x / 2];
                pDest[x] = (x & 1) ? (ucByte & 15) : (ucByte >> 4);
            }
        } else {
            std::memcpy(pDest, kRow.data(), uiRowStride);
        }
        if (uiBits >= 24) {
            const uint32_t uiStride = pkTarget->GetPixelStride();
            for (uint32_t x = 0; x < uiWidth; ++x) std::swap(pDest[x * uiStride], pDest[x * uiStride + 2]);
        }
    }
    return true;
}
