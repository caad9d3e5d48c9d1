#include "engine/render/d3d/NiD3DTextureManager.h"

#include <algorithm>
#include <map>

#include "engine/render/d3d/NiDDImage.h"

namespace {

std::vector<NiD3DTextureManager*>& Managers() {
    static std::vector<NiD3DTextureManager*> s_kList;
    return s_kList;
}
// Managers by DirectDraw object: one map for hardware devices, one for the others.
std::map<IDirectDraw7*, NiD3DTextureManager*>& Map(bool bHardware) {
    static std::map<IDirectDraw7*, NiD3DTextureManager*> s_akMaps[2];
    return s_akMaps[bHardware ? 1 : 0];
}
uint32_t g_uiNextStageId = 1;

DDSURFACEDESC2 EmptyDesc() {
    DDSURFACEDESC2 kDesc{};
    kDesc.dwSize = sizeof kDesc;
    return kDesc;
}

uint32_t Log2(uint32_t v) {
    uint32_t n = 0;
    while (v > 1) {
        v >>= 1;
        ++n;
    }
    return n;
}

bool IsPowerOfTwo(uint32_t v) { return v && !(v & (v - 1)); }

// The layouts the seven slots look for: bits per pixel, palettised, alpha pixels, and the
// bit counts of red, green, blue and alpha.
struct SlotLayout {
    uint32_t m_uiBits;
    bool m_bPalettized;
    bool m_bAlpha;
    uint8_t m_aucBits[4];
};
constexpr SlotLayout kSlots[7] = {
    {16, false, false, {5, 5, 5, 0}}, {16, false, false, {5, 6, 5, 0}},
    {32, false, false, {8, 8, 8, 0}}, {16, false, true, {5, 5, 5, 1}},
    {16, false, true, {4, 4, 4, 4}},  {32, false, true, {8, 8, 8, 8}},
    {8, true, false, {0, 0, 0, 0}},
};

struct QueryContext {
    uint32_t m_uiSlot;
    bool m_bFound;
    DDPIXELFORMAT m_kFormat;
};

HRESULT MatchFormat(LPDDPIXELFORMAT pkFormat, LPVOID pvContext) {
    auto* pkCtx = static_cast<QueryContext*>(pvContext);
    const SlotLayout& kSlot = kSlots[pkCtx->m_uiSlot];
    const bool bPal = (pkFormat->dwFlags & DDPF_PALETTEINDEXED8) != 0;
    const bool bAlpha = (pkFormat->dwFlags & DDPF_ALPHAPIXELS) != 0;
    if (bPal != kSlot.m_bPalettized || bAlpha != kSlot.m_bAlpha) return D3DENUMRET_OK;
    if (!bPal) {
        if (!(pkFormat->dwFlags & DDPF_RGB) || pkFormat->dwRGBBitCount != kSlot.m_uiBits)
            return D3DENUMRET_OK;
        NiD3DTextureFormat kFormat = NiD3DTextureFormat::FromPixelFormat(*pkFormat);
        for (int i = 0; i < 4; ++i)
            if (kFormat.m_aucBits[i] != kSlot.m_aucBits[i]) return D3DENUMRET_OK;
    }
    pkCtx->m_bFound = true;
    pkCtx->m_kFormat = *pkFormat;
    return D3DENUMRET_CANCEL;
}

}  // namespace

void NiD3DPurgeImageEverywhere(NiImage* pkImage) { NiD3DTextureManager::PurgeImageEverywhere(pkImage); }

void NiD3DTextureManager::PurgeImageEverywhere(NiImage* pkImage) {
    for (NiD3DTextureManager* pkManager : Managers()) pkManager->Purge(pkImage, true, -1);
}

uint32_t NiD3DTextureManager::MakeKey(uint32_t uiWidth, uint32_t uiHeight, bool bMipmaps,
                                      uint32_t uiFormat, uint32_t uiSizeClass) {
    const uint32_t uiLogW = Log2(uiWidth), uiLogH = Log2(uiHeight);
    const int iDiff = static_cast<int>(uiLogW) - static_cast<int>(uiLogH);
    const uint32_t uiAspect = iDiff < -3 ? 0 : iDiff >= 3 ? 7 : static_cast<uint32_t>(iDiff + 4);
    const int iClass = static_cast<int>(uiLogW + uiLogH + uiSizeClass) - 8;
    const uint32_t uiClass = static_cast<uint32_t>(std::clamp(iClass, 0, 15));
    return (uiLogH & 15) | (uiLogW & 15) << 4 | (bMipmaps ? 1u : 0u) << 8 | ((uiFormat + 1) & 7) << 9 |
           uiAspect << 12 | uiClass << 15;
}

