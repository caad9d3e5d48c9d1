#include "engine/render/d3d/NiD3DFramebuffer.h"

#include <algorithm>

#include "platform/d3d7/D3D7Layer.h"
#include "platform/win32/Win32Window.h"

namespace {

std::vector<NiDDDevice*>& LiveDevices() {
    static std::vector<NiDDDevice*> s_kLive;
    return s_kLive;
}

using CreateExFunction = HRESULT (*)(GUID*, LPVOID*, REFIID, IUnknown*);

CreateExFunction CreateEx() {
    // Looked up once in the display driver module, by name.
    static CreateExFunction s_pfn =
        reinterpret_cast<CreateExFunction>(d3d7::DdrawExport("DirectDrawCreateEx"));
    return s_pfn;
}

DDSURFACEDESC2 EmptyDesc() {
    DDSURFACEDESC2 kDesc{};
    kDesc.dwSize = sizeof kDesc;
    return kDesc;
}

}  // namespace

bool NiD3DDeviceRecord::HasMode(uint32_t uiWidth, uint32_t uiHeight, uint32_t uiBits) const {
    return std::any_of(m_kModes.begin(), m_kModes.end(), [&](const Mode& m) {
        return m.m_uiWidth == uiWidth && m.m_uiHeight == uiHeight && m.m_uiBits == uiBits;
    });
}

// ------------------------------------------------------------------ NiDDDevice

uint32_t NiDDDevice::GetLiveCount() { return static_cast<uint32_t>(LiveDevices().size()); }

NiDDDevice* NiDDDevice::Create(const NiD3DDeviceRecord& kRecord) {
    NiD3DInfo("(Creation): Attempting to initialize DirectDraw device");
    // The object is made once DirectDraw exists: a failure to create it leaves no object,
    // so nothing is destroyed (and nothing announced as released) for it.
    IDirectDraw7* pkDD = nullptr;
    GUID kGuid = kRecord.m_kDriverGuid;
    CreateExFunction pfnCreate = CreateEx();
    if (!pfnCreate || FAILED(pfnCreate(kRecord.m_bHasDriverGuid ? &kGuid : nullptr,
                                       reinterpret_cast<LPVOID*>(&pkDD), IID_IDirectDraw7,
                                       nullptr)) ||
        !pkDD) {
        NiD3DError("Creation failed: DirectDrawCreate for HEL failed");
        return nullptr;
    }
    NiDDDevice* pkDevice = new NiDDDevice;
    pkDevice->m_kRecord = kRecord;
    pkDevice->m_pkDD = pkDD;
    DDCAPS kDriver{}, kEmulation{};
    kDriver.dwSize = kEmulation.dwSize = sizeof(DDCAPS);
    if (FAILED(pkDevice->m_pkDD->GetCaps(&kDriver, &kEmulation))) {
        NiD3DError("Creation failed: Direct Draw Caps query failed");
        delete pkDevice;
        return nullptr;
    }
    pkDevice->m_kCaps = kDriver;
    if (!(kDriver.dwCaps & DDCAPS_3D)) {
        NiD3DWarning("(Creation): Hardware DirectDraw has no 3D capabilities");
        NiD3DWarning("(Creation): Using DirectDraw software");
        if (!(kEmulation.dwCaps & DDCAPS_3D)) {
            NiD3DError("Creation failed: Software DirectDraw has no 3D capabilities");
            delete pkDevice;
            return nullptr;
        }
        pkDevice->m_kCaps = kEmulation;
        pkDevice->m_bHardware3D = false;
    }
    LiveDevices().push_back(pkDevice);
    NiD3DInfo("(Creation): DirectDraw device initialization succeeded");
    return pkDevice;
}

void NiDDDevice::RemoveUser() {
    if (--m_uiUsers == 0) delete this;
}

