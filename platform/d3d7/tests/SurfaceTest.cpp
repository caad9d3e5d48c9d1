// Enumeration, surfaces and presenting: what the renderer observes of DirectDraw.
#include <GL/gl.h>

#include <string>
#include <thread>
#include <utility>

#include "platform/d3d7/tests/D3D7TestScene.h"

using namespace d3d7test;

namespace {

template <typename T>
ULONG RefCount(T* p) {
    p->AddRef();
    return p->Release();
}

TEST(Enumeration, OnePrimaryDriverWithSoftwareAndTransformDevices) {
    int drivers = 0;
    GUID* seen = reinterpret_cast<GUID*>(1);
    std::pair<int*, GUID**> found(&drivers, &seen);
    DirectDrawEnumerateExA(
        [](GUID* g, LPSTR, LPSTR, LPVOID ctx, HMONITOR) -> BOOL {
            auto* p = static_cast<std::pair<int*, GUID**>*>(ctx);
            ++*p->first;
            *p->second = g;
            return DDENUMRET_OK;
        },
        &found, 7);
    EXPECT_EQ(drivers, 1);
    EXPECT_EQ(seen, nullptr);

    Scene s;
    std::vector<D3DDEVICEDESC7> devices;
    s.d3d->EnumDevices(
        [](LPSTR, LPSTR, LPD3DDEVICEDESC7 d, LPVOID ctx) -> HRESULT {
            static_cast<std::vector<D3DDEVICEDESC7>*>(ctx)->push_back(*d);
            return D3DENUMRET_OK;
        },
        &devices);
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_TRUE(devices[0].deviceGUID == IID_IDirect3DRGBDevice);
    EXPECT_EQ(devices[0].dwDevCaps & D3DDEVCAPS_HWRASTERIZATION, 0u);
    EXPECT_NE(devices[0].dwDevCaps, 0u);
    const D3DDEVICEDESC7& hw = devices[1];
    EXPECT_TRUE(hw.deviceGUID == IID_IDirect3DTnLHalDevice);
    EXPECT_NE(hw.dwDevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0u);
    EXPECT_NE(hw.dwDevCaps & D3DDEVCAPS_HWRASTERIZATION, 0u);
    EXPECT_EQ(hw.dwDeviceRenderBitDepth, DDBD_16 | DDBD_32);
    EXPECT_NE(hw.dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_PERSPECTIVE, 0u);
    EXPECT_NE(hw.dpcTriCaps.dwShadeCaps & D3DPSHADECAPS_COLORGOURAUDRGB, 0u);
    EXPECT_EQ(hw.dpcTriCaps.dwRasterCaps & D3DPRASTERCAPS_WBUFFER, 0u);
    // Neither dithering nor pre-modulation is done, so neither is advertised, and a stage
    // asking for pre-modulation does not validate.
    EXPECT_EQ(hw.dpcTriCaps.dwRasterCaps & D3DPRASTERCAPS_DITHER, 0u);
    EXPECT_EQ(hw.dwTextureOpCaps & D3DTEXOPCAPS_PREMODULATE, 0u);
    EXPECT_NE(hw.dwTextureOpCaps & D3DTEXOPCAPS_MODULATE, 0u);
    DWORD passes = 0;
    EXPECT_EQ(D3D_OK, s.device->ValidateDevice(&passes));
    s.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_PREMODULATE);
    EXPECT_EQ(D3DERR_UNSUPPORTEDCOLOROPERATION, s.device->ValidateDevice(&passes));
    s.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    s.device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_PREMODULATE);
    EXPECT_EQ(D3DERR_UNSUPPORTEDALPHAOPERATION, s.device->ValidateDevice(&passes));
    EXPECT_GE(hw.wMaxTextureBlendStages, 2);
    EXPECT_GE(hw.wMaxSimultaneousTextures, 2);

    std::vector<std::tuple<DWORD, DWORD, DWORD>> modes;
    s.dd->EnumDisplayModes(0, nullptr, &modes, [](LPDDSURFACEDESC2 d, LPVOID ctx) -> HRESULT {
        static_cast<std::vector<std::tuple<DWORD, DWORD, DWORD>>*>(ctx)->emplace_back(
            d->dwWidth, d->dwHeight, d->ddpfPixelFormat.dwRGBBitCount);
        return DDENUMRET_OK;
    });
    const std::vector<std::tuple<DWORD, DWORD, DWORD>> expected = {
        {640, 480, 16}, {640, 480, 32}, {800, 600, 16}, {800, 600, 32}, {1024, 768, 16}, {1024, 768, 32}};
    EXPECT_EQ(modes, expected);

    std::vector<DDPIXELFORMAT> zs;
    s.d3d->EnumZBufferFormats(IID_IDirect3DTnLHalDevice, [](LPDDPIXELFORMAT pf, LPVOID ctx) -> HRESULT {
        static_cast<std::vector<DDPIXELFORMAT>*>(ctx)->push_back(*pf);
        return D3DENUMRET_OK;
    }, &zs);
    ASSERT_EQ(zs.size(), 3u);
    EXPECT_EQ(zs[0].dwZBufferBitDepth, 16u);
    EXPECT_EQ(zs[1].dwZBufferBitDepth, 24u);
    EXPECT_EQ(zs[1].dwFlags & DDPF_STENCILBUFFER, 0u);
    EXPECT_NE(zs[2].dwFlags & DDPF_STENCILBUFFER, 0u);
    EXPECT_EQ(zs[2].dwZBufferBitDepth - zs[2].dwStencilBitDepth, 24u);
}

