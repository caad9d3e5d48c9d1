// Shared internals of the DirectDraw/Direct3D layer: the layer lock, pixel layouts, and
// the classes behind the interfaces (DirectDraw, surfaces, clipper, palette, vertex
// buffers). No OpenGL or SDL types appear here; GlBackend.h holds those.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/d3d7/D3D7Layer.h"
#include "platform/d3d7/d3d.h"

namespace d3d7 {

// One lock around every call into the layer: the loading screen draws on its own thread
// while the main thread creates textures. A thread in the layer also holds the GL work
// lock, which the presenting thread takes for its own GL calls: a software rasteriser's
// contexts that share objects are not safe to use from two threads at once (a context
// looking whether a texture is in use reads the other contexts' queued work while their
// threads change it), so no two threads make GL calls at the same time. A thread in the
// layer lets the GL work lock go while it waits for the presenting thread (GlWorkLetGo).
class LayerLock {
public:
    void lock();
    void unlock();

private:
    std::recursive_mutex m_layer;
    std::mutex m_glWork;
    friend class GlWorkLetGo;
    friend std::mutex& GlWorkMutex();
};
LayerLock& LayerMutex();
#define D3D7_LOCK std::lock_guard<::d3d7::LayerLock> d3d7LayerLock_(::d3d7::LayerMutex())

// The GL work lock, for a thread that makes GL calls outside the layer lock (the presenting
// thread).
std::mutex& GlWorkMutex();

// Lets the calling thread's GL work lock go for its lifetime (none held: nothing), for a
// thread in the layer that waits for the presenting thread; takes it again at the end.
// Made before any lock the presenting thread takes, so that it ends after them.
class GlWorkLetGo {
public:
    GlWorkLetGo();
    ~GlWorkLetGo();
    GlWorkLetGo(const GlWorkLetGo&) = delete;
    GlWorkLetGo& operator=(const GlWorkLetGo&) = delete;

private:
    bool m_held;
};

std::uint64_t NextObjectId();

// The rule set by SetValidateRule (empty when none).
const ValidateRule& CurrentValidateRule();

// ---------------------------------------------------------------------------------------
// Pixel layouts
// ---------------------------------------------------------------------------------------
struct PixelLayout {
    DWORD flags = 0;  // DDPF_*
    DWORD bits = 0;
    DWORD r = 0, g = 0, b = 0, a = 0;  // masks (a only with DDPF_ALPHAPIXELS)

