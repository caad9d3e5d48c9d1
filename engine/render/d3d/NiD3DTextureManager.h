// NiD3DTextureManager: turns images into device textures in one of up to seven formats the
// device offers, keeps them in a cache keyed by size, format and mipmaps, shrinks them to
// the device's limits, recycles surfaces of identical description between images and
// evicts the least recently used when texture memory runs out. One manager per DirectDraw
// object, shared by its renderers; one cache per texture stage memory.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/NiImage.h"
#include "engine/core/NiRef.h"
#include "engine/render/d3d/NiD3DCommon.h"
#include "engine/render/d3d/NiD3DCommon.h"

class NiDDImage;

struct NiD3DTextureEntry {
    enum : uint32_t { FLAG_MIPMAPS = 1, FLAG_PINNED = 2, FLAG_ALPHA = 4 };
    IDirectDrawSurface7* m_pkSurface = nullptr;  // owned
    uint32_t m_uiStage = 0;
    uint32_t m_uiFlags = 0;
    uint32_t m_uiKey = 0;
    NiDDImage* m_pkImage = nullptr;
    uint32_t m_uiImageSerial = 0;
    uint32_t m_uiRevision = 0;
    uint32_t m_uiLastUse = 0;
    uint32_t m_uiBytes = 0;
    NiD3DTextureEntry* m_pkNext = nullptr;
    NiD3DTextureEntry* m_pkPrev = nullptr;
};

class NiD3DTextureManager {
public:
    static constexpr uint32_t FORMAT_COUNT = 7;
    static constexpr uint32_t NO_FORMAT = 7;
    // Frame state flags.
    enum : uint32_t {
        STATE_FRAME = 1,
        STATE_RECYCLED_IDLE = 2,
        STATE_EVICTED_IDLE = 4,
        STATE_RECYCLED_IN_USE = 8,
        STATE_EVICTED_IN_USE = 16,
        STATE_FAILED = 32,
    };
    // Device flags.
    enum : uint32_t { DEVICE_VIDEO_MEMORY = 1, DEVICE_SQUARE_ONLY = 2, DEVICE_TRUE_COLOUR = 4 };

    // The manager of this DirectDraw object (made on first use, one more user), with every
    // texture purged; null when it cannot be made.
    static NiD3DTextureManager* Acquire(bool bMultitexture, bool bTrueColour, IDirectDraw7* pkDD,
                                        IDirect3DDevice7* pkDevice, const D3DDEVICEDESC7& kDesc,
                                        bool bHardware);
    static NiD3DTextureManager* Create(bool bMultitexture, bool bTrueColour, IDirectDraw7* pkDD,
                                       IDirect3DDevice7* pkDevice, const D3DDEVICEDESC7& kDesc,
                                       bool bHardware);
    // One user fewer: the last deletes the manager, others purge every texture.
    void Release();
    ~NiD3DTextureManager();

    uint32_t BeginFrame();
    uint32_t GetImageFormatIndex(NiImage* pkImage);
    bool PrepareImage(NiImage* pkImage);
    bool Precache(NiImage* pkImage, bool bAllowEviction, bool bPin, int iStage);
    IDirectDrawSurface7* CreateBlankTexture(uint32_t uiFormat, int iStage);
    bool Purge(NiImage* pkImage, bool bIncludePinned, int iStage);
    // The surface to bind for this draw (null without image or on failure); rbChanged when
    // the slot's image changed or a texture was made.
    bool GetTexture(int iStage, NiImage* pkImage, NiRef<NiImage>& rspSlot,
                    IDirectDrawSurface7*& rpkSurface, bool& rbChanged, bool& rbMipmaps);
    uint32_t InvalidateContents();

    // Counters: cached (unpinned) textures, first uses this frame, textures created this
    // frame, surface operations this frame.
    void GetCounters(uint32_t auiCounters[4]) const;
    uint32_t GetStateFlags() const { return m_uiStateFlags; }
    void SetMipSkipLevel(uint32_t uiLevels) { m_uiMipSkip = uiLevels; }
    // The largest texture the device takes (from its description; 0 for no limit).
    void SetMaxTextureSize(uint32_t uiWidth, uint32_t uiHeight) {
        m_uiMaxWidth = uiWidth;
        m_uiMaxHeight = uiHeight;
    }
    uint32_t GetMipSkipLevel() const { return m_uiMipSkip; }
    bool HasFormat(uint32_t uiIndex) const { return uiIndex < FORMAT_COUNT && m_apkFormats[uiIndex]; }
    const NiD3DTextureFormat* GetFormat(uint32_t uiIndex) const {
        return uiIndex < FORMAT_COUNT ? m_apkFormats[uiIndex] : nullptr;
    }
    bool RequiresSquare() const { return (m_uiDeviceFlags & DEVICE_SQUARE_ONLY) != 0; }
    bool HasAlphaFormat() const {
        return m_apkFormats[3] || m_apkFormats[4] || m_apkFormats[5];
    }
    uint32_t GetStageCount() const { return m_uiStageCount; }
    uint32_t GetBytesInUse(uint32_t uiStage) const { return m_akStages[uiStage].m_uiBytes; }
    uint32_t GetUsers() const { return m_uiUsers; }