NiD3DTextureManager* NiD3DTextureManager::Acquire(bool bMultitexture, bool bTrueColour,
                                                  IDirectDraw7* pkDD, IDirect3DDevice7* pkDevice,
                                                  const D3DDEVICEDESC7& kDesc, bool bHardware) {
    auto& kMap = Map(bHardware);
    NiD3DTextureManager* pkManager = nullptr;
    if (auto it = kMap.find(pkDD); it != kMap.end()) {
        pkManager = it->second;
    } else {
        pkManager = Create(bMultitexture, bTrueColour, pkDD, pkDevice, kDesc, bHardware);
        if (!pkManager) return nullptr;
        kMap[pkDD] = pkManager;
    }
    ++pkManager->m_uiUsers;
    pkManager->Purge(nullptr, true, -1);
    return pkManager;
}

NiD3DTextureManager* NiD3DTextureManager::Create(bool bMultitexture, bool bTrueColour,
                                                 IDirectDraw7* pkDD, IDirect3DDevice7* pkDevice,
                                                 const D3DDEVICEDESC7& kDesc, bool bHardware) {
    NiD3DInfo("(Creation): Attempting to create texture manager");
    auto* pkManager = new NiD3DTextureManager;
    pkManager->m_uiFirstStageId = g_uiNextStageId;
    g_uiNextStageId += 2;
    pkManager->m_pkDD = pkDD;
    pkDD->AddRef();
    pkManager->m_pkDevice = pkDevice;
    pkDevice->AddRef();
    pkManager->m_bHardware = bHardware;
    pkManager->m_uiMaxWidth = kDesc.dwMaxTextureWidth;
    pkManager->m_uiMaxHeight = kDesc.dwMaxTextureHeight;
    if (kDesc.dwDevCaps & D3DDEVCAPS_TEXTUREVIDEOMEMORY) pkManager->m_uiDeviceFlags |= DEVICE_VIDEO_MEMORY;
    if (kDesc.dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_SQUAREONLY)
        pkManager->m_uiDeviceFlags |= DEVICE_SQUARE_ONLY;
    if (bTrueColour) pkManager->m_uiDeviceFlags |= DEVICE_TRUE_COLOUR;
    Managers().push_back(pkManager);
    if (!pkManager->QueryFormats()) {
        delete pkManager;
        return nullptr;
    }
    if ((kDesc.dwDevCaps & D3DDEVCAPS_SEPARATETEXTUREMEMORIES) && bMultitexture)
        pkManager->m_uiStageCount = 2;
    NiD3DInfo("(Creation): Texture manager creation succeeded");
    return pkManager;
}

bool NiD3DTextureManager::QueryFormats() {
    static const uint32_t s_auiOrder[7] = {4, 5, 3, 0, 1, 2, 6};
    bool bAny = false;
    for (uint32_t uiSlot : s_auiOrder) {
        QueryContext kCtx{uiSlot, false, {}};
        if (FAILED(m_pkDevice->EnumTextureFormats(&MatchFormat, &kCtx))) {
            NiD3DError("Creation failed: Texture format query failed");
            return false;
        }
        if (!kCtx.m_bFound) continue;
        auto* pkFormat = new NiD3DTextureFormat(NiD3DTextureFormat::FromPixelFormat(kCtx.m_kFormat));
        pkFormat->m_uiWord = uiSlot;
        NiD3DTextureFormat::Register(*pkFormat);
        m_apkFormats[uiSlot] = pkFormat;
        m_auiSizeClass[uiSlot] = pkFormat->m_ucBitsPerPixel == 8 ? 0 : pkFormat->m_ucBitsPerPixel == 16 ? 1 : 2;
        m_aucAvailable[uiSlot] = 1;
        bAny = true;
    }
    return bAny;
}

void NiD3DTextureManager::Release() {
    if (--m_uiUsers == 0) delete this;
    else Purge(nullptr, true, -1);
}