    DWORD BytesPerPixel() const { return (bits + 7) / 8; }
    bool IsPalettized() const { return (flags & DDPF_PALETTEINDEXED8) != 0; }
    bool IsRgb() const { return (flags & DDPF_RGB) != 0; }
    bool HasAlpha() const { return (flags & DDPF_ALPHAPIXELS) != 0; }
    DDPIXELFORMAT ToDD() const;
    static PixelLayout FromDD(const DDPIXELFORMAT& pf);
};

PixelLayout LayoutRGB565();
PixelLayout LayoutXRGB8888();
PixelLayout LayoutARGB8888();
// The texture formats enumerated, in order (each exact in its masks).
const std::vector<PixelLayout>& TextureLayouts();
// The z-buffer formats enumerated (16, 24, 24 + 8 stencil).
const std::vector<DDPIXELFORMAT>& ZBufferFormats();

// Reads one pixel of memory in the given layout as 0xAARRGGBB (alpha 0xFF when the
// layout has none); palette used for 8-bit palettised layouts (may be null: grey).
std::uint32_t ReadPixel(const PixelLayout& layout, const std::uint8_t* p,
                        const PALETTEENTRY* palette);
void WritePixel(const PixelLayout& layout, std::uint8_t* p, std::uint32_t argb);
// Converts a whole rectangle of rows to RGBA bytes (R, G, B, A in memory order).
void ToRGBA8(const PixelLayout& layout, const std::uint8_t* src, LONG srcPitch, DWORD width,
             DWORD height, const PALETTEENTRY* palette, std::uint8_t* dst);

// ---------------------------------------------------------------------------------------
// Objects
// ---------------------------------------------------------------------------------------
class DirectDraw;
class Surface;

// What a DirectDraw object and its surfaces share: the display mode, the cooperative
// window and the gamma ramp of its primary surface.
struct DisplayState {
    Backend backend = Backend::OpenGL;
    DWORD width = 1024, height = 768, bpp = 32;
    bool modeSet = false;
    DWORD coopFlags = 0;
    HWND window = nullptr;
    DDGAMMARAMP gamma{};
    bool gammaIdentity = true;
    std::vector<Surface*> surfaces;  // live surfaces (for RestoreAllSurfaces)
};

class Clipper final : public IDirectDrawClipper {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;
    HRESULT SetHWnd(DWORD, HWND hWnd) override;
    HRESULT GetHWnd(HWND* lphWnd) override;
    HWND Window() const { return m_hwnd; }

private:
    std::atomic<ULONG> m_refs{1};
    HWND m_hwnd = nullptr;
};

class Palette final : public IDirectDrawPalette {
public:
    explicit Palette(DWORD caps) : m_caps(caps) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;
    HRESULT GetCaps(LPDWORD lpdwCaps) override;
    HRESULT GetEntries(DWORD dwFlags, DWORD dwBase, DWORD dwNumEntries,
                       PALETTEENTRY* lpEntries) override;
    HRESULT SetEntries(DWORD dwFlags, DWORD dwStartingEntry, DWORD dwCount,
                       const PALETTEENTRY* lpEntries) override;
    const PALETTEENTRY* Entries() const { return m_entries; }
    std::uint64_t Revision() const { return m_revision; }

private:
    std::atomic<ULONG> m_refs{1};
    DWORD m_caps;
    PALETTEENTRY m_entries[256]{};
    std::uint64_t m_revision = 1;
};

// GL objects behind a surface (defined by the GL back end; null with the recording one).
struct GlSurfaceObjects;

class Surface final : public IDirectDrawSurface7 {
public:
    enum class Kind { Primary, RenderTarget, ZBuffer, Texture, Plain };

    Surface(std::shared_ptr<DisplayState> display, DirectDraw* owner, Kind kind,
            const DDSURFACEDESC2& desc);
    static Surface* From(IUnknown* p);

    // IUnknown
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // IDirectDrawSurface7
    HRESULT AddAttachedSurface(LPDIRECTDRAWSURFACE7 lpDDSAttachedSurface) override;
    HRESULT Blt(LPRECT lpDestRect, LPDIRECTDRAWSURFACE7 lpDDSrcSurface, LPRECT lpSrcRect,
                DWORD dwFlags, LPDDBLTFX lpDDBltFx) override;
    HRESULT BltFast(DWORD dwX, DWORD dwY, LPDIRECTDRAWSURFACE7 lpDDSrcSurface,
                    LPRECT lpSrcRect, DWORD dwTrans) override;
    HRESULT DeleteAttachedSurface(DWORD dwFlags,
                                  LPDIRECTDRAWSURFACE7 lpDDSAttachedSurface) override;
    HRESULT Flip(LPDIRECTDRAWSURFACE7 lpDDSurfaceTargetOverride, DWORD dwFlags) override;
    HRESULT GetAttachedSurface(LPDDSCAPS2 lpDDSCaps,
                               LPDIRECTDRAWSURFACE7* lplpDDAttachedSurface) override;
    HRESULT GetCaps(LPDDSCAPS2 lpDDSCaps) override;
    HRESULT GetClipper(LPDIRECTDRAWCLIPPER* lplpDDClipper) override;
    HRESULT GetColorKey(DWORD dwFlags, LPDDCOLORKEY lpDDColorKey) override;
    HRESULT GetDC(HDC* lphDC) override;
    HRESULT GetPalette(LPDIRECTDRAWPALETTE* lplpDDPalette) override;
    HRESULT GetPixelFormat(LPDDPIXELFORMAT lpDDPixelFormat) override;
    HRESULT GetSurfaceDesc(LPDDSURFACEDESC2 lpDDSurfaceDesc) override;
    HRESULT IsLost() override;
    HRESULT Lock(LPRECT lpDestRect, LPDDSURFACEDESC2 lpDDSurfaceDesc, DWORD dwFlags,
                 HANDLE hEvent) override;
    HRESULT ReleaseDC(HDC hDC) override;
    HRESULT Restore() override;
    HRESULT SetClipper(LPDIRECTDRAWCLIPPER lpDDClipper) override;
    HRESULT SetColorKey(DWORD dwFlags, LPDDCOLORKEY lpDDColorKey) override;
    HRESULT SetPalette(LPDIRECTDRAWPALETTE lpDDPalette) override;
    HRESULT Unlock(LPRECT lpRect) override;
    HRESULT GetDDInterface(LPVOID* lplpDD) override;

