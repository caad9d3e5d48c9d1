// The TGA reader: colour-mapped, true-colour and grey images, plain or run-length coded,
// rows bottom-up or top-down and interleaved.
#include <cstring>
#include <vector>

#include "engine/core/NiImageFile.h"
#include "engine/core/NiImageFileInput.h"
#include "engine/core/NiRawImageData.h"

namespace {

// Colour-map indices run below this (first index + length at most 16382).
constexpr uint32_t TGA_MAP_LIMIT = 16382;

struct TgaColour {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

bool IsTgaDepth(uint32_t uiBits) {
    return uiBits == 8 || uiBits == 15 || uiBits == 16 || uiBits == 24 || uiBits == 32;
}

// One value of a pixel or map entry: the colour, and the colour index it stands for.
TgaColour DecodeTgaValue(NiImageFileInput& kIn, uint32_t uiBits, uint32_t& ruiIndex) {
    TgaColour kColour;
    ruiIndex = 0;
    if (uiBits == 8) {
        uint8_t v = kIn.U8();
        kColour.r = kColour.g = kColour.b = v;
        ruiIndex = v;
    } else if (uiBits == 15 || uiBits == 16) {
        uint8_t lo = kIn.U8(), hi = kIn.U8();
        // Five bits each of red, green and blue; the top bit is not used.
        kColour.r = static_cast<uint8_t>((hi * 2) & 0xf8);
        kColour.g = static_cast<uint8_t>(((hi & 3) * 64) | ((lo / 4) & 0x38));
        kColour.b = static_cast<uint8_t>((lo * 8) & 0xff);
        ruiIndex = uint32_t(hi) * 256 + lo;
    } else if (uiBits == 24) {
        kColour.b = kIn.U8();
        kColour.g = kIn.U8();
        kColour.r = kIn.U8();
    } else if (uiBits == 32) {
        kColour.b = kIn.U8();
        kColour.g = kIn.U8();
        kColour.r = kIn.U8();
        kColour.a = kIn.U8();
    }
    return kColour;
}

void PutTgaPixel(uint8_t* pDest, const TgaColour& kColour, uint32_t uiPixelStride) {
    pDest[0] = kColour.r;
    pDest[1] = kColour.g;
    pDest[2] = kColour.b;
    if (uiPixelStride == 4) pDest[3] = kColour.a;
}

// Pixel decoding with the colour map and the run-length packet state of one file.
class TgaPixelReader {
public:
    TgaPixelReader(NiImageFileInput& kIn, uint32_t uiDepth, bool bRunLength,
                   const std::vector<TgaColour>* pkMap, uint32_t uiMapFirst)
        : m_kIn(kIn), m_uiDepth(uiDepth), m_bRunLength(bRunLength), m_pkMap(pkMap),
          m_uiMapFirst(uiMapFirst) {}

    // True when the file has ended and no repeated packet is open: every further pixel then
    // decodes from zero bytes, so all of them are the same as the next one.
    bool IsSpent() const { return m_kIn.HasEnded() && !(m_bRunLength && m_bRepeat && m_uiLeft > 0); }

    TgaColour Next() {
        if (!m_bRunLength) return ReadOne();
        if (m_uiLeft == 0) {
            uint8_t h = m_kIn.U8();
            m_uiLeft = (h & 0x7f) + 1u;
            m_bRepeat = (h & 0x80) != 0;
            if (m_bRepeat) m_kLast = ReadOne();
        }
        --m_uiLeft;
        return m_bRepeat ? m_kLast : ReadOne();
    }

private:
    TgaColour ReadOne() {
        uint32_t uiIndex = 0;
        TgaColour kColour = DecodeTgaValue(m_kIn, m_uiDepth, uiIndex);
        if (!m_pkMap) return kColour;
        // Indices outside the entries this file's map filled read as black.
        if (uiIndex < m_uiMapFirst || uiIndex - m_uiMapFirst >= m_pkMap->size()) return TgaColour();
        return (*m_pkMap)[uiIndex - m_uiMapFirst];
    }