// The devices are named after what renders them: the GL renderer's name, short enough for
// a menu row; the driver is "OpenGL".
TEST(Enumeration, DevicesAreNamedAfterTheGlRenderer) {
    Scene s;
    std::vector<std::string> names;
    s.d3d->EnumDevices(
        [](LPSTR, LPSTR name, LPD3DDEVICEDESC7, LPVOID ctx) -> HRESULT {
            static_cast<std::vector<std::string>*>(ctx)->push_back(name);
            return D3DENUMRET_OK;
        },
        &names);
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1], d3d7::ShortRendererName(renderer)) << renderer;
    EXPECT_EQ(names[0], names[1] + ", software T&L");
    DDDEVICEIDENTIFIER2 id{};
    ASSERT_EQ(DD_OK, s.dd->GetDeviceIdentifier(&id, 0));
    EXPECT_STREQ(id.szDescription, "OpenGL");

    const std::pair<const char*, const char*> cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "llvmpipe"},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "Intel UHD Graphics 620"},
        {"Mesa DRI Intel(R) HD Graphics 4000 (IVB GT2)", "Intel HD Graphics 4000"},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", "NVIDIA GeForce GTX 1060"},
        {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", "AMD Radeon RX 580 Series"},
        {"SVGA3D; build: RELEASE;  LLVM;", "SVGA3D"},
        {"  virgl  ", "virgl"},
        {"Mesa", "Mesa"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "ABCDEFGHIJKLMNOPQRSTUVWX"},
        {"", "OpenGL"},
        {"(unknown)", "OpenGL"},
    };
    for (const auto& [full, expected] : cases) {
        EXPECT_EQ(d3d7::ShortRendererName(full), expected) << full;
        EXPECT_LE(d3d7::ShortRendererName(full).size(), d3d7::kRendererNameMax) << full;
    }
}

struct FormatCase {
    DWORD bits, a, r, g, b;
};

std::vector<DDPIXELFORMAT> TextureFormats(IDirect3DDevice7* device) {
    std::vector<DDPIXELFORMAT> formats;
    device->EnumTextureFormats([](LPDDPIXELFORMAT pf, LPVOID ctx) -> HRESULT {
        static_cast<std::vector<DDPIXELFORMAT>*>(ctx)->push_back(*pf);
        return D3DENUMRET_OK;
    }, &formats);
    return formats;
}

// The six layouts with exact masks; no palettised format.
TEST(Enumeration, TextureFormatsHaveExactMasks) {
    Scene s;
    const std::vector<DDPIXELFORMAT> formats = TextureFormats(s.device);
    const FormatCase expected[] = {
        {16, 0x8000, 0x7C00, 0x03E0, 0x001F},     {16, 0xF000, 0x0F00, 0x00F0, 0x000F},
        {16, 0, 0xF800, 0x07E0, 0x001F},          {16, 0, 0x7C00, 0x03E0, 0x001F},
        {32, 0xFF000000u, 0xFF0000, 0xFF00, 0xFF}, {32, 0, 0xFF0000, 0xFF00, 0xFF}};
    ASSERT_EQ(formats.size(), std::size(expected));
    for (size_t i = 0; i < formats.size(); ++i) {
        const DDPIXELFORMAT& pf = formats[i];
        const FormatCase& e = expected[i];
        EXPECT_EQ(pf.dwFlags & DDPF_PALETTEINDEXED8, 0u);
        EXPECT_EQ(pf.dwRGBBitCount, e.bits) << i;
        EXPECT_EQ(pf.dwRBitMask, e.r) << i;
        EXPECT_EQ(pf.dwGBitMask, e.g) << i;
        EXPECT_EQ(pf.dwBBitMask, e.b) << i;
        EXPECT_EQ((pf.dwFlags & DDPF_ALPHAPIXELS) != 0, e.a != 0) << i;
        if (e.a) {
            EXPECT_EQ(pf.dwRGBAlphaBitMask, e.a) << i;
        }
    }
}