NiDDDevice::~NiDDDevice() {
    NiD3DInfo("(Shutdown): Releasing DirectDraw encapsulation object");
    if (m_bModeSet && m_pkDD) {
        if (FAILED(m_pkDD->RestoreDisplayMode()))
            NiD3DWarning("(Shutdown): Restore Display Mode failed");
        if (FAILED(m_pkDD->SetCooperativeLevel(m_hWnd, LEVEL_WINDOWED)))
            NiD3DWarning("(Shutdown): Set Cooperative Level failed");
    }
    m_spFrontImage = nullptr;
    if (m_pkPrimary) {
        unsigned long ulLeft = NiD3DRelease(m_pkPrimary);
        if (ulLeft)
            NiD3DWarning("(Shutdown): Release of DirectDraw Primary Surface returned a refcount of %d",
                         static_cast<int>(ulLeft));
    }
    if (m_pkDD) {
        // Only the surfaces made on this DirectDraw object, not every surface of every
        // image: another live device's buffer images keep the buffers they wrap.
        NiDDImage::ReleaseSurfacesEverywhere(m_pkDD);
        NiD3DRelease(m_pkDD);
    }
    NiD3DInfo("(Shutdown): DirectDraw encapsulation object released");
    auto& kLive = LiveDevices();
    kLive.erase(std::remove(kLive.begin(), kLive.end(), this), kLive.end());
}

bool NiDDDevice::SetCooperativeLevel(HWND hWnd, bool bFullScreen, uint32_t uiWidth,
                                     uint32_t uiHeight, uint32_t uiBits) {
    if (m_bLevelSet) return true;
    m_hWnd = hWnd;
    auto kFail = [&](const char* pcText) {
        NiD3DError("%s", pcText);
        m_pkDD->SetCooperativeLevel(hWnd, LEVEL_WINDOWED);
        return false;
    };
    if (bFullScreen) {
        if (!hWnd)
            return kFail("Creation failed: Fullscreen renderer requires a non-NULL top-level window handle");
        const bool bMulti = GetLiveCount() > 1;
        if (FAILED(m_pkDD->SetCooperativeLevel(hWnd, bMulti ? LEVEL_MULTIMON : LEVEL_FULLSCREEN)))
            return kFail(bMulti ? "Creation failed: Set Multimon Cooperative Level failed"
                                : "Creation failed: Set Cooperative Level failed");
        if (!m_kRecord.HasMode(uiWidth, uiHeight, uiBits))
            return kFail("Creation failed: Desired fullscreen display mode not supported");
        if (FAILED(m_pkDD->SetDisplayMode(uiWidth, uiHeight, uiBits, 0, 0)))
            return kFail("Creation failed: Set Display Mode failed");
        m_uiDisplayDepth = uiBits;
        m_bModeSet = true;
    } else {
        if (FAILED(m_pkDD->SetCooperativeLevel(hWnd, LEVEL_WINDOWED)))
            return kFail("Creation failed: Set Cooperative Level failed");
        DDSURFACEDESC2 kMode = EmptyDesc();
        if (FAILED(m_pkDD->GetDisplayMode(&kMode)))
            return kFail("Creation failed: Get Display Mode failed");
        m_uiDisplayDepth = kMode.ddpfPixelFormat.dwRGBBitCount;
    }
    m_bLevelSet = true;
    return true;
}

void NiDDDevice::SetPrimarySurface(IDirectDrawSurface7* pkSurface, NiDDImage* pkImage) {
    if (m_pkPrimary || !pkSurface) return;
    pkSurface->AddRef();
    m_pkPrimary = pkSurface;
    m_spFrontImage = pkImage ? pkImage : NiDDBufferImage::Create(pkSurface, m_pkDD);
}

// ------------------------------------------------------------------ NiD3DFramebuffer

