// Creation, enumeration and shut-down of NiD3DRender.
#include <cstdio>
#include <cstring>

#include "engine/core/NiClassLoaderMap.h"
#include "engine/render/d3d/NiD3DLightManager.h"
#include "engine/render/d3d/NiD3DRender.h"
#include "engine/render/d3d/NiD3DRenderStateManager.h"
#include "engine/render/d3d/NiD3DTextureManager.h"
#include "engine/render/d3d/NiD3DTexturePipelineManager.h"
#include "engine/render/d3d/NiD3DVertexBufferCache.h"
#include "platform/d3d7/D3D7Layer.h"

NI_IMPLEMENT_CLASS(NiD3DRender, NiRender)
NI_IMPLEMENT_ABSTRACT_LOADER(NiD3DRender)

namespace {

struct DeviceList {
    bool m_bBuilt = false;
    std::vector<NiD3DDeviceRecord> m_kRecords;
    int m_iWindowed = -1;
    int m_iFullScreen = -1;
    int m_iFallback = -1;
};

DeviceList& List() {
    static DeviceList s_kList;
    return s_kList;
}

using CreateExFunction = HRESULT (*)(GUID*, LPVOID*, REFIID, IUnknown*);
using EnumerateExFunction = HRESULT (*)(LPDDENUMCALLBACKEXA, LPVOID, DWORD);

struct DriverContext {
    const GUID* m_pkGuid;
    std::string m_kDescription;
    bool m_bCanWindow;
    IDirectDraw7* m_pkDD;
};

HRESULT AddMode(LPDDSURFACEDESC2 pkDesc, LPVOID pvContext) {
    auto* pkRecord = static_cast<NiD3DDeviceRecord*>(pvContext);
    const uint32_t uiBits = pkDesc->ddpfPixelFormat.dwRGBBitCount;
    pkRecord->m_kModes.push_back({pkDesc->dwWidth, pkDesc->dwHeight, uiBits});
    return DDENUMRET_OK;
}

HRESULT AddDevice(LPSTR, LPSTR pcName, LPD3DDEVICEDESC7 pkDesc, LPVOID pvContext) {
    auto* pkCtx = static_cast<DriverContext*>(pvContext);
    const bool bHardware = (pkDesc->dwDevCaps & D3DDEVCAPS_HWRASTERIZATION) != 0;
    if (!bHardware && pkCtx->m_pkGuid) return D3DENUMRET_OK;
    if (!bHardware && pkDesc->dwDevCaps == 0) return D3DENUMRET_OK;
    NiD3DDeviceRecord kRecord;
    kRecord.m_kName = std::string(pcName ? pcName : "") + " on " + pkCtx->m_kDescription;
    kRecord.m_bWindowed = !pkCtx->m_pkGuid && pkCtx->m_bCanWindow;
    kRecord.m_bFullScreen = true;
    kRecord.m_bHardware = bHardware;
    kRecord.m_bHasDriverGuid = pkCtx->m_pkGuid != nullptr;
    if (pkCtx->m_pkGuid) kRecord.m_kDriverGuid = *pkCtx->m_pkGuid;
    const bool bTnL = bHardware && (pkDesc->dwDevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    kRecord.m_kDeviceType = bTnL ? IID_IDirect3DTnLHalDevice
                                 : bHardware ? IID_IDirect3DHALDevice : IID_IDirect3DRGBDevice;
    if (pkDesc->dwDevCaps & D3DDEVCAPS_SEPARATETEXTUREMEMORIES)
        kRecord.m_uiFlags |= NiD3DDeviceRecord::FLAG_SEPARATE_TEXTURE_MEMORIES;
    if (pkDesc->dwDeviceRenderBitDepth & DDBD_32) kRecord.m_uiFlags |= NiD3DDeviceRecord::FLAG_RENDERS_32;
    if (bTnL) kRecord.m_uiFlags |= NiD3DDeviceRecord::FLAG_HARDWARE_TNL;
    NiD3DDeviceRecord kAll;
    pkCtx->m_pkDD->EnumDisplayModes(0, nullptr, &kAll, &AddMode);
    for (const auto& kMode : kAll.m_kModes) {
        if ((kMode.m_uiBits == 16 && (pkDesc->dwDeviceRenderBitDepth & DDBD_16)) ||
            (kMode.m_uiBits == 32 && (pkDesc->dwDeviceRenderBitDepth & DDBD_32)))
            kRecord.m_kModes.push_back(kMode);
    }
    auto& kRecords = List().m_kRecords;
    if (bHardware && !pkCtx->m_pkGuid) kRecords.insert(kRecords.begin(), kRecord);
    else kRecords.push_back(kRecord);
    return D3DENUMRET_OK;
}

BOOL AddDriver(GUID* pkGuid, LPSTR pcDescription, LPSTR, LPVOID, HMONITOR) {
    auto pfnCreate = reinterpret_cast<CreateExFunction>(d3d7::DdrawExport("DirectDrawCreateEx"));
    IDirectDraw7* pkDD = nullptr;
    if (!pfnCreate || FAILED(pfnCreate(pkGuid, reinterpret_cast<LPVOID*>(&pkDD), IID_IDirectDraw7, nullptr)))
        return TRUE;
    DDCAPS kDriver{}, kEmulation{};
    kDriver.dwSize = kEmulation.dwSize = sizeof(DDCAPS);
    IDirect3D7* pkD3D = nullptr;
    if (SUCCEEDED(pkDD->GetCaps(&kDriver, &kEmulation)) && kDriver.dwCaps &&
        SUCCEEDED(pkDD->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&pkD3D)))) {
        DDDEVICEIDENTIFIER2 kId{};
        pkDD->GetDeviceIdentifier(&kId, 0);
        DriverContext kCtx{pkGuid, kId.szDescription[0] ? kId.szDescription : (pcDescription ? pcDescription : ""),
                           (kDriver.dwCaps2 & DDCAPS2_CANRENDERWINDOWED) != 0, pkDD};
        pkD3D->EnumDevices(&AddDevice, &kCtx);
        pkD3D->Release();
    }
    pkDD->Release();
    return TRUE;
}

