// NiRawImageData: buffers by format, half-size reduction, layout conversion, rectangle
// copies, its record, equality and debug lines.
#include "engine/core/NiRawImageData.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiPixelLayout.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiRawImageData, NiObject)
NI_IMPLEMENT_CONCRETE_LOADER(NiRawImageData)

namespace {

// A block of uiBytes bytes, zero-filled, or null (for 0 and on failure; never throws).
uint8_t* AllocateBlock(uint64_t uiBytes) {
    if (uiBytes == 0 || uiBytes > NiRawImageData::MAX_PIXEL_BYTES) return nullptr;
    return new (std::nothrow) uint8_t[static_cast<std::size_t>(uiBytes)]();
}

// The palette entry of an index as R, G, B; black when the image has no palette.
const uint8_t* PaletteEntry(const uint8_t* pPal, uint8_t ucIndex) {
    static const uint8_t s_aucBlack[4] = {0, 0, 0, 0};
    return pPal ? pPal + 4 * ucIndex : s_aucBlack;
}

void Store16(uint8_t* pDest, uint32_t uiValue) {
    uint16_t usValue = static_cast<uint16_t>(uiValue);
    std::memcpy(pDest, &usValue, 2);
}

void Store32(uint8_t* pDest, uint32_t uiValue) { std::memcpy(pDest, &uiValue, 4); }

// Every value of each channel placed into a layout once (red, green, blue, alpha), so that a
// pixel is four entries ORed: the same value as NiPixelLayout::Pack, without its shifts and
// range checks per pixel.
struct PlacedChannels {
    uint32_t aauiValue[4][256];
    explicit PlacedChannels(const NiPixelLayout& kLayout) {
        for (uint32_t v = 0; v < 256; ++v) {
            const uint8_t uc = static_cast<uint8_t>(v);
            aauiValue[0][v] = NiPixelLayout::Place(uc, kLayout.m_ucRedLoss, kLayout.m_ucRedShift, kLayout.m_uiRedMask);
            aauiValue[1][v] =
                NiPixelLayout::Place(uc, kLayout.m_ucGreenLoss, kLayout.m_ucGreenShift, kLayout.m_uiGreenMask);
            aauiValue[2][v] =
                NiPixelLayout::Place(uc, kLayout.m_ucBlueLoss, kLayout.m_ucBlueShift, kLayout.m_uiBlueMask);
            aauiValue[3][v] =
                NiPixelLayout::Place(uc, kLayout.m_ucAlphaLoss, kLayout.m_ucAlphaShift, kLayout.m_uiAlphaMask);
        }
    }
};

// One row of RGB (3 bytes, alpha 255) or RGBA (4 bytes) pixels into a 16- or 32-bit layout.
template <uint32_t SOURCE_BYTES, uint32_t DEST_BYTES>
void PlaceRow(const uint8_t* pSrc, uint8_t* pDest, uint32_t uiWidth, const PlacedChannels& kPlaced) {
    const uint32_t(&a)[4][256] = kPlaced.aauiValue;
    const uint32_t uiOpaque = a[3][255];
    for (uint32_t x = 0; x < uiWidth; ++x, pSrc += SOURCE_BYTES, pDest += DEST_BYTES) {
        uint32_t uiValue = a[0][pSrc[0]] | a[1][pSrc[1]] | a[2][pSrc[2]];
        if constexpr (SOURCE_BYTES == 4) uiValue |= a[3][pSrc[3]];
        else uiValue |= uiOpaque;
        if constexpr (DEST_BYTES == 2) Store16(pDest, uiValue);
        else Store32(pDest, uiValue);
    }
}

// One destination row of the 2 x 2 reduction from two source rows of the same format:
// each channel the truncated mean of its four values.
template <uint32_t CHANNELS>
void HalveRow(const uint8_t* pRow0, const uint8_t* pRow1, uint8_t* pDest, uint32_t uiWidth) {
    for (uint32_t x = 0; x < uiWidth; ++x, pRow0 += 2 * CHANNELS, pRow1 += 2 * CHANNELS) {
        for (uint32_t c = 0; c < CHANNELS; ++c) {
            const uint32_t uiSum = pRow0[c] + pRow0[CHANNELS + c] + pRow1[c] + pRow1[CHANNELS + c];
            *pDest++ = static_cast<uint8_t>(uiSum >> 2);
        }
    }
}

}  // namespace

NiRawImageData::NiRawImageData() = default;

NiRawImageData::NiRawImageData(Format eFormat, uint32_t uiWidth, uint32_t uiHeight) {
    SetFormat(eFormat, uiWidth, uiHeight);
}