NiD3DTextureManager::~NiD3DTextureManager() {
    NiDDImage::RemoveStageEverywhere(StageId(0));
    NiDDImage::RemoveStageEverywhere(StageId(1));
    // Entries of both stages, pinned ones too.
    for (uint32_t s = 0; s < m_uiStageCount; ++s) Purge(nullptr, true, static_cast<int>(s));
    auto& kList = Managers();
    kList.erase(std::remove(kList.begin(), kList.end(), this), kList.end());
    for (bool bHardware : {false, true}) {
        auto& kMap = Map(bHardware);
        for (auto it = kMap.begin(); it != kMap.end();)
            it = it->second == this ? kMap.erase(it) : std::next(it);
    }
    for (auto*& pkFormat : m_apkFormats) {
        delete pkFormat;
        pkFormat = nullptr;
    }
    NiD3DRelease(m_pkDevice);
    NiD3DRelease(m_pkDD);
}

uint32_t NiD3DTextureManager::BeginFrame() {
    ++m_uiFrame;
    m_uiStateFlags = STATE_FRAME;
    m_uiFirstUses = m_uiCreated = m_uiSurfaceOps = 0;
    return 0;
}

void NiD3DTextureManager::GetCounters(uint32_t auiCounters[4]) const {
    auiCounters[0] = m_uiCached;
    auiCounters[1] = m_uiFirstUses;
    auiCounters[2] = m_uiCreated;
    auiCounters[3] = m_uiSurfaceOps;
}

IDirectDrawSurface7* NiD3DTextureManager::ImageSurface(NiDDImage* pkImage) {
    uint32_t uiIndex = NO_FORMAT;
    return pkImage->GetSurfaceForTable(m_pkDD, m_apkFormats,
                                       (m_uiDeviceFlags & DEVICE_TRUE_COLOUR) != 0, uiIndex);
}

uint32_t NiD3DTextureManager::GetImageFormatIndex(NiImage* pkImage) {
    auto* pkDD = NiCastTo<NiDDImage>(pkImage);
    if (!pkDD) return NO_FORMAT;
    uint32_t uiIndex = NO_FORMAT;
    if (!pkDD->GetSurfaceForTable(m_pkDD, m_apkFormats, (m_uiDeviceFlags & DEVICE_TRUE_COLOUR) != 0,
                                  uiIndex))
        return NO_FORMAT;
    return uiIndex;
}

bool NiD3DTextureManager::PrepareImage(NiImage* pkImage) {
    auto* pkDD = NiCastTo<NiDDImage>(pkImage);
    return pkDD && ImageSurface(pkDD) != nullptr;
}

bool NiD3DTextureManager::ComputeKey(NiDDImage* pkImage, uint32_t& ruiKey, DDSURFACEDESC2* pkReduced,
                                     uint32_t* puiSkip) {
    uint32_t uiIndex = NO_FORMAT;
    IDirectDrawSurface7* pkSurface = pkImage->GetSurfaceForTable(
        m_pkDD, m_apkFormats, (m_uiDeviceFlags & DEVICE_TRUE_COLOUR) != 0, uiIndex);
    if (!pkSurface || uiIndex >= FORMAT_COUNT) return false;
    DDSURFACEDESC2 kDesc = EmptyDesc();
    if (FAILED(pkSurface->GetSurfaceDesc(&kDesc))) {
        NiD3DError("(TexDebug): Texture surface get description failed");
        return false;
    }
    uint32_t s = m_uiMipSkip;
    while (m_uiMaxWidth && s < 31 && m_uiMaxWidth < (kDesc.dwWidth >> s)) ++s;
    while (m_uiMaxHeight && s < 31 && m_uiMaxHeight < (kDesc.dwHeight >> s)) ++s;
    uint32_t uiCount = std::max<DWORD>(1, kDesc.dwMipMapCount);
    s = std::min(s, uiCount - 1);
    kDesc.dwMipMapCount = uiCount - s;
    kDesc.dwWidth >>= s;
    kDesc.dwHeight >>= s;
    if ((m_uiDeviceFlags & DEVICE_SQUARE_ONLY) && kDesc.dwWidth != kDesc.dwHeight) {
        NiD3DError("(TexDebug): Non-square texture cannot be loaded to this hardware");
        return false;
    }
    const bool bMipmaps = (kDesc.ddsCaps.dwCaps & DDSCAPS_MIPMAP) != 0;
    ruiKey = MakeKey(kDesc.dwWidth, kDesc.dwHeight, bMipmaps, uiIndex, m_auiSizeClass[uiIndex]);
    if (pkReduced) *pkReduced = kDesc;
    if (puiSkip) *puiSkip = s;
    return true;
}

