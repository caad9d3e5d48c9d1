// The DirectDraw device object (the DirectDraw interface, its cooperative level, display
// mode and primary surface) and the framebuffer drawn into (front, back and z-buffer,
// windowed or a full-screen flipping chain), with presenting and lost-surface recovery.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/NiRef.h"
#include "engine/render/d3d/NiD3DCommon.h"
#include "engine/render/d3d/NiDDImage.h"
#include "engine/render/d3d/NiD3DCommon.h"

// One Direct3D device on one DirectDraw driver, as enumeration found it.
struct NiD3DDeviceRecord {
    enum : uint32_t {
        FLAG_SEPARATE_TEXTURE_MEMORIES = 0x01,
        FLAG_RENDERS_32 = 0x02,
        FLAG_HARDWARE_TNL = 0x04,
    };
    struct Mode {
        uint32_t m_uiWidth, m_uiHeight, m_uiBits;
    };
    std::string m_kName;
    bool m_bWindowed = false;
    bool m_bFullScreen = true;
    bool m_bHardware = false;
    bool m_bHasDriverGuid = false;
    GUID m_kDriverGuid{};
    GUID m_kDeviceType{};
    uint32_t m_uiFlags = 0;
    std::vector<Mode> m_kModes;

    bool HasMode(uint32_t uiWidth, uint32_t uiHeight, uint32_t uiBits) const;
};

class NiDDDevice {
public:
    enum : DWORD {
        LEVEL_WINDOWED = DDSCL_NORMAL | DDSCL_MULTITHREADED,
        LEVEL_FULLSCREEN = DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE | DDSCL_MULTITHREADED,
        LEVEL_MULTIMON = LEVEL_FULLSCREEN | DDSCL_SETFOCUSWINDOW | DDSCL_CREATEDEVICEWINDOW,
    };

    // A device object for the record (one user), or null with the error reported.
    static NiDDDevice* Create(const NiD3DDeviceRecord& kRecord);
    void AddUser() { ++m_uiUsers; }
    // Drops one user; the last one destroys the object.
    void RemoveUser();

    bool SetCooperativeLevel(HWND hWnd, bool bFullScreen, uint32_t uiWidth, uint32_t uiHeight,
                             uint32_t uiBits);
    void SetPrimarySurface(IDirectDrawSurface7* pkSurface, NiDDImage* pkImage);

    IDirectDraw7* GetDirectDraw() const { return m_pkDD; }
    IDirectDrawSurface7* GetPrimarySurface() const { return m_pkPrimary; }
    NiDDImage* GetFrontImage() const { return m_spFrontImage; }
    const NiD3DDeviceRecord& GetRecord() const { return m_kRecord; }
    const DDCAPS& GetCaps() const { return m_kCaps; }
    bool HasHardware3D() const { return m_bHardware3D; }
    uint32_t GetDisplayDepth() const { return m_uiDisplayDepth; }

    static uint32_t GetLiveCount();

private:
    NiDDDevice() = default;
    ~NiDDDevice();

    IDirectDrawSurface7* m_pkPrimary = nullptr;
    NiRef<NiDDImage> m_spFrontImage;
    bool m_bModeSet = false;
    IDirectDraw7* m_pkDD = nullptr;
    bool m_bHardware3D = true;
    DDCAPS m_kCaps{};
    NiD3DDeviceRecord m_kRecord;
    uint32_t m_uiDisplayDepth = 0;
    bool m_bLevelSet = false;
    HWND m_hWnd = nullptr;
    uint32_t m_uiUsers = 1;
};

class NiD3DFramebuffer {
public:
    enum Kind : uint32_t { WINDOWED = 0, FULLSCREEN = 1 };
    enum : uint32_t { FOUND_ZBUFFER = 0x20 };

    // A framebuffer on the device object (which gains a user), or null with the error
    // reported and everything made so far released.
    static NiD3DFramebuffer* Create(NiDDDevice* pkDevice, Kind eKind, uint32_t uiFlags,
                                    uint32_t uiWidth, uint32_t uiHeight, HWND hRender, HWND hFocus);
    void AddUser() { ++m_uiUsers; }
    void RemoveUser();

    bool CreateZBuffer(bool bHardware, const DDPIXELFORMAT* pkFormat);
    bool DetachZBuffer();
    bool Present();
    bool IsLost() const;
    bool Restore();

    NiDDDevice* GetDevice() const { return m_pkDevice; }
    IDirectDrawSurface7* GetFrontSurface() const { return m_pkFront; }
    IDirectDrawSurface7* GetBackSurface() const { return m_pkBack; }
    IDirectDrawSurface7* GetZSurface() const { return m_pkZ; }
    NiDDImage* GetFrontImage() const { return m_spFrontImage; }
    NiDDBufferImage* GetBackImage() const { return m_spBackImage; }
    const NiD3DTextureFormat& GetPixelFormat() const { return m_kFormat; }
    uint32_t GetWidth() const { return m_uiWidth; }
    uint32_t GetHeight() const { return m_uiHeight; }
    Kind GetKind() const { return m_eKind; }
    uint32_t GetBackBufferCount() const { return m_uiBackBuffers; }

private:
    NiD3DFramebuffer() = default;
    ~NiD3DFramebuffer();
    bool CreateFullScreen(uint32_t uiFlags, HWND hFocus);
    bool CreateWindowed(HWND hRender, HWND hFocus);
    bool CreateImages();

    NiDDDevice* m_pkDevice = nullptr;
    uint32_t m_uiFlags = 0;
    Kind m_eKind = WINDOWED;
    NiRef<NiDDImage> m_spFrontImage;
    NiRef<NiDDBufferImage> m_spBackImage;
    IDirectDrawSurface7* m_pkFront = nullptr;
    IDirectDrawSurface7* m_pkBack = nullptr;
    IDirectDrawSurface7* m_pkZ = nullptr;
    NiD3DTextureFormat m_kFormat;
    uint32_t m_uiHeight = 0;
    uint32_t m_uiWidth = 0;
    IDirectDrawClipper* m_pkClipper = nullptr;
    HWND m_hWnd = nullptr;
    DDBLTFX m_kBltFx{};
    uint32_t m_uiUsers = 1;
    uint32_t m_uiBackBuffers = 0;
};