NiD3DFramebuffer* NiD3DFramebuffer::Create(NiDDDevice* pkDevice, Kind eKind, uint32_t uiFlags,
                                           uint32_t uiWidth, uint32_t uiHeight, HWND hRender,
                                           HWND hFocus) {
    NiD3DInfo("(Creation): Creating framebuffer object");
    NiD3DFramebuffer* pkBuffer = new NiD3DFramebuffer;
    pkBuffer->m_pkDevice = pkDevice;
    pkDevice->AddUser();
    pkBuffer->m_eKind = eKind;
    pkBuffer->m_uiFlags = uiFlags;
    pkBuffer->m_uiWidth = uiWidth;
    pkBuffer->m_uiHeight = uiHeight;
    pkBuffer->m_kBltFx.dwSize = sizeof(DDBLTFX);
    pkBuffer->m_kBltFx.dwDDFX = DDBLTFX_NOTEARING;
    if (!hFocus) hFocus = hRender;
    bool bOk = eKind == FULLSCREEN ? pkBuffer->CreateFullScreen(uiFlags, hFocus)
                                   : pkBuffer->CreateWindowed(hRender, hFocus);
    if (bOk) {
        DDSURFACEDESC2 kDesc = EmptyDesc();
        if (SUCCEEDED(pkBuffer->m_pkBack->GetSurfaceDesc(&kDesc)) &&
            (kDesc.dwFlags & DDSD_PIXELFORMAT)) {
            pkBuffer->m_kFormat = NiD3DTextureFormat::FromPixelFormat(kDesc.ddpfPixelFormat);
            NiD3DTextureFormat::Register(pkBuffer->m_kFormat);
        }
        NiD3DInfo("(Creation): Rendering buffer creation successful");
        bOk = pkBuffer->CreateImages();
    }
    if (!bOk) {
        pkBuffer->RemoveUser();
        return nullptr;
    }
    NiD3DInfo("(Creation): Framebuffer object creation succeeded");
    return pkBuffer;
}

bool NiD3DFramebuffer::CreateFullScreen(uint32_t uiFlags, HWND hFocus) {
    NiD3DInfo("(Creation): Creating fullscreen flipping buffers");
    if (!m_pkDevice->SetCooperativeLevel(hFocus, true, m_uiWidth, m_uiHeight,
                                         (uiFlags & 0x10) ? 32 : 16))
        return false;
    IDirectDraw7* pkDD = m_pkDevice->GetDirectDraw();
    DDSURFACEDESC2 kDesc = EmptyDesc();
    kDesc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    kDesc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
    kDesc.dwBackBufferCount = (uiFlags & 0x20) ? 2 : 1;
    if (FAILED(pkDD->CreateSurface(&kDesc, &m_pkFront, nullptr))) {
        m_pkFront = nullptr;
        if (kDesc.dwBackBufferCount == 2) {
            kDesc.dwBackBufferCount = 1;
            if (FAILED(pkDD->CreateSurface(&kDesc, &m_pkFront, nullptr))) m_pkFront = nullptr;
        }
    }
    if (!m_pkFront) {
        NiD3DError("Creation failed: Error creating fullscreen frontbuffer");
        return false;
    }
    m_uiBackBuffers = kDesc.dwBackBufferCount;
    m_pkDevice->SetPrimarySurface(m_pkFront, nullptr);
    if (m_uiBackBuffers > 1) NiD3DInfo("(Creation): Using Triple Buffering");
    DDSCAPS2 kCaps{DDSCAPS_BACKBUFFER, 0, 0, {0}};
    if (FAILED(m_pkFront->GetAttachedSurface(&kCaps, &m_pkBack))) {
        m_pkBack = nullptr;
        NiD3DError("Creation failed: Error creating fullscreen backbuffer");
        return false;
    }
    return true;
}