NiRawImageData::~NiRawImageData() { FreeBuffers(); }

uint32_t NiRawImageData::PixelStrideOf(uint32_t uiFormat) {
    switch (uiFormat) {
        case FORMAT_PALETTIZED: return 1;
        case FORMAT_RGB: return 3;
        case FORMAT_RGBA: return 4;
        default: return 0;
    }
}

void NiRawImageData::FreeBuffers() {
    NiFreeArray(m_pPal);
    NiFreeArray(m_pData);
}

uint8_t* NiRawImageData::AllocatePixels(uint64_t uiBytes) {
    FreePixels();
    m_pData = AllocateBlock(uiBytes);
    return m_pData;
}

void NiRawImageData::FreePixels() { NiFreeArray(m_pData); }

bool NiRawImageData::SetFormat(uint32_t uiFormat, uint32_t uiWidth, uint32_t uiHeight) {
    // The same format and size keep the buffers, when there are buffers to keep (an image
    // whose buffers were taken over allocates again).
    bool bHasBuffers = (m_pData || GetPixelBytes() == 0) &&
                       (m_pPal || m_eFormat != FORMAT_PALETTIZED);
    if (uiFormat == m_eFormat && uiWidth == m_uiWidth && uiHeight == m_uiHeight &&
        PixelStrideOf(uiFormat) != 0 && bHasBuffers)
        return true;

    FreeBuffers();
    m_uiWidth = m_uiHeight = m_uiPixelStride = m_uiRowStride = 0;
    uint32_t uiStride = PixelStrideOf(uiFormat);
    if (uiStride == 0) {
        m_eFormat = FORMAT_PALETTIZED;
        return false;
    }
    m_eFormat = static_cast<Format>(uiFormat);

    // Sizes in 64 bits: a width and height from a file must not wrap into a small block.
    uint64_t uiRowBytes = uint64_t(uiWidth) * uiStride;
    uint64_t uiBytes = uiRowBytes * uiHeight;
    if (uiRowBytes > MAX_PIXEL_BYTES || uiBytes > MAX_PIXEL_BYTES) return false;

    if (uiFormat == FORMAT_PALETTIZED) {
        m_pPal = AllocateBlock(PALETTE_BYTES);
        if (!m_pPal) return false;
    }
    if (uiBytes != 0) {
        m_pData = AllocateBlock(uiBytes);
        if (!m_pData) {
            NiFreeArray(m_pPal);
            return false;
        }
    }
    m_uiPixelStride = uiStride;
    m_uiRowStride = static_cast<uint32_t>(uiRowBytes);
    m_uiWidth = uiWidth;
    m_uiHeight = uiHeight;
    return true;
}

bool NiRawImageData::SetSizeWithin(uint32_t uiWidth, uint32_t uiHeight) {
    if (uint64_t(uiWidth) * uiHeight > uint64_t(m_uiWidth) * m_uiHeight) return false;
    uint64_t uiRowBytes = uint64_t(uiWidth) * m_uiPixelStride;
    if (uiRowBytes > MAX_PIXEL_BYTES) return false;
    m_uiWidth = uiWidth;
    m_uiHeight = uiHeight;
    m_uiRowStride = static_cast<uint32_t>(uiRowBytes);
    return true;
}

bool NiRawImageData::MakeHalfSizeOf(const NiRawImageData* pkSource) {
    if (!pkSource) return false;
    if (pkSource->m_eFormat == FORMAT_PALETTIZED ? m_eFormat != FORMAT_RGB
                                                  : m_eFormat != pkSource->m_eFormat)
        return false;
    if (uint64_t(pkSource->m_uiWidth) != 2 * uint64_t(m_uiWidth) ||
        uint64_t(pkSource->m_uiHeight) != 2 * uint64_t(m_uiHeight))
        return false;
    if (m_uiWidth == 0 || m_uiHeight == 0) return true;
    if (!m_pData || !pkSource->m_pData) return false;

    const uint32_t uiSrcStride = pkSource->m_uiPixelStride;
    const uint32_t uiSrcRow = pkSource->m_uiRowStride;
    const uint32_t uiChannels = m_eFormat == FORMAT_RGBA ? 4 : 3;
    uint8_t* pDest = m_pData;
    if (pkSource->m_eFormat != FORMAT_PALETTIZED) {
        // Same format: the channels of each 2 x 2 block of the source in place.
        auto* pfnRow = uiChannels == 4 ? &HalveRow<4> : &HalveRow<3>;
        for (uint32_t y = 0; y < m_uiHeight; ++y, pDest += uint64_t(m_uiWidth) * uiChannels) {
            const uint8_t* pRow0 = pkSource->m_pData + uint64_t(2 * y) * uiSrcRow;
            pfnRow(pRow0, pRow0 + uiSrcRow, pDest, m_uiWidth);
        }
        return true;
    }
    for (uint32_t y = 0; y < m_uiHeight; ++y) {
        const uint8_t* pRow0 = pkSource->m_pData + uint64_t(2 * y) * uiSrcRow;
        const uint8_t* pRow1 = pRow0 + uiSrcRow;
        for (uint32_t x = 0; x < m_uiWidth; ++x) {
            const uint8_t* apSrc[4] = {pRow0 + uint64_t(2 * x) * uiSrcStride,
                                       pRow0 + uint64_t(2 * x + 1) * uiSrcStride,
                                       pRow1 + uint64_t(2 * x) * uiSrcStride,
                                       pRow1 + uint64_t(2 * x + 1) * uiSrcStride};
            for (const uint8_t*& rpSrc : apSrc) rpSrc = PaletteEntry(pkSource->m_pPal, *rpSrc);
            for (uint32_t c = 0; c < uiChannels; ++c) {
                uint32_t uiSum = apSrc[0][c] + apSrc[1][c] + apSrc[2][c] + apSrc[3][c];
                *pDest++ = static_cast<uint8_t>(uiSum >> 2);
            }
        }
    }
    return true;
}