bool NiD3DTextureManager::Validate(NiDDImage* pkImage) {
    if (pkImage->GetWidth() == 0 && !ImageSurface(pkImage)) {
        const uint32_t uiCode = NiImage::GetErrorCode();
        if (uiCode == 5 || uiCode == 7)
            NiD3DError("(TexDebug): Create Texture failed: image file not found or of invalid format");
        else
            NiD3DError("(TexDebug): Create Texture failed: image get failed (possible DirectDraw error)");
        return false;
    }
    return IsPowerOfTwo(pkImage->GetWidth()) && IsPowerOfTwo(pkImage->GetHeight());
}

NiD3DTextureEntry* NiD3DTextureManager::AllocEntry() {
    if (!m_pkFree) {
        m_kPools.emplace_back(new NiD3DTextureEntry[32]);
        for (int i = 31; i >= 0; --i) {
            m_kPools.back()[i].m_pkNext = m_pkFree;
            m_pkFree = &m_kPools.back()[i];
        }
    }
    NiD3DTextureEntry* pkEntry = m_pkFree;
    m_pkFree = pkEntry->m_pkNext;
    *pkEntry = NiD3DTextureEntry{};
    return pkEntry;
}

void NiD3DTextureManager::LinkTail(NiD3DTextureEntry* pkEntry) {
    Stage& kStage = m_akStages[pkEntry->m_uiStage];
    const uint32_t uiBucket = (pkEntry->m_uiKey >> 11) & 255;
    pkEntry->m_pkNext = nullptr;
    pkEntry->m_pkPrev = kStage.m_apkTail[uiBucket];
    if (pkEntry->m_pkPrev) pkEntry->m_pkPrev->m_pkNext = pkEntry;
    else kStage.m_apkHead[uiBucket] = pkEntry;
    kStage.m_apkTail[uiBucket] = pkEntry;
    ++kStage.m_auiClassCount[uiBucket >> 4];
    ++m_uiCached;
}

void NiD3DTextureManager::Unlink(NiD3DTextureEntry* pkEntry) {
    Stage& kStage = m_akStages[pkEntry->m_uiStage];
    if (pkEntry->m_uiFlags & NiD3DTextureEntry::FLAG_PINNED) {
        if (pkEntry->m_pkPrev) pkEntry->m_pkPrev->m_pkNext = pkEntry->m_pkNext;
        else kStage.m_pkPinned = pkEntry->m_pkNext;
        if (pkEntry->m_pkNext) pkEntry->m_pkNext->m_pkPrev = pkEntry->m_pkPrev;
    } else {
        const uint32_t uiBucket = (pkEntry->m_uiKey >> 11) & 255;
        if (pkEntry->m_pkPrev) pkEntry->m_pkPrev->m_pkNext = pkEntry->m_pkNext;
        else kStage.m_apkHead[uiBucket] = pkEntry->m_pkNext;
        if (pkEntry->m_pkNext) pkEntry->m_pkNext->m_pkPrev = pkEntry->m_pkPrev;
        else kStage.m_apkTail[uiBucket] = pkEntry->m_pkPrev;
        --kStage.m_auiClassCount[uiBucket >> 4];
        --m_uiCached;
    }
    pkEntry->m_pkNext = pkEntry->m_pkPrev = nullptr;
}

void NiD3DTextureManager::FreeEntry(NiD3DTextureEntry* pkEntry) {
    if (pkEntry->m_pkImage &&
        pkEntry->m_pkImage->GetTextureEntry(StageId(static_cast<int>(pkEntry->m_uiStage))) == pkEntry)
        pkEntry->m_pkImage->SetTextureEntry(StageId(static_cast<int>(pkEntry->m_uiStage)), nullptr);
    m_akStages[pkEntry->m_uiStage].m_uiBytes -= pkEntry->m_uiBytes;
    NiD3DRelease(pkEntry->m_pkSurface);
    Unlink(pkEntry);
    *pkEntry = NiD3DTextureEntry{};
    pkEntry->m_pkNext = m_pkFree;
    m_pkFree = pkEntry;
    ++m_uiSurfaceOps;
}

void NiD3DTextureManager::Touch(NiD3DTextureEntry* pkEntry) {
    if (pkEntry->m_uiFlags & NiD3DTextureEntry::FLAG_PINNED) return;
    Unlink(pkEntry);
    LinkTail(pkEntry);
}

