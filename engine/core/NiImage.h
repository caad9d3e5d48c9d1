// NiImage: the picture object that textures and texture effects hold (a file name or raw
// pixels), made through the renderer's image factory; the image system's process-wide
// state (factory, error code, defaults, renderer list, shared raw image).
#pragma once

#include <cstdint>

#include "engine/core/NiObject.h"
#include "engine/core/NiRawImageData.h"
#include "engine/core/NiRef.h"

class NiRender;
class NiImage;

// The one enumeration of the process-wide image error code: the creation functions of
// NiImage set 4, 5 and 6; the renderer's image code sets the others.
enum NiImageError : uint32_t {
    NI_IMAGE_OK = 0,
    NI_IMAGE_PALETTE_MISMATCH = 3,    // a palettized format for non-palettized pixels
    NI_IMAGE_NO_FACTORY_IMAGE = 4,    // the image factory made no image
    NI_IMAGE_NO_FILE_NAME = 5,        // no file name was given
    NI_IMAGE_NO_RAW_DATA = 6,         // no raw data was given
    NI_IMAGE_UNREADABLE_FILE = 7,     // the image file cannot be read
    NI_IMAGE_NO_SOURCE = 8,           // neither a file name nor raw data
    NI_IMAGE_SURFACE_CALL_FAILED = 11,  // a surface or palette call of the device failed
    NI_IMAGE_NO_DEVICE = 12,          // no device object to make surfaces with
    NI_IMAGE_PIXEL_SIZE_MISMATCH = 15,  // the pixel size differs from the image's
    NI_IMAGE_NO_SURFACE = 17,         // no surface to fill
};

// Makes a new, empty image of the renderer's image class, or null.
using NiImageFactory = NiImage* (*)();
// Asks a listed renderer to ready an image (the renderer's PrepareImage).
using NiImagePrepareHook = bool (*)(NiRender* pkRenderer, NiImage* pkImage);

class NiImage : public NiObject {
    NI_DECLARE_CLASS(NiImage)
    NI_DECLARE_CREATE_FUNCTION
public:
    // Preferred texture layouts.
    enum TexFormat : uint32_t {
        TEX_RGB555 = 0,
        TEX_RGB565 = 1,
        TEX_RGB888 = 2,
        TEX_RGBA5551 = 3,
        TEX_RGBA4444 = 4,
        TEX_RGBA8888 = 5,
        TEX_PAL8 = 6,
        TEX_DEFAULT = 7,
    };
    // Values of m_uiFlags.
    enum : uint32_t {
        FLAG_TEXTURE_MADE = 1,  // the renderer has made the texture
        FLAG_MIPMAP = 2,        // build mipmaps
        FLAG_SECOND_OPTION = 4,
    };
    // Values of the mipmap and second options of the creation functions.
    enum : uint32_t {
        OPTION_OFF = 0,
        OPTION_ON = 1,
        OPTION_DEFAULT = 2,  // take the global default
    };
    static constexpr float DEFAULT_IMAGE_SCALE = 128.5f;

    // No file name, no raw data, sizes and flags 0, TEX_DEFAULT, scale 128.5 and the next
    // serial number.
    NiImage();
    ~NiImage() override;

    // A new image (no reference taken) naming the file, or null: error code 5 for no
    // name, 4 when the factory made nothing; null without a factory (code unchanged) and
    // when a listed renderer refuses the image.
    static NiImage* CreateFromFile(const char* pcFileName, uint32_t uiMipmapOption,
                                   TexFormat ePrefFormat, uint32_t uiSecondOption);
    // The same for pixels in memory (error code 6 for none). The call holds a reference
    // to the raw data for its duration: raw data nobody else holds is freed on failure.
    static NiImage* CreateFromRawData(NiRawImageData* pkRaw, uint32_t uiMipmapOption,
                                      TexFormat ePrefFormat, uint32_t uiSecondOption);
    // The shared raw image filled from the file, or null. It is overwritten by the next
    // call: use its pixels at once.
    static NiRawImageData* ReadRawImage(const char* pcFileName);
    // The smaller base-2 logarithm of two non-zero powers of two; otherwise 0.
    static uint32_t MipLevelsFor(uint32_t uiWidth, uint32_t uiHeight);