bool NiRawImageData::ConvertToFormat(const NiPixelLayout& kLayout, uint32_t uiPitch,
                                     void* pvDest) const {
    const uint32_t uiBits = kLayout.m_ucBitsPerPixel;
    if (uiBits != 8 && uiBits != 16 && uiBits != 24 && uiBits != 32) return false;
    const bool bEmpty = m_uiHeight == 0 || m_uiWidth == 0;
    if (!bEmpty && (!pvDest || !m_pData)) return false;

    // 24-bit layouts are recognised by their red and green masks only.
    enum { ORDER_NONE, ORDER_RGB, ORDER_BGR } eOrder = ORDER_NONE;
    if (kLayout.m_uiGreenMask == 0xff00) {
        if (kLayout.m_uiRedMask == 0xff) eOrder = ORDER_RGB;
        else if (kLayout.m_uiRedMask == 0xff0000) eOrder = ORDER_BGR;
    }

    if (uiBits == 8) {
        if (m_eFormat != FORMAT_PALETTIZED || !kLayout.m_ucPalettized) return false;
    } else if (uiBits == 24 && eOrder == ORDER_NONE) {
        return false;
    }

    // Palettized to 16 or 32 bits goes through a table; index 0 is transparent black.
    uint32_t auiTable[PALETTE_ENTRIES] = {};
    if (m_eFormat == FORMAT_PALETTIZED && (uiBits == 16 || uiBits == 32)) {
        for (uint32_t i = 1; i < PALETTE_ENTRIES; ++i) {
            const uint8_t* pEntry = PaletteEntry(m_pPal, static_cast<uint8_t>(i));
            auiTable[i] = kLayout.Pack(pEntry[0], pEntry[1], pEntry[2], 255);
        }
    }

    if (bEmpty) return true;
    uint8_t* pDestRows = static_cast<uint8_t*>(pvDest);
    const uint32_t uiDestStride = uiBits / 8;
    if (m_eFormat != FORMAT_PALETTIZED && uiBits != 24) {
        const PlacedChannels kPlaced(kLayout);
        const bool bAlpha = m_eFormat == FORMAT_RGBA;
        auto* pfnRow = uiBits == 16 ? (bAlpha ? &PlaceRow<4, 2> : &PlaceRow<3, 2>)
                                    : (bAlpha ? &PlaceRow<4, 4> : &PlaceRow<3, 4>);
        for (uint32_t y = 0; y < m_uiHeight; ++y)
            pfnRow(m_pData + uint64_t(y) * m_uiRowStride, pDestRows + uint64_t(y) * uiPitch, m_uiWidth, kPlaced);
        return true;
    }
    for (uint32_t y = 0; y < m_uiHeight; ++y) {
        const uint8_t* pSrc = m_pData + uint64_t(y) * m_uiRowStride;
        uint8_t* pDest = pDestRows + uint64_t(y) * uiPitch;
        if (uiBits == 8 || (uiBits == 24 && eOrder == ORDER_RGB && m_eFormat == FORMAT_RGB)) {
            // Index bytes, or RGB bytes in the same order: the row as it is.
            std::memcpy(pDest, pSrc, m_uiRowStride);
            continue;
        }
        for (uint32_t x = 0; x < m_uiWidth; ++x, pSrc += m_uiPixelStride, pDest += uiDestStride) {
            const uint8_t* pColour = pSrc;
            uint8_t ucAlpha = 255;
            if (m_eFormat == FORMAT_PALETTIZED) {
                if (uiBits != 24) {
                    uint32_t uiValue = auiTable[*pSrc];
                    if (uiBits == 16) Store16(pDest, uiValue);
                    else Store32(pDest, uiValue);
                    continue;
                }
                pColour = PaletteEntry(m_pPal, *pSrc);
            } else if (m_eFormat == FORMAT_RGBA) {
                ucAlpha = pSrc[3];
            }
            if (uiBits == 24) {
                pDest[0] = pColour[eOrder == ORDER_RGB ? 0 : 2];
                pDest[1] = pColour[1];
                pDest[2] = pColour[eOrder == ORDER_RGB ? 2 : 0];
            } else {
                uint32_t uiValue = kLayout.Pack(pColour[0], pColour[1], pColour[2], ucAlpha);
                if (uiBits == 16) Store16(pDest, uiValue);
                else Store32(pDest, uiValue);
            }
        }
    }
    return true;
}