// Every format locks, fills, uploads and draws back the colours written.
TEST(Enumeration, EveryTextureFormatDrawsBackItsColours) {
    Scene s;
    s.device->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
    s.device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    s.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    s.device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    auto quad = FullQuad(0xFFFFFFFFu, 0);
    for (const DDPIXELFORMAT& pf : TextureFormats(s.device)) {
        for (std::uint32_t colour : {0xFFFF0000u, 0xFF00FFFFu, 0xFFFFFFFFu, 0xFF000000u}) {
            IDirectDrawSurface7* tex = SolidTexture(s.dd, pf, colour);
            ASSERT_NE(tex, nullptr);
            s.device->SetTexture(0, tex);
            s.device->DrawPrimitive(D3DPT_TRIANGLELIST, kFullFvf, quad.data(), 6, 0);
            EXPECT_TRUE(Near(s.Centre(), colour & 0xFFFFFF)) << "format bits " << pf.dwRGBBitCount << " masks "
                                                             << std::hex << pf.dwRBitMask << "/" << pf.dwRGBAlphaBitMask;
            s.device->SetTexture(0, nullptr);
            tex->Release();
        }
    }
}

TEST(Surfaces, ReferenceCountsAreReal) {
    IDirectDraw7* dd = nullptr;
    ASSERT_EQ(DD_OK, DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr));
    HWND window = reinterpret_cast<HWND>(0x1);
    ASSERT_EQ(DD_OK, dd->SetCooperativeLevel(window, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_ALLOWREBOOT |
                                                         DDSCL_MULTITHREADED));
    EXPECT_EQ(DDERR_INVALIDMODE, dd->SetDisplayMode(801, 600, 16, 0, 0));
    ASSERT_EQ(DD_OK, dd->SetDisplayMode(800, 600, 16, 0, 0));
    DDSURFACEDESC2 d = Desc();
    d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
    d.dwBackBufferCount = 2;
    IDirectDrawSurface7* primary = nullptr;
    ASSERT_EQ(DD_OK, dd->CreateSurface(&d, &primary, nullptr));
    EXPECT_EQ(RefCount(primary), 1u);
    DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, {0}};
    IDirectDrawSurface7* back = nullptr;
    ASSERT_EQ(DD_OK, primary->GetAttachedSurface(&caps, &back));
    EXPECT_EQ(RefCount(back), 2u);  // the chain's own and ours
    DDSURFACEDESC2 bd = Desc();
    ASSERT_EQ(DD_OK, back->GetSurfaceDesc(&bd));
    EXPECT_EQ(bd.dwWidth, 800u);
    EXPECT_EQ(bd.ddpfPixelFormat.dwRGBBitCount, 16u);
    EXPECT_EQ(back->Release(), 1u);
    // A z-buffer attached to the back buffer is held by it.
    DDSURFACEDESC2 zd = Desc();
    zd.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    zd.dwWidth = 800;
    zd.dwHeight = 600;
    zd.ddsCaps.dwCaps = DDSCAPS_ZBUFFER;
    zd.ddpfPixelFormat = ZFormat(16, false);
    IDirectDrawSurface7* z = nullptr;
    ASSERT_EQ(DD_OK, dd->CreateSurface(&zd, &z, nullptr));
    ASSERT_EQ(DD_OK, back->AddAttachedSurface(z));
    EXPECT_EQ(RefCount(z), 2u);
    EXPECT_EQ(DDERR_SURFACEALREADYATTACHED, back->AddAttachedSurface(z));
    caps.dwCaps = DDSCAPS_ZBUFFER;
    IDirectDrawSurface7* found = nullptr;
    ASSERT_EQ(DD_OK, back->GetAttachedSurface(&caps, &found));
    EXPECT_EQ(found, z);
    found->Release();
    ASSERT_EQ(DD_OK, back->DeleteAttachedSurface(0, z));
    EXPECT_EQ(DDERR_NOTFOUND, back->GetAttachedSurface(&caps, &found));
    EXPECT_EQ(z->Release(), 0u);
    // Flip presents; the primary's last release reports 0.
    EXPECT_EQ(DD_OK, primary->Flip(nullptr, DDFLIP_WAIT));
    IDirectDrawGammaControl* gamma = nullptr;
    ASSERT_EQ(DD_OK, primary->QueryInterface(IID_IDirectDrawGammaControl, reinterpret_cast<void**>(&gamma)));
    EXPECT_EQ(RefCount(primary), 2u);
    EXPECT_EQ(gamma->Release(), 0u);
    EXPECT_EQ(primary->Release(), 0u);
    EXPECT_EQ(dd->Release(), 0u);
}