    // Layer internals
    Kind GetKind() const { return m_kind; }
    std::uint64_t Id() const { return m_id; }
    DWORD Width() const { return m_desc.dwWidth; }
    DWORD Height() const { return m_desc.dwHeight; }
    LONG Pitch() const { return m_desc.lPitch; }
    const PixelLayout& Layout() const { return m_layout; }
    std::vector<std::uint8_t>& Memory() { return m_memory; }
    const DDSURFACEDESC2& Desc() const { return m_desc; }
    bool HasSrcColorKey() const { return m_hasSrcKey; }
    DWORD SrcColorKey() const { return m_srcKey.dwColorSpaceLowValue; }
    Palette* GetPaletteObject() const { return m_palette; }
    Surface* AttachedZ() const { return m_attachedZ; }
    Surface* ZParent() const { return m_zParent; }
    // The mip levels of a texture, this one first.
    std::vector<Surface*> MipChain();
    bool IsGl() const { return m_gl != nullptr; }
    GlSurfaceObjects* Gl() const { return m_gl.get(); }
    // CPU memory was written since the GL copy was made.
    bool m_cpuDirty = true;
    void MarkLost() { m_lost = true; }
    // The GL picture of a render target changed (a draw, clear or blit into it).
    void MarkDrawn() { ++m_glGeneration; }
    std::uint64_t GlGeneration() const { return m_glGeneration; }
    // Before the GL picture is read (GL back end): brings it back when another surface
    // holds it.
    void BeforeGlRead();
    // Before the GL picture is changed: a picture of another surface that this one holds
    // goes back to it first, and this one's own picture comes back unless the change
    // covers the whole surface (whole).
    void BeforeGlWrite(bool whole);
    // The rectangle is the whole surface.
    bool Covers(const RECT& r) const {
        return r.left == 0 && r.top == 0 && r.right == LONG(Width()) && r.bottom == LONG(Height());
    }
    void DetachFromDisplay();
    void AddComplexChild(Surface* child);
    std::shared_ptr<DisplayState> Display() const { return m_display; }

private:
    ~Surface() override;
    void Destroy();
    bool IsInGlChain() const;
    // Render-target memory round trip (GL back end).
    void ReadBackColor();
    void PrepareWriteBack();
    void UploadChangedPixels();
    // Shows the picture of src (a render target of this primary's size) by taking its
    // texture: src's picture is then held here until either surface changes.
    void PresentTaking(Surface& src);
    void TakePictureBack();
    void ReleasePictures();

    std::shared_ptr<DisplayState> m_display;
    DirectDraw* m_owner;
    Kind m_kind;
    std::uint64_t m_id;
    std::atomic<ULONG> m_refs{1};
    DDSURFACEDESC2 m_desc{};
    PixelLayout m_layout;
    std::vector<std::uint8_t> m_memory;
    // Render-target memory as of Lock/GetDC when it held the picture; when it did not,
    // the memory is filled with the marker pixel instead and compared with that.
    std::vector<std::uint8_t> m_snapshot;
    bool m_writeBackFromMarker = false;  // the open lock's memory started as markers
    bool m_memoryIsMarker = false;       // every pixel of the memory is the marker
    // Render targets: the GL picture's revision, and the revision the memory matches.
    std::uint64_t m_glGeneration = 1;
    std::uint64_t m_memGeneration = 1;
    bool m_locked = false;
    DWORD m_lockFlags = 0;
    bool m_lost = false;
    bool m_hasSrcKey = false;
    DDCOLORKEY m_srcKey{};
    Palette* m_palette = nullptr;
    Clipper* m_clipper = nullptr;
    HDC m_dc = nullptr;
    // Complex attachments (mip levels, flip-chain back buffers) are owned by the root.
    std::vector<Surface*> m_complexChildren;
    Surface* m_complexRoot = nullptr;
    // Explicit attachment: the z-buffer of a render target.
    Surface* m_attachedZ = nullptr;
    Surface* m_zParent = nullptr;
    std::unique_ptr<GlSurfaceObjects> m_gl;
    // A presented picture stays in the texture it was drawn in: the primary takes the
    // source's texture and gives its own in exchange. Until the source is cleared whole,
    // its picture is held by the primary (m_pictureHolder on the source,
    // m_heldPictureOf on the primary) and copied back when either of them changes.
    Surface* m_pictureHolder = nullptr;
    Surface* m_heldPictureOf = nullptr;

