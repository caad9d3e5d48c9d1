// A small drawing set-up for the layer's tests: DirectDraw, Direct3D, an offscreen render
// target with an optional z-buffer, and a device on it; plus pixel helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/d3d7/D3D7Layer.h"
#include "platform/d3d7/d3d.h"

namespace d3d7test {

inline DDSURFACEDESC2 Desc() {
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    return d;
}

// A float render or texture-stage state's value as the state word that carries it.
inline DWORD FloatBits(float f) {
    DWORD d;
    std::memcpy(&d, &f, 4);
    return d;
}

inline DDPIXELFORMAT ZFormat(DWORD bits, bool stencil) {
    DDPIXELFORMAT pf{};
    pf.dwSize = sizeof pf;
    pf.dwFlags = DDPF_ZBUFFER | (stencil ? DDPF_STENCILBUFFER : 0);
    pf.dwZBufferBitDepth = stencil ? 32 : bits;
    pf.dwZBitMask = stencil ? 0x00FFFFFFu : (bits == 16 ? 0xFFFFu : 0xFFFFFFu);
    if (stencil) {
        pf.dwStencilBitDepth = 8;
        pf.dwStencilBitMask = 0xFF000000u;
    }
    return pf;
}

struct Scene {
    IDirectDraw7* dd = nullptr;
    IDirect3D7* d3d = nullptr;
    IDirectDrawSurface7* target = nullptr;
    IDirectDrawSurface7* z = nullptr;
    IDirect3DDevice7* device = nullptr;
    DWORD width, height;

    // zBits 0: no z-buffer; 16, 24, or 32 (24 + 8 stencil).
    explicit Scene(DWORD w = 16, DWORD h = 16, DWORD zBits = 0, DWORD colorBits = 32)
        : width(w), height(h) {
        EXPECT_EQ(DD_OK, DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr));
        EXPECT_EQ(DD_OK, dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL));
        EXPECT_EQ(DD_OK, dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d)));
        DDSURFACEDESC2 d = Desc();
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        d.dwWidth = w;
        d.dwHeight = h;
        d.ddsCaps.dwCaps = DDSCAPS_3DDEVICE | DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY;
        d.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
        d.ddpfPixelFormat.dwFlags = DDPF_RGB;
        d.ddpfPixelFormat.dwRGBBitCount = colorBits;
        if (colorBits == 16) {
            d.ddpfPixelFormat.dwRBitMask = 0xF800;
            d.ddpfPixelFormat.dwGBitMask = 0x07E0;
            d.ddpfPixelFormat.dwBBitMask = 0x001F;
        } else {
            d.ddpfPixelFormat.dwRBitMask = 0xFF0000;
            d.ddpfPixelFormat.dwGBitMask = 0x00FF00;
            d.ddpfPixelFormat.dwBBitMask = 0x0000FF;
        }
        EXPECT_EQ(DD_OK, dd->CreateSurface(&d, &target, nullptr));
        if (zBits) {
            DDSURFACEDESC2 zd = Desc();
            zd.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
            zd.dwWidth = w;
            zd.dwHeight = h;
            zd.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY;
            zd.ddpfPixelFormat = ZFormat(zBits == 32 ? 24 : zBits, zBits == 32);
            EXPECT_EQ(DD_OK, dd->CreateSurface(&zd, &z, nullptr));
            EXPECT_EQ(DD_OK, target->AddAttachedSurface(z));
        }
        EXPECT_EQ(D3D_OK, d3d->CreateDevice(IID_IDirect3DTnLHalDevice, target, &device));
    }
    ~Scene() {
        if (device) device->Release();
        if (z) z->Release();
        if (target) target->Release();
        if (d3d) d3d->Release();
        if (dd) dd->Release();
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The target's pixel as 0x00RRGGBB (a read-back lock).
    std::uint32_t Pixel(int x, int y) {
        DDSURFACEDESC2 d = Desc();
        EXPECT_EQ(DD_OK, target->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr));
        std::uint32_t v = 0;
        const auto* row = static_cast<const std::uint8_t*>(d.lpSurface) + size_t(y) * d.lPitch;
        if (d.ddpfPixelFormat.dwRGBBitCount == 16) {
            std::uint16_t p;
            std::memcpy(&p, row + x * 2, 2);
            v = ((p >> 11) & 31) * 255 / 31 << 16 | ((p >> 5) & 63) * 255 / 63 << 8 | (p & 31) * 255 / 31;
        } else {
            std::memcpy(&v, row + x * 4, 4);
            v &= 0xFFFFFF;
        }
        target->Unlock(nullptr);
        return v;
    }
    std::uint32_t Centre() { return Pixel(int(width / 2), int(height / 2)); }
};