bool NiD3DFramebuffer::CreateWindowed(HWND hRender, HWND hFocus) {
    NiD3DInfo("(Creation): Creating windowed rendering buffers");
    if (!hRender) {
        NiD3DError("(Creation): Windowed renderer requires a non-NULL window handle");
        return false;
    }
    m_hWnd = hRender;
    if (!m_pkDevice->SetCooperativeLevel(hFocus, false, 0, 0, 0)) return false;
    const uint32_t uiDepth = m_pkDevice->GetDisplayDepth();
    if (uiDepth != 16 && uiDepth != 32) {
        NiD3DError("Creation failed: Windowed mode must be 16 or 32 bits");
        return false;
    }
    RECT kClient{};
    GetClientRect(hRender, &kClient);
    m_uiWidth = static_cast<uint32_t>(std::max<LONG>(0, kClient.right - kClient.left));
    m_uiHeight = static_cast<uint32_t>(std::max<LONG>(0, kClient.bottom - kClient.top));
    IDirectDraw7* pkDD = m_pkDevice->GetDirectDraw();
    if (IDirectDrawSurface7* pkPrimary = m_pkDevice->GetPrimarySurface()) {
        pkPrimary->AddRef();
        m_pkFront = pkPrimary;
    } else {
        DDSURFACEDESC2 kDesc = EmptyDesc();
        kDesc.dwFlags = DDSD_CAPS;
        kDesc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        if (FAILED(pkDD->CreateSurface(&kDesc, &m_pkFront, nullptr))) {
            m_pkFront = nullptr;
            NiD3DError("Creation failed: Onscreen Front Buffer Surface Creation failed");
            return false;
        }
        m_pkDevice->SetPrimarySurface(m_pkFront, nullptr);
    }
    DDSURFACEDESC2 kBack = EmptyDesc();
    kBack.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    kBack.dwWidth = m_uiWidth;
    kBack.dwHeight = m_uiHeight;
    kBack.ddsCaps.dwCaps = DDSCAPS_3DDEVICE | (m_pkDevice->GetRecord().m_bHardware
                                                   ? DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM
                                                   : DDSCAPS_SYSTEMMEMORY);
    if (FAILED(pkDD->CreateSurface(&kBack, &m_pkBack, nullptr))) {
        m_pkBack = nullptr;
        NiD3DError("Creation failed: Back Buffer Surface Creation failed");
        return false;
    }
    bool bClipper = SUCCEEDED(pkDD->CreateClipper(0, &m_pkClipper, nullptr));
    if (bClipper && FAILED(m_pkClipper->SetHWnd(0, hRender))) {
        NiD3DWarning("Creation failed: Clipper Window Attach failed");
        bClipper = false;
    }
    if (bClipper && FAILED(m_pkFront->SetClipper(m_pkClipper))) {
        NiD3DWarning("Creation failed: Frontbuffer SetClipper failed");
        bClipper = false;
    }
    if (!bClipper) {
        NiD3DError("Creation failed: Clipper Creation failed");
        return false;
    }
    m_uiBackBuffers = 1;
    return true;
}

bool NiD3DFramebuffer::CreateImages() {
    if (m_pkFront == m_pkDevice->GetPrimarySurface() && m_pkDevice->GetFrontImage()) {
        m_spFrontImage = m_pkDevice->GetFrontImage();
    } else {
        m_spFrontImage = NiDDBufferImage::Create(m_pkFront, m_pkDevice->GetDirectDraw());
        if (!m_spFrontImage) {
            NiD3DError("Creation failed: Front buffer surface image could not be created");
            return false;
        }
    }
    m_spBackImage = NiDDBufferImage::Create(m_pkBack, m_pkDevice->GetDirectDraw());
    if (!m_spBackImage) {
        NiD3DError("Creation failed: Back buffer surface image could not be created");
        return false;
    }
    return true;
}

void NiD3DFramebuffer::RemoveUser() {
    if (--m_uiUsers == 0) delete this;
}

NiD3DFramebuffer::~NiD3DFramebuffer() {
    m_spFrontImage = nullptr;
    m_spBackImage = nullptr;
    if (m_pkZ) {
        if (!(m_uiFlags & FOUND_ZBUFFER) && m_pkBack) m_pkBack->DeleteAttachedSurface(0, m_pkZ);
        NiD3DRelease(m_pkZ);
    }
    NiD3DRelease(m_pkClipper);
    // Released on its own in every kind, also as the back buffer of a full-screen chain:
    // GetAttachedSurface took a reference to it, which releasing the chain alone would leak.
    NiD3DRelease(m_pkBack);
    NiD3DRelease(m_pkFront);
    if (m_pkDevice) m_pkDevice->RemoveUser();
}

