#include "game/scene/CRenderDevice.h"

#include "engine/core/NiImage.h"
#include "game/shell/DebugTextOverlay.h"
#include "platform/win32/Win32Window.h"

CRenderDevice::CRenderDevice() = default;

CRenderDevice::~CRenderDevice() {
    m_hWnd = nullptr;
    m_pkOverlay.reset();
    m_spRenderer = nullptr;
    for (NiCamera* pkCamera : {static_cast<NiCamera*>(m_spCamera.Get()), m_spSecondCamera.Get()}) {
        if (!pkCamera) continue;
        pkCamera->SetScene(nullptr);
        pkCamera->SetRenderer(nullptr);
    }
    m_spRoot = nullptr;
    m_spCamera = nullptr;
    m_spSecondCamera = nullptr;
}

void CRenderDevice::ReleaseRenderer() {
    m_pkOverlay.reset();
    m_spRenderer = nullptr;
    for (NiCamera* pkCamera : {static_cast<NiCamera*>(m_spCamera.Get()), m_spSecondCamera.Get()}) {
        if (!pkCamera) continue;
        pkCamera->SetScene(nullptr);
        pkCamera->SetRenderer(nullptr);
    }
    m_spRoot = nullptr;
}

void CRenderDevice::SetClearColour(float fRed, float fGreen, float fBlue) {
    m_kClear = NiRgb(fRed, fGreen, fBlue);
    if (m_spRenderer) m_spRenderer->SetClearColour(m_kClear);
}

void CRenderDevice::Create(HWND hWnd) {
    NiImage::SetMipmapDefault(true);
    m_hWnd = hWnd;
    if (m_spRenderer) ReleaseRenderer();
    const uint32_t uiFlags = m_b32Bit ? 19u : 3u;
    m_uiLastFlags = uiFlags;

    // The n-th hardware record, else the automatic choice.
    const NiD3DDeviceRecord* pkRecord = nullptr;
    if (m_iDeviceIndex != -1) {
        int32_t iCount = 0;
        for (const NiD3DDeviceRecord& kRecord : NiD3DRender::GetDeviceList()) {
            if (!kRecord.m_bHardware) continue;
            if (iCount++ == m_iDeviceIndex) {
                pkRecord = &kRecord;
                break;
            }
        }
    }
    if (!pkRecord) {
        if (m_bHardware)
            pkRecord = m_bFullScreen ? NiD3DRender::GetFullscreenDevice() : NiD3DRender::GetWindowedDevice();
        else
            pkRecord = NiD3DRender::GetFallbackDevice();
    }
    if (!pkRecord) return;

    NiD3DRender* pkRender = NiD3DRender::CreateRenderer(
        m_bFullScreen ? NiD3DRender::MODE_FULLSCREEN : NiD3DRender::MODE_WINDOWED,
        static_cast<uint32_t>(m_iWidth), static_cast<uint32_t>(m_iHeight), uiFlags, hWnd, nullptr, pkRecord);
    m_pkLastResult = pkRender;
    if (!pkRender) {
        // The next creation tries the next record; from automatic (-1) that is record 1,
        // as the game has always done.
        m_iDeviceIndex = m_iDeviceIndex == -1 ? 1 : m_iDeviceIndex + 1;
        return;
    }
    m_spRenderer = pkRender;
    pkRender->SetEnvMapTexgenMode(true);
    if (!(pkRecord->m_uiFlags & NiD3DDeviceRecord::FLAG_RENDERS_32)) pkRender->SetWBuffering(false);
    m_bHardware = (pkRender->GetCapabilityFlags() & NiD3DRender::CAPS_HARDWARE) != 0;
    pkRender->SetClearColour(m_kClear);

    m_spRoot = new NiNode;
    m_spRoot->AssignName("SeenGraphNode");
    const NiViewport kPort{0.0f, 1.0f, 1.0f, 0.0f};
    if (!m_spCamera) {
        m_spCamera = new CRaceCamera;
        m_spCamera->AssignName("Camera");
        m_spCamera->SetViewport(kPort);
    }
    m_spCamera->SetScene(m_spRoot);
    m_spCamera->SetRenderer(pkRender);
    if (!m_spSecondCamera) {
        m_spSecondCamera = new NiCamera;
        m_spSecondCamera->SetViewport(kPort);
    }
    m_spSecondCamera->SetRenderer(pkRender);

    m_pkOverlay.reset();
    IDirectDrawSurface7* pkSurface = nullptr;
    if (auto* pkBack = NiCastTo<NiDDBufferImage>(pkRender->GetBufferImage(NiRender::BUFFER_BACK)))
        pkSurface = pkBack->GetSurface();
    m_pkOverlay = std::make_unique<DebugTextOverlay>(pkSurface);
    m_pkOverlay->SetEnabled(false);
    ClipCursor(nullptr);
}

void CRenderDevice::ResetScene() {
    if (!m_spRoot) return;
    for (uint32_t i = 0; i < m_spRoot->GetChildCount(); ++i)
        if (NiAVObject* pkChild = m_spRoot->GetChildAt(i)) m_spRoot->RemoveChild(pkChild);
    m_spRoot->DetachAllProperties();
    if (m_spCamera) m_spCamera->GetScreenPolygons().RemoveAll();
    m_spRoot->DetachAllEffects();
    m_spRoot->RefreshEffectState();
    m_spRoot->RefreshPropertyState();
    m_spRoot->UpdateSubtree(0.0f);
}
