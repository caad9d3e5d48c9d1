// NiPixelLayout: where the channels of a destination pixel sit, as
// NiRawImageData::ConvertToFormat writes them; the three layouts that match the raw formats.
#pragma once

#include <cstdint>

struct NiPixelLayout {
    uint8_t m_ucPalettized;   // non-zero: 8-bit palette indices
    uint8_t m_ucBitsPerPixel; // 8, 16, 24 or 32
    uint32_t m_uiRedMask;
    uint32_t m_uiGreenMask;
    uint32_t m_uiBlueMask;
    uint32_t m_uiAlphaMask;
    uint8_t m_ucRedBits;
    uint8_t m_ucGreenBits;
    uint8_t m_ucBlueBits;
    uint8_t m_ucAlphaBits;
    // How far an 8-bit channel value is shifted right before it is placed...
    uint8_t m_ucRedLoss;
    uint8_t m_ucGreenLoss;
    uint8_t m_ucBlueLoss;
    uint8_t m_ucAlphaLoss;
    // ...and how far the reduced value is then shifted left.
    uint8_t m_ucRedShift;
    uint8_t m_ucGreenShift;
    uint8_t m_ucBlueShift;
    uint8_t m_ucAlphaShift;
    uint32_t m_uiSpare;

    // The layouts of FORMAT_PALETTIZED, FORMAT_RGB and FORMAT_RGBA pixels.
    static const NiPixelLayout PALETTIZED8;
    static const NiPixelLayout RGB24;
    static const NiPixelLayout RGBA32;

    // ((ucValue >> loss) << shift) & mask for one channel, in 32 bits.
    static uint32_t Place(uint8_t ucValue, uint8_t ucLoss, uint8_t ucShift, uint32_t uiMask) {
        // A loss of 8 or more leaves nothing of the byte; a shift of 32 or more places
        // nothing (both are undefined as plain C++ shifts).
        if (ucLoss >= 8 || ucShift >= 32) return 0;
        return (static_cast<uint32_t>(ucValue >> ucLoss) << ucShift) & uiMask;
    }
    // The four channels placed and ORed.
    uint32_t Pack(uint8_t ucRed, uint8_t ucGreen, uint8_t ucBlue, uint8_t ucAlpha) const {
        return Place(ucRed, m_ucRedLoss, m_ucRedShift, m_uiRedMask) |
               Place(ucGreen, m_ucGreenLoss, m_ucGreenShift, m_uiGreenMask) |
               Place(ucBlue, m_ucBlueLoss, m_ucBlueShift, m_uiBlueMask) |
               Place(ucAlpha, m_ucAlphaLoss, m_ucAlphaShift, m_uiAlphaMask);
    }
};