bool NiD3DFramebuffer::CreateZBuffer(bool bHardware, const DDPIXELFORMAT* pkFormat) {
    if (!pkFormat) {
        NiD3DError("Creation failed: 3D Hardware does not support a Z-buffer format");
        return false;
    }
    DDSCAPS2 kCaps{DDSCAPS_ZBUFFER, 0, 0, {0}};
    IDirectDrawSurface7* pkFound = nullptr;
    HRESULT hr = m_pkBack->GetAttachedSurface(&kCaps, &pkFound);
    if (SUCCEEDED(hr) && pkFound) {
        NiD3DInfo("Render create info: Found attached Z-Buffer");
        m_pkZ = pkFound;
        m_uiFlags |= FOUND_ZBUFFER;
        return true;
    }
    if (hr != DDERR_NOTFOUND) {
        NiD3DError("Creation failed: Error searching back buffer for Z-buffer");
        return false;
    }
    DDSURFACEDESC2 kDesc = EmptyDesc();
    kDesc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    kDesc.dwWidth = m_uiWidth;
    kDesc.dwHeight = m_uiHeight;
    kDesc.ddpfPixelFormat = *pkFormat;
    kDesc.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | (bHardware ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY);
    if (FAILED(m_pkDevice->GetDirectDraw()->CreateSurface(&kDesc, &m_pkZ, nullptr))) {
        m_pkZ = nullptr;
        NiD3DError("Creation failed: ZBuffer Surface Creation failed");
        return false;
    }
    if (FAILED(m_pkBack->AddAttachedSurface(m_pkZ))) {
        NiD3DRelease(m_pkZ);
        NiD3DError("Creation failed: ZBuffer Surface Attachment failed");
        return false;
    }
    return true;
}

bool NiD3DFramebuffer::DetachZBuffer() {
    if (!m_pkBack || (m_uiFlags & FOUND_ZBUFFER)) return false;
    if (!m_pkZ) return true;
    if (FAILED(m_pkBack->DeleteAttachedSurface(0, m_pkZ))) return false;
    NiD3DRelease(m_pkZ);
    return true;
}

bool NiD3DFramebuffer::IsLost() const { return m_pkBack && m_pkBack->IsLost() == DDERR_SURFACELOST; }

bool NiD3DFramebuffer::Present() {
    auto kLost = [](IDirectDrawSurface7* p) { return p && p->IsLost() == DDERR_SURFACELOST; };
    if (kLost(m_pkBack) || kLost(m_pkFront) || kLost(m_pkZ)) return false;
    if (m_eKind == FULLSCREEN) {
        HRESULT hr;
        while ((hr = m_pkFront->Flip(nullptr, 0)) == DDERR_WASSTILLDRAWING) {
        }
        if (FAILED(hr)) NiD3DWarning("(Swap buffers):Error flipping surfaces");
    } else {
        m_pkFront->SetClipper(m_pkClipper);
        RECT kClient{};
        GetClientRect(m_hWnd, &kClient);
        POINT kTopLeft{0, 0};
        ClientToScreen(m_hWnd, &kTopLeft);
        RECT kDest{kTopLeft.x, kTopLeft.y, kTopLeft.x + kClient.right, kTopLeft.y + kClient.bottom};
        RECT kSource{0, 0, static_cast<LONG>(m_uiWidth), static_cast<LONG>(m_uiHeight)};
        m_pkFront->Blt(&kDest, m_pkBack, &kSource, DDBLT_WAIT | DDBLT_DDFX, &m_kBltFx);
    }
    if (m_spFrontImage) m_spFrontImage->BumpContentsRevision();
    if (m_spBackImage) m_spBackImage->BumpContentsRevision();
    return true;
}

bool NiD3DFramebuffer::Restore() {
    if (m_eKind != FULLSCREEN && m_pkBack && FAILED(m_pkBack->Restore())) return false;
    if (m_pkFront && FAILED(m_pkFront->Restore())) return false;
    if (m_pkZ && FAILED(m_pkZ->Restore())) return false;
    m_pkDevice->GetDirectDraw()->RestoreAllSurfaces();
    return true;
}