TEST(Surfaces, BadDescriptionsAreRefused) {
    Scene s;
    DDSURFACEDESC2 d = Desc();
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    d.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    IDirectDrawSurface7* out = reinterpret_cast<IDirectDrawSurface7*>(1);
    d.dwWidth = 0;
    d.dwHeight = 4;
    EXPECT_EQ(DDERR_INVALIDPARAMS, s.dd->CreateSurface(&d, &out, nullptr));
    EXPECT_EQ(out, nullptr);
    d.dwWidth = 4;
    d.dwFlags |= DDSD_PIXELFORMAT;
    d.ddpfPixelFormat = Argb8888();
    d.ddpfPixelFormat.dwRBitMask = 0xFF00;  // overlaps green
    EXPECT_EQ(DDERR_INVALIDPIXELFORMAT, s.dd->CreateSurface(&d, &out, nullptr));
    d.ddpfPixelFormat = Argb8888();
    d.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
    d.dwFlags |= DDSD_MIPMAPCOUNT;
    d.dwMipMapCount = 4;  // a 4 x 4 texture has 3 levels
    EXPECT_EQ(DDERR_INVALIDPARAMS, s.dd->CreateSurface(&d, &out, nullptr));
    d.dwSize = 7;
    EXPECT_EQ(DDERR_INVALIDPARAMS, s.dd->CreateSurface(&d, &out, nullptr));
    // A lock rectangle outside the surface.
    RECT r{8, 8, 17, 9};
    DDSURFACEDESC2 l = Desc();
    EXPECT_EQ(DDERR_INVALIDRECT, s.target->Lock(&r, &l, DDLOCK_WAIT, nullptr));
    EXPECT_EQ(DDERR_NOTLOCKED, s.target->Unlock(nullptr));
    // The platform's own record size is accepted.
    l.dwSize = DDSURFACEDESC2_WIN32_SIZE;
    EXPECT_EQ(DD_OK, s.target->Lock(nullptr, &l, DDLOCK_WAIT | DDLOCK_READONLY, nullptr));
    EXPECT_EQ(DDERR_SURFACEBUSY, s.target->Lock(nullptr, &l, DDLOCK_WAIT, nullptr));
    EXPECT_EQ(DD_OK, s.target->Unlock(nullptr));
}

TEST(Surfaces, MipChainWalksAndLoadCopiesEveryLevel) {
    Scene s;
    DDSURFACEDESC2 d = Desc();
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.dwWidth = d.dwHeight = 8;
    d.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX | DDSCAPS_SYSTEMMEMORY;
    d.ddpfPixelFormat = Argb8888();
    IDirectDrawSurface7* image = nullptr;
    ASSERT_EQ(DD_OK, s.dd->CreateSurface(&d, &image, nullptr));
    DDSURFACEDESC2 got = Desc();
    image->GetSurfaceDesc(&got);
    EXPECT_EQ(got.dwMipMapCount, 4u);
    // Walk the levels, filling each with its own colour.
    const std::uint32_t colours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    IDirectDrawSurface7* level = image;
    level->AddRef();
    for (int i = 0; i < 4; ++i) {
        DDSURFACEDESC2 l = Desc();
        ASSERT_EQ(DD_OK, level->Lock(nullptr, &l, DDLOCK_WAIT, nullptr));
        EXPECT_EQ(l.dwWidth, 8u >> i);
        for (DWORD y = 0; y < l.dwHeight; ++y)
            for (DWORD x = 0; x < l.dwWidth; ++x)
                std::memcpy(static_cast<std::uint8_t*>(l.lpSurface) + y * l.lPitch + x * 4, &colours[i], 4);
        level->Unlock(nullptr);
        DDSCAPS2 caps{DDSCAPS_TEXTURE | DDSCAPS_MIPMAP, 0, 0, {0}};
        IDirectDrawSurface7* next = nullptr;
        const HRESULT hr = level->GetAttachedSurface(&caps, &next);
        level->Release();
        if (i < 3) {
            ASSERT_EQ(DD_OK, hr);
            level = next;
        } else {
            EXPECT_EQ(DDERR_NOTFOUND, hr);
        }
    }
    d.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
    IDirectDrawSurface7* tex = nullptr;
    ASSERT_EQ(DD_OK, s.dd->CreateSurface(&d, &tex, nullptr));
    ASSERT_EQ(D3D_OK, s.device->Load(tex, nullptr, image, nullptr, 0));
    // Drawing a quad far smaller than the texture samples the smallest level.
    s.device->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
    s.device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    s.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    s.device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTFP_POINT);
    s.device->SetTexture(0, tex);
    auto quad = FullQuad(0xFFFFFFFFu, 0);
    for (auto& v : quad) {
        v.u *= 64.0f;
        v.v *= 64.0f;
    }
    s.device->DrawPrimitive(D3DPT_TRIANGLELIST, kFullFvf, quad.data(), 6, 0);
    EXPECT_TRUE(Near(s.Centre(), 0xFFFFFF));
    // A smaller texture takes the source level of its size; one of a size no level has is
    // sampled down from the largest level.
    d.dwFlags &= ~DDSD_MIPMAPCOUNT;
    d.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    for (auto [size, colour] : {std::pair{2u, colours[2]}, std::pair{3u, colours[0]}}) {
        d.dwWidth = d.dwHeight = size;
        IDirectDrawSurface7* small = nullptr;
        ASSERT_EQ(DD_OK, s.dd->CreateSurface(&d, &small, nullptr));
        ASSERT_EQ(D3D_OK, s.device->Load(small, nullptr, image, nullptr, 0));
        DDSURFACEDESC2 l = Desc();
        ASSERT_EQ(DD_OK, small->Lock(nullptr, &l, DDLOCK_WAIT | DDLOCK_READONLY, nullptr));
        std::uint32_t texel;
        std::memcpy(&texel, static_cast<std::uint8_t*>(l.lpSurface) + l.lPitch + 4, 4);
        small->Unlock(nullptr);
        EXPECT_EQ(texel, colour) << size;
        small->Release();
    }
    s.device->SetTexture(0, nullptr);
    tex->Release();
    image->Release();
}