// Within +-tolerance per channel.
inline ::testing::AssertionResult Near(std::uint32_t actual, std::uint32_t expected, int tolerance = 4) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance)
            return ::testing::AssertionFailure() << std::hex << "got 0x" << actual << ", expected 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

// The target's pixels, row by row, each masked (0xFFFFFF: without the unused top byte).
inline std::vector<std::uint32_t> TargetPixels(const Scene& s, std::uint32_t mask = 0xFFFFFFFFu) {
    std::vector<std::uint32_t> pixels;
    DDSURFACEDESC2 r = Desc();
    EXPECT_EQ(DD_OK, s.target->Lock(nullptr, &r, DDLOCK_WAIT | DDLOCK_READONLY, nullptr));
    if (!r.lpSurface) return pixels;
    for (DWORD y = 0; y < s.height; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(r.lpSurface) + y * r.lPitch);
        for (DWORD x = 0; x < s.width; ++x) pixels.push_back(row[x] & mask);
    }
    s.target->Unlock(nullptr);
    return pixels;
}

// A texture of one colour in the given layout (enumerated format).
inline IDirectDrawSurface7* SolidTexture(IDirectDraw7* dd, const DDPIXELFORMAT& pf, std::uint32_t argb,
                                         DWORD size = 4) {
    DDSURFACEDESC2 d = Desc();
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.dwWidth = d.dwHeight = size;
    d.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY;
    d.ddpfPixelFormat = pf;
    IDirectDrawSurface7* tex = nullptr;
    EXPECT_EQ(DD_OK, dd->CreateSurface(&d, &tex, nullptr));
    if (!tex) return nullptr;
    DDSURFACEDESC2 l = Desc();
    EXPECT_EQ(DD_OK, tex->Lock(nullptr, &l, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr));
    auto chan = [&argb](DWORD mask, int shift) -> DWORD {
        if (!mask) return 0;
        int low = 0, n = 0;
        while (!((mask >> low) & 1)) ++low;
        while (low + n < 32 && ((mask >> (low + n)) & 1)) ++n;
        return (((argb >> shift) & 0xFF) >> (8 - n)) << low;
    };
    const DWORD v = chan(pf.dwRBitMask, 16) | chan(pf.dwGBitMask, 8) | chan(pf.dwBBitMask, 0) |
                    ((pf.dwFlags & DDPF_ALPHAPIXELS) ? chan(pf.dwRGBAlphaBitMask, 24) : 0);
    const DWORD bytes = pf.dwRGBBitCount / 8;
    for (DWORD y = 0; y < size; ++y)
        for (DWORD x = 0; x < size; ++x)
            std::memcpy(static_cast<std::uint8_t*>(l.lpSurface) + y * l.lPitch + x * bytes, &v, bytes);
    EXPECT_EQ(DD_OK, tex->Unlock(nullptr));
    return tex;
}

inline DDPIXELFORMAT Argb8888() {
    DDPIXELFORMAT pf{};
    pf.dwSize = sizeof pf;
    pf.dwFlags = DDPF_RGB | DDPF_ALPHAPIXELS;
    pf.dwRGBBitCount = 32;
    pf.dwRBitMask = 0xFF0000;
    pf.dwGBitMask = 0xFF00;
    pf.dwBBitMask = 0xFF;
    pf.dwRGBAlphaBitMask = 0xFF000000u;
    return pf;
}

// Vertex with everything the one-pixel tests vary.
struct FullVertex {
    float x, y, z;
    float nx, ny, nz;
    DWORD diffuse, specular;
    float u, v;
};
constexpr DWORD kFullFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;

// A quad over the whole target at depth z (identity transforms), facing the viewer.
inline std::vector<FullVertex> FullQuad(DWORD diffuse, DWORD specular, float z = 0.5f) {
    return {{-1, 1, z, 0, 0, -1, diffuse, specular, 0, 0},  {1, 1, z, 0, 0, -1, diffuse, specular, 1, 0},
            {1, -1, z, 0, 0, -1, diffuse, specular, 1, 1},  {-1, 1, z, 0, 0, -1, diffuse, specular, 0, 0},
            {1, -1, z, 0, 0, -1, diffuse, specular, 1, 1},  {-1, -1, z, 0, 0, -1, diffuse, specular, 0, 1}};
}

}  // namespace d3d7test