BOOL AddDriverPlain(GUID* pkGuid, LPSTR pcDescription, LPSTR pcName, LPVOID pvContext) {
    return AddDriver(pkGuid, pcDescription, pcName, pvContext, nullptr);
}

void BuildList() {
    DeviceList& kList = List();
    if (kList.m_bBuilt) return;
    kList.m_bBuilt = true;
    kList.m_kRecords.clear();
    if (auto pfnEnum = reinterpret_cast<EnumerateExFunction>(d3d7::DdrawExport("DirectDrawEnumerateExA")))
        pfnEnum(&AddDriver, nullptr, 7);
    else
        DirectDrawEnumerateA(&AddDriverPlain, nullptr);
    const auto& kRecords = kList.m_kRecords;
    const int iCount = static_cast<int>(kRecords.size());
    for (int i = 0; i < iCount; ++i)
        if (!kRecords[i].m_bHardware) {
            kList.m_iFallback = i;
            break;
        }
    for (int i = 0; i < iCount; ++i) {
        const auto& r = kRecords[i];
        if (!r.m_bWindowed || r.m_bHasDriverGuid) continue;
        if (r.m_uiFlags & NiD3DDeviceRecord::FLAG_HARDWARE_TNL) {
            kList.m_iWindowed = i;
            break;
        }
        if (r.m_bHardware) kList.m_iWindowed = i;
    }
    kList.m_iFullScreen = kList.m_iWindowed;
    for (int i = 0; i < iCount; ++i) {
        const auto& r = kRecords[i];
        if (!r.m_bHasDriverGuid && (r.m_uiFlags & NiD3DDeviceRecord::FLAG_HARDWARE_TNL)) {
            kList.m_iFullScreen = i;
            break;
        }
        if ((r.m_bHardware && !r.m_bHasDriverGuid) || (r.m_bHasDriverGuid && !r.m_bWindowed)) {
            if (kList.m_iFullScreen < 0 ||
                !(kRecords[kList.m_iFullScreen].m_uiFlags & NiD3DDeviceRecord::FLAG_HARDWARE_TNL))
                kList.m_iFullScreen = i;
        }
    }
}

const NiD3DDeviceRecord* RecordAt(int iIndex) {
    return iIndex >= 0 ? &List().m_kRecords[static_cast<size_t>(iIndex)] : nullptr;
}

struct ZContext {
    DDPIXELFORMAT* m_pkSlots;
    bool* m_pbFound;
};