    // The texture key of an image at its reduced size (0 and false when it has no surface,
    // or the device refuses its shape).
    bool ComputeKey(NiDDImage* pkImage, uint32_t& ruiKey, DDSURFACEDESC2* pkReduced = nullptr,
                    uint32_t* puiSkip = nullptr);
    static uint32_t MakeKey(uint32_t uiWidth, uint32_t uiHeight, bool bMipmaps, uint32_t uiFormat,
                            uint32_t uiSizeClass);

    // Every manager frees its textures of the image (the image is being destroyed).
    static void PurgeImageEverywhere(NiImage* pkImage);

private:
    struct Stage {
        NiD3DTextureEntry* m_apkHead[256] = {};
        NiD3DTextureEntry* m_apkTail[256] = {};
        NiD3DTextureEntry* m_pkPinned = nullptr;
        uint32_t m_auiClassCount[16] = {};
        uint32_t m_uiBytes = 0;
    };

    NiD3DTextureManager() = default;
    bool QueryFormats();
    int ChooseStage(NiDDImage* pkImage, int iStage) const;
    uint32_t StageId(int iStage) const { return m_uiFirstStageId + static_cast<uint32_t>(iStage); }
    NiD3DTextureEntry* AllocEntry();
    void FreeEntry(NiD3DTextureEntry* pkEntry);
    void LinkTail(NiD3DTextureEntry* pkEntry);
    void Unlink(NiD3DTextureEntry* pkEntry);
    bool Validate(NiDDImage* pkImage);
    NiD3DTextureEntry* MakeTexture(NiDDImage* pkImage, int iStage);
    NiD3DTextureEntry* TryCreate(NiDDImage* pkImage, int iStage, uint32_t uiKey,
                                 const DDSURFACEDESC2& kReduced, uint32_t uiSkip,
                                 IDirectDrawSurface7* pkSource);
    void TakeOver(NiD3DTextureEntry* pkEntry, NiDDImage* pkImage, int iStage,
                  IDirectDrawSurface7* pkSource);
    bool LoadInto(NiD3DTextureEntry* pkEntry, IDirectDrawSurface7* pkSource, uint32_t uiSkip);
    NiD3DTextureEntry* FindVictim(int iStage, uint32_t uiClass, bool bAnyUse);
    void Touch(NiD3DTextureEntry* pkEntry);
    IDirectDrawSurface7* ImageSurface(NiDDImage* pkImage);

    NiD3DTextureFormat* m_apkFormats[FORMAT_COUNT] = {};
    uint32_t m_auiSizeClass[FORMAT_COUNT] = {};
    uint8_t m_aucAvailable[FORMAT_COUNT] = {};
    NiD3DTextureEntry m_kFailed;  // sentinel of images whose texture failed
    uint32_t m_uiMaxWidth = 16384;
    uint32_t m_uiMaxHeight = 16384;
    uint32_t m_uiMipSkip = 0;
    uint32_t m_uiCached = 0;
    uint32_t m_uiFirstUses = 0;
    uint32_t m_uiCreated = 0;
    uint32_t m_uiSurfaceOps = 0;
    uint32_t m_uiStateFlags = 0;
    uint32_t m_uiFrame = 0;
    uint32_t m_uiDeviceFlags = 0;
    IDirectDraw7* m_pkDD = nullptr;
    IDirect3DDevice7* m_pkDevice = nullptr;
    bool m_bHardware = false;
    uint32_t m_uiUsers = 0;
    uint32_t m_uiFirstStageId = 0;
    uint32_t m_uiStageCount = 1;
    Stage m_akStages[2];
    bool m_bNoEviction = false;
    std::vector<std::unique_ptr<NiD3DTextureEntry[]>> m_kPools;
    NiD3DTextureEntry* m_pkFree = nullptr;
};
