#include "engine/render/d3d/NiDDImage.h"

#include <algorithm>
#include <cstring>

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiRawImageData.h"
#include "platform/d3d7/d3d.h"

NI_IMPLEMENT_CLASS(NiDDImage, NiImage)
NI_IMPLEMENT_ABSTRACT_LOADER(NiDDImage)
NI_IMPLEMENT_CLASS(NiDDBufferImage, NiDDImage)
NI_IMPLEMENT_ABSTRACT_LOADER(NiDDBufferImage)

// Defined by the texture manager: every manager frees its textures of the image.
void NiD3DPurgeImageEverywhere(NiImage* pkImage);

namespace {

NiDDImage* g_pkFirstLive = nullptr;
uint32_t g_uiLiveCount = 0;

DDSURFACEDESC2 EmptyDesc() {
    DDSURFACEDESC2 kDesc{};
    kDesc.dwSize = sizeof kDesc;
    return kDesc;
}

bool FillOne(IDirectDrawSurface7* pkSurface, const NiRawImageData* pkPixels,
             const NiD3DTextureFormat& kFormat) {
    DDSURFACEDESC2 kDesc = EmptyDesc();
    HRESULT hr;
    while ((hr = pkSurface->Lock(nullptr, &kDesc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr)) ==
           DDERR_SURFACEBUSY) {
    }
    if (FAILED(hr)) return false;
    bool bOk = kDesc.dwWidth == pkPixels->GetWidth() && kDesc.dwHeight == pkPixels->GetHeight() &&
               pkPixels->ConvertToFormat(kFormat.ToLayout(), static_cast<uint32_t>(kDesc.lPitch),
                                         kDesc.lpSurface);
    hr = pkSurface->Unlock(nullptr);
    return bOk && (SUCCEEDED(hr) || hr == DDERR_NOTLOCKED);
}

}  // namespace

bool NiFillSurface(IDirectDrawSurface7* pkSurface, const NiRawImageData* pkPixels,
                   const NiD3DTextureFormat& kFormat) {
    if (!pkSurface) {
        NiImage::SetErrorCode(NI_IMAGE_NO_SURFACE);
        return false;
    }
    if (!FillOne(pkSurface, pkPixels, kFormat)) return false;
    // Each attached level receives the previous one halved.
    NiRef<NiRawImageData> spLevel = const_cast<NiRawImageData*>(pkPixels);
    IDirectDrawSurface7* pkLevel = pkSurface;
    pkLevel->AddRef();
    for (;;) {
        DDSCAPS2 kCaps{DDSCAPS_TEXTURE | DDSCAPS_MIPMAP, 0, 0, {0}};
        IDirectDrawSurface7* pkNext = nullptr;
        if (FAILED(pkLevel->GetAttachedSurface(&kCaps, &pkNext)) || !pkNext) break;
        pkLevel->Release();
        pkLevel = pkNext;
        uint32_t uiFormat = spLevel->GetFormat() == NiRawImageData::FORMAT_PALETTIZED
                                ? NiRawImageData::FORMAT_RGB
                                : spLevel->GetFormat();
        NiRef<NiRawImageData> spHalf =
            new NiRawImageData(static_cast<NiRawImageData::Format>(uiFormat),
                               std::max(1u, spLevel->GetWidth() / 2),
                               std::max(1u, spLevel->GetHeight() / 2));
        if (!spHalf->GetPixels() || !spHalf->MakeHalfSizeOf(spLevel) ||
            !FillOne(pkLevel, spHalf, kFormat))
            break;
        spLevel = spHalf;
    }
    pkLevel->Release();
    return true;
}

NiDDImage::NiDDImage() {
    m_pkNextLive = g_pkFirstLive;
    if (g_pkFirstLive) g_pkFirstLive->m_pkPrevLive = this;
    g_pkFirstLive = this;
    ++g_uiLiveCount;
}

NiDDImage::~NiDDImage() {
    NiDDImage::ReleaseSurfaces();
    NiD3DPurgeImageEverywhere(this);
    --g_uiLiveCount;
    if (m_pkPrevLive) m_pkPrevLive->m_pkNextLive = m_pkNextLive;
    else g_pkFirstLive = m_pkNextLive;
    if (m_pkNextLive) m_pkNextLive->m_pkPrevLive = m_pkPrevLive;
}