// Depth comes back in the integer form of the format, masked: all ones after a clear. A
// lock of one pixel reads that pixel (its memory starts there), as a whole lock does.
TEST(Surfaces, DepthReadBackAfterClearAndDraw) {
    struct ZCase {
        DWORD bits;
        DWORD bytes;
        DWORD mask;
    };
    for (const ZCase& c : {ZCase{16, 2, 0xFFFF}, ZCase{24, 3, 0xFFFFFF}, ZCase{32, 4, 0xFFFFFF}}) {
        Scene s(16, 16, c.bits);
        auto sample = [&s, &c](int x, int y) {
            DDSURFACEDESC2 l = Desc();
            EXPECT_EQ(DD_OK, s.z->Lock(nullptr, &l, 0, nullptr));
            DWORD v = 0;
            std::memcpy(&v, static_cast<std::uint8_t*>(l.lpSurface) + y * l.lPitch + x * c.bytes, c.bytes);
            s.z->Unlock(nullptr);
            return v & l.ddpfPixelFormat.dwZBitMask;
        };
        ASSERT_EQ(D3D_OK, s.device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0));
        EXPECT_EQ(sample(15, 15), c.mask) << c.bits;
        s.device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        auto quad = FullQuad(0xFFFFFFFFu, 0, 0.25f);
        s.device->DrawPrimitive(D3DPT_TRIANGLELIST, kFullFvf, quad.data(), 6, 0);
        const double quarter = 0.25 * c.mask;
        EXPECT_NEAR(double(sample(8, 8)), quarter, c.mask / 1000.0) << c.bits;
        // Depth cleared again in the top left corner only: one-pixel locks inside and just
        // outside it tell the rows and columns apart.
        D3DRECT corner{{0}, {0}, {3}, {5}};
        ASSERT_EQ(D3D_OK, s.device->Clear(1, &corner, D3DCLEAR_ZBUFFER, 0, 1.0f, 0));
        auto pixel = [&s, &c](int x, int y) {
            DDSURFACEDESC2 l = Desc();
            RECT r{x, y, x + 1, y + 1};
            EXPECT_EQ(DD_OK, s.z->Lock(&r, &l, 0, nullptr));
            DWORD v = 0;
            std::memcpy(&v, l.lpSurface, c.bytes);
            s.z->Unlock(&r);
            return v & l.ddpfPixelFormat.dwZBitMask;
        };
        for (auto [x, y] : {std::pair{2, 4}, std::pair{0, 0}}) EXPECT_EQ(pixel(x, y), c.mask) << c.bits << " " << x << "," << y;
        for (auto [x, y] : {std::pair{3, 4}, std::pair{2, 5}, std::pair{15, 15}})
            EXPECT_NEAR(double(pixel(x, y)), quarter, c.mask / 1000.0) << c.bits << " " << x << "," << y;
        EXPECT_EQ(sample(2, 4), c.mask) << c.bits;
        EXPECT_NEAR(double(sample(3, 4)), quarter, c.mask / 1000.0) << c.bits;
    }
}

TEST(Surfaces, BackBufferLockUploadsOnlyWhatWasWritten) {
    Scene s;
    s.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x0000FF00u, 1.0f, 0);
    // A flush lock: nothing written, the picture stays.
    DDSURFACEDESC2 l = Desc();
    ASSERT_EQ(DD_OK, s.target->Lock(nullptr, &l, DDLOCK_WAIT, nullptr));
    ASSERT_EQ(DD_OK, s.target->Unlock(nullptr));
    EXPECT_TRUE(Near(s.Pixel(2, 2), 0x00FF00));
    // A write to one row reaches the picture; the rest stays.
    ASSERT_EQ(DD_OK, s.target->Lock(nullptr, &l, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr));
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(l.lpSurface) + 5 * l.lPitch);
    for (int x = 0; x < 16; ++x) row[x] = 0x00FF0000u;
    ASSERT_EQ(DD_OK, s.target->Unlock(nullptr));
    EXPECT_TRUE(Near(s.Pixel(3, 5), 0xFF0000));
    EXPECT_TRUE(Near(s.Pixel(3, 6), 0x00FF00));
}

