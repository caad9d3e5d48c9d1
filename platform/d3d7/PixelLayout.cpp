// Pixel layouts: the formats the layer enumerates, and reading and writing pixels by
// their masks.
#include <cstring>

#include "platform/d3d7/D3D7Internal.h"

namespace d3d7 {
namespace {

PixelLayout Rgb(DWORD bits, DWORD r, DWORD g, DWORD b, DWORD a = 0) {
    PixelLayout l;
    l.flags = DDPF_RGB | (a ? DDPF_ALPHAPIXELS : 0);
    l.bits = bits;
    l.r = r;
    l.g = g;
    l.b = b;
    l.a = a;
    return l;
}

int Shift(DWORD mask) {
    if (!mask) return 0;
    int s = 0;
    while (!(mask & 1u)) {
        mask >>= 1;
        ++s;
    }
    return s;
}
int Count(DWORD mask) {
    mask >>= Shift(mask);
    int n = 0;
    while (mask & 1u) {
        mask >>= 1;
        ++n;
    }
    return n;
}

// Widens an n-bit channel to 8 bits by repeating its bits, so 0 stays 0 and all ones
// becomes 255.
std::uint32_t Expand(DWORD value, DWORD mask) {
    if (!mask) return 0;
    const int n = Count(mask);
    std::uint32_t v = (value & mask) >> Shift(mask);
    if (n >= 8) return v >> (n - 8);
    std::uint32_t out = 0;
    int filled = 0;
    while (filled < 8) {
        out = (out << n) | v;
        filled += n;
    }
    return out >> (filled - 8);
}

DWORD Narrow(std::uint32_t v8, DWORD mask) {
    if (!mask) return 0;
    const int n = Count(mask);
    const std::uint32_t v = n >= 8 ? (v8 << (n - 8)) : (v8 >> (8 - n));
    return (v << Shift(mask)) & mask;
}

}  // namespace

DDPIXELFORMAT PixelLayout::ToDD() const {
    DDPIXELFORMAT pf{};
    pf.dwSize = sizeof(DDPIXELFORMAT);
    pf.dwFlags = flags;
    pf.dwRGBBitCount = bits;
    pf.dwRBitMask = r;
    pf.dwGBitMask = g;
    pf.dwBBitMask = b;
    pf.dwRGBAlphaBitMask = a;
    return pf;
}

PixelLayout PixelLayout::FromDD(const DDPIXELFORMAT& pf) {
    PixelLayout l;
    l.flags = pf.dwFlags;
    l.bits = pf.dwRGBBitCount;
    if (pf.dwFlags & DDPF_RGB) {
        l.r = pf.dwRBitMask;
        l.g = pf.dwGBitMask;
        l.b = pf.dwBBitMask;
        l.a = (pf.dwFlags & DDPF_ALPHAPIXELS) ? pf.dwRGBAlphaBitMask : 0;
    }
    if (pf.dwFlags & DDPF_PALETTEINDEXED8) l.bits = 8;
    return l;
}

PixelLayout LayoutRGB565() { return Rgb(16, 0xF800, 0x07E0, 0x001F); }
PixelLayout LayoutXRGB8888() { return Rgb(32, 0x00FF0000, 0x0000FF00, 0x000000FF); }
PixelLayout LayoutARGB8888() { return Rgb(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000); }

const std::vector<PixelLayout>& TextureLayouts() {
    static const std::vector<PixelLayout> layouts = {
        Rgb(16, 0x7C00, 0x03E0, 0x001F, 0x8000),              // ARGB1555
        Rgb(16, 0x0F00, 0x00F0, 0x000F, 0xF000),              // ARGB4444
        Rgb(16, 0xF800, 0x07E0, 0x001F),                      // RGB565
        Rgb(16, 0x7C00, 0x03E0, 0x001F),                      // RGB555
        Rgb(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000),  // ARGB8888
        Rgb(32, 0x00FF0000, 0x0000FF00, 0x000000FF),          // XRGB8888
    };
    return layouts;
}

const std::vector<DDPIXELFORMAT>& ZBufferFormats() {
    static const std::vector<DDPIXELFORMAT> formats = [] {
        std::vector<DDPIXELFORMAT> v;
        DDPIXELFORMAT pf{};
        pf.dwSize = sizeof pf;
        pf.dwFlags = DDPF_ZBUFFER;
        pf.dwZBufferBitDepth = 16;
        pf.dwZBitMask = 0xFFFF;
        v.push_back(pf);
        pf.dwZBufferBitDepth = 24;
        pf.dwZBitMask = 0xFFFFFF;
        v.push_back(pf);
        pf.dwFlags = DDPF_ZBUFFER | DDPF_STENCILBUFFER;
        pf.dwZBufferBitDepth = 32;
        pf.dwStencilBitDepth = 8;
        pf.dwZBitMask = 0x00FFFFFF;
        pf.dwStencilBitMask = 0xFF000000;
        v.push_back(pf);
        return v;
    }();
    return formats;
}

std::uint32_t ReadPixel(const PixelLayout& l, const std::uint8_t* p, const PALETTEENTRY* palette) {
    if (l.IsPalettized()) {
        const std::uint8_t i = *p;
        if (!palette) return 0xFF000000u | (i << 16) | (i << 8) | i;
        const PALETTEENTRY& e = palette[i];
        return 0xFF000000u | (std::uint32_t(e.peRed) << 16) | (std::uint32_t(e.peGreen) << 8) |
               e.peBlue;
    }
    DWORD v = 0;
    std::memcpy(&v, p, l.BytesPerPixel() > 4 ? 4 : l.BytesPerPixel());
    const std::uint32_t a = l.a ? Expand(v, l.a) : 0xFF;
    return (a << 24) | (Expand(v, l.r) << 16) | (Expand(v, l.g) << 8) | Expand(v, l.b);
}

void WritePixel(const PixelLayout& l, std::uint8_t* p, std::uint32_t argb) {
    if (l.IsPalettized()) {
        *p = static_cast<std::uint8_t>(argb & 0xFF);
        return;
    }
    const DWORD v = Narrow((argb >> 16) & 0xFF, l.r) | Narrow((argb >> 8) & 0xFF, l.g) |
                    Narrow(argb & 0xFF, l.b) | Narrow(argb >> 24, l.a);
    std::memcpy(p, &v, l.BytesPerPixel() > 4 ? 4 : l.BytesPerPixel());
}

void ToRGBA8(const PixelLayout& l, const std::uint8_t* src, LONG srcPitch, DWORD width,
             DWORD height, const PALETTEENTRY* palette, std::uint8_t* dst) {
    const DWORD bpp = l.BytesPerPixel();
    for (DWORD y = 0; y < height; ++y) {
        const std::uint8_t* row = src + size_t(y) * srcPitch;
        for (DWORD x = 0; x < width; ++x) {
            const std::uint32_t c = ReadPixel(l, row + size_t(x) * bpp, palette);
            *dst++ = (c >> 16) & 0xFF;
            *dst++ = (c >> 8) & 0xFF;
            *dst++ = c & 0xFF;
            *dst++ = c >> 24;
        }
    }
}

}  // namespace d3d7