    NiImageFileInput& m_kIn;
    uint32_t m_uiDepth;
    bool m_bRunLength;
    const std::vector<TgaColour>* m_pkMap;
    uint32_t m_uiMapFirst;
    uint32_t m_uiLeft = 0;
    bool m_bRepeat = false;
    TgaColour m_kLast;
};

}  // namespace

bool NiReadTgaImage(NiBufferedFile& kFile, NiRawImageData* pkTarget) {
    if (!pkTarget) return false;
    NiImageFileInput kIn(kFile);
    const uint32_t uiIdLength = kIn.U8();
    const uint32_t uiMapType = kIn.U8();
    const uint32_t uiImageType = kIn.U8();
    const uint32_t uiMapFirst = kIn.U16LE();
    const uint32_t uiMapLength = kIn.U16LE();
    const uint32_t uiMapEntryBits = kIn.U8();
    kIn.U16LE();  // x origin
    kIn.U16LE();  // y origin
    const uint32_t uiWidth = kIn.U16LE();
    const uint32_t uiHeight = kIn.U16LE();
    const uint32_t uiDepth = kIn.U8();
    const uint32_t uiDescriptor = kIn.U8();

    if (uiImageType != 1 && uiImageType != 2 && uiImageType != 3 && uiImageType != 9 &&
        uiImageType != 10 && uiImageType != 11)
        return false;
    const bool bMapped = uiImageType == 1 || uiImageType == 9;
    const bool bRunLength = uiImageType >= 9;
    // Every pixel is decoded by its depth, colour-mapped ones too: a depth without a
    // decoding is refused for every type.
    if (!IsTgaDepth(uiDepth)) return false;
    uint32_t uiFormat;
    if (bMapped) {
        if (uiMapType != 1 || !IsTgaDepth(uiMapEntryBits)) return false;
        uiFormat = uiMapEntryBits == 32 ? NiRawImageData::FORMAT_RGBA : NiRawImageData::FORMAT_RGB;
    } else {
        uiFormat = uiDepth == 32 ? NiRawImageData::FORMAT_RGBA : NiRawImageData::FORMAT_RGB;
    }

    kIn.Skip(uiIdLength);

    std::vector<TgaColour> kMap;
    if (bMapped) {
        if (uiMapFirst + uiMapLength > TGA_MAP_LIMIT) return false;
        kMap.resize(uiMapLength);
        for (TgaColour& rkEntry : kMap) {
            uint32_t uiUnused;
            rkEntry = DecodeTgaValue(kIn, uiMapEntryBits, uiUnused);
        }
    } else if (uiMapType != 0) {
        // A map the pixels do not use is passed over, whatever its entry size.
        kIn.Skip(uint64_t(uiMapLength) * ((uiMapEntryBits + 7) / 8));
    }

    if (!pkTarget->SetFormat(uiFormat, uiWidth, uiHeight)) return false;
    if (uiHeight == 0) return true;
    uint8_t* pPixels = pkTarget->GetPixels();
    if (!pPixels && uiWidth != 0) return false;
    if (pPixels) std::memset(pPixels, 0, static_cast<std::size_t>(pkTarget->GetPixelBytes()));

    TgaPixelReader kReader(kIn, uiDepth, bRunLength, bMapped ? &kMap : nullptr, uiMapFirst);
    const bool bTopDown = (uiDescriptor & 0x20) != 0;
    uint32_t uiInterleave = (uiDescriptor >> 6) & 3;
    const uint32_t uiStep = uiInterleave == 1 ? 2 : uiInterleave == 2 ? 4 : 1;
    const uint32_t uiPixelStride = pkTarget->GetPixelStride();
    // A file that ends early still gives every pixel, each as the reads past its end decode;
    // those are all one colour, so the rest of the image is filled with it instead of being
    // read pixel by pixel (a header of a few bytes may claim 65535 x 65535 pixels).
    bool bSpent = false;
    std::vector<uint8_t> kFillRow;  // a whole row of that colour
    for (uint32_t uiPass = 0; uiPass < uiStep; ++uiPass) {
        for (uint32_t uiRow = uiPass; uiRow < uiHeight; uiRow += uiStep) {
            uint32_t uiImageRow = bTopDown ? uiRow : uiHeight - 1 - uiRow;
            uint8_t* pDest = pPixels + uint64_t(uiImageRow) * pkTarget->GetRowStride();
            uint32_t x = 0;
            for (; x < uiWidth && !bSpent; ++x, pDest += uiPixelStride) {
                bSpent = kReader.IsSpent();
                const TgaColour kColour = kReader.Next();
                PutTgaPixel(pDest, kColour, uiPixelStride);
                if (bSpent) {
                    kFillRow.resize(std::size_t(uiWidth) * uiPixelStride);
                    for (uint32_t i = 0; i < uiWidth; ++i)
                        PutTgaPixel(kFillRow.data() + std::size_t(i) * uiPixelStride, kColour, uiPixelStride);
                }
            }
            if (x < uiWidth)
                std::memcpy(pDest, kFillRow.data() + std::size_t(x) * uiPixelStride,
                            std::size_t(uiWidth - x) * uiPixelStride);
        }
    }
    return true;
}