// A frame written again after the picture changed reaches it even when the memory already
// held the same values, and a part written leaves the rest of the picture alone.
TEST(Surfaces, BackBufferLockAfterDrawingSendsWhatIsWritten) {
    for (DWORD bits : {32u, 16u}) {
        Scene s(16, 16, 0, bits);
        auto writeRect = [&s, bits](int x0, int y0, int x1, int y1, std::uint32_t colour32, std::uint16_t colour16) {
            DDSURFACEDESC2 l = Desc();
            ASSERT_EQ(DD_OK, s.target->Lock(nullptr, &l, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr));
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    auto* p = static_cast<std::uint8_t*>(l.lpSurface) + y * l.lPitch;
                    if (bits == 32) std::memcpy(p + x * 4, &colour32, 4);
                    else std::memcpy(p + x * 2, &colour16, 2);
                }
            ASSERT_EQ(DD_OK, s.target->Unlock(nullptr));
        };
        writeRect(0, 0, 16, 16, 0x00FF0000u, 0xF800);
        EXPECT_TRUE(Near(s.Pixel(8, 8), 0xFF0000)) << bits;
        s.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x000000FFu, 1.0f, 0);
        writeRect(0, 0, 16, 16, 0x00FF0000u, 0xF800);  // the same frame again
        EXPECT_TRUE(Near(s.Pixel(8, 8), 0xFF0000)) << bits;
        s.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x000000FFu, 1.0f, 0);
        writeRect(4, 4, 12, 12, 0x0000FF00u, 0x07E0);
        EXPECT_TRUE(Near(s.Pixel(8, 8), 0x00FF00)) << bits;
        EXPECT_TRUE(Near(s.Pixel(2, 8), 0x0000FF)) << bits;
        EXPECT_TRUE(Near(s.Pixel(12, 12), 0x0000FF)) << bits;
    }
}

TEST(Surfaces, LostUntilRestored) {
    Scene s;
    d3d7::LoseAllSurfaces();
    EXPECT_EQ(DDERR_SURFACELOST, s.target->IsLost());
    DDSURFACEDESC2 l = Desc();
    EXPECT_EQ(DDERR_SURFACELOST, s.target->Lock(nullptr, &l, DDLOCK_WAIT, nullptr));
    auto quad = FullQuad(0xFFFFFFFFu, 0);
    EXPECT_EQ(DDERR_SURFACELOST, s.device->DrawPrimitive(D3DPT_TRIANGLELIST, kFullFvf, quad.data(), 6, 0));
    EXPECT_EQ(DD_OK, s.target->Restore());
    EXPECT_EQ(DD_OK, s.target->IsLost());
    d3d7::LoseAllSurfaces();
    EXPECT_EQ(DD_OK, s.dd->RestoreAllSurfaces());
    EXPECT_EQ(DD_OK, s.target->IsLost());
}

TEST(Surfaces, GammaRampAppliedWhenPresented) {
    Scene s(32, 32);
    DDSURFACEDESC2 d = Desc();
    d.dwFlags = DDSD_CAPS;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    IDirectDrawSurface7* primary = nullptr;
    ASSERT_EQ(DD_OK, s.dd->CreateSurface(&d, &primary, nullptr));
    IDirectDrawGammaControl* gamma = nullptr;
    ASSERT_EQ(DD_OK, primary->QueryInterface(IID_IDirectDrawGammaControl, reinterpret_cast<void**>(&gamma)));
    DDGAMMARAMP base{};
    ASSERT_EQ(DD_OK, gamma->GetGammaRamp(0, &base));
    EXPECT_EQ(base.red[128], 128 * 257);
    s.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00806040u, 1.0f, 0);
    RECT src{0, 0, 32, 32};
    auto presentedCentre = [&]() {
        EXPECT_EQ(DD_OK, primary->Blt(&src, s.target, &src, DDBLT_WAIT, nullptr));
        std::vector<std::uint32_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(d3d7::ReadPresentedImage(px, w, h));
        return px.empty() ? 0u : px[size_t(16) * w + 16] & 0xFFFFFF;
    };
    EXPECT_TRUE(Near(presentedCentre(), 0x806040, 1));
    DDGAMMARAMP dark = base;
    for (int i = 0; i < 256; ++i) dark.red[i] = dark.green[i] = dark.blue[i] = WORD(base.red[i] / 2);
    ASSERT_EQ(DD_OK, gamma->SetGammaRamp(0, &dark));
    EXPECT_TRUE(Near(presentedCentre(), 0x403020, 2));
    // The surface itself is untouched by the ramp.
    EXPECT_TRUE(Near(s.Centre(), 0x806040, 1));
    gamma->Release();
    primary->Release();
}

