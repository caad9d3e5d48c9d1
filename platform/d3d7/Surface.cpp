// DirectDraw surfaces: memory, locks, attachments, blits, flips, device contexts, colour
// keys, palettes, lost state and the gamma control of the primary surface.
#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/d3d7/GlBackend.h"

namespace d3d7 {
namespace {

bool ValidDescSize(DWORD size) {
    return size == sizeof(DDSURFACEDESC2) || size == DDSURFACEDESC2_WIN32_SIZE;
}

}  // namespace

Surface::Surface(std::shared_ptr<DisplayState> display, DirectDraw* owner, Kind kind,
                 const DDSURFACEDESC2& desc)
    : m_display(std::move(display)), m_owner(owner), m_kind(kind), m_id(NextObjectId()),
      m_desc(desc) {
    m_desc.dwSize = sizeof(DDSURFACEDESC2);
    m_desc.dwFlags |= DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    m_desc.lpSurface = nullptr;
    DWORD bytes;
    if (kind == Kind::ZBuffer) {
        bytes = (m_desc.ddpfPixelFormat.dwZBufferBitDepth + 7) / 8;
        m_layout.flags = m_desc.ddpfPixelFormat.dwFlags;
        m_layout.bits = m_desc.ddpfPixelFormat.dwZBufferBitDepth;
    } else {
        m_layout = PixelLayout::FromDD(m_desc.ddpfPixelFormat);
        bytes = m_layout.BytesPerPixel();
    }
    m_desc.lPitch = LONG((m_desc.dwWidth * bytes + 3) & ~3u);
    // Z-buffers start cleared to the far plane (all ones).
    m_memory.assign(size_t(m_desc.lPitch) * m_desc.dwHeight, kind == Kind::ZBuffer ? 0xFF : 0);
    if (m_display->backend == Backend::OpenGL && kind != Kind::Plain)
        m_gl = std::make_unique<GlSurfaceObjects>();
    m_display->surfaces.push_back(this);
}

Surface::~Surface() = default;

Surface* Surface::From(IUnknown* p) { return dynamic_cast<Surface*>(p); }

void Surface::DetachFromDisplay() {
    auto& list = m_display->surfaces;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void Surface::AddComplexChild(Surface* child) {
    m_complexChildren.push_back(child);
    child->m_complexRoot = this;
}

std::vector<Surface*> Surface::MipChain() {
    std::vector<Surface*> chain{this};
    for (Surface* c : m_complexChildren)
        if (c->m_desc.ddsCaps.dwCaps & DDSCAPS_MIPMAP) chain.push_back(c);
    return chain;
}

HRESULT Surface::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return DDERR_INVALIDPARAMS;
    D3D7_LOCK;
    if (riid == IID_IUnknown || riid == IID_IDirectDrawSurface7) {
        AddRef();
        *ppv = static_cast<IDirectDrawSurface7*>(this);
        return DD_OK;
    }
    if (riid == IID_IDirectDrawGammaControl && m_kind == Kind::Primary) {
        *ppv = static_cast<IDirectDrawGammaControl*>(new GammaControl(this));
        return DD_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG Surface::AddRef() { return ++m_refs; }

ULONG Surface::Release() {
    D3D7_LOCK;
    if (m_refs == 0) return 0;
    const ULONG n = --m_refs;
    // Surfaces of a complex chain live as long as its root.
    if (n == 0 && !m_complexRoot) Destroy();
    return n;
}

void Surface::Destroy() {
    if (m_dc) {
        GdiDestroyMemoryDC(m_dc);
        m_dc = nullptr;
    }
    if (m_attachedZ) {
        m_attachedZ->m_zParent = nullptr;
        m_attachedZ->Release();
        m_attachedZ = nullptr;
    }
    if (m_zParent) {
        m_zParent->m_attachedZ = nullptr;
        m_zParent = nullptr;
    }
    if (m_palette) m_palette->Release();
    if (m_clipper) m_clipper->Release();
    m_palette = nullptr;
    m_clipper = nullptr;
    for (Surface* c : m_complexChildren) {
        c->m_complexRoot = nullptr;
        c->m_refs = 0;
        c->Destroy();
    }
    m_complexChildren.clear();
    if (m_gl && gl::EnsureContext()) {
        ReleasePictures();
        if (m_kind == Kind::Primary) gl::StopPresenting();
        gl::DestroyObjects(*m_gl);
    }
    DetachFromDisplay();
    delete this;
}

HRESULT Surface::AddAttachedSurface(LPDIRECTDRAWSURFACE7 lpDDSAttachedSurface) {
    D3D7_LOCK;
    Surface* z = From(lpDDSAttachedSurface);
    if (!z || z == this) return DDERR_INVALIDPARAMS;
    if (z->m_kind != Kind::ZBuffer || m_kind == Kind::ZBuffer) return DDERR_CANNOTATTACHSURFACE;
    if (m_attachedZ || z->m_zParent) return DDERR_SURFACEALREADYATTACHED;
    if (z->Width() != Width() || z->Height() != Height()) return DDERR_CANNOTATTACHSURFACE;
    z->AddRef();
    m_attachedZ = z;
    z->m_zParent = this;
    return DD_OK;
}

HRESULT Surface::DeleteAttachedSurface(DWORD, LPDIRECTDRAWSURFACE7 lpDDSAttachedSurface) {
    D3D7_LOCK;
    Surface* z = From(lpDDSAttachedSurface);
    if (!z || z != m_attachedZ) return DDERR_SURFACENOTATTACHED;
    m_attachedZ = nullptr;
    z->m_zParent = nullptr;
    z->Release();
    return DD_OK;
}

HRESULT Surface::GetAttachedSurface(LPDDSCAPS2 lpDDSCaps, LPDIRECTDRAWSURFACE7* out) {
    if (!lpDDSCaps || !out) return DDERR_INVALIDPARAMS;
    D3D7_LOCK;
    *out = nullptr;
    const DWORD want = lpDDSCaps->dwCaps;
    auto matches = [want](Surface* s) { return s && (s->m_desc.ddsCaps.dwCaps & want) == want; };
    // The next surface of a complex chain: the root lists its children in order.
    Surface* next = nullptr;
    if (m_complexRoot) {
        auto& kids = m_complexRoot->m_complexChildren;
        auto it = std::find(kids.begin(), kids.end(), this);
        if (it != kids.end() && ++it != kids.end()) next = *it;
    } else if (!m_complexChildren.empty()) {
        next = m_complexChildren.front();
    }
    Surface* found = matches(next) ? next : (matches(m_attachedZ) ? m_attachedZ : nullptr);
    if (!found) return DDERR_NOTFOUND;
    found->AddRef();
    *out = found;
    return DD_OK;
}

HRESULT Surface::GetCaps(LPDDSCAPS2 lpDDSCaps) {
    if (!lpDDSCaps) return DDERR_INVALIDPARAMS;
    D3D7_LOCK;
    *lpDDSCaps = m_desc.ddsCaps;
    return DD_OK;
}

HRESULT Surface::GetClipper(LPDIRECTDRAWCLIPPER* lplpDDClipper) {
    if (!lplpDDClipper) return DDERR_INVALIDPARAMS;
    D3D7_LOCK;
    *lplpDDClipper = m_clipper;
    if (!m_clipper) return DDERR_NOTFOUND;
    m_clipper->AddRef();
    return DD_OK;
}

HRESULT Surface::SetClipper(LPDIRECTDRAWCLIPPER lpDDClipper) {
    D3D7_LOCK;
    Clipper* c = dynamic_cast<Clipper*>(lpDDClipper);
    if (lpDDClipper && !c) return DDERR_INVALIDPARAMS;
    if (c) c->AddRef();
    if (m_clipper) m_clipper->Release();
    m_clipper = c;
    return DD_OK;
}

HRESULT Surface::GetColorKey(DWORD dwFlags, LPDDCOLORKEY lpDDColorKey) {
    if (!lpDDColorKey) return DDERR_INVALIDPARAMS;
    D3D7_LOCK;
    if (!(dwFlags & DDCKEY_SRCBLT) || !m_hasSrcKey) return DDERR_NOCOLORKEY;
    *lpDDColorKey = m_srcKey;
    return DD_OK;
}

HRESULT Surface::SetColorKey(DWORD dwFlags, LPDDCOLORKEY lpDDColorKey) {
    D3D7_LOCK;
    if (!(dwFlags & DDCKEY_SRCBLT)) return DDERR_UNSUPPORTED;
    m_hasSrcKey = lpDDColorKey != nullptr;
    if (lpDDColorKey) m_srcKey = *lpDDColorKey;
    if (m_display->backend == Backend::Recording)
        Record("SetColorKey", {m_id, dwFlags, lpDDColorKey ? lpDDColorKey->dwColorSpaceLowValue : 0u});
    return DD_OK;
}

HRESULT Surface::GetPalette(LPDIRECTDRAWPALETTE* lplpDDPalette) {
    if (!lplpDDPalette) return DDERR_INVALIDPARAMS;
    D3D7_LOCK;
    *lplpDDPalette = m_palette;
    if (!m_palette) return DDERR_NOPALETTEATTACHED;
    m_palette->AddRef();
    return DD_OK;
}

HRESULT Surface::SetPalette(LPDIRECTDRAWPALETTE lpDDPalette) {
    D3D7_LOCK;
    Palette* p = dynamic_cast<Palette*>(lpDDPalette);
    if (lpDDPalette && !p) return DDERR_INVALIDPARAMS;
    if (p && !m_layout.IsPalettized()) return DDERR_NOTPALETTIZED;
    if (p) p->AddRef();
    if (m_palette) m_palette->Release();
    m_palette = p;
    m_cpuDirty = true;
    return DD_OK;
}

HRESULT Surface::GetPixelFormat(LPDDPIXELFORMAT lpDDPixelFormat) {
    if (!lpDDPixelFormat) return DDERR_INVALIDPARAMS;
    D3D7_LOCK;
    *lpDDPixelFormat = m_desc.ddpfPixelFormat;
    return DD_OK;
}

HRESULT Surface::GetSurfaceDesc(LPDDSURFACEDESC2 lpDDSurfaceDesc) {
    if (!lpDDSurfaceDesc || !ValidDescSize(lpDDSurfaceDesc->dwSize)) return DDERR_INVALIDPARAMS;
    D3D7_LOCK;
    const DWORD size = lpDDSurfaceDesc->dwSize;
    *lpDDSurfaceDesc = m_desc;
    lpDDSurfaceDesc->dwSize = size;
    lpDDSurfaceDesc->lpSurface = nullptr;
    return DD_OK;
}

HRESULT Surface::IsLost() {
    D3D7_LOCK;
    return m_lost ? DDERR_SURFACELOST : DD_OK;
}

HRESULT Surface::Restore() {
    D3D7_LOCK;
    m_lost = false;
    for (Surface* c : m_complexChildren) c->m_lost = false;
    return DD_OK;
}

bool Surface::IsInGlChain() const {
    return m_gl && (m_kind == Kind::Primary || m_kind == Kind::RenderTarget);
}

void Surface::TakePictureBack() {
    Surface* holder = m_pictureHolder;
    m_pictureHolder = nullptr;
    holder->m_heldPictureOf = nullptr;
    const RECT all{0, 0, LONG(Width()), LONG(Height())};
    gl::CopyColor(*this, all, *holder, all);
}

void Surface::BeforeGlRead() {
    if (m_pictureHolder) TakePictureBack();
}

void Surface::BeforeGlWrite(bool whole) {
    if (m_heldPictureOf) m_heldPictureOf->TakePictureBack();
    gl::PresentedSourceChanging(*this);
    if (!m_pictureHolder) return;
    if (whole) {
        m_pictureHolder->m_heldPictureOf = nullptr;
        m_pictureHolder = nullptr;
    } else {
        TakePictureBack();
    }
}

void Surface::ReleasePictures() {
    if (m_heldPictureOf) m_heldPictureOf->TakePictureBack();
    if (m_pictureHolder) {
        m_pictureHolder->m_heldPictureOf = nullptr;
        m_pictureHolder = nullptr;
    }
    gl::PresentedSourceChanging(*this);
}

void Surface::PresentTaking(Surface& src) {
    BeforeGlWrite(true);
    src.BeforeGlRead();
    // src's texture comes here: a picture it holds goes back to its owner first.
    if (src.m_heldPictureOf) src.m_heldPictureOf->TakePictureBack();
    gl::SwapColor(*this, src);
    src.m_pictureHolder = this;
    m_heldPictureOf = &src;
    MarkDrawn();
}

void Surface::ReadBackColor() {
    BeforeGlRead();
    m_memoryIsMarker = false;
    const int w = int(Width()), h = int(Height());
    std::vector<std::uint8_t> rgba(size_t(w) * h * 4);
    gl::ReadColor(*this, 0, 0, w, h, rgba.data());
    const DWORD bpp = m_layout.BytesPerPixel();
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = m_memory.data() + size_t(y) * m_desc.lPitch;
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* c = &rgba[(size_t(y) * w + x) * 4];
            WritePixel(m_layout, row + size_t(x) * bpp,
                       0xFF000000u | (std::uint32_t(c[0]) << 16) | (std::uint32_t(c[1]) << 8) | c[2]);
        }
    }
    m_memGeneration = m_glGeneration;
}

// Memory handed out by a writing lock, without reading the picture back. When the memory
// still matches the picture it is kept (reads see the picture) and a snapshot of it is
// taken; otherwise it holds the marker pixel everywhere (an almost-black the eye cannot
// tell from its neighbours, with an odd unused byte at 32 bits), so that what the caller
// writes can be told from what it left alone. A lock that wrote nothing leaves the markers
// in place for the next one. UploadChangedPixels then sends only the pixels that differ
// from the snapshot or the marker: a lock that wrote nothing costs no transfer.
namespace {

// One row of marker pixels of a layout's size.
std::vector<std::uint8_t> MarkerRow(DWORD width, DWORD bpp) {
    const std::uint32_t marker = bpp == 4 ? 0x5A010101u : 0x0821u;
    std::vector<std::uint8_t> row(size_t(width) * bpp);
    for (DWORD x = 0; x < width; ++x) std::memcpy(&row[size_t(x) * bpp], &marker, bpp);
    return row;
}

}  // namespace

void Surface::PrepareWriteBack() {
    m_writeBackFromMarker = m_memGeneration != m_glGeneration;
    if (!m_writeBackFromMarker) {
        m_snapshot = m_memory;
        return;
    }
    if (m_memoryIsMarker) return;
    const std::vector<std::uint8_t> marker = MarkerRow(Width(), m_layout.BytesPerPixel());
    for (DWORD y = 0; y < Height(); ++y)
        std::memcpy(&m_memory[size_t(y) * m_desc.lPitch], marker.data(), marker.size());
    m_memoryIsMarker = true;
}

void Surface::UploadChangedPixels() {
    const bool fromMarker = m_writeBackFromMarker;
    if (!fromMarker && m_snapshot.size() != m_memory.size()) return;
    const bool memoryWasCurrent = m_memGeneration == m_glGeneration;
    const DWORD h = Height(), w = Width(), bpp = m_layout.BytesPerPixel();
    const size_t pitch = size_t(m_desc.lPitch);
    const std::vector<std::uint8_t> marker = fromMarker ? MarkerRow(w, bpp) : std::vector<std::uint8_t>{};
    // Changed pixels as runs per row; rows with the same run are sent as one rectangle.
    auto rowRuns = [&](DWORD y) {
        std::vector<std::pair<DWORD, DWORD>> runs;
        const std::uint8_t* a = &m_memory[y * pitch];
        const std::uint8_t* b = fromMarker ? marker.data() : &m_snapshot[y * pitch];
        if (std::memcmp(a, b, size_t(w) * bpp) == 0) return runs;
        DWORD x = 0;
        while (x < w) {
            while (x < w && std::memcmp(a + x * bpp, b + x * bpp, bpp) == 0) ++x;
            const DWORD start = x;
            while (x < w && std::memcmp(a + x * bpp, b + x * bpp, bpp) != 0) ++x;
            if (x > start) runs.emplace_back(start, x);
        }
        return runs;
    };
    std::vector<std::uint8_t> rgba;
    bool uploaded = false;
    std::vector<std::vector<std::pair<DWORD, DWORD>>> runs(h);
    for (DWORD y = 0; y < h; ++y) runs[y] = rowRuns(y);
    for (DWORD y = 0; y < h;) {
        if (runs[y].empty()) {
            ++y;
            continue;
        }
        if (!uploaded) BeforeGlWrite(false);
        DWORD end = y + 1;
        while (end < h && runs[end] == runs[y]) ++end;
        for (auto [x0, x1] : runs[y]) {
            const DWORD rw = x1 - x0, rh = end - y;
            rgba.resize(size_t(rw) * rh * 4);
            ToRGBA8(m_layout, &m_memory[y * pitch + size_t(x0) * bpp], m_desc.lPitch, rw, rh, nullptr,
                    rgba.data());
            for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 0xFF;
            gl::WriteColor(*this, int(x0), int(y), int(rw), int(rh), rgba.data());
        }
        uploaded = true;
        y = end;
    }
    m_snapshot.clear();
    if (uploaded) {
        // What the caller wrote is in the memory now, among the markers.
        if (fromMarker) m_memoryIsMarker = false;
        ++m_glGeneration;
        // Memory that matched the picture before matches it again after the upload.
        if (memoryWasCurrent) m_memGeneration = m_glGeneration;
    }
}

HRESULT Surface::Lock(LPRECT lpDestRect, LPDDSURFACEDESC2 lpDDSurfaceDesc, DWORD dwFlags, HANDLE) {
    if (!lpDDSurfaceDesc || !ValidDescSize(lpDDSurfaceDesc->dwSize)) return DDERR_INVALIDPARAMS;
    D3D7_LOCK;
    if (m_lost) return DDERR_SURFACELOST;
    if (m_locked || m_dc) return DDERR_SURFACEBUSY;
    RECT r{0, 0, LONG(Width()), LONG(Height())};
    if (lpDestRect) {
        r = *lpDestRect;
        if (r.left < 0 || r.top < 0 || r.right > LONG(Width()) || r.bottom > LONG(Height()) ||
            r.left >= r.right || r.top >= r.bottom)
            return DDERR_INVALIDRECT;
    }
    if (m_gl && (IsInGlChain() || m_kind == Kind::ZBuffer)) {
        if (!gl::EnsureContext()) return DDERR_GENERIC;
        if (m_kind == Kind::ZBuffer) {
            // Only the locked rectangle is read back (a lock of one pixel reads one).
            gl::ReadDepth(*this, r);
        } else if (dwFlags & DDLOCK_READONLY) {
            gl::PresentStopwatch watch(false);
            ReadBackColor();
        } else {
            // The picture is not read back (see PrepareWriteBack for how writes reach it),
            // so nothing here needs the drawing done; the wait is kept only on request.
            if (!GetSpeedOptions().lockWithoutWait) glFinish();
            gl::PresentStopwatch watch(false);
            PrepareWriteBack();
        }
    }
    m_locked = true;
    m_lockFlags = dwFlags;
    if (m_display->backend == Backend::Recording) Record("Lock", {m_id, dwFlags});
    const DWORD size = lpDDSurfaceDesc->dwSize;
    *lpDDSurfaceDesc = m_desc;
    lpDDSurfaceDesc->dwSize = size;
    lpDDSurfaceDesc->dwFlags |= DDSD_LPSURFACE;
    const DWORD bpp = m_kind == Kind::ZBuffer ? (m_layout.bits + 7) / 8 : m_layout.BytesPerPixel();
    lpDDSurfaceDesc->lpSurface = m_memory.data() + size_t(r.top) * m_desc.lPitch + size_t(r.left) * bpp;
    return DD_OK;
}

HRESULT Surface::Unlock(LPRECT) {
    D3D7_LOCK;
    if (!m_locked) return DDERR_NOTLOCKED;
    m_locked = false;
    if (m_display->backend == Backend::Recording) Record("Unlock", {m_id});
    if (m_kind == Kind::ZBuffer || (m_lockFlags & DDLOCK_READONLY)) return DD_OK;
    if (IsInGlChain()) {
        if (gl::EnsureContext()) {
            gl::PresentStopwatch watch(false);
            UploadChangedPixels();
        }
    } else {
        m_cpuDirty = true;
        if (m_complexRoot) m_complexRoot->m_cpuDirty = true;
    }
    return DD_OK;
}

HRESULT Surface::GetDC(HDC* lphDC) {
    if (!lphDC) return DDERR_INVALIDPARAMS;
    D3D7_LOCK;
    if (m_lost) return DDERR_SURFACELOST;
    if (m_dc) return DDERR_DCALREADYCREATED;
    if (m_locked) return DDERR_SURFACEBUSY;
    if (m_kind == Kind::ZBuffer || m_layout.IsPalettized()) return DDERR_INVALIDSURFACETYPE;
    if (IsInGlChain()) {
        if (!gl::EnsureContext()) return DDERR_GENERIC;
        ReadBackColor();
        PrepareWriteBack();
    }
    GdiPixelMemory mem{m_memory.data(), int(Width()), int(Height()), int(m_desc.lPitch),
                       int(m_layout.bits), m_layout.r, m_layout.g, m_layout.b};
    m_dc = GdiCreateMemoryDC(mem);
    if (!m_dc) return DDERR_NODC;
    *lphDC = m_dc;
    return DD_OK;
}

HRESULT Surface::ReleaseDC(HDC hDC) {
    D3D7_LOCK;
    if (!m_dc || hDC != m_dc) return DDERR_NODC;
    GdiDestroyMemoryDC(m_dc);
    m_dc = nullptr;
    if (IsInGlChain()) {
        if (gl::EnsureContext()) UploadChangedPixels();
    } else {
        m_cpuDirty = true;
        if (m_complexRoot) m_complexRoot->m_cpuDirty = true;
    }
    return DD_OK;
}

HRESULT Surface::GetDDInterface(LPVOID* lplpDD) {
    if (!lplpDD) return DDERR_INVALIDPARAMS;
    D3D7_LOCK;
    m_owner->AddRef();
    *lplpDD = static_cast<IDirectDraw7*>(m_owner);
    return DD_OK;
}

// ---------------------------------------------------------------------------------------
// Blits and presenting
// ---------------------------------------------------------------------------------------
namespace {

bool ClipRects(RECT& dr, RECT& sr, LONG dw, LONG dh) {
    // Only whole-rectangle moves are clipped here; a stretched blit must fit.
    if (dr.left >= dr.right || dr.top >= dr.bottom || sr.left >= sr.right || sr.top >= sr.bottom)
        return false;
    const bool sameSize = (dr.right - dr.left) == (sr.right - sr.left) &&
                          (dr.bottom - dr.top) == (sr.bottom - sr.top);
    if (sameSize) {
        if (dr.left < 0) { sr.left -= dr.left; dr.left = 0; }
        if (dr.top < 0) { sr.top -= dr.top; dr.top = 0; }
        if (dr.right > dw) { sr.right -= dr.right - dw; dr.right = dw; }
        if (dr.bottom > dh) { sr.bottom -= dr.bottom - dh; dr.bottom = dh; }
        return dr.left < dr.right && dr.top < dr.bottom;
    }
    return dr.left >= 0 && dr.top >= 0 && dr.right <= dw && dr.bottom <= dh;
}

}  // namespace

HRESULT Surface::Blt(LPRECT lpDestRect, LPDIRECTDRAWSURFACE7 lpDDSrcSurface, LPRECT lpSrcRect,
                     DWORD dwFlags, LPDDBLTFX lpDDBltFx) {
    D3D7_LOCK;
    if (m_lost) return DDERR_SURFACELOST;
    if (m_locked || m_dc) return DDERR_SURFACEBUSY;
    RECT dr{0, 0, LONG(Width()), LONG(Height())};
    if (lpDestRect) dr = *lpDestRect;
    // The primary surface shows the cooperative window's client area; callers give
    // screen coordinates.
    HWND window = m_clipper && m_clipper->Window() ? m_clipper->Window() : m_display->window;
    if (m_kind == Kind::Primary && window && lpDestRect) {
        POINT origin{0, 0};
        if (ClientToScreen(window, &origin)) {
            dr.left -= origin.x;
            dr.right -= origin.x;
            dr.top -= origin.y;
            dr.bottom -= origin.y;
        }
    }
    const bool useGl = m_gl && IsInGlChain();
    if (useGl && !gl::EnsureContext()) return DDERR_GENERIC;
    if (m_display->backend == Backend::Recording)
        Record("Blt", {m_id, ObjectId(lpDDSrcSurface), dwFlags});

    if (dwFlags & DDBLT_COLORFILL) {
        if (!lpDDBltFx) return DDERR_INVALIDPARAMS;
        RECT none = dr;
        if (!ClipRects(dr, none, LONG(Width()), LONG(Height()))) return DDERR_INVALIDRECT;
        if (useGl) {
            BeforeGlWrite(Covers(dr));
            MarkDrawn();
            gl::FillColor(*this, dr, ReadPixel(m_layout, reinterpret_cast<const std::uint8_t*>(
                                                             &lpDDBltFx->dwFillColor), nullptr));
        } else {
            const DWORD bpp = m_layout.BytesPerPixel();
            for (LONG y = dr.top; y < dr.bottom; ++y)
                for (LONG x = dr.left; x < dr.right; ++x)
                    std::memcpy(&m_memory[size_t(y) * m_desc.lPitch + size_t(x) * bpp],
                                &lpDDBltFx->dwFillColor, bpp);
            m_cpuDirty = true;
        }
        return DD_OK;
    }

    Surface* src = From(lpDDSrcSurface);
    if (!src) return DDERR_INVALIDPARAMS;
    if (src->m_lost) return DDERR_SURFACELOST;
    RECT sr{0, 0, LONG(src->Width()), LONG(src->Height())};
    if (lpSrcRect) sr = *lpSrcRect;
    if (sr.left < 0 || sr.top < 0 || sr.right > LONG(src->Width()) || sr.bottom > LONG(src->Height()))
        return DDERR_INVALIDRECT;
    if (!ClipRects(dr, sr, LONG(Width()), LONG(Height()))) return DD_OK;  // nothing visible

    bool useKey = false;
    std::uint32_t keyRgb = 0;
    if (dwFlags & DDBLT_KEYSRCOVERRIDE) {
        if (!lpDDBltFx) return DDERR_INVALIDPARAMS;
        useKey = true;
        keyRgb = ReadPixel(src->m_layout, reinterpret_cast<const std::uint8_t*>(
                                              &lpDDBltFx->ddckSrcColorkey.dwColorSpaceLowValue),
                           src->m_palette ? src->m_palette->Entries() : nullptr) & 0xFFFFFF;
    } else if ((dwFlags & DDBLT_KEYSRC) && src->m_hasSrcKey) {
        useKey = true;
        keyRgb = ReadPixel(src->m_layout, reinterpret_cast<const std::uint8_t*>(
                                              &src->m_srcKey.dwColorSpaceLowValue),
                           src->m_palette ? src->m_palette->Entries() : nullptr) & 0xFFFFFF;
    }

    const LONG sw = sr.right - sr.left, sh = sr.bottom - sr.top;
    // What follows ends in a present: the last presented picture is not wanted any more.
    std::optional<gl::PresentStopwatch> presentWatch;
    if (useGl && m_kind == Kind::Primary) {
        presentWatch.emplace(true);
        gl::PresentBeginning();
    }
    bool drawn = useGl;
    if (useGl && src->IsInGlChain() && !useKey) {
        // A whole render target shown on a primary of its size gives it its texture.
        if (m_kind == Kind::Primary && src != this && src->Width() == Width() &&
            src->Height() == Height() && Covers(dr) && src->Covers(sr)) {
            PresentTaking(*src);
            drawn = false;
        } else {
            src->BeforeGlRead();
            BeforeGlWrite(Covers(dr));
            gl::CopyColor(*this, dr, *src, sr);
        }
    } else {
        // Source pixels as RGBA.
        std::vector<std::uint8_t> rgba(size_t(sw) * sh * 4);
        if (src->IsInGlChain()) {
            src->BeforeGlRead();
            gl::ReadColor(*src, sr.left, sr.top, sw, sh, rgba.data());
        } else {
            const DWORD bpp = src->m_layout.BytesPerPixel();
            ToRGBA8(src->m_layout,
                    src->m_memory.data() + size_t(sr.top) * src->m_desc.lPitch + size_t(sr.left) * bpp,
                    src->m_desc.lPitch, DWORD(sw), DWORD(sh),
                    src->m_palette ? src->m_palette->Entries() : nullptr, rgba.data());
        }
        if (useGl) {
            BeforeGlWrite(!useKey && Covers(dr));
            gl::DrawRGBA(*this, dr, rgba.data(), sw, sh, useKey, keyRgb);
        } else {
            const LONG dw = dr.right - dr.left, dh = dr.bottom - dr.top;
            const DWORD bpp = m_layout.BytesPerPixel();
            for (LONG y = 0; y < dh; ++y) {
                const LONG sy = y * sh / dh;
                for (LONG x = 0; x < dw; ++x) {
                    const std::uint8_t* c = &rgba[(size_t(sy) * sw + size_t(x * sw / dw)) * 4];
                    const std::uint32_t argb = (std::uint32_t(c[3]) << 24) |
                                               (std::uint32_t(c[0]) << 16) |
                                               (std::uint32_t(c[1]) << 8) | c[2];
                    if (useKey && (argb & 0xFFFFFF) == keyRgb) continue;
                    WritePixel(m_layout,
                               &m_memory[size_t(dr.top + y) * m_desc.lPitch + size_t(dr.left + x) * bpp],
                               argb);
                }
            }
            m_cpuDirty = true;
            if (m_complexRoot) m_complexRoot->m_cpuDirty = true;
        }
    }
    if (drawn) MarkDrawn();
    if (m_kind == Kind::Primary) {
        if (useGl) {
            BeforeGlRead();
            gl::Present(*this, window);
        }
        else Record("Present", {m_id});
    }
    return DD_OK;
}

HRESULT Surface::BltFast(DWORD dwX, DWORD dwY, LPDIRECTDRAWSURFACE7 lpDDSrcSurface,
                         LPRECT lpSrcRect, DWORD dwTrans) {
    Surface* src = From(lpDDSrcSurface);
    if (!src) return DDERR_INVALIDPARAMS;
    RECT sr{0, 0, LONG(src->Width()), LONG(src->Height())};
    if (lpSrcRect) sr = *lpSrcRect;
    RECT dr{LONG(dwX), LONG(dwY), LONG(dwX) + sr.right - sr.left, LONG(dwY) + sr.bottom - sr.top};
    return Blt(&dr, lpDDSrcSurface, &sr,
               (dwTrans & DDBLTFAST_SRCCOLORKEY) ? DDBLT_KEYSRC : 0, nullptr);
}

HRESULT Surface::Flip(LPDIRECTDRAWSURFACE7, DWORD) {
    D3D7_LOCK;
    if (m_kind != Kind::Primary || m_complexChildren.empty()) return DDERR_NOTFLIPPABLE;
    Surface* back = m_complexChildren.front();
    if (m_lost || back->m_lost) return DDERR_SURFACELOST;
    if (m_locked || back->m_locked) return DDERR_SURFACEBUSY;
    if (!m_gl) {
        m_memory = back->m_memory;
        Record("Present", {m_id});
        return DD_OK;
    }
    if (!gl::EnsureContext()) return DDERR_GENERIC;
    gl::PresentStopwatch watch(true);
    gl::PresentBeginning();
    PresentTaking(*back);
    BeforeGlRead();
    gl::Present(*this, m_display->window);
    return DD_OK;
}

// ---------------------------------------------------------------------------------------
// Gamma control
// ---------------------------------------------------------------------------------------
GammaControl::GammaControl(Surface* surface) : m_surface(surface) { m_surface->AddRef(); }
GammaControl::~GammaControl() { m_surface->Release(); }

HRESULT GammaControl::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return DDERR_INVALIDPARAMS;
    if (riid == IID_IUnknown || riid == IID_IDirectDrawGammaControl) {
        AddRef();
        *ppv = this;
        return DD_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG GammaControl::Release() {
    D3D7_LOCK;
    const ULONG n = --m_refs;
    if (n == 0) delete this;
    return n;
}

HRESULT GammaControl::GetGammaRamp(DWORD, LPDDGAMMARAMP lpRampData) {
    if (!lpRampData) return DDERR_INVALIDPARAMS;
    D3D7_LOCK;
    *lpRampData = m_surface->Display()->gamma;
    return DD_OK;
}

HRESULT GammaControl::SetGammaRamp(DWORD, LPDDGAMMARAMP lpRampData) {
    if (!lpRampData) return DDERR_INVALIDPARAMS;
    D3D7_LOCK;
    m_surface->Display()->gamma = *lpRampData;
    return DD_OK;
}

}  // namespace d3d7
