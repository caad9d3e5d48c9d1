// DirectDraw and Direct3D objects: entry points, enumeration of drivers, devices, display
// modes and z-buffer formats, cooperative levels and surface creation.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include <SDL.h>

#include "platform/d3d7/GlBackend.h"
#include "platform/win32/sdl/SdlWindow.h"

namespace d3d7 {
namespace {

Backend g_backend = Backend::OpenGL;
DWORD g_desktopDepth = 32;
DWORD g_textureMemoryLimit = 0;
DWORD g_maxFlipBackBuffers = 3;
bool g_driver3D = true, g_emulation3D = true;
constexpr DWORD kDesktopWidth = 1024, kDesktopHeight = 768;
constexpr DWORD kVideoMemory = 64u * 1024 * 1024;
constexpr DWORD kMaxSurfaceSize = 16384;

struct Mode {
    DWORD w, h, bpp;
};
constexpr Mode kModes[] = {{640, 480, 16},  {640, 480, 32},  {800, 600, 16},
                           {800, 600, 32},  {1024, 768, 16}, {1024, 768, 32}};

std::vector<std::weak_ptr<DisplayState>>& Displays() {
    static std::vector<std::weak_ptr<DisplayState>> displays;
    return displays;
}

PixelLayout DisplayLayout(DWORD bpp) {
    if (bpp == 16) return LayoutRGB565();
    PixelLayout l = LayoutXRGB8888();
    if (bpp == 24) l.bits = 24;
    return l;
}

HRESULT CheckLayout(const PixelLayout& l) {
    if (l.IsPalettized()) return DD_OK;
    if (!l.IsRgb()) return DDERR_INVALIDPIXELFORMAT;
    if (l.bits != 8 && l.bits != 16 && l.bits != 24 && l.bits != 32) return DDERR_INVALIDPIXELFORMAT;
    const std::uint64_t limit = l.bits == 32 ? 0xFFFFFFFFull : ((1ull << l.bits) - 1);
    if ((l.r | l.g | l.b | l.a) > limit || (l.r & l.g) || (l.r & l.b) || (l.g & l.b) ||
        ((l.r | l.g | l.b) & l.a) || !(l.r | l.g | l.b))
        return DDERR_INVALIDPIXELFORMAT;
    return DD_OK;
}

}  // namespace

void SetBackend(Backend backend) {
    D3D7_LOCK;
    g_backend = backend;
}
Backend GetBackend() {
    D3D7_LOCK;
    return g_backend;
}
void SetDesktopDepth(DWORD bitsPerPixel) {
    D3D7_LOCK;
    g_desktopDepth = bitsPerPixel;
}

void SetTextureMemoryLimit(DWORD bytes) {
    D3D7_LOCK;
    g_textureMemoryLimit = bytes;
}
void SetMaxFlipBackBuffers(DWORD count) {
    D3D7_LOCK;
    g_maxFlipBackBuffers = count;
}
void SetCaps3D(bool driver, bool emulation) {
    D3D7_LOCK;
    g_driver3D = driver;
    g_emulation3D = emulation;
}

namespace {
ValidateRule& ValidateRuleSlot() {
    static ValidateRule rule;
    return rule;
}
}  // namespace

void SetValidateRule(ValidateRule rule) {
    D3D7_LOCK;
    ValidateRuleSlot() = std::move(rule);
}
const ValidateRule& CurrentValidateRule() { return ValidateRuleSlot(); }

void LoseAllSurfaces() {
    D3D7_LOCK;
    for (auto& weak : Displays())
        if (auto display = weak.lock())
            for (Surface* s : display->surfaces) s->MarkLost();
}

bool ReadPresentedImage(std::vector<std::uint32_t>& pixels, int& width, int& height) {
    D3D7_LOCK;
    if (!gl::EnsureContext()) return false;
    return gl::ReadPresented(pixels, width, height);
}

bool WriteBmp24(const char* path, const std::vector<std::uint32_t>& pixels, int width, int height) {
    if (width <= 0 || height <= 0 || pixels.size() != std::size_t(width) * std::size_t(height)) return false;
    const std::uint32_t stride = (std::uint32_t(width) * 3 + 3) & ~3u;
    const std::uint32_t data = stride * std::uint32_t(height);
    unsigned char header[54] = {'B', 'M'};
    auto put32 = [&header](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) header[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    put32(2, 54 + data);
    put32(10, 54);
    put32(14, 40);
    put32(18, std::uint32_t(width));
    put32(22, std::uint32_t(height));
    header[26] = 1;
    header[28] = 24;
    put32(34, data);
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header;
    std::vector<unsigned char> row(stride, 0);
    for (int y = height - 1; y >= 0 && ok; --y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            row[std::size_t(x) * 3] = static_cast<unsigned char>(c);
            row[std::size_t(x) * 3 + 1] = static_cast<unsigned char>(c >> 8);
            row[std::size_t(x) * 3 + 2] = static_cast<unsigned char>(c >> 16);
        }
        ok = std::fwrite(row.data(), 1, row.size(), file) == row.size();
    }
    return std::fclose(file) == 0 && ok;
}

// ---------------------------------------------------------------------------------------
// DirectDraw
// ---------------------------------------------------------------------------------------
DirectDraw::DirectDraw(Backend backend, bool) : m_display(std::make_shared<DisplayState>()) {
    m_display->backend = backend;
    m_display->width = kDesktopWidth;
    m_display->height = kDesktopHeight;
    m_display->bpp = g_desktopDepth;
    for (int i = 0; i < 256; ++i)
        m_display->gamma.red[i] = m_display->gamma.green[i] = m_display->gamma.blue[i] =
            static_cast<WORD>(i * 257);
    auto& list = Displays();
    list.erase(std::remove_if(list.begin(), list.end(), [](auto& w) { return w.expired(); }),
               list.end());
    list.push_back(m_display);
}

HRESULT DirectDraw::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return DDERR_INVALIDPARAMS;
    D3D7_LOCK;
    if (riid == IID_IUnknown || riid == IID_IDirectDraw7) {
        AddRef();
        *ppv = static_cast<IDirectDraw7*>(this);
        return DD_OK;
    }
    if (riid == IID_IDirect3D7) {
        *ppv = static_cast<IDirect3D7*>(new Direct3D(this));
        return DD_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG DirectDraw::Release() {
    D3D7_LOCK;
    const ULONG n = --m_refs;
    if (n == 0) delete this;
    return n;
}

HRESULT DirectDraw::CreateClipper(DWORD, LPDIRECTDRAWCLIPPER* out, IUnknown* outer) {
    if (!out || outer) return DDERR_INVALIDPARAMS;
    *out = new Clipper();
    return DD_OK;
}

HRESULT DirectDraw::CreatePalette(DWORD dwFlags, PALETTEENTRY* colors, LPDIRECTDRAWPALETTE* out,
                                  IUnknown* outer) {
    if (!out || outer || !colors) return DDERR_INVALIDPARAMS;
    if (!(dwFlags & DDPCAPS_8BIT)) return DDERR_UNSUPPORTED;
    auto* p = new Palette(dwFlags);
    p->SetEntries(0, 0, 256, colors);
    *out = p;
    return DD_OK;
}

HRESULT DirectDraw::MakeSurface(Surface::Kind kind, DDSURFACEDESC2 desc, Surface** out) {
    auto* s = new Surface(m_display, this, kind, desc);
    if (m_display->backend == Backend::Recording)
        Record("CreateSurface", {s->Id(), desc.ddsCaps.dwCaps, desc.dwWidth, desc.dwHeight});
    if (s->IsGl()) {
        if (!gl::EnsureContext()) {
            s->Release();
            return DDERR_GENERIC;
        }
        gl::CreateObjects(*s);
    }
    *out = s;
    return DD_OK;
}

HRESULT DirectDraw::CreateSurface(LPDDSURFACEDESC2 in, LPDIRECTDRAWSURFACE7* out, IUnknown* outer) {
    if (!in || !out || outer) return DDERR_INVALIDPARAMS;
    if (in->dwSize != sizeof(DDSURFACEDESC2) && in->dwSize != DDSURFACEDESC2_WIN32_SIZE)
        return DDERR_INVALIDPARAMS;
    if (!(in->dwFlags & DDSD_CAPS)) return DDERR_INVALIDCAPS;
    D3D7_LOCK;
    *out = nullptr;
    DDSURFACEDESC2 desc = *in;
    DWORD caps = desc.ddsCaps.dwCaps;
    const bool hasSize = (desc.dwFlags & DDSD_WIDTH) && (desc.dwFlags & DDSD_HEIGHT);
    const bool hasFormat = (desc.dwFlags & DDSD_PIXELFORMAT) != 0;
    desc.ddsCaps.dwCaps2 = 0;

    if (caps & DDSCAPS_PRIMARYSURFACE) {
        if (!m_display->coopFlags) return DDERR_NOCOOPERATIVELEVELSET;
        const bool flip = (caps & DDSCAPS_FLIP) != 0;
        DWORD backs = (desc.dwFlags & DDSD_BACKBUFFERCOUNT) ? desc.dwBackBufferCount : 0;
        if (flip) {
            if (!(m_display->coopFlags & DDSCL_EXCLUSIVE)) return DDERR_NOEXCLUSIVEMODE;
            if (!(caps & DDSCAPS_COMPLEX) || backs < 1) return DDERR_INVALIDCAPS;
            if (backs > 3) return DDERR_INVALIDPARAMS;
            if (backs > g_maxFlipBackBuffers) return DDERR_OUTOFMEMORY;
        }
        desc.dwWidth = m_display->width;
        desc.dwHeight = m_display->height;
        RECT client{};
        if (!flip && m_display->window && GetClientRect(m_display->window, &client) &&
            client.right > 0 && client.bottom > 0) {
            desc.dwWidth = DWORD(client.right);
            desc.dwHeight = DWORD(client.bottom);
        }
        desc.ddpfPixelFormat = DisplayLayout(m_display->bpp).ToDD();
        if (m_display->bpp == 24) desc.ddpfPixelFormat = LayoutXRGB8888().ToDD();
        desc.ddsCaps.dwCaps = caps | DDSCAPS_FRONTBUFFER | DDSCAPS_VISIBLE | DDSCAPS_VIDEOMEMORY |
                              DDSCAPS_LOCALVIDMEM;
        desc.dwFlags &= ~DDSD_BACKBUFFERCOUNT;
        Surface* primary = nullptr;
        if (HRESULT hr = MakeSurface(Surface::Kind::Primary, desc, &primary); FAILED(hr)) return hr;
        for (DWORD i = 0; i < (flip ? backs : 0); ++i) {
            DDSURFACEDESC2 bd = desc;
            bd.ddsCaps.dwCaps = DDSCAPS_BACKBUFFER | DDSCAPS_FLIP | DDSCAPS_COMPLEX |
                                DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM | (caps & DDSCAPS_3DDEVICE);
            Surface* back = nullptr;
            if (HRESULT hr = MakeSurface(Surface::Kind::RenderTarget, bd, &back); FAILED(hr)) {
                primary->Release();
                return hr;
            }
            primary->AddComplexChild(back);
        }
        *out = primary;
        return DD_OK;
    }

    if (!hasSize || desc.dwWidth == 0 || desc.dwHeight == 0 || desc.dwWidth > kMaxSurfaceSize ||
        desc.dwHeight > kMaxSurfaceSize)
        return DDERR_INVALIDPARAMS;

    if (caps & DDSCAPS_ZBUFFER) {
        const DDPIXELFORMAT& pf = desc.ddpfPixelFormat;
        if (!hasFormat || !(pf.dwFlags & DDPF_ZBUFFER)) return DDERR_INVALIDPIXELFORMAT;
        const auto& zs = ZBufferFormats();
        auto same = [&pf](const DDPIXELFORMAT& z) {
            return z.dwFlags == pf.dwFlags && z.dwZBufferBitDepth == pf.dwZBufferBitDepth &&
                   z.dwZBitMask == pf.dwZBitMask;
        };
        if (std::none_of(zs.begin(), zs.end(), same)) return DDERR_INVALIDPIXELFORMAT;
        Surface* z = nullptr;
        if (HRESULT hr = MakeSurface(Surface::Kind::ZBuffer, desc, &z); FAILED(hr)) return hr;
        *out = z;
        return DD_OK;
    }

    if (!hasFormat) desc.ddpfPixelFormat = DisplayLayout(m_display->bpp == 24 ? 32 : m_display->bpp).ToDD();
    desc.dwFlags |= DDSD_PIXELFORMAT;
    const PixelLayout layout = PixelLayout::FromDD(desc.ddpfPixelFormat);
    if (HRESULT hr = CheckLayout(layout); FAILED(hr)) return hr;

    if (caps & DDSCAPS_TEXTURE) {
        DWORD levels = 1;
        if ((caps & DDSCAPS_MIPMAP) && (caps & DDSCAPS_COMPLEX)) {
            DWORD most = 1;
            for (DWORD w = desc.dwWidth, h = desc.dwHeight; w > 1 || h > 1; w = std::max(1u, w / 2),
                       h = std::max(1u, h / 2))
                ++most;
            levels = (desc.dwFlags & DDSD_MIPMAPCOUNT) ? desc.dwMipMapCount : most;
            if (levels == 0) levels = 1;
            if (levels > most) return DDERR_INVALIDPARAMS;
        }
        desc.dwFlags |= DDSD_MIPMAPCOUNT;
        desc.dwMipMapCount = levels;
        if (!(caps & DDSCAPS_SYSTEMMEMORY)) desc.ddsCaps.dwCaps |= DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;
        if (g_textureMemoryLimit && (desc.ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY)) {
            auto bytes = [](const DDSURFACEDESC2& d) {
                return d.dwWidth * d.dwHeight * (d.ddpfPixelFormat.dwRGBBitCount / 8);
            };
            DWORD used = 0;
            for (const Surface* s : m_display->surfaces)
                if (s->GetKind() == Surface::Kind::Texture && (s->Desc().ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY))
                    used += bytes(s->Desc());
            if (used + bytes(desc) > g_textureMemoryLimit) return DDERR_OUTOFMEMORY;
        }
        Surface* root = nullptr;
        if (HRESULT hr = MakeSurface(Surface::Kind::Texture, desc, &root); FAILED(hr)) return hr;
        DWORD w = desc.dwWidth, h = desc.dwHeight;
        for (DWORD i = 1; i < levels; ++i) {
            w = std::max(1u, w / 2);
            h = std::max(1u, h / 2);
            DDSURFACEDESC2 ld = desc;
            ld.dwWidth = w;
            ld.dwHeight = h;
            ld.dwMipMapCount = levels - i;
            ld.ddsCaps.dwCaps = desc.ddsCaps.dwCaps;
            ld.ddsCaps.dwCaps2 = DDSCAPS2_MIPMAPSUBLEVEL;
            auto* level = new Surface(m_display, this, Surface::Kind::Plain, ld);
            root->AddComplexChild(level);
        }
        *out = root;
        return DD_OK;
    }

    if (caps & DDSCAPS_3DDEVICE) {
        if (layout.IsPalettized() || (layout.bits != 16 && layout.bits != 32))
            return DDERR_INVALIDPIXELFORMAT;
        if (!(caps & DDSCAPS_SYSTEMMEMORY)) desc.ddsCaps.dwCaps |= DDSCAPS_VIDEOMEMORY;
        Surface* rt = nullptr;
        if (HRESULT hr = MakeSurface(Surface::Kind::RenderTarget, desc, &rt); FAILED(hr)) return hr;
        *out = rt;
        return DD_OK;
    }

    if (!(caps & (DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY))) desc.ddsCaps.dwCaps |= DDSCAPS_VIDEOMEMORY;
    Surface* plain = nullptr;
    if (HRESULT hr = MakeSurface(Surface::Kind::Plain, desc, &plain); FAILED(hr)) return hr;
    *out = plain;
    return DD_OK;
}

HRESULT DirectDraw::EnumDisplayModes(DWORD, LPDDSURFACEDESC2 filter, LPVOID ctx,
                                     LPDDENUMMODESCALLBACK2 callback) {
    if (!callback) return DDERR_INVALIDPARAMS;
    for (const Mode& m : kModes) {
        if (filter) {
            if ((filter->dwFlags & DDSD_WIDTH) && filter->dwWidth != m.w) continue;
            if ((filter->dwFlags & DDSD_HEIGHT) && filter->dwHeight != m.h) continue;
            if ((filter->dwFlags & DDSD_PIXELFORMAT) && filter->ddpfPixelFormat.dwRGBBitCount != m.bpp)
                continue;
        }
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        d.dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_REFRESHRATE;
        d.dwWidth = m.w;
        d.dwHeight = m.h;
        d.lPitch = LONG(m.w * m.bpp / 8);
        d.dwRefreshRate = 60;
        d.ddpfPixelFormat = DisplayLayout(m.bpp).ToDD();
        if (callback(&d, ctx) == DDENUMRET_CANCEL) break;
    }
    return DD_OK;
}

HRESULT DirectDraw::GetCaps(LPDDCAPS driver, LPDDCAPS hel) {
    if (!driver && !hel) return DDERR_INVALIDPARAMS;
    D3D7_LOCK;
    auto fill = [](LPDDCAPS c, bool hw) {
        const DWORD size = c->dwSize ? c->dwSize : DWORD(sizeof(DDCAPS));
        std::memset(c, 0, sizeof(DDCAPS));
        c->dwSize = size;
        c->dwCaps = ((hw ? g_driver3D : g_emulation3D) ? DDCAPS_3D : 0) | DDCAPS_BLT |
                    DDCAPS_BLTSTRETCH | DDCAPS_COLORKEY | DDCAPS_BLTCOLORFILL | DDCAPS_BLTDEPTHFILL;
        c->dwCaps2 = DDCAPS2_CANRENDERWINDOWED | DDCAPS2_NOPAGELOCKREQUIRED |
                     (hw ? DDCAPS2_PRIMARYGAMMA | DDCAPS2_FLIPNOVSYNC : 0);
        c->dwCKeyCaps = DDCKEY_SRCBLT;
        c->dwPalCaps = DDPCAPS_8BIT | DDPCAPS_ALLOW256;
        c->dwVidMemTotal = hw ? kVideoMemory : 0;
        c->dwVidMemFree = hw ? kVideoMemory : 0;
        c->ddsCaps.dwCaps = DDSCAPS_3DDEVICE | DDSCAPS_TEXTURE | DDSCAPS_ZBUFFER | DDSCAPS_MIPMAP |
                            DDSCAPS_FLIP | DDSCAPS_PRIMARYSURFACE | DDSCAPS_OFFSCREENPLAIN |
                            (hw ? DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM : DDSCAPS_SYSTEMMEMORY);
    };
    if (driver) fill(driver, true);
    if (hel) fill(hel, false);
    return DD_OK;
}

HRESULT DirectDraw::GetDisplayMode(LPDDSURFACEDESC2 d) {
    if (!d || (d->dwSize != sizeof(DDSURFACEDESC2) && d->dwSize != DDSURFACEDESC2_WIN32_SIZE))
        return DDERR_INVALIDPARAMS;
    D3D7_LOCK;
    const DWORD size = d->dwSize;
    std::memset(d, 0, sizeof *d);
    d->dwSize = size;
    d->dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_REFRESHRATE;
    d->dwWidth = m_display->width;
    d->dwHeight = m_display->height;
    d->lPitch = LONG(m_display->width * ((m_display->bpp + 7) / 8));
    d->dwRefreshRate = 60;
    d->ddpfPixelFormat = DisplayLayout(m_display->bpp).ToDD();
    return DD_OK;
}

HRESULT DirectDraw::RestoreDisplayMode() {
    D3D7_LOCK;
    m_display->width = kDesktopWidth;
    m_display->height = kDesktopHeight;
    m_display->bpp = g_desktopDepth;
    if (m_display->modeSet && m_display->window)
        if (SDL_Window* window = SdlWindowFromHwnd(m_display->window)) SDL_SetWindowFullscreen(window, 0);
    m_display->modeSet = false;
    return DD_OK;
}

HRESULT DirectDraw::SetCooperativeLevel(HWND hWnd, DWORD dwFlags) {
    D3D7_LOCK;
    const bool full = (dwFlags & DDSCL_FULLSCREEN) != 0;
    if (full && (!(dwFlags & DDSCL_EXCLUSIVE) || !hWnd)) return DDERR_INVALIDPARAMS;
    if (!full && (dwFlags & DDSCL_EXCLUSIVE)) return DDERR_INVALIDPARAMS;
    if (full && (dwFlags & DDSCL_NORMAL)) return DDERR_INVALIDPARAMS;
    if (!full && !(dwFlags & DDSCL_NORMAL) && !(dwFlags & DDSCL_SETFOCUSWINDOW))
        return DDERR_INVALIDPARAMS;
    m_display->coopFlags = dwFlags;
    m_display->window = hWnd;
    return DD_OK;
}

HRESULT DirectDraw::SetDisplayMode(DWORD w, DWORD h, DWORD bpp, DWORD, DWORD) {
    D3D7_LOCK;
    if (!(m_display->coopFlags & DDSCL_EXCLUSIVE)) return DDERR_NOEXCLUSIVEMODE;
    bool known = false;
    for (const Mode& m : kModes) known = known || (m.w == w && m.h == h && m.bpp == bpp);
    if (!known) return DDERR_INVALIDMODE;
    m_display->width = w;
    m_display->height = h;
    m_display->bpp = bpp;
    m_display->modeSet = true;
    // The monitor keeps its mode: the window covers the desktop and presenting scales the
    // picture to it. Where no window manager answers the full-screen request (a bare X
    // server) the window would keep its own size while the picture is scaled to the
    // desktop's, showing a corner of it: the window is given the desktop's place and size
    // first (a window already full screen keeps them).
    if (SDL_Window* window = m_display->window ? SdlWindowFromHwnd(m_display->window) : nullptr) {
        SDL_Rect desktop{};
        if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) &&
            SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window), 0), &desktop) == 0 && desktop.w > 0 &&
            desktop.h > 0) {
            SDL_SetWindowPosition(window, desktop.x, desktop.y);
            SDL_SetWindowSize(window, desktop.w, desktop.h);
        }
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    return DD_OK;
}