TEST(Surfaces, DeviceContextTextAndScreenshot) {
    Scene s(64, 16);
    s.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FFFFFFu, 1.0f, 0);
    HDC dc = nullptr;
    ASSERT_EQ(DD_OK, s.target->GetDC(&dc));
    HFONT font = CreateFontA(12, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH, "Arial");
    SelectObject(dc, font);
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    ASSERT_TRUE(TextOutA(dc, 1, 1, "HI", 2));
    // Screenshot path: a compatible bitmap, BitBlt and GetDIBits.
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bmp = CreateCompatibleBitmap(dc, 64, 16);
    HGDIOBJ old = SelectObject(mem, bmp);
    ASSERT_TRUE(BitBlt(mem, 0, 0, 64, 16, dc, 0, 0, SRCCOPY));
    struct {
        BITMAPINFOHEADER h;
        DWORD masks[3];
    } info{};
    info.h.biSize = sizeof(BITMAPINFOHEADER);
    SelectObject(mem, old);
    ASSERT_EQ(GetDIBits(mem, bmp, 0, 16, nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS), 16);
    EXPECT_EQ(info.h.biBitCount, 32);
    EXPECT_EQ(info.h.biCompression, BI_BITFIELDS);
    std::vector<std::uint8_t> bits(info.h.biSizeImage);
    ASSERT_EQ(GetDIBits(mem, bmp, 0, 16, bits.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS), 16);
    DeleteObject(bmp);
    DeleteDC(mem);
    DeleteObject(font);
    ASSERT_EQ(DD_OK, s.target->ReleaseDC(dc));
    // The glyph's left stem (column 1, rows 1..7) is red in the surface and in the shot.
    int red = 0;
    for (int y = 1; y < 9; ++y) red += s.Pixel(1, y) == 0xFF0000 ? 1 : 0;
    EXPECT_GE(red, 6);
    EXPECT_TRUE(Near(s.Pixel(40, 8), 0xFFFFFF));
    std::uint32_t shot;
    std::memcpy(&shot, &bits[size_t(16 - 1 - 4) * 64 * 4 + 1 * 4], 4);  // row 4, bottom-up
    EXPECT_EQ(shot & 0xFFFFFF, 0xFF0000u);
}

TEST(Surfaces, ColourKeyedBlitLeavesBlackOut) {
    Scene s;
    s.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x000000FFu, 1.0f, 0);
    DDSURFACEDESC2 d = Desc();
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.dwWidth = d.dwHeight = 4;
    d.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY;
    d.ddpfPixelFormat = Argb8888();
    IDirectDrawSurface7* image = nullptr;
    ASSERT_EQ(DD_OK, s.dd->CreateSurface(&d, &image, nullptr));
    DDSURFACEDESC2 l = Desc();
    image->Lock(nullptr, &l, DDLOCK_WAIT, nullptr);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const std::uint32_t c = x < 2 ? 0xFF000000u : 0xFFFFFF00u;
            std::memcpy(static_cast<std::uint8_t*>(l.lpSurface) + y * l.lPitch + x * 4, &c, 4);
        }
    image->Unlock(nullptr);
    RECT dst{4, 4, 8, 8}, src{0, 0, 4, 4};
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    ASSERT_EQ(DD_OK, s.target->Blt(&dst, image, &src, DDBLT_WAIT | DDBLT_KEYSRCOVERRIDE, &fx));
    EXPECT_TRUE(Near(s.Pixel(4, 5), 0x0000FF));
    EXPECT_TRUE(Near(s.Pixel(7, 5), 0xFFFF00));
    ASSERT_EQ(DD_OK, s.target->Blt(&dst, image, &src, DDBLT_WAIT, nullptr));
    EXPECT_TRUE(Near(s.Pixel(4, 5), 0x000000));
    image->Release();
}

// A clear naming buffers the target lacks still clears the colour.
TEST(Drawing, ClearLeavesOutMissingBuffers) {
    Scene s;
    EXPECT_EQ(D3D_OK, s.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL,
                                      0x00123456u, 1.0f, 0));
    EXPECT_TRUE(Near(s.Centre(), 0x123456));
    // The module look-up finds the entry points by name.
    EXPECT_EQ(d3d7::DdrawExport("DirectDrawCreateEx"), reinterpret_cast<void*>(&DirectDrawCreateEx));
    EXPECT_EQ(d3d7::DdrawExport("DirectDrawCreate"), nullptr);
}

TEST(Drawing, LightsOutsideTheirLimitsAreRefused) {
    Scene s;
    D3DLIGHT7 l{};
    l.dltType = D3DLIGHT_SPOT;
    l.dvAttenuation0 = 1.0f;
    const DWORD largest = 0x5F7FFFFFu;
    std::memcpy(&l.dvRange, &largest, 4);
    l.dvTheta = 0.5f;
    l.dvPhi = 1.0f;
    EXPECT_EQ(D3D_OK, s.device->SetLight(0, &l));
    EXPECT_EQ(l.dvRange, D3DLIGHT_RANGE_MAX);
    struct Bad {
        void (*change)(D3DLIGHT7&);
    };
    const Bad bad[] = {
        {[](D3DLIGHT7& x) { x.dvRange = -1.0f; }},
        {[](D3DLIGHT7& x) { x.dvRange = D3DLIGHT_RANGE_MAX * 2.0f; }},
        {[](D3DLIGHT7& x) { x.dvPhi = 0.25f; }},  // narrower than the inner cone
        {[](D3DLIGHT7& x) { x.dvAttenuation2 = -0.5f; }},
        {[](D3DLIGHT7& x) { x.dltType = static_cast<D3DLIGHTTYPE>(9); }},
    };
    for (const Bad& b : bad) {
        D3DLIGHT7 changed = l;
        b.change(changed);
        EXPECT_EQ(DDERR_INVALIDPARAMS, s.device->SetLight(1, &changed));
    }
    BOOL on = TRUE;
    EXPECT_EQ(DDERR_INVALIDPARAMS, s.device->GetLightEnable(1, &on));
}

