// NiDDImage: the renderer's kind of image. It hands out system-memory surfaces holding its
// pixels in a chosen pixel format, one per (format, DirectDraw object), refilled when the
// pixels changed; the texture manager builds textures from them. NiDDBufferImage wraps an
// existing surface (a front or back buffer) as an image.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/NiImage.h"
#include "engine/render/d3d/NiD3DCommon.h"

struct IDirectDraw7;
struct IDirectDrawSurface7;
struct NiD3DTextureEntry;

class NiDDImage : public NiImage {
    NI_DECLARE_CLASS(NiDDImage)
public:
    // Texture formats of the table given to GetSurfaceForTable (the same numbering as the
    // preferred texture format).
    static constexpr uint32_t FORMAT_COUNT = 7;

    NiDDImage();
    ~NiDDImage() override;

    // The factory the renderer installs.
    static NiImage* Create() { return new NiDDImage; }

    // The surface for exactly this format on this DirectDraw object (made or refilled as
    // needed), or null with the image error code set.
    IDirectDrawSurface7* GetSurfaceFor(IDirectDraw7* pkDD, NiD3DTextureFormat& kFormat);
    // A surface in one of the table's formats (null entries are missing formats): an
    // existing one of the first format that has one, else a new one in the format chosen
    // for the pixels. ruiIndex receives the table index used.
    IDirectDrawSurface7* GetSurfaceForTable(IDirectDraw7* pkDD,
                                            NiD3DTextureFormat* const apkTable[FORMAT_COUNT],
                                            bool bTrueColour, uint32_t& ruiIndex);
    // The pixels changed: every surface is refilled at its next request.
    bool MarkChanged() override;
    // Releases every surface (all DirectDraw objects, or only pkDD's).
    virtual bool ReleaseSurfaces();
    void ReleaseSurfacesOf(IDirectDraw7* pkDD);

    // Surfaces the image holds (all DirectDraw objects).
    uint32_t GetSurfaceCount() const { return static_cast<uint32_t>(m_kSurfaces.size()); }

    // Texture entries that texture managers keep per stage id.
    NiD3DTextureEntry* GetTextureEntry(uint32_t uiStageId) const;
    void SetTextureEntry(uint32_t uiStageId, NiD3DTextureEntry* pkEntry);

    // Every live image forgets its entry of that stage id.
    static void RemoveStageEverywhere(uint32_t uiStageId);
    // Every live image releases its surfaces of that DirectDraw object, when that object
    // is destroyed. Only that object's: releasing every surface of every image would also
    // take the front and back buffers that another live device's buffer images wrap, and
    // those images could then no longer be read or copied.
    static void ReleaseSurfacesEverywhere(IDirectDraw7* pkDD);
    static uint32_t GetLiveCount();

    // Which table index the pixels' kind chooses (no surface made); FORMAT_COUNT for none.
    static uint32_t ChooseFormat(const NiRawImageData* pkPixels, bool bMipmapped,
                                 uint32_t uiPreferred, NiD3DTextureFormat* const apkTable[FORMAT_COUNT],
                                 bool bTrueColour);

protected:
    struct SurfaceRecord {
        IDirectDrawSurface7* m_pkSurface = nullptr;  // counted
        uint32_t m_uiFormatId = 0;
        IDirectDraw7* m_pkDD = nullptr;
        bool m_bStale = false;
    };
    std::vector<SurfaceRecord> m_kSurfaces;

private:
    IDirectDrawSurface7* MakeSurface(IDirectDraw7* pkDD, NiD3DTextureFormat* pkFormat,
                                     NiD3DTextureFormat* const* apkTable, bool bTrueColour,
                                     uint32_t* puiIndex);
    bool Refill(SurfaceRecord& kRecord);
    NiRawImageData* ReadPixels();

    std::vector<std::pair<uint32_t, NiD3DTextureEntry*>> m_kTextureEntries;
    NiDDImage* m_pkNextLive = nullptr;
    NiDDImage* m_pkPrevLive = nullptr;
};

class NiDDBufferImage : public NiDDImage {
    NI_DECLARE_CLASS(NiDDBufferImage)
public:
    // An image of the surface (one more reference), or null for no surface or a surface
    // whose description cannot be read. Size from the surface, one mip level.
    static NiDDBufferImage* Create(IDirectDrawSurface7* pkSurface, IDirectDraw7* pkDD);
    // The wrapped surface, or null once released.
    IDirectDrawSurface7* GetSurface() const;
    bool ReleaseSurfaces() override;
};

// Fills a surface (and its attached mip levels, each the previous one halved) with the
// pixels converted into the format. False when a lock fails or the sizes differ.
bool NiFillSurface(IDirectDrawSurface7* pkSurface, const NiRawImageData* pkPixels,
                   const NiD3DTextureFormat& kFormat);