    friend class DirectDraw;
};

class GammaControl final : public IDirectDrawGammaControl {
public:
    explicit GammaControl(Surface* surface);
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;
    HRESULT GetGammaRamp(DWORD dwFlags, LPDDGAMMARAMP lpRampData) override;
    HRESULT SetGammaRamp(DWORD dwFlags, LPDDGAMMARAMP lpRampData) override;

private:
    ~GammaControl() override;
    std::atomic<ULONG> m_refs{1};
    Surface* m_surface;
};

class DirectDraw final : public IDirectDraw7 {
public:
    explicit DirectDraw(Backend backend, bool primaryDriver);
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;
    HRESULT CreateClipper(DWORD dwFlags, LPDIRECTDRAWCLIPPER* lplpDDClipper,
                          IUnknown* pUnkOuter) override;
    HRESULT CreatePalette(DWORD dwFlags, PALETTEENTRY* lpDDColorArray,
                          LPDIRECTDRAWPALETTE* lplpDDPalette, IUnknown* pUnkOuter) override;
    HRESULT CreateSurface(LPDDSURFACEDESC2 lpDDSurfaceDesc2, LPDIRECTDRAWSURFACE7* lplpDDSurface,
                          IUnknown* pUnkOuter) override;
    HRESULT EnumDisplayModes(DWORD dwFlags, LPDDSURFACEDESC2 lpDDSurfaceDesc2, LPVOID lpContext,
                             LPDDENUMMODESCALLBACK2 callback) override;
    HRESULT GetCaps(LPDDCAPS lpDDDriverCaps, LPDDCAPS lpDDHELCaps) override;
    HRESULT GetDisplayMode(LPDDSURFACEDESC2 lpDDSurfaceDesc2) override;
    HRESULT RestoreDisplayMode() override;
    HRESULT SetCooperativeLevel(HWND hWnd, DWORD dwFlags) override;
    HRESULT SetDisplayMode(DWORD dwWidth, DWORD dwHeight, DWORD dwBPP, DWORD dwRefreshRate,
                           DWORD dwFlags) override;
    HRESULT WaitForVerticalBlank(DWORD dwFlags, HANDLE hEvent) override;
    HRESULT GetAvailableVidMem(LPDDSCAPS2 lpDDSCaps2, LPDWORD lpdwTotal,
                               LPDWORD lpdwFree) override;
    HRESULT RestoreAllSurfaces() override;
    HRESULT TestCooperativeLevel() override;
    HRESULT GetDeviceIdentifier(LPDDDEVICEIDENTIFIER2 lpdddi, DWORD dwFlags) override;