bool NiD3DTextureManager::LoadInto(NiD3DTextureEntry* pkEntry, IDirectDrawSurface7* pkSource,
                                   uint32_t uiSkip) {
    // The texture's top level is the source's level uiSkip.
    IDirectDrawSurface7* pkLevel = pkSource;
    pkLevel->AddRef();
    for (uint32_t i = 0; i < uiSkip; ++i) {
        DDSCAPS2 kCaps{DDSCAPS_TEXTURE | DDSCAPS_MIPMAP, 0, 0, {0}};
        IDirectDrawSurface7* pkNext = nullptr;
        if (FAILED(pkLevel->GetAttachedSurface(&kCaps, &pkNext)) || !pkNext) break;
        pkLevel->Release();
        pkLevel = pkNext;
    }
    const bool bOk = SUCCEEDED(m_pkDevice->Load(pkEntry->m_pkSurface, nullptr, pkLevel, nullptr, 0));
    pkLevel->Release();
    return bOk;
}

NiD3DTextureEntry* NiD3DTextureManager::TryCreate(NiDDImage* pkImage, int iStage, uint32_t uiKey,
                                                  const DDSURFACEDESC2& kReduced, uint32_t uiSkip,
                                                  IDirectDrawSurface7* pkSource) {
    DDSURFACEDESC2 kDesc = EmptyDesc();
    kDesc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    kDesc.ddsCaps.dwCaps = DDSCAPS_TEXTURE | ((m_uiDeviceFlags & DEVICE_VIDEO_MEMORY)
                                                  ? DDSCAPS_VIDEOMEMORY
                                                  : DDSCAPS_SYSTEMMEMORY);
    const bool bMipmaps = (uiKey >> 8) & 1;
    if (bMipmaps) {
        kDesc.ddsCaps.dwCaps |= DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
        kDesc.dwFlags |= DDSD_MIPMAPCOUNT;
        kDesc.dwMipMapCount = kReduced.dwMipMapCount;
    }
    kDesc.dwWidth = kReduced.dwWidth;
    kDesc.dwHeight = kReduced.dwHeight;
    kDesc.ddpfPixelFormat = kReduced.ddpfPixelFormat;
    if (m_uiStageCount > 1) {
        kDesc.dwFlags |= DDSD_TEXTURESTAGE;
        kDesc.dwTextureStage = static_cast<DWORD>(iStage);
    }
    IDirectDrawSurface7* pkSurface = nullptr;
    if (FAILED(m_pkDD->CreateSurface(&kDesc, &pkSurface, nullptr)) || !pkSurface) return nullptr;
    NiD3DTextureEntry* pkEntry = AllocEntry();
    pkEntry->m_pkSurface = pkSurface;
    pkEntry->m_uiStage = static_cast<uint32_t>(iStage);
    pkEntry->m_uiKey = uiKey;
    pkEntry->m_pkImage = pkImage;
    pkEntry->m_uiImageSerial = pkImage->GetSerialNumber();
    pkEntry->m_uiRevision = pkImage->GetContentsRevision();
    if (bMipmaps) pkEntry->m_uiFlags |= NiD3DTextureEntry::FLAG_MIPMAPS;
    if (kReduced.ddpfPixelFormat.dwFlags & DDPF_ALPHAPIXELS) pkEntry->m_uiFlags |= NiD3DTextureEntry::FLAG_ALPHA;
    pkImage->SetTextureEntry(StageId(iStage), pkEntry);
    LinkTail(pkEntry);
    if (kReduced.ddpfPixelFormat.dwFlags & DDPF_PALETTEINDEXED8) {
        IDirectDrawPalette* pkPalette = nullptr;
        if (SUCCEEDED(pkSource->GetPalette(&pkPalette)) && pkPalette) {
            pkSurface->SetPalette(pkPalette);
            pkPalette->Release();
        }
    }
    DDCOLORKEY kKey{0, 0};
    if (FAILED(pkSurface->SetColorKey(DDCKEY_SRCBLT, &kKey))) {
        FreeEntry(pkEntry);
        return nullptr;
    }
    LoadInto(pkEntry, pkSource, uiSkip);
    pkEntry->m_uiBytes = kReduced.ddpfPixelFormat.dwRGBBitCount / 8 * kDesc.dwWidth * kDesc.dwHeight;
    m_akStages[iStage].m_uiBytes += pkEntry->m_uiBytes;
    return pkEntry;
}

void NiD3DTextureManager::TakeOver(NiD3DTextureEntry* pkEntry, NiDDImage* pkImage, int iStage,
                                   IDirectDrawSurface7* pkSource) {
    const uint32_t uiId = StageId(iStage);
    if (pkEntry->m_pkImage && pkEntry->m_pkImage->GetTextureEntry(uiId) == pkEntry)
        pkEntry->m_pkImage->SetTextureEntry(uiId, nullptr);
    pkEntry->m_pkImage = pkImage;
    pkEntry->m_uiImageSerial = pkImage->GetSerialNumber();
    pkEntry->m_uiRevision = pkImage->GetContentsRevision();
    pkImage->SetTextureEntry(uiId, pkEntry);
    uint32_t uiKey = 0, uiSkip = 0;
    DDSURFACEDESC2 kReduced;
    ComputeKey(pkImage, uiKey, &kReduced, &uiSkip);
    LoadInto(pkEntry, pkSource, uiSkip);
    ++m_uiSurfaceOps;
    Touch(pkEntry);
}