HRESULT SortZFormat(LPDDPIXELFORMAT pkFormat, LPVOID pvContext) {
    auto* pkCtx = static_cast<ZContext*>(pvContext);
    if (!(pkFormat->dwFlags & DDPF_ZBUFFER)) return D3DENUMRET_OK;
    const DWORD dwStencil = (pkFormat->dwFlags & DDPF_STENCILBUFFER) ? pkFormat->dwStencilBitDepth : 0;
    const DWORD dwDepth = pkFormat->dwZBufferBitDepth - dwStencil;
    auto kTake = [&](int i) {
        pkCtx->m_pkSlots[i] = *pkFormat;
        pkCtx->m_pbFound[i] = true;
    };
    auto kTotal = [&](int i) { return pkCtx->m_pbFound[i] ? pkCtx->m_pkSlots[i].dwZBufferBitDepth : 0u; };
    if (dwDepth <= 16) {
        if (dwDepth > kTotal(0)) kTake(0);
    } else if (!dwStencil) {
        if (dwDepth > kTotal(1)) kTake(1);
    } else {
        const DDPIXELFORMAT& kSlot = pkCtx->m_pkSlots[2];
        const bool bSlotStencil = pkCtx->m_pbFound[2] && (kSlot.dwFlags & DDPF_STENCILBUFFER) &&
                                  kSlot.dwStencilBitDepth > 1;
        if (bSlotStencil) {
            if (dwStencil > 1 && dwDepth > kSlot.dwZBufferBitDepth) kTake(2);
        } else if (dwStencil > 1) {
            kTake(2);
        }
    }
    return D3DENUMRET_OK;
}

}  // namespace

const std::vector<NiD3DDeviceRecord>& NiD3DRender::GetDeviceList() {
    BuildList();
    return List().m_kRecords;
}
const NiD3DDeviceRecord* NiD3DRender::GetWindowedDevice() {
    BuildList();
    return RecordAt(List().m_iWindowed);
}
const NiD3DDeviceRecord* NiD3DRender::GetFullscreenDevice() {
    BuildList();
    return RecordAt(List().m_iFullScreen);
}
const NiD3DDeviceRecord* NiD3DRender::GetFallbackDevice() {
    BuildList();
    return RecordAt(List().m_iFallback);
}
void NiD3DRender::ResetDeviceList() { List() = DeviceList{}; }

NiD3DRender::NiD3DRender() {
    m_kIdentity._11 = m_kIdentity._22 = m_kIdentity._33 = m_kIdentity._44 = 1.0f;
    m_kScreenProjection._11 = m_kScreenProjection._22 = 2.0f;
    m_kScreenProjection._31 = m_kScreenProjection._32 = -1.0f;
    m_kScreenProjection._33 = 1.0f;
    m_kScreenProjection._34 = 1.0f;
}

NiD3DRender* NiD3DRender::CreateRenderer(uint32_t uiMode, uint32_t uiWidth, uint32_t uiHeight,
                                         uint32_t uiFlags, HWND hRender, HWND hFocus,
                                         const NiD3DDeviceRecord* pkRecord) {
    NiD3DInfo("(Creation): Attempting to create Direct3D renderer");
    NiImage::SetFactory(&NiDDImage::Create);
    if (!pkRecord) {
        pkRecord = uiMode == MODE_FULLSCREEN ? GetFullscreenDevice() : GetWindowedDevice();
        if (!pkRecord) pkRecord = GetFallbackDevice();
    }
    if (!pkRecord) {
        NiD3DError("Creation failed: Could not find any Direct3D-compatible 3D hardware or software");
        return nullptr;
    }
    NiD3DRender* pkRender = new NiD3DRender;
    pkRender->m_bHardwareRecord = pkRecord->m_bHardware;
    NiDDDevice* pkDevice = NiDDDevice::Create(*pkRecord);
    bool bOk = pkDevice != nullptr;
    if (bOk && FAILED(pkDevice->GetDirectDraw()->QueryInterface(
                   IID_IDirect3D7, reinterpret_cast<void**>(&pkRender->m_pkD3D)))) {
        pkRender->m_pkD3D = nullptr;
        NiD3DError("Creation failed: Could not query Direct3D from DirectDraw");
        bOk = false;
    }
    if (bOk) bOk = pkRender->Initialise(pkDevice, uiMode, uiFlags, uiWidth, uiHeight, hRender,
                                        hFocus ? hFocus : hRender);
    if (pkDevice) pkDevice->RemoveUser();  // the framebuffer keeps its own
    if (!bOk) {
        delete pkRender;
        return nullptr;
    }
    NiD3DInfo("(Creation): Renderer creation successful");
    return pkRender;
}