bool NiRawImageData::BlitFrom(const NiRawImageData* pkSource, uint32_t uiX, uint32_t uiY,
                              float fAlpha) {
    if (!pkSource || m_eFormat == FORMAT_PALETTIZED) return false;
    if (uiX >= pkSource->m_uiWidth || uiY >= pkSource->m_uiHeight) return false;

    // Out-of-range alphas (and NaN) are held to 0..1 before the byte is made.
    float fClamped = fAlpha >= 0.0f ? std::min(fAlpha, 1.0f) : 0.0f;
    const uint8_t ucAlpha = static_cast<uint8_t>(fClamped * 255.0f);

    const uint32_t uiColumns = std::min(pkSource->m_uiWidth - uiX, m_uiWidth);
    const uint32_t uiRows = std::min(pkSource->m_uiHeight - uiY, m_uiHeight);
    if (uiColumns == 0 || uiRows == 0) return true;
    if (!m_pData || !pkSource->m_pData) return false;

    const uint32_t uiSrcStride = pkSource->m_uiPixelStride;
    for (uint32_t j = 0; j < uiRows; ++j) {
        const uint8_t* pSrc = pkSource->m_pData + uint64_t(uiY + j) * pkSource->m_uiRowStride +
                              uint64_t(uiX) * uiSrcStride;
        uint8_t* pDest = m_pData + uint64_t(j) * m_uiRowStride;
        for (uint32_t i = 0; i < uiColumns; ++i, pSrc += uiSrcStride, pDest += m_uiPixelStride) {
            const uint8_t* pColour = pkSource->m_eFormat == FORMAT_PALETTIZED
                                         ? PaletteEntry(pkSource->m_pPal, *pSrc)
                                         : pSrc;
            pDest[0] = pColour[0];
            pDest[1] = pColour[1];
            pDest[2] = pColour[2];
            if (m_eFormat == FORMAT_RGBA)
                pDest[3] = pkSource->m_eFormat == FORMAT_RGBA ? pSrc[3] : ucAlpha;
        }
    }
    return true;
}

void NiRawImageData::TakeOver(NiRawImageData* pkOther) {
    if (!pkOther || pkOther == this) return;
    FreeBuffers();
    m_eFormat = pkOther->m_eFormat;
    m_uiWidth = pkOther->m_uiWidth;
    m_uiHeight = pkOther->m_uiHeight;
    m_uiPixelStride = pkOther->m_uiPixelStride;
    m_uiRowStride = pkOther->m_uiRowStride;
    m_pPal = pkOther->m_pPal;
    m_pData = pkOther->m_pData;
    pkOther->m_pPal = nullptr;
    pkOther->m_pData = nullptr;
}

NiObject* NiRawImageData::CreateCopy() { return this; }