TEST(Drawing, OutOfRangeIndicesAndCountsAreRefused) {
    Scene s;
    auto quad = FullQuad(0xFFFFFFFFu, 0);
    WORD indices[3] = {0, 1, 6};
    EXPECT_EQ(DDERR_INVALIDPARAMS,
              s.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, kFullFvf, quad.data(), 6, indices, 3, 0));
    EXPECT_EQ(DDERR_INVALIDPARAMS, s.device->DrawPrimitive(D3DPT_TRIANGLELIST, kFullFvf, quad.data(), 4, 0));
    EXPECT_EQ(D3DERR_INVALIDVERTEXFORMAT, s.device->DrawPrimitive(D3DPT_TRIANGLELIST, 0x1, quad.data(), 3, 0));
    D3DVERTEXBUFFERDESC vd{sizeof vd, D3DVBCAPS_WRITEONLY, kFullFvf, 6};
    IDirect3DVertexBuffer7* vb = nullptr;
    ASSERT_EQ(D3D_OK, s.d3d->CreateVertexBuffer(&vd, &vb, 0));
    void* data = nullptr;
    ASSERT_EQ(D3D_OK, vb->Lock(DDLOCK_WAIT | DDLOCK_WRITEONLY | DDLOCK_DISCARDCONTENTS, &data, nullptr));
    EXPECT_EQ(D3DERR_VERTEXBUFFERLOCKED, s.device->DrawPrimitiveVB(D3DPT_TRIANGLELIST, vb, 0, 6, 0));
    std::memcpy(data, quad.data(), quad.size() * sizeof quad[0]);
    vb->Unlock();
    EXPECT_EQ(DDERR_INVALIDPARAMS, s.device->DrawPrimitiveVB(D3DPT_TRIANGLELIST, vb, 3, 6, 0));
    s.device->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
    s.device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    s.device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    s.device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    WORD all[6] = {0, 1, 2, 3, 4, 5};
    EXPECT_EQ(D3D_OK, s.device->DrawIndexedPrimitiveVB(D3DPT_TRIANGLELIST, vb, 0, 6, all, 6, 0));
    EXPECT_TRUE(Near(s.Centre(), 0xFFFFFF));
    D3DVERTEXBUFFERDESC got{};
    vb->Optimize(s.device, 0);
    vb->GetVertexBufferDesc(&got);
    EXPECT_NE(got.dwCaps & D3DVBCAPS_OPTIMIZED, 0u);
    EXPECT_EQ(vb->Release(), 0u);
}

}  // namespace

namespace {

LRESULT PlainWindowProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) { return DefWindowProcA(hwnd, msg, w, l); }

// Presenting to a real window goes through the window's GL surface and back; drawing
// carries on afterwards on the same thread.
TEST(Surfaces, PresentToAWindowThenKeepDrawing) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = PlainWindowProc;
    wc.lpszClassName = "d3d7test";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, "d3d7test", "test", WS_OVERLAPPEDWINDOW, 0, 0, 64, 48, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    Scene s(32, 32);
    ASSERT_EQ(DD_OK, s.dd->SetCooperativeLevel(hwnd, DDSCL_NORMAL | DDSCL_MULTITHREADED));
    DDSURFACEDESC2 d = Desc();
    d.dwFlags = DDSD_CAPS;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    IDirectDrawSurface7* primary = nullptr;
    ASSERT_EQ(DD_OK, s.dd->CreateSurface(&d, &primary, nullptr));
    IDirectDrawClipper* clipper = nullptr;
    ASSERT_EQ(DD_OK, s.dd->CreateClipper(0, &clipper, nullptr));
    clipper->SetHWnd(0, hwnd);
    primary->SetClipper(clipper);
    for (std::uint32_t colour : {0x00FF0000u, 0x0000FF00u}) {
        s.device->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0);
        RECT src{0, 0, 32, 32};
        RECT dst = src;
        POINT origin{0, 0};
        ClientToScreen(hwnd, &origin);
        dst.left += origin.x;
        dst.right += origin.x;
        dst.top += origin.y;
        dst.bottom += origin.y;
        ASSERT_EQ(DD_OK, primary->Blt(&dst, s.target, &src, DDBLT_WAIT | DDBLT_DDFX, nullptr));
        std::vector<std::uint32_t> px;
        int w = 0, h = 0;
        ASSERT_TRUE(d3d7::ReadPresentedImage(px, w, h));
        EXPECT_TRUE(Near(px[size_t(10) * w + 10] & 0xFFFFFF, colour));
        EXPECT_TRUE(Near(s.Centre(), colour));
    }
    clipper->Release();
    primary->Release();
    DestroyWindow(hwnd);
}

}  // namespace