uint32_t NiDDImage::GetLiveCount() { return g_uiLiveCount; }

void NiDDImage::RemoveStageEverywhere(uint32_t uiStageId) {
    for (NiDDImage* p = g_pkFirstLive; p; p = p->m_pkNextLive) p->SetTextureEntry(uiStageId, nullptr);
}

void NiDDImage::ReleaseSurfacesEverywhere(IDirectDraw7* pkDD) {
    for (NiDDImage* p = g_pkFirstLive; p; p = p->m_pkNextLive) p->ReleaseSurfacesOf(pkDD);
}

NiD3DTextureEntry* NiDDImage::GetTextureEntry(uint32_t uiStageId) const {
    for (const auto& kPair : m_kTextureEntries)
        if (kPair.first == uiStageId) return kPair.second;
    return nullptr;
}

void NiDDImage::SetTextureEntry(uint32_t uiStageId, NiD3DTextureEntry* pkEntry) {
    for (auto it = m_kTextureEntries.begin(); it != m_kTextureEntries.end(); ++it) {
        if (it->first != uiStageId) continue;
        if (pkEntry) it->second = pkEntry;
        else m_kTextureEntries.erase(it);
        return;
    }
    if (pkEntry) m_kTextureEntries.emplace_back(uiStageId, pkEntry);
}

bool NiDDImage::MarkChanged() {
    for (auto& kRecord : m_kSurfaces) kRecord.m_bStale = true;
    return true;
}

bool NiDDImage::ReleaseSurfaces() {
    for (auto& kRecord : m_kSurfaces) NiD3DRelease(kRecord.m_pkSurface);
    m_kSurfaces.clear();
    return true;
}

void NiDDImage::ReleaseSurfacesOf(IDirectDraw7* pkDD) {
    for (auto it = m_kSurfaces.begin(); it != m_kSurfaces.end();) {
        if (it->m_pkDD == pkDD) {
            NiD3DRelease(it->m_pkSurface);
            it = m_kSurfaces.erase(it);
        } else {
            ++it;
        }
    }
}

NiRawImageData* NiDDImage::ReadPixels() {
    if (GetFileName()) return NiImage::ReadRawImage(GetFileName());
    return GetRawData();
}

uint32_t NiDDImage::ChooseFormat(const NiRawImageData* pkPixels, bool bMipmapped,
                                 uint32_t uiPreferred, NiD3DTextureFormat* const apkTable[FORMAT_COUNT],
                                 bool bTrueColour) {
    const bool bPalettized = pkPixels->GetFormat() == NiRawImageData::FORMAT_PALETTIZED;
    if (uiPreferred < FORMAT_COUNT && apkTable[uiPreferred] &&
        !(uiPreferred == TEX_PAL8 && !bPalettized))
        return uiPreferred;
    if (bPalettized && !bMipmapped && apkTable[TEX_PAL8]) return TEX_PAL8;
    static const uint32_t s_aauiOrder[2][2][5] = {
        // 16-bit preferred: RGB, RGBA
        {{TEX_RGB565, TEX_RGB888, TEX_RGBA4444, TEX_RGBA5551, TEX_RGBA8888},
         {TEX_RGBA4444, TEX_RGBA5551, TEX_RGBA8888, TEX_RGB565, TEX_RGB888}},
        // true colour preferred
        {{TEX_RGB888, TEX_RGB565, TEX_RGBA8888, TEX_RGBA5551, TEX_RGBA4444},
         {TEX_RGBA8888, TEX_RGBA5551, TEX_RGBA4444, TEX_RGB888, TEX_RGB565}},
    };
    const bool bAlpha = pkPixels->GetFormat() == NiRawImageData::FORMAT_RGBA;
    for (uint32_t uiIndex : s_aauiOrder[bTrueColour][bAlpha])
        if (apkTable[uiIndex]) return uiIndex;
    return FORMAT_COUNT;
}