    Backend GetBackend() const { return m_display->backend; }
    std::shared_ptr<DisplayState> Display() const { return m_display; }

private:
    ~DirectDraw() override = default;
    HRESULT MakeSurface(Surface::Kind kind, DDSURFACEDESC2 desc, Surface** out);
    std::atomic<ULONG> m_refs{1};
    std::shared_ptr<DisplayState> m_display;
};

class Direct3D final : public IDirect3D7 {
public:
    explicit Direct3D(DirectDraw* dd);
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;
    HRESULT EnumDevices(LPD3DENUMDEVICESCALLBACK7 callback, LPVOID lpUserArg) override;
    HRESULT CreateDevice(REFIID rclsid, LPDIRECTDRAWSURFACE7 lpDDS,
                         LPDIRECT3DDEVICE7* lplpD3DDevice) override;
    HRESULT CreateVertexBuffer(LPD3DVERTEXBUFFERDESC lpVBDesc,
                               LPDIRECT3DVERTEXBUFFER7* lplpD3DVertexBuffer,
                               DWORD dwFlags) override;
    HRESULT EnumZBufferFormats(REFIID riidDevice, LPD3DENUMPIXELFORMATSCALLBACK callback,
                               LPVOID lpContext) override;
    HRESULT EvictManagedTextures() override { return D3D_OK; }
    DirectDraw* GetDirectDraw() const { return m_dd; }

private:
    ~Direct3D() override;
    std::atomic<ULONG> m_refs{1};
    DirectDraw* m_dd;
};

// The device description this layer reports for a device GUID (hardware T&L or software).
D3DDEVICEDESC7 DeviceDescription(REFIID deviceGuid);

class VertexBuffer final : public IDirect3DVertexBuffer7 {
public:
    explicit VertexBuffer(const D3DVERTEXBUFFERDESC& desc);
    static VertexBuffer* From(IUnknown* p);
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;
    HRESULT Lock(DWORD dwFlags, LPVOID* lplpData, LPDWORD lpdwSize) override;
    HRESULT Unlock() override;
    HRESULT ProcessVertices(DWORD dwVertexOp, DWORD dwDestIndex, DWORD dwCount,
                            LPDIRECT3DVERTEXBUFFER7 lpSrcBuffer, DWORD dwSrcIndex,
                            LPDIRECT3DDEVICE7 lpD3DDevice, DWORD dwFlags) override;
    HRESULT GetVertexBufferDesc(LPD3DVERTEXBUFFERDESC lpVBDesc) override;
    HRESULT Optimize(LPDIRECT3DDEVICE7 lpD3DDevice, DWORD dwFlags) override;

    std::uint64_t Id() const { return m_id; }
    const std::uint8_t* Data() const { return m_data.data(); }
    DWORD Fvf() const { return m_desc.dwFVF; }
    DWORD Count() const { return m_desc.dwNumVertices; }
    DWORD Stride() const { return m_stride; }
    bool IsLocked() const { return m_locked; }
    // Grows whenever the vertices may have changed (a writing lock, ProcessVertices into
    // the buffer).
    std::uint64_t Revision() const { return m_revision; }

    // The GL copy of the vertices (GL back end; kept by the device's draws): the buffer
    // object, the revision it was filled from and how many vertices from the first it holds.
    struct GlCopy {
        std::uint32_t buffer = 0;
        std::uint64_t revision = 0;
        DWORD vertices = 0;
        // Vertices that changed after their first fill are streamed instead (the buffer
        // above is then unused): their span in the context's stream ring.
        bool streamed = false;
        std::size_t ringOffset = 0;
        std::uint64_t ringGeneration = 0;
    };
    GlCopy& Gl() { return m_gl; }

private:
    ~VertexBuffer() override;
    std::atomic<ULONG> m_refs{1};
    std::uint64_t m_id;
    D3DVERTEXBUFFERDESC m_desc;
    DWORD m_stride;
    std::vector<std::uint8_t> m_data;
    bool m_locked = false;
    DWORD m_lockFlags = 0;
    std::uint64_t m_revision = 1;
    GlCopy m_gl;
};

// Deletes a GL buffer object made by the GL back end (a vertex buffer's copy).
void DeleteGlBuffer(std::uint32_t buffer);

// Size in bytes of one vertex of a flexible vertex format; 0 for an invalid format.
DWORD FvfStride(DWORD fvf);
// Components (1 to 4 floats) of texture coordinate set `set` of a format.
DWORD FvfTexCoordComponents(DWORD fvf, DWORD set);
// Where texture coordinate set `set` lies in a vertex of a format (bytes from its start),
// after the position, blend weights, normal, point size, colours and the sets before it;
// false when the format has fewer sets.
bool FvfTexCoordOffset(DWORD fvf, DWORD set, std::size_t& offset);

// Creates the device for a render target (GL or recording, by the surface's back end).
HRESULT CreateDeviceFor(Direct3D* d3d, REFIID guid, Surface* target, IDirect3DDevice7** out);

// Recording log (filled by the recording device).
void Record(const char* method, std::vector<std::uint64_t> args);

}  // namespace d3d7