NiD3DTextureEntry* NiD3DTextureManager::FindVictim(int iStage, uint32_t uiClass, bool bAnyUse) {
    Stage& kStage = m_akStages[iStage];
    auto kScan = [&](uint32_t uiHigh, uint32_t uiLow) -> NiD3DTextureEntry* {
        NiD3DTextureEntry* pkBest = nullptr;
        for (int c = static_cast<int>(uiHigh); c >= static_cast<int>(uiLow); --c) {
            if (!kStage.m_auiClassCount[c]) continue;
            for (uint32_t b = 0; b < 16; ++b) {
                NiD3DTextureEntry* pkHead = kStage.m_apkHead[(static_cast<uint32_t>(c) << 4) | b];
                if (!pkHead || (!bAnyUse && pkHead->m_uiLastUse >= m_uiFrame)) continue;
                if (!pkBest || pkHead->m_uiLastUse < pkBest->m_uiLastUse) pkBest = pkHead;
            }
        }
        return pkBest;
    };
    if (NiD3DTextureEntry* pkVictim = kScan(15, uiClass)) return pkVictim;
    for (int c = static_cast<int>(uiClass) - 1; c >= 0; --c) {
        if (!kStage.m_auiClassCount[c]) continue;
        if (NiD3DTextureEntry* pkVictim = kScan(static_cast<uint32_t>(c), static_cast<uint32_t>(c)))
            return pkVictim;
    }
    return nullptr;
}

NiD3DTextureEntry* NiD3DTextureManager::MakeTexture(NiDDImage* pkImage, int iStage) {
    uint32_t uiKey = 0, uiSkip = 0;
    DDSURFACEDESC2 kReduced;
    if (!ComputeKey(pkImage, uiKey, &kReduced, &uiSkip)) return nullptr;
    IDirectDrawSurface7* pkSource = ImageSurface(pkImage);
    if (!pkSource) return nullptr;
    NiD3DTextureEntry* pkEntry = TryCreate(pkImage, iStage, uiKey, kReduced, uiSkip, pkSource);
    if (!pkEntry && m_bNoEviction) return nullptr;
    if (!pkEntry) {
        // A cached surface of exactly this key.
        NiD3DTextureEntry* pkSame = nullptr;
        for (NiD3DTextureEntry* p = m_akStages[iStage].m_apkHead[(uiKey >> 11) & 255]; p; p = p->m_pkNext)
            if (p->m_uiKey == uiKey) {
                pkSame = p;
                break;
            }
        if (pkSame && pkSame->m_uiLastUse < m_uiFrame) {
            TakeOver(pkSame, pkImage, iStage, pkSource);
            m_uiStateFlags |= STATE_RECYCLED_IDLE;
            pkEntry = pkSame;
        }
        const uint32_t uiClass = (uiKey >> 15) & 15;
        while (!pkEntry) {
            NiD3DTextureEntry* pkVictim = FindVictim(iStage, uiClass, false);
            if (!pkVictim) break;
            FreeEntry(pkVictim);
            pkEntry = TryCreate(pkImage, iStage, uiKey, kReduced, uiSkip, pkSource);
            if (pkEntry) m_uiStateFlags |= STATE_EVICTED_IDLE;
        }
        if (!pkEntry && pkSame) {
            TakeOver(pkSame, pkImage, iStage, pkSource);
            m_uiStateFlags |= STATE_RECYCLED_IN_USE;
            pkEntry = pkSame;
        }
        if (!pkEntry) {
            m_uiStateFlags |= STATE_EVICTED_IN_USE;
            while (!pkEntry) {
                NiD3DTextureEntry* pkVictim = FindVictim(iStage, uiClass, true);
                if (!pkVictim) break;
                FreeEntry(pkVictim);
                pkEntry = TryCreate(pkImage, iStage, uiKey, kReduced, uiSkip, pkSource);
            }
            if (!pkEntry) {
                m_uiStateFlags |= STATE_FAILED;
                return nullptr;
            }
        }
    }
    ++m_uiCreated;
    ++m_uiSurfaceOps;
    return pkEntry;
}