IDirectDrawSurface7* NiDDImage::MakeSurface(IDirectDraw7* pkDD, NiD3DTextureFormat* pkFormat,
                                            NiD3DTextureFormat* const* apkTable, bool bTrueColour,
                                            uint32_t* puiIndex) {
    NiRawImageData* pkPixels = ReadPixels();
    if (!pkPixels || !pkPixels->GetPixels()) {
        SetErrorCode(NI_IMAGE_UNREADABLE_FILE);
        return nullptr;
    }
    SetSize(pkPixels->GetWidth(), pkPixels->GetHeight());
    SetMipLevels(std::max(1u, MipLevelsFor(GetWidth(), GetHeight())));
    const bool bMipmapped = (GetFlags() & FLAG_MIPMAP) != 0;
    if (!pkFormat) {
        uint32_t uiIndex = ChooseFormat(pkPixels, bMipmapped, GetPrefTexFormat(), apkTable, bTrueColour);
        if (uiIndex >= FORMAT_COUNT) return nullptr;
        pkFormat = apkTable[uiIndex];
        *puiIndex = uiIndex;
    }
    if (!pkDD) {
        SetErrorCode(NI_IMAGE_NO_DEVICE);
        return nullptr;
    }
    NiD3DTextureFormat::Register(*pkFormat);
    DDSURFACEDESC2 kDesc = EmptyDesc();
    kDesc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    kDesc.dwWidth = GetWidth();
    kDesc.dwHeight = GetHeight();
    kDesc.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY;
    kDesc.ddpfPixelFormat = pkFormat->ToPixelFormat();
    if (bMipmapped && !pkFormat->m_ucPalettized) {
        kDesc.ddsCaps.dwCaps |= DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
        kDesc.dwFlags |= DDSD_MIPMAPCOUNT;
        kDesc.dwMipMapCount = GetMipLevels();
    }
    IDirectDrawSurface7* pkSurface = nullptr;
    if (FAILED(pkDD->CreateSurface(&kDesc, &pkSurface, nullptr)) || !pkSurface) {
        SetErrorCode(NI_IMAGE_SURFACE_CALL_FAILED);
        return nullptr;
    }
    if (pkFormat->m_ucPalettized && pkPixels->GetFormat() != NiRawImageData::FORMAT_PALETTIZED) {
        SetErrorCode(NI_IMAGE_PALETTE_MISMATCH);
        pkSurface->Release();
        return nullptr;
    }
    bool bOk = NiFillSurface(pkSurface, pkPixels, *pkFormat);
    if (bOk && pkFormat->m_ucPalettized) {
        PALETTEENTRY akEntries[256];
        const uint8_t* pucPal = pkPixels->GetPalette();
        for (int i = 0; i < 256; ++i)
            akEntries[i] = {pucPal[4 * i], pucPal[4 * i + 1], pucPal[4 * i + 2], 0};
        IDirectDrawPalette* pkPalette = nullptr;
        bOk = SUCCEEDED(pkDD->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, akEntries, &pkPalette,
                                            nullptr)) &&
              SUCCEEDED(pkSurface->SetPalette(pkPalette));
        if (pkPalette) pkPalette->Release();
        if (!bOk) SetErrorCode(NI_IMAGE_SURFACE_CALL_FAILED);
    }
    if (!bOk) {
        pkSurface->Release();
        return nullptr;
    }
    m_kSurfaces.push_back({pkSurface, pkFormat->m_uiId, pkDD, false});
    SetFlags(GetFlags() | FLAG_TEXTURE_MADE);
    return pkSurface;
}