bool NiD3DRender::Initialise(NiDDDevice* pkDevice, uint32_t uiMode, uint32_t uiFlags,
                             uint32_t uiWidth, uint32_t uiHeight, HWND hRender, HWND hFocus) {
    NiD3DFramebuffer* pkBuffer = NiD3DFramebuffer::Create(
        pkDevice, uiMode == MODE_FULLSCREEN ? NiD3DFramebuffer::FULLSCREEN : NiD3DFramebuffer::WINDOWED,
        uiFlags, uiWidth, uiHeight, hRender, hFocus);
    if (!pkBuffer) return false;
    m_pkFramebuffer = pkBuffer;
    m_kFramebuffers.push_back(pkBuffer);
    const NiD3DDeviceRecord& kRecord = pkDevice->GetRecord();

    ZContext kCtx{m_akZSlots, m_abZFound};
    m_pkD3D->EnumZBufferFormats(kRecord.m_kDeviceType, &SortZFormat, &kCtx);

    if (uiFlags & (CREATE_ZBUFFER | CREATE_DEEP_ZBUFFER)) {
        NiD3DInfo("(Creation): Attempting to create z-buffer");
        enum { SHALLOW = 0, DEEP = 1, STENCIL = 2 };
        int aiOrder[3];
        const bool bStencil = uiFlags & CREATE_STENCIL, bDeep = uiFlags & CREATE_DEEP_ZBUFFER;
        if (bStencil && bDeep) aiOrder[0] = STENCIL, aiOrder[1] = DEEP, aiOrder[2] = SHALLOW;
        else if (bStencil) aiOrder[0] = STENCIL, aiOrder[1] = SHALLOW, aiOrder[2] = DEEP;
        else if (bDeep) aiOrder[0] = DEEP, aiOrder[1] = STENCIL, aiOrder[2] = SHALLOW;
        else aiOrder[0] = SHALLOW, aiOrder[1] = DEEP, aiOrder[2] = STENCIL;
        for (int iSlot : aiOrder) {
            if (pkBuffer->CreateZBuffer(kRecord.m_bHardware, m_abZFound[iSlot] ? &m_akZSlots[iSlot] : nullptr)) {
                NiD3DInfo("(Creation): Attempting to create Direct3D device");
                if (FAILED(m_pkD3D->CreateDevice(kRecord.m_kDeviceType, pkBuffer->GetBackSurface(), &m_pkDevice))) {
                    m_pkDevice = nullptr;
                    NiD3DWarning("(Creation): D3D device creation with attached z-buffer failed");
                }
            }
            if (m_pkDevice) {
                if (IDirectDrawSurface7* pkZ = pkBuffer->GetZSurface()) {
                    NiD3DInfo("(Creation): Z-buffer creation successful");
                    DDSURFACEDESC2 kDesc{};
                    kDesc.dwSize = sizeof kDesc;
                    pkZ->GetSurfaceDesc(&kDesc);
                    m_kZInUse = kDesc.ddpfPixelFormat;
                }
                break;
            }
            NiD3DInfo("(Creation): Trying different Z-buffer format");
            if (!pkBuffer->DetachZBuffer()) {
                NiD3DWarning("Creation failed: Error detaching ZBuffer surface from backbuffer");
                break;
            }
        }
    } else {
        NiD3DInfo("(Creation): Attempting to create Direct3D device");
        if (FAILED(m_pkD3D->CreateDevice(kRecord.m_kDeviceType, pkBuffer->GetBackSurface(), &m_pkDevice)))
            m_pkDevice = nullptr;
    }
    if (!m_pkDevice) {
        NiD3DError("Creation failed: Cannot create D3D device");
        return false;
    }
    NiD3DInfo("(Creation): Direct3D device creation successful");
    if (m_kZInUse.dwFlags & DDPF_STENCILBUFFER) {
        m_uiCaps |= CAPS_STENCIL;
        NiD3DInfo("(Creation): Z-buffer format includes a Stencil buffer");
    } else {
        m_uiCaps &= ~CAPS_STENCIL;
        NiD3DInfo("(Creation): Z-buffer format does NOT include a Stencil buffer");
    }
    m_pkDevice->GetCaps(&m_kDesc);
    NiD3DInfo("(Creation): Checking Direct3D device for required capabilities");
    if (!(m_kDesc.dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_PERSPECTIVE) ||
        !(m_kDesc.dpcTriCaps.dwShadeCaps & D3DPSHADECAPS_COLORGOURAUDRGB)) {
        NiD3DError("Creation failed: D3D device cannot support required capabilities");
        return false;
    }
    NiD3DInfo("(Creation): Direct3D device has all required capabilities");
    m_pkBuffers = new NiD3DVertexBufferCache(m_pkD3D, m_pkDevice,
                                             !(kRecord.m_uiFlags & NiD3DDeviceRecord::FLAG_HARDWARE_TNL));
    if (m_kDesc.dpcTriCaps.dwRasterCaps & D3DPRASTERCAPS_WBUFFER) {
        m_uiCaps |= CAPS_WBUFFER;
        NiD3DInfo("(Creation): Direct3D device supports w-buffering");
    }
    NiFrustum kFrustum{-1.0f, 1.0f, 1.0f, -1.0f, 0.1f, 1.0f};
    SetViewFrame(NiVec3(0, 0, 0), NiVec3(1, 0, 0), NiVec3(0, 1, 0), NiVec3(0, 0, 1), kFrustum,
                 NiViewport{0.0f, 1.0f, 1.0f, 0.0f});
    const bool bTrueColour = pkDevice->GetDisplayDepth() > 16;
    m_pkTextures = NiD3DTextureManager::Acquire(!(uiFlags & CREATE_NO_MULTITEXTURE), bTrueColour,
                                                pkDevice->GetDirectDraw(), m_pkDevice, m_kDesc,
                                                kRecord.m_bHardware);
    if (!m_pkTextures) return false;
    m_pkStates = NiD3DRenderStateManager::Create(m_pkDevice, m_kDesc, kRecord.m_bHardware,
                                                 pkBuffer->GetZSurface() != nullptr,
                                                 (m_uiCaps & CAPS_STENCIL) != 0);
    if (!m_pkStates) return false;
    m_pkPipeline = NiD3DTexturePipelineManager::Create(m_pkD3D, m_pkDevice, m_kDesc, m_pkStates,
                                                       m_pkTextures, kRecord.m_bHardware);
    if (!m_pkPipeline) return false;
    if (!(uiFlags & CREATE_NO_MULTITEXTURE)) {
        NiD3DInfo("(Creation): Attempting to initialize multitexturing");
        m_pkPipeline->ProbeMultitexture(true);
    }
    m_pkLights = new NiD3DLightManager(m_pkDevice);
    m_uiCaps |= CAPS_MANAGERS;
    if (m_pkTextures->RequiresSquare()) {
        m_uiCaps |= CAPS_SQUARE_TEXTURES;
        NiD3DInfo("(Creation): D3D device requires square textures");
    }
    if (m_pkTextures->HasAlphaFormat()) {
        m_uiCaps |= CAPS_ALPHA_TEXTURES;
        NiD3DInfo("(Creation): D3D device supports alpha blending");
    }
    m_uiCaps |= CAPS_CREATED;
    if (bTrueColour) {
        m_uiCaps |= CAPS_TRUE_COLOUR;
        NiD3DInfo("(Creation): D3D device is true color (24-32 bits)");
    }
    if (kRecord.m_bHardware) m_uiCaps |= CAPS_HARDWARE;
    return true;
}

