// NiRawImageData: a plain pixel buffer (palettized, RGB or RGBA) with allocation by
// format, half-size reduction, conversion into a pixel layout, rectangle copies and its
// scene-file record.
#pragma once

#include <cstdint>

#include "engine/core/NiObject.h"

struct NiPixelLayout;

class NiRawImageData : public NiObject {
    NI_DECLARE_CLASS(NiRawImageData)
    NI_DECLARE_CREATE_FUNCTION
public:
    enum Format : uint32_t {
        FORMAT_PALETTIZED = 0,  // one index byte per pixel, palette of 256 entries
        FORMAT_RGB = 1,         // three bytes R, G, B
        FORMAT_RGBA = 2,        // four bytes R, G, B, A
    };
    static constexpr uint32_t PALETTE_ENTRIES = 256;
    static constexpr uint32_t PALETTE_BYTES = 4 * PALETTE_ENTRIES;
    // The largest pixel block SetFormat allocates (bytes). Sizes from files beyond it are
    // refused rather than allocated.
    static constexpr uint64_t MAX_PIXEL_BYTES = uint64_t(1) << 26;

    // FORMAT_RGB, pixel stride 3, width, height and row stride 0, no buffers.
    NiRawImageData();
    // SetFormat(eFormat, uiWidth, uiHeight); check GetPixels() for success.
    NiRawImageData(Format eFormat, uint32_t uiWidth, uint32_t uiHeight);
    ~NiRawImageData() override;

    // Pixel bytes per pixel of a format: 1, 3 or 4 (0 for an unknown format).
    static uint32_t PixelStrideOf(uint32_t uiFormat);

    // Allocates (or keeps) the buffers for a format and size. With the current format,
    // width and height nothing changes and the answer is true. Otherwise the buffers are
    // freed and new ones allocated (the palette of a palettized image cleared to 0); an
    // unknown format, a pixel block above MAX_PIXEL_BYTES or a failed allocation leaves no
    // buffers, strides 0 and false.
    bool SetFormat(uint32_t uiFormat, uint32_t uiWidth, uint32_t uiHeight);
    // Shrinks the size inside the current buffer: false, changing nothing, when
    // width × height is larger than now.
    bool SetSizeWithin(uint32_t uiWidth, uint32_t uiHeight);
    // Fills this image (format and size already set) with the 2 × 2 truncating mean of a
    // source twice its size. A palettized source needs an RGB destination.
    bool MakeHalfSizeOf(const NiRawImageData* pkSource);
    // Writes every pixel into pvDest in the given layout, row r at pvDest + r × uiPitch.
    // pvDest must hold height rows of uiPitch bytes, each at least width × layout bytes.
    bool ConvertToFormat(const NiPixelLayout& kLayout, uint32_t uiPitch, void* pvDest) const;
    // Copies the rectangle of pkSource from column uiX, row uiY into this image's top-left
    // corner, clipped to both images. fAlpha (0..1) is the alpha given to pixels that have
    // none. This image must not be palettized.
    bool BlitFrom(const NiRawImageData* pkSource, uint32_t uiX, uint32_t uiY, float fAlpha);
    // Frees this image's buffers and moves pkOther's format, sizes and buffers in;
    // pkOther keeps its format and sizes but owns no buffers afterwards.
    void TakeOver(NiRawImageData* pkOther);

    // The pixel block of uiBytes bytes (any previous one freed; null on failure or for 0).
    uint8_t* AllocatePixels(uint64_t uiBytes);
    void FreePixels();

    Format GetFormat() const { return m_eFormat; }
    uint32_t GetWidth() const { return m_uiWidth; }
    uint32_t GetHeight() const { return m_uiHeight; }
    uint32_t GetPixelStride() const { return m_uiPixelStride; }
    uint32_t GetRowStride() const { return m_uiRowStride; }
    // 256 entries of R, G, B and a byte the conversions do not read; palettized only.
    uint8_t* GetPalette() const { return m_pPal; }
    // height × row stride bytes, the top row first.
    uint8_t* GetPixels() const { return m_pData; }
    // height × row stride, in 64 bits.
    uint64_t GetPixelBytes() const { return uint64_t(m_uiHeight) * m_uiRowStride; }
    // The colour of the pixel at column x of row y (from the top) as 0xRRGGBB, through the
    // palette for a palettized image; 0 outside the image or without pixels.
    uint32_t GetRgb(uint32_t x, uint32_t y) const;

    // Copies share the one pixel buffer: the copy is the object itself.
    NiObject* CreateCopy() override;
    // Record: width, height, format, the palette (palettized only), the pixels.
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

private:
    void FreeBuffers();

    Format m_eFormat = FORMAT_RGB;
    uint32_t m_uiWidth = 0;
    uint32_t m_uiHeight = 0;
    uint32_t m_uiPixelStride = 3;
    uint32_t m_uiRowStride = 0;
    uint8_t* m_pPal = nullptr;
    uint8_t* m_pData = nullptr;
};
