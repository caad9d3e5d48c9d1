// Builders of image files byte by byte, for the tests and the fuzz seeds of the image
// readers: a byte pusher of either byte order, and the TGA, BMP and SGI headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace image_bytes {

using Bytes = std::vector<std::uint8_t>;

// Little- and big-endian byte pushing.
struct Out {
    Bytes k;
    Out& U8(std::uint32_t v) { k.push_back(std::uint8_t(v)); return *this; }
    Out& LE16(std::uint32_t v) { return U8(v).U8(v >> 8); }
    Out& LE32(std::uint32_t v) { return LE16(v).LE16(v >> 16); }
    Out& BE16(std::uint32_t v) { return U8(v >> 8).U8(v); }
    Out& BE32(std::uint32_t v) { return BE16(v >> 16).BE16(v); }
    Out& Raw(const Bytes& kBytes) { k.insert(k.end(), kBytes.begin(), kBytes.end()); return *this; }
    Out& Zeros(std::size_t n) { k.insert(k.end(), n, 0); return *this; }
    // n bytes stepping by 37 (mod 256) from 0.
    Out& Ramp(std::size_t n) { for (std::size_t i = 0; i < n; ++i) U8(std::uint32_t(i * 37)); return *this; }
};

// The 18-byte TGA header.
inline Out TgaHeader(std::uint32_t uiIdLength, std::uint32_t uiMapType, std::uint32_t uiType, std::uint32_t uiMapFirst,
                     std::uint32_t uiMapLength, std::uint32_t uiMapBits, std::uint32_t w, std::uint32_t h,
                     std::uint32_t uiDepth, std::uint32_t uiDescriptor) {
    Out o;
    o.U8(uiIdLength).U8(uiMapType).U8(uiType).LE16(uiMapFirst).LE16(uiMapLength).U8(uiMapBits);
    o.LE16(0).LE16(0).LE16(w).LE16(h).U8(uiDepth).U8(uiDescriptor);
    return o;
}

// A BMP with an info header of uiInfoSize bytes (40 and up); the palette and the rows as
// stored (padding included), uiExtraGap zero bytes between them. The header's image size
// field holds uiImageSize (0 is allowed for uncompressed rows).
inline Bytes Bmp(std::int32_t w, std::int32_t h, std::uint32_t uiBits, std::uint32_t uiCompression,
                 std::uint32_t uiColoursUsed, const Bytes& kPalette, const Bytes& kRows, std::uint32_t uiExtraGap = 0,
                 std::uint32_t uiInfoSize = 40, std::uint32_t uiImageSize = 0) {
    Out o;
    const std::uint32_t uiOffset = 14 + uiInfoSize + std::uint32_t(kPalette.size()) + uiExtraGap;
    o.U8('B').U8('M').LE32(uiOffset + std::uint32_t(kRows.size())).LE32(0).LE32(uiOffset);
    o.LE32(uiInfoSize).LE32(std::uint32_t(w)).LE32(std::uint32_t(h)).LE16(1).LE16(uiBits).LE32(uiCompression);
    o.LE32(uiImageSize).LE32(2835).LE32(2835).LE32(uiColoursUsed).LE32(0);
    if (uiInfoSize > 40) o.Zeros(uiInfoSize - 40);
    o.Raw(kPalette).Zeros(uiExtraGap).Raw(kRows);
    return o.k;
}

// The 512-byte SGI header.
inline Out SgiHeader(std::uint32_t uiStorage, std::uint32_t uiBpc, std::uint32_t x, std::uint32_t y, std::uint32_t z,
                     std::uint32_t uiMagic = 474) {
    Out o;
    o.BE16(uiMagic).U8(uiStorage).U8(uiBpc).BE16(3).BE16(x).BE16(y).BE16(z);
    o.BE32(0).BE32(255).Zeros(512 - 20);
    return o;
}

}  // namespace image_bytes