    // The image factory (null until a renderer installs one).
    static void SetFactory(NiImageFactory pfnFactory);
    static NiImageFactory GetFactory();
    // The function through which listed renderers are asked to ready images (installed
    // by the renderer library); without one every renderer accepts.
    static void SetPrepareHook(NiImagePrepareHook pfnPrepare);

    // The process-wide image error code (an NiImageError value).
    static uint32_t GetErrorCode();
    static void SetErrorCode(uint32_t uiCode);
    // Global defaults of the mipmap and second options (both false at start).
    static bool GetMipmapDefault();
    static void SetMipmapDefault(bool bOn);
    static bool GetSecondOptionDefault();
    static void SetSecondOptionDefault(bool bOn);
    // Images that have a file name are written by name (fixed).
    static bool GetWriteByName() { return true; }

    // The renderer list: new images and images whose links were resolved are offered to
    // each listed renderer in order. AddRenderer appends (once); RemoveRenderer unlinks
    // (nothing when absent, also while the list is being walked); RemoveAllRenderers
    // empties the list.
    static void AddRenderer(NiRender* pkRenderer);
    static void RemoveRenderer(NiRender* pkRenderer);
    static void RemoveAllRenderers();
    static uint32_t GetRendererCount();

    // Tells a renderer's image that its pixels have changed; the base answers false.
    virtual bool MarkChanged();

    const char* GetFileName() const { return m_pURL; }
    // Stores a copy of the name (none for null).
    void SetFileName(const char* pcFileName);
    NiRawImageData* GetRawData() const { return m_spRaw; }
    void SetRawData(NiRawImageData* pkRaw) { m_spRaw = pkRaw; }
    uint32_t GetWidth() const { return m_uiWidth; }
    uint32_t GetHeight() const { return m_uiHeight; }
    void SetSize(uint32_t uiWidth, uint32_t uiHeight) {
        m_uiWidth = uiWidth;
        m_uiHeight = uiHeight;
    }
    uint32_t GetMipLevels() const { return m_uiMipLevels; }
    void SetMipLevels(uint32_t uiLevels) { m_uiMipLevels = uiLevels; }
    uint32_t GetSerialNumber() const { return m_uiSerial; }
    // Raised by whoever changes the pixels; the renderer reloads when it moved.
    uint32_t GetContentsRevision() const { return m_uiContentsRevision; }
    void BumpContentsRevision() { ++m_uiContentsRevision; }
    uint32_t GetFlags() const { return m_uiFlags; }
    void SetFlags(uint32_t uiFlags) { m_uiFlags = uiFlags; }
    TexFormat GetPrefTexFormat() const { return m_ePrefTexFormat; }
    void SetPrefTexFormat(TexFormat eFormat) { m_ePrefTexFormat = eFormat; }
    float GetImageScale() const { return m_fImageScale; }
    void SetImageScale(float fScale) { m_fImageScale = fScale; }

    // No copies: CreateCopy answers null.
    NiObject* CreateCopy() override;
    // Record: external byte, then the file name (external) or the raw data link, the
    // preferred format and (from version 3.04 on) the image scale.
    void ReadFromStream(NiStream& kStream) override;
    void ResolveLinks(NiStream& kStream) override;
    bool CollectForWrite(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    // Raw data equal (or both none), else file names equal; preferred formats and scales.
    // Sizes, mip levels, flags and the contents revision are not compared.
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

private:
    // Offers the image to each listed renderer until one refuses; true when none did.
    bool OfferToRenderers();
    // Sets the flag values of the mipmap and second options.
    void ApplyOptions(uint32_t uiMipmapOption, uint32_t uiSecondOption);

    char* m_pURL = nullptr;
    NiRef<NiRawImageData> m_spRaw;
    uint32_t m_uiWidth = 0;
    uint32_t m_uiHeight = 0;
    uint32_t m_uiMipLevels = 0;
    uint32_t m_uiSerial = 0;
    uint32_t m_uiContentsRevision = 0;
    uint32_t m_uiFlags = 0;
    TexFormat m_ePrefTexFormat = TEX_DEFAULT;
    float m_fImageScale = DEFAULT_IMAGE_SCALE;
};

// "%s = TEX_RGB555" ... "%s = TEX_DEFAULT"; "%s = TEX_UNKNOWN(<n>)" outside 0..7.
char* NiDebugLineTexFormat(const char* pcName, uint32_t uiFormat);