int NiD3DTextureManager::ChooseStage(NiDDImage* pkImage, int iStage) const {
    if (m_uiStageCount < 2) return 0;
    if (iStage == 0 || iStage == 1) return iStage;
    if (pkImage->GetTextureEntry(StageId(0))) return 0;
    if (pkImage->GetTextureEntry(StageId(1))) return 1;
    return m_akStages[0].m_uiBytes < m_akStages[1].m_uiBytes ? 0 : 1;
}

bool NiD3DTextureManager::GetTexture(int iStage, NiImage* pkImage, NiRef<NiImage>& rspSlot,
                                     IDirectDrawSurface7*& rpkSurface, bool& rbChanged,
                                     bool& rbMipmaps) {
    NiImage* pkOld = rspSlot;
    rbChanged = (!pkOld) != (!pkImage) ||
                (pkOld && pkImage && pkOld->GetSerialNumber() != pkImage->GetSerialNumber());
    rspSlot = pkImage;
    rpkSurface = nullptr;
    rbMipmaps = false;
    if (!pkImage) return true;
    if (pkImage->GetTypeRecord() == &NiDDBufferImage::ms_kTypeRecord) {
        rpkSurface = static_cast<NiDDBufferImage*>(pkImage)->GetSurface();
        return rpkSurface != nullptr;
    }
    auto* pkDD = NiCastTo<NiDDImage>(pkImage);
    if (!pkDD) return false;
    const int iUse = ChooseStage(pkDD, iStage);
    const uint32_t uiId = StageId(iUse);
    NiD3DTextureEntry* pkEntry = pkDD->GetTextureEntry(uiId);
    if (pkEntry == &m_kFailed) return false;
    if (!pkEntry) {
        if (!Validate(pkDD)) {
            pkDD->SetTextureEntry(uiId, &m_kFailed);
            return false;
        }
        pkEntry = MakeTexture(pkDD, iUse);
        if (!pkEntry) return false;
        rbChanged = true;
    } else if (pkEntry->m_uiImageSerial == pkDD->GetSerialNumber() && pkEntry->m_pkImage == pkDD) {
        if (pkEntry->m_uiRevision != pkDD->GetContentsRevision()) {
            uint32_t uiKey = 0, uiSkip = 0;
            DDSURFACEDESC2 kReduced;
            IDirectDrawSurface7* pkSource = ImageSurface(pkDD);
            if (!pkSource || !ComputeKey(pkDD, uiKey, &kReduced, &uiSkip)) return false;
            if (uiKey == pkEntry->m_uiKey) {
                LoadInto(pkEntry, pkSource, uiSkip);
                pkEntry->m_uiRevision = pkDD->GetContentsRevision();
            } else {
                const bool bPinned = (pkEntry->m_uiFlags & NiD3DTextureEntry::FLAG_PINNED) != 0;
                FreeEntry(pkEntry);
                pkEntry = MakeTexture(pkDD, iUse);
                if (!pkEntry) return false;
                if (bPinned) {
                    Unlink(pkEntry);
                    pkEntry->m_uiFlags |= NiD3DTextureEntry::FLAG_PINNED;
                    pkEntry->m_pkNext = m_akStages[iUse].m_pkPinned;
                    if (pkEntry->m_pkNext) pkEntry->m_pkNext->m_pkPrev = pkEntry;
                    m_akStages[iUse].m_pkPinned = pkEntry;
                }
                rbChanged = true;
            }
        }
        Touch(pkEntry);
    } else {
        pkDD->SetTextureEntry(uiId, nullptr);
        pkEntry = MakeTexture(pkDD, iUse);
        if (!pkEntry) return false;
        rbChanged = true;
    }
    if (pkEntry->m_uiLastUse < m_uiFrame) ++m_uiFirstUses;
    pkEntry->m_uiLastUse = m_uiFrame;
    rbMipmaps = (pkEntry->m_uiFlags & NiD3DTextureEntry::FLAG_MIPMAPS) != 0;
    rpkSurface = pkEntry->m_pkSurface;
    return true;
}