void NiRawImageData::ReadFromStream(NiStream& kStream) {
    NiObject::ReadFromStream(kStream);
    uint32_t uiWidth = 0, uiHeight = 0, uiFormat = 0;
    kStream.ReadUInt32(uiWidth);
    kStream.ReadUInt32(uiHeight);
    kStream.ReadUInt32(uiFormat);
    if (kStream.HasFailed()) return;

    // The record must hold the bytes its sizes promise before anything is allocated.
    uint32_t uiStride = PixelStrideOf(uiFormat);
    if (uiStride == 0) {
        kStream.Fail(NI_STREAM_BAD_VALUE, "bad image format");
        return;
    }
    uint64_t uiPixels = uint64_t(uiWidth) * uiHeight;
    if (uiPixels > MAX_PIXEL_BYTES) {
        kStream.Fail(NI_STREAM_BAD_VALUE, "image too large");
        return;
    }
    uint64_t uiBytes = uiPixels * uiStride + (uiFormat == FORMAT_PALETTIZED ? PALETTE_BYTES : 0);
    if (!kStream.CheckCount(uiBytes, 1, "image pixels")) return;
    if (!SetFormat(uiFormat, uiWidth, uiHeight)) {
        kStream.Fail(NI_STREAM_BAD_VALUE, "image too large");
        return;
    }
    if (m_eFormat == FORMAT_PALETTIZED) kStream.ReadBytes(m_pPal, PALETTE_BYTES);
    if (m_pData) kStream.ReadBytes(m_pData, static_cast<uint32_t>(GetPixelBytes()));
}

void NiRawImageData::WriteToStream(NiStream& kStream) const {
    NiObject::WriteToStream(kStream);
    kStream.WriteUInt32(m_uiWidth);
    kStream.WriteUInt32(m_uiHeight);
    kStream.WriteUInt32(m_eFormat);
    // An image whose buffers were moved away still writes a record of its full length.
    static const uint8_t s_aucZeros[PALETTE_BYTES] = {};
    if (m_eFormat == FORMAT_PALETTIZED)
        kStream.WriteBytes(m_pPal ? m_pPal : s_aucZeros, PALETTE_BYTES);
    uint64_t uiBytes = uint64_t(PixelStrideOf(m_eFormat)) * m_uiWidth * m_uiHeight;
    if (m_pData) {
        kStream.WriteBytes(m_pData, static_cast<uint32_t>(uiBytes));
    } else {
        for (uint64_t uiDone = 0; uiDone < uiBytes; uiDone += PALETTE_BYTES)
            kStream.WriteBytes(s_aucZeros,
                               static_cast<uint32_t>(std::min<uint64_t>(PALETTE_BYTES, uiBytes - uiDone)));
    }
}

bool NiRawImageData::IsEqualTo(const NiObject* pkOther) const {
    if (!NiObject::IsEqualTo(pkOther)) return false;
    const NiRawImageData* pkRaw = NiCastTo<NiRawImageData>(pkOther);
    if (!pkRaw || m_uiWidth != pkRaw->m_uiWidth || m_uiHeight != pkRaw->m_uiHeight ||
        m_eFormat != pkRaw->m_eFormat)
        return false;
    auto kSame = [](const uint8_t* pA, const uint8_t* pB, uint64_t uiBytes) {
        if (uiBytes == 0) return true;
        if (!pA || !pB) return pA == pB;
        return std::memcmp(pA, pB, static_cast<std::size_t>(uiBytes)) == 0;
    };
    if (m_eFormat == FORMAT_PALETTIZED && !kSame(m_pPal, pkRaw->m_pPal, PALETTE_BYTES))
        return false;
    return kSame(m_pData, pkRaw->m_pData, GetPixelBytes());
}

void NiRawImageData::AppendDebugStrings(NiDebugLines& kLines) const {
    NiObject::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiRawImageData"));
    const char* pcFormat = m_eFormat == FORMAT_PALETTIZED ? "FORMAT_PALETTIZED"
                           : m_eFormat == FORMAT_RGB      ? "FORMAT_RGB"
                                                          : "FORMAT_RGBA";
    NiAppendDebugLine(kLines, NiDebugLineString("m_eFormat", pcFormat));
    NiAppendDebugLine(kLines, NiDebugLineUInt("m_uiWidth", m_uiWidth));
    NiAppendDebugLine(kLines, NiDebugLineUInt("m_uiHeight", m_uiHeight));
    NiAppendDebugLine(kLines, NiDebugLineUInt("m_uiPixelStride", m_uiPixelStride));
    NiAppendDebugLine(kLines, NiDebugLineUInt("m_uiRowStride", m_uiRowStride));
    NiAppendDebugLine(kLines, NiDebugLinePointer("m_pPal", m_pPal));
    NiAppendDebugLine(kLines, NiDebugLinePointer("m_pData", m_pData));
}

uint32_t NiRawImageData::GetRgb(uint32_t x, uint32_t y) const {
    if (!m_pData || x >= m_uiWidth || y >= m_uiHeight) return 0;
    const uint8_t* p = m_pData + uint64_t(y) * m_uiRowStride + uint64_t(x) * m_uiPixelStride;
    if (m_eFormat == FORMAT_PALETTIZED) {
        if (!m_pPal) return 0;
        p = m_pPal + uint32_t(*p) * 4;
    }
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}