bool NiDDImage::Refill(SurfaceRecord& kRecord) {
    if (!kRecord.m_bStale) return true;
    NiRawImageData* pkPixels = ReadPixels();
    if (!pkPixels || !pkPixels->GetPixels()) {
        SetErrorCode(NI_IMAGE_UNREADABLE_FILE);
        return false;
    }
    if (pkPixels->GetWidth() != GetWidth() || pkPixels->GetHeight() != GetHeight()) {
        SetErrorCode(NI_IMAGE_PIXEL_SIZE_MISMATCH);
        return false;
    }
    const NiD3DTextureFormat* pkFormat = NiD3DTextureFormat::Registered(kRecord.m_uiFormatId);
    if (!pkFormat) return false;
    const bool bPalettizedPixels = pkPixels->GetFormat() == NiRawImageData::FORMAT_PALETTIZED;
    if (pkFormat->m_ucPalettized && !bPalettizedPixels) return false;
    if (!NiFillSurface(kRecord.m_pkSurface, pkPixels, *pkFormat)) return false;
    if (pkFormat->m_ucPalettized) {
        IDirectDrawPalette* pkPalette = nullptr;
        PALETTEENTRY akEntries[256];
        const uint8_t* pucPal = pkPixels->GetPalette();
        for (int i = 0; i < 256; ++i)
            akEntries[i] = {pucPal[4 * i], pucPal[4 * i + 1], pucPal[4 * i + 2], 0};
        bool bOk = SUCCEEDED(kRecord.m_pkSurface->GetPalette(&pkPalette)) && pkPalette &&
                   SUCCEEDED(pkPalette->SetEntries(0, 0, 256, akEntries));
        if (pkPalette) pkPalette->Release();
        if (!bOk) {
            SetErrorCode(NI_IMAGE_SURFACE_CALL_FAILED);
            return false;
        }
    }
    kRecord.m_bStale = false;
    return true;
}

IDirectDrawSurface7* NiDDImage::GetSurfaceFor(IDirectDraw7* pkDD, NiD3DTextureFormat& kFormat) {
    NiD3DTextureFormat::Register(kFormat);
    if (GetFlags() & FLAG_TEXTURE_MADE) {
        for (auto& kRecord : m_kSurfaces) {
            if (kRecord.m_uiFormatId != kFormat.m_uiId || kRecord.m_pkDD != pkDD) continue;
            return Refill(kRecord) ? kRecord.m_pkSurface : nullptr;
        }
    }
    if (!GetFileName() && !GetRawData()) {
        SetErrorCode(NI_IMAGE_NO_SOURCE);
        return nullptr;
    }
    return MakeSurface(pkDD, &kFormat, nullptr, false, nullptr);
}

IDirectDrawSurface7* NiDDImage::GetSurfaceForTable(IDirectDraw7* pkDD,
                                                   NiD3DTextureFormat* const apkTable[FORMAT_COUNT],
                                                   bool bTrueColour, uint32_t& ruiIndex) {
    if (GetFlags() & FLAG_TEXTURE_MADE) {
        for (uint32_t i = 0; i < FORMAT_COUNT; ++i) {
            if (!apkTable[i]) continue;
            for (auto& kRecord : m_kSurfaces) {
                if (kRecord.m_uiFormatId != apkTable[i]->m_uiId || kRecord.m_pkDD != pkDD) continue;
                ruiIndex = i;
                return Refill(kRecord) ? kRecord.m_pkSurface : nullptr;
            }
        }
    }
    return MakeSurface(pkDD, nullptr, apkTable, bTrueColour, &ruiIndex);
}

NiDDBufferImage* NiDDBufferImage::Create(IDirectDrawSurface7* pkSurface, IDirectDraw7* pkDD) {
    if (!pkSurface) return nullptr;
    DDSURFACEDESC2 kDesc = EmptyDesc();
    if (FAILED(pkSurface->GetSurfaceDesc(&kDesc))) return nullptr;
    NiDDBufferImage* pkImage = new NiDDBufferImage;
    pkImage->SetSize(kDesc.dwWidth, kDesc.dwHeight);
    pkImage->SetMipLevels(1);
    NiD3DTextureFormat kFormat = NiD3DTextureFormat::FromPixelFormat(kDesc.ddpfPixelFormat);
    NiD3DTextureFormat::Register(kFormat);
    pkSurface->AddRef();
    pkImage->m_kSurfaces.push_back({pkSurface, kFormat.m_uiId, pkDD, false});
    pkImage->SetFlags(pkImage->GetFlags() | FLAG_TEXTURE_MADE);
    return pkImage;
}

IDirectDrawSurface7* NiDDBufferImage::GetSurface() const {
    return m_kSurfaces.empty() ? nullptr : m_kSurfaces.front().m_pkSurface;
}

bool NiDDBufferImage::ReleaseSurfaces() { return NiDDImage::ReleaseSurfaces(); }