HRESULT DirectDraw::WaitForVerticalBlank(DWORD, HANDLE) { return DD_OK; }

HRESULT DirectDraw::GetAvailableVidMem(LPDDSCAPS2, LPDWORD total, LPDWORD free) {
    if (!total && !free) return DDERR_INVALIDPARAMS;
    if (total) *total = kVideoMemory;
    if (free) *free = kVideoMemory;
    return DD_OK;
}

HRESULT DirectDraw::RestoreAllSurfaces() {
    D3D7_LOCK;
    for (Surface* s : m_display->surfaces) s->Restore();
    return DD_OK;
}

HRESULT DirectDraw::TestCooperativeLevel() { return DD_OK; }

HRESULT DirectDraw::GetDeviceIdentifier(LPDDDEVICEIDENTIFIER2 id, DWORD) {
    if (!id) return DDERR_INVALIDPARAMS;
    std::memset(id, 0, sizeof *id);
    std::snprintf(id->szDriver, sizeof id->szDriver, "opengl");
    std::snprintf(id->szDescription, sizeof id->szDescription, "OpenGL");
    id->dwVendorId = 0x1;
    id->dwDeviceId = 0x1;
    return DD_OK;
}

// ---------------------------------------------------------------------------------------
// Direct3D
// ---------------------------------------------------------------------------------------
Direct3D::Direct3D(DirectDraw* dd) : m_dd(dd) { m_dd->AddRef(); }
Direct3D::~Direct3D() { m_dd->Release(); }