bool NiD3DTextureManager::Precache(NiImage* pkImage, bool bAllowEviction, bool bPin, int iStage) {
    auto* pkDD = NiCastTo<NiDDImage>(pkImage);
    if (!pkDD) return false;
    const int iUse = ChooseStage(pkDD, iStage);
    const uint32_t uiId = StageId(iUse);
    m_bNoEviction = !bAllowEviction;
    NiD3DTextureEntry* pkEntry = pkDD->GetTextureEntry(uiId);
    if (pkEntry == &m_kFailed) pkEntry = nullptr, pkDD->SetTextureEntry(uiId, nullptr);
    bool bOk = true;
    if (!pkEntry) {
        if (!Validate(pkDD)) {
            pkDD->SetTextureEntry(uiId, &m_kFailed);
            bOk = false;
        } else {
            pkEntry = MakeTexture(pkDD, iUse);
            bOk = pkEntry != nullptr;
        }
    }
    if (pkEntry && bPin && !(pkEntry->m_uiFlags & NiD3DTextureEntry::FLAG_PINNED)) {
        Unlink(pkEntry);
        pkEntry->m_uiFlags |= NiD3DTextureEntry::FLAG_PINNED;
        pkEntry->m_pkNext = m_akStages[iUse].m_pkPinned;
        if (pkEntry->m_pkNext) pkEntry->m_pkNext->m_pkPrev = pkEntry;
        m_akStages[iUse].m_pkPinned = pkEntry;
    }
    m_bNoEviction = false;
    return bOk;
}

bool NiD3DTextureManager::Purge(NiImage* pkImage, bool bIncludePinned, int iStage) {
    if (m_uiStageCount < 2 && iStage != -1) iStage = 0;
    if (pkImage) {
        auto* pkDD = NiCastTo<NiDDImage>(pkImage);
        if (!pkDD) return true;
        for (uint32_t s = 0; s < m_uiStageCount; ++s) {
            NiD3DTextureEntry* pkEntry = pkDD->GetTextureEntry(StageId(static_cast<int>(s)));
            if (pkEntry == &m_kFailed) pkDD->SetTextureEntry(StageId(static_cast<int>(s)), nullptr);
            else if (pkEntry && (bIncludePinned || !(pkEntry->m_uiFlags & NiD3DTextureEntry::FLAG_PINNED)))
                FreeEntry(pkEntry);
        }
        return true;
    }
    for (uint32_t s = 0; s < m_uiStageCount; ++s) {
        if (iStage != -1 && static_cast<uint32_t>(iStage) != s) continue;
        Stage& kStage = m_akStages[s];
        for (uint32_t b = 0; b < 256; ++b)
            while (kStage.m_apkHead[b]) FreeEntry(kStage.m_apkHead[b]);
        if (bIncludePinned)
            while (kStage.m_pkPinned) FreeEntry(kStage.m_pkPinned);
    }
    return true;
}

IDirectDrawSurface7* NiD3DTextureManager::CreateBlankTexture(uint32_t uiFormat, int iStage) {
    if (!HasFormat(uiFormat)) return nullptr;
    DDSURFACEDESC2 kDesc = EmptyDesc();
    kDesc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    kDesc.dwWidth = kDesc.dwHeight = 16;
    kDesc.ddpfPixelFormat = m_apkFormats[uiFormat]->ToPixelFormat();
    kDesc.ddsCaps.dwCaps = DDSCAPS_TEXTURE | ((m_uiDeviceFlags & DEVICE_VIDEO_MEMORY)
                                                  ? DDSCAPS_VIDEOMEMORY
                                                  : DDSCAPS_SYSTEMMEMORY);
    if (uiFormat != NiImage::TEX_PAL8) kDesc.ddsCaps.dwCaps |= DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
    if (iStage >= 0) {
        kDesc.dwFlags |= DDSD_TEXTURESTAGE;
        kDesc.dwTextureStage = static_cast<DWORD>(iStage);
    }
    IDirectDrawSurface7* pkSurface = nullptr;
    if (FAILED(m_pkDD->CreateSurface(&kDesc, &pkSurface, nullptr))) return nullptr;
    if (uiFormat == NiImage::TEX_PAL8) {
        PALETTEENTRY akEntries[256] = {};
        IDirectDrawPalette* pkPalette = nullptr;
        if (SUCCEEDED(m_pkDD->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, akEntries, &pkPalette,
                                            nullptr))) {
            pkSurface->SetPalette(pkPalette);
            pkPalette->Release();
        }
    }
    return pkSurface;
}

uint32_t NiD3DTextureManager::InvalidateContents() {
    for (uint32_t s = 0; s < m_uiStageCount; ++s)
        for (NiD3DTextureEntry* pkHead : m_akStages[s].m_apkHead)
            for (NiD3DTextureEntry* p = pkHead; p; p = p->m_pkNext) p->m_uiRevision = 0xFFFFFFFFu;
    return 0;
}
