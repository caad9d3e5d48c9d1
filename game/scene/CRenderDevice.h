// CRenderDevice: the game's one owner of the renderer. It keeps the display settings,
// creates (and re-creates) the renderer for the game window, and builds around it the
// scene root, the main camera, a second camera and the debug text overlay.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/NiNode.h"
#include "engine/core/NiRgb.h"
#include "engine/render/NiCamera.h"
#include "engine/render/d3d/NiD3DRender.h"
#include "game/scene/CRaceCamera.h"

class DebugTextOverlay;

// What the rest of the game asks of the render device.
class IRenderDevice {
public:
    virtual void Create(HWND hWnd) = 0;
    virtual void ReleaseRenderer() = 0;
    virtual void SetClearColour(float fRed, float fGreen, float fBlue) = 0;
    virtual void SetFullScreen(uint8_t ucOn) = 0;
    virtual void SetHeight(int32_t iHeight) = 0;
    virtual void SetAuxFlag(uint8_t ucOn) = 0;
    virtual void SetTrilinear(uint8_t ucOn) = 0;
    virtual void Set32BitColour(uint8_t ucOn) = 0;
    virtual void SetWidth(int32_t iWidth) = 0;
    virtual void SetDeviceIndex(int32_t iIndex) = 0;
    virtual NiD3DRender* GetRenderer() const = 0;
    virtual CRaceCamera* GetCamera() const = 0;
    virtual NiNode* GetSceneRoot() const = 0;
    virtual void ResetScene() = 0;

protected:
    ~IRenderDevice() = default;
};

class CRenderDevice : public IRenderDevice {
public:
    CRenderDevice();
    virtual ~CRenderDevice();
    CRenderDevice(const CRenderDevice&) = delete;
    CRenderDevice& operator=(const CRenderDevice&) = delete;

    // (Re)creates the renderer with the current settings; success shows as GetRenderer()
    // answering a renderer. A failure moves the device index on to the next hardware
    // record (from automatic, -1, straight to 1).
    void Create(HWND hWnd) override;
    void ReleaseRenderer() override;
    void SetClearColour(float fRed, float fGreen, float fBlue) override;
    void SetFullScreen(uint8_t ucOn) override { m_bFullScreen = ucOn != 0; }
    void SetHeight(int32_t iHeight) override { m_iHeight = iHeight; }
    void SetAuxFlag(uint8_t ucOn) override { m_bAux = ucOn != 0; }
    void SetTrilinear(uint8_t ucOn) override { m_bTrilinear = ucOn != 0; }
    void Set32BitColour(uint8_t ucOn) override { m_b32Bit = ucOn != 0; }
    void SetWidth(int32_t iWidth) override { m_iWidth = iWidth; }
    void SetDeviceIndex(int32_t iIndex) override { m_iDeviceIndex = iIndex; }
    NiD3DRender* GetRenderer() const override { return m_spRenderer; }
    CRaceCamera* GetCamera() const override { return m_spCamera; }
    NiNode* GetSceneRoot() const override { return m_spRoot; }
    // Empties the scene between races and updates the bare root at time 0.
    void ResetScene() override;

    // Settings and state, for the video-options code and tests.
    int32_t GetDeviceIndex() const { return m_iDeviceIndex; }
    uint32_t GetLastCreationFlags() const { return m_uiLastFlags; }
    bool IsHardwareAvailable() const { return m_bHardware; }
    NiCamera* GetSecondCamera() const { return m_spSecondCamera; }
    DebugTextOverlay* GetOverlay() const { return m_pkOverlay.get(); }
    const NiRgb& GetClearColour() const { return m_kClear; }
    HWND GetWindow() const { return m_hWnd; }

private:
    NiRef<NiD3DRender> m_spRenderer;
    NiD3DRender* m_pkLastResult = nullptr;
    NiRef<CRaceCamera> m_spCamera;  // the one owner
    NiRef<NiNode> m_spRoot;
    NiRef<NiCamera> m_spSecondCamera;
    bool m_bFullScreen = false;
    bool m_bHardware = true;
    bool m_bTrilinear = false;
    bool m_bAux = true;
    NiRgb m_kClear{0.0f, 0.0f, 0.0f};
    HWND m_hWnd = nullptr;
    int32_t m_iHeight = 0;
    int32_t m_iWidth = 0;
    bool m_b32Bit = false;
    int32_t m_iDeviceIndex = -1;
    uint32_t m_uiLastFlags = 0;
    std::unique_ptr<DebugTextOverlay> m_pkOverlay;
};