HRESULT Direct3D::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return DDERR_INVALIDPARAMS;
    if (riid == IID_IUnknown || riid == IID_IDirect3D7) {
        AddRef();
        *ppv = static_cast<IDirect3D7*>(this);
        return DD_OK;
    }
    if (riid == IID_IDirectDraw7) return m_dd->QueryInterface(riid, ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG Direct3D::Release() {
    D3D7_LOCK;
    const ULONG n = --m_refs;
    if (n == 0) delete this;
    return n;
}

D3DDEVICEDESC7 DeviceDescription(REFIID guid) {
    D3DDEVICEDESC7 d{};
    const bool hw = guid == IID_IDirect3DTnLHalDevice || guid == IID_IDirect3DHALDevice;
    D3DPRIMCAPS& t = d.dpcTriCaps;
    t.dwSize = sizeof t;
    t.dwMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW;
    // No dithering: targets are drawn at 8 bits a channel, and the dither state is ignored.
    t.dwRasterCaps = D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_SUBPIXEL |
                     D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_MIPMAPLODBIAS |
                     D3DPRASTERCAPS_FOGRANGE | D3DPRASTERCAPS_ZFOG | D3DPRASTERCAPS_WFOG;
    t.dwZCmpCaps = 0xFF;
    t.dwAlphaCmpCaps = 0xFF;
    t.dwSrcBlendCaps = 0x1FFF;
    t.dwDestBlendCaps = 0x1FFF;
    t.dwShadeCaps = D3DPSHADECAPS_COLORFLATRGB | D3DPSHADECAPS_COLORGOURAUDRGB |
                    D3DPSHADECAPS_SPECULARGOURAUDRGB | D3DPSHADECAPS_ALPHAGOURAUDBLEND |
                    D3DPSHADECAPS_FOGGOURAUD;
    t.dwTextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_ALPHA |
                      D3DPTEXTURECAPS_TRANSPARENCY | D3DPTEXTURECAPS_PROJECTED;
    t.dwTextureFilterCaps = D3DPTFILTERCAPS_NEAREST | D3DPTFILTERCAPS_LINEAR |
                            D3DPTFILTERCAPS_MIPNEAREST | D3DPTFILTERCAPS_MIPLINEAR |
                            D3DPTFILTERCAPS_LINEARMIPNEAREST | D3DPTFILTERCAPS_LINEARMIPLINEAR |
                            D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR |
                            D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR |
                            D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    t.dwTextureBlendCaps = D3DPTBLENDCAPS_DECAL | D3DPTBLENDCAPS_MODULATE | D3DPTBLENDCAPS_DECALALPHA |
                           D3DPTBLENDCAPS_MODULATEALPHA | D3DPTBLENDCAPS_COPY | D3DPTBLENDCAPS_ADD;
    t.dwTextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
                             D3DPTADDRESSCAPS_INDEPENDENTUV;
    d.dpcLineCaps = t;
    d.dwDevCaps = hw ? (D3DDEVCAPS_FLOATTLVERTEX | D3DDEVCAPS_TEXTUREVIDEOMEMORY |
                        D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_CANRENDERAFTERFLIP |
                        D3DDEVCAPS_DRAWPRIMITIVES2 | D3DDEVCAPS_DRAWPRIMITIVES2EX |
                        D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION)
                     : (D3DDEVCAPS_FLOATTLVERTEX | D3DDEVCAPS_EXECUTESYSTEMMEMORY |
                        D3DDEVCAPS_TLVERTEXSYSTEMMEMORY | D3DDEVCAPS_TEXTURESYSTEMMEMORY |
                        D3DDEVCAPS_DRAWPRIMTLVERTEX);
    d.dwDeviceRenderBitDepth = DDBD_16 | DDBD_32;
    d.dwDeviceZBufferBitDepth = DDBD_16 | DDBD_24 | DDBD_32;
    d.dwMinTextureWidth = d.dwMinTextureHeight = 1;
    d.dwMaxTextureWidth = d.dwMaxTextureHeight = 2048;
    d.dwMaxTextureRepeat = 8192;
    d.dwMaxAnisotropy = 1;
    d.dvGuardBandLeft = d.dvGuardBandTop = -8192.0f;
    d.dvGuardBandRight = d.dvGuardBandBottom = 8192.0f;
    d.dwStencilCaps = 0xFF;
    d.dwFVFCaps = 8;
    // Every operation up to the dot product but pre-modulation and bump mapping.
    d.dwTextureOpCaps = (0x001FFFFFu | D3DTEXOPCAPS_DOTPRODUCT3) & ~D3DTEXOPCAPS_PREMODULATE;
    d.wMaxTextureBlendStages = 8;
    d.wMaxSimultaneousTextures = 8;
    d.dwMaxActiveLights = 8;
    d.dvMaxVertexW = 1e10f;
    d.deviceGUID = guid;
    d.dwVertexProcessingCaps = D3DVTXPCAPS_TEXGEN | D3DVTXPCAPS_MATERIALSOURCE7 |
                               D3DVTXPCAPS_DIRECTIONALLIGHTS | D3DVTXPCAPS_POSITIONALLIGHTS |
                               D3DVTXPCAPS_LOCALVIEWER;
    return d;
}

HRESULT Direct3D::EnumDevices(LPD3DENUMDEVICESCALLBACK7 callback, LPVOID ctx) {
    if (!callback) return DDERR_INVALIDPARAMS;
    struct Entry {
        const char* description;
        const char* suffix;
        const IID* guid;
    };
    // Software first, then hardware, the order drivers of the time used. Both are named
    // after what renders them: the GL renderer (the software one transforms and lights its
    // vertices itself).
    static const Entry entries[] = {
        {"Software transform and lighting on OpenGL", ", software T&L", &IID_IDirect3DRGBDevice},
        {"Hardware transform and lighting on OpenGL", "", &IID_IDirect3DTnLHalDevice},
    };
    std::string renderer;
    {
        D3D7_LOCK;
        renderer = m_dd->GetBackend() == Backend::OpenGL ? gl::RendererString() : std::string("Recording");
    }
    const std::string shortName = ShortRendererName(renderer);
    for (const Entry& e : entries) {
        D3DDEVICEDESC7 desc = DeviceDescription(*e.guid);
        char description[128], name[64];
        std::snprintf(description, sizeof description, "%s", e.description);
        std::snprintf(name, sizeof name, "%s%s", shortName.c_str(), e.suffix);
        if (callback(description, name, &desc, ctx) == D3DENUMRET_CANCEL) break;
    }
    return D3D_OK;
}

HRESULT Direct3D::EnumZBufferFormats(REFIID guid, LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID ctx) {
    if (!callback) return DDERR_INVALIDPARAMS;
    if (!(guid == IID_IDirect3DTnLHalDevice || guid == IID_IDirect3DHALDevice ||
          guid == IID_IDirect3DRGBDevice))
        return DDERR_INVALIDPARAMS;
    for (DDPIXELFORMAT pf : ZBufferFormats())
        if (callback(&pf, ctx) == D3DENUMRET_CANCEL) break;
    return D3D_OK;
}

HRESULT Direct3D::CreateDevice(REFIID guid, LPDIRECTDRAWSURFACE7 target, LPDIRECT3DDEVICE7* out) {
    if (!out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (!(guid == IID_IDirect3DTnLHalDevice || guid == IID_IDirect3DHALDevice ||
          guid == IID_IDirect3DRGBDevice))
        return DDERR_INVALIDPARAMS;
    D3D7_LOCK;
    Surface* rt = Surface::From(target);
    if (!rt) return DDERR_INVALIDPARAMS;
    if (rt->GetKind() != Surface::Kind::RenderTarget ||
        !(rt->Desc().ddsCaps.dwCaps & DDSCAPS_3DDEVICE))
        return DDERR_INVALIDCAPS;
    return CreateDeviceFor(this, guid, rt, out);
}

HRESULT Direct3D::CreateVertexBuffer(LPD3DVERTEXBUFFERDESC desc, LPDIRECT3DVERTEXBUFFER7* out, DWORD) {
    if (!desc || !out) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (FvfStride(desc->dwFVF) == 0) return D3DERR_INVALIDVERTEXFORMAT;
    if (desc->dwNumVertices == 0 || desc->dwNumVertices > D3DMAXNUMVERTICES) return DDERR_INVALIDPARAMS;
    *out = new VertexBuffer(*desc);
    return D3D_OK;
}

}  // namespace d3d7

std::string d3d7::ShortRendererName(const std::string& renderer) {
    std::string name = renderer;
    // Trade marks go wherever they stand.
    for (const char* mark : {"(R)", "(r)", "(TM)", "(tm)"})
        for (size_t at = name.find(mark); at != std::string::npos; at = name.find(mark))
            name.erase(at, std::strlen(mark));
    // Details: in brackets, or after a slash, a semicolon or a comma.
    const size_t details = name.find_first_of("(/;,");
    if (details != std::string::npos) name.erase(details);
    // Blanks collapsed and trimmed.
    std::string words;
    for (char c : name) {
        const bool blank = c == ' ' || c == '\t';
        if (blank && (words.empty() || words.back() == ' ')) continue;
        words += blank ? ' ' : c;
    }
    while (!words.empty() && words.back() == ' ') words.pop_back();
    for (const char* prefix : {"Mesa DRI ", "Mesa "})
        if (words.rfind(prefix, 0) == 0 && words.size() > std::strlen(prefix)) {
            words.erase(0, std::strlen(prefix));
            break;
        }
    if (words.size() > kRendererNameMax) {
        const size_t blank = words.rfind(' ', kRendererNameMax);
        words.erase(blank != std::string::npos && blank > 0 ? blank : kRendererNameMax);
    }
    return words.empty() ? std::string("OpenGL") : words;
}

// ---------------------------------------------------------------------------------------
// Entry points
// ---------------------------------------------------------------------------------------
using namespace d3d7;

HRESULT DirectDrawCreateEx(GUID* lpGUID, LPVOID* lplpDD, REFIID iid, IUnknown* pUnkOuter) {
    if (!lplpDD || pUnkOuter) return DDERR_INVALIDPARAMS;
    *lplpDD = nullptr;
    if (!(iid == IID_IDirectDraw7)) return DDERR_INVALIDPARAMS;
    // Only the primary display driver exists (enumerated with a null GUID).
    if (lpGUID) return DDERR_INVALIDPARAMS;
    D3D7_LOCK;
    *lplpDD = static_cast<IDirectDraw7*>(new DirectDraw(GetBackend(), true));
    return DD_OK;
}

HRESULT DirectDrawEnumerateExA(LPDDENUMCALLBACKEXA callback, LPVOID ctx, DWORD) {
    if (!callback) return DDERR_INVALIDPARAMS;
    char description[] = "Primary Display Driver";
    char name[] = "display";
    callback(nullptr, description, name, ctx, nullptr);
    return DD_OK;
}

void* d3d7::DdrawExport(const char* name) {
    if (!name) return nullptr;
    if (!std::strcmp(name, "DirectDrawCreateEx")) return reinterpret_cast<void*>(&DirectDrawCreateEx);
    if (!std::strcmp(name, "DirectDrawEnumerateExA")) return reinterpret_cast<void*>(&DirectDrawEnumerateExA);
    if (!std::strcmp(name, "DirectDrawEnumerateA")) return reinterpret_cast<void*>(&DirectDrawEnumerateA);
    return nullptr;
}

HRESULT DirectDrawEnumerateA(LPDDENUMCALLBACKA callback, LPVOID ctx) {
    if (!callback) return DDERR_INVALIDPARAMS;
    char description[] = "Primary Display Driver";
    char name[] = "display";
    callback(nullptr, description, name, ctx);
    return DD_OK;
}