NiD3DRender::~NiD3DRender() {
    NiD3DInfo("(Shutdown): Shutting down D3D Renderer");
    delete m_pkLights;
    m_pkLights = nullptr;
    delete m_pkPipeline;
    m_pkPipeline = nullptr;
    NiD3DInfo("(Shutdown): Destroying cached geometry data");
    DropGeometry();
    NiD3DInfo("(Shutdown): Finished destroying cached geometry data");
    NiD3DInfo("(Shutdown): Destroying texture manager");
    if (m_pkTextures) m_pkTextures->Release();
    m_pkTextures = nullptr;
    NiD3DInfo("(Shutdown): Finished destroying texture manager");
    delete m_pkStates;
    m_pkStates = nullptr;
    if (m_pkDevice) {
        NiD3DInfo("(Shutdown): Releasing D3D device");
        NiD3DRelease(m_pkDevice);
        NiD3DInfo("(Shutdown): Released D3D device");
    }
    delete m_pkBuffers;
    m_pkBuffers = nullptr;
    NiD3DRelease(m_pkD3D);
    m_pkFramebuffer = nullptr;
    NiD3DInfo("(Shutdown): Destroying framebuffers");
    for (NiD3DFramebuffer* pkBuffer : m_kFramebuffers) pkBuffer->RemoveUser();
    m_kFramebuffers.clear();
    NiD3DInfo("(Shutdown): Finished destroying framebuffers");
    NiD3DInfo("(Shutdown): Finished shutting down D3D Renderer");
}

void NiD3DRender::DropGeometry() {
    for (auto& kPair : m_kGeometry) {
        if (NiD3DRelease(kPair.second.m_pkBuffer))
            NiD3DWarning("(Shutdown): Vertex buffer has extra reference");
    }
    m_kGeometry.clear();
}
