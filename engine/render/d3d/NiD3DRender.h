// NiD3DRender: the renderer on DirectDraw/Direct3D: creation on a chosen display device
// (framebuffers, z-buffer format search, device, capability checks and the managers), its
// messages and shut-down; the frame bracket, clearing and presenting, transforms and the
// draw operations of every geometry kind.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/render/NiRender.h"
#include "engine/render/d3d/NiD3DFramebuffer.h"

class NiD3DLightManager;
class NiD3DRenderStateManager;
class NiD3DTextureManager;
class NiD3DTexturePipelineManager;
class NiD3DVertexBufferCache;

class NiD3DRender : public NiRender {
    NI_DECLARE_CLASS(NiD3DRender)
public:
    // Creation flags.
    enum : uint32_t {
        CREATE_ZBUFFER = 0x01,
        CREATE_DEEP_ZBUFFER = 0x02,
        CREATE_STENCIL = 0x04,
        CREATE_32BIT = 0x10,
        CREATE_TRIPLE_BUFFER = 0x20,
        CREATE_NO_MULTITEXTURE = 0x40,
    };
    // Capability flags.
    enum : uint32_t {
        CAPS_CREATED = 0x01,
        CAPS_SQUARE_TEXTURES = 0x02,
        CAPS_MANAGERS = 0x04,
        CAPS_HARDWARE = 0x08,
        CAPS_ALPHA_TEXTURES = 0x40,
        CAPS_STENCIL = 0x80,
        CAPS_TRUE_COLOUR = 0x100,
        CAPS_WBUFFER = 0x200,
    };
    enum : uint32_t { MODE_WINDOWED = 0, MODE_FULLSCREEN = 1 };
    // The most quads a screen polygon draws (whole triangles only).
    static constexpr uint32_t MAX_SCREEN_QUADS = 682;

    // A renderer, or null with the reason in the last-error text (NiD3DGetLastError).
    static NiD3DRender* CreateRenderer(uint32_t uiMode, uint32_t uiWidth, uint32_t uiHeight,
                                       uint32_t uiFlags, HWND hRender, HWND hFocus,
                                       const NiD3DDeviceRecord* pkRecord);
    // The device list (enumerated on first use) and its defaults (null when none).
    static const std::vector<NiD3DDeviceRecord>& GetDeviceList();
    static const NiD3DDeviceRecord* GetWindowedDevice();
    static const NiD3DDeviceRecord* GetFullscreenDevice();
    static const NiD3DDeviceRecord* GetFallbackDevice();
    // Forgets the list (tests that change the display layer).
    static void ResetDeviceList();

    ~NiD3DRender() override;

    // --- The renderer interface.
    const char* GetDeviceDescription() const override;
    uint32_t GetCapabilityFlags() const override { return m_uiCaps; }
    bool SupportsTextureFormat(uint32_t uiFormat) const override;
    uint32_t ApplyStates(NiPropertyState* pkPropertyState, NiEffectState* pkEffectState) override;
    bool PresentFrame() override;
    bool ClearTargets(const NiViewport* pkRect, uint32_t uiFlags) override;
    uint32_t GetScreenWidth() const override;
    uint32_t GetScreenHeight() const override;
    NiImage* GetBufferImage(uint32_t uiKind) override;
    bool BlitImage(NiImage* pkImage, const NiPixelRect* pkSource, int iX, int iY,
                   bool bColourKeyed) override;
    bool SetClearColour(const NiRgb& kColour) override;
    void SetStencilClearValue(uint32_t uiValue) override { m_uiStencilClear = uiValue; }
    float GetFogScale() const override;
    void SetFogScale(float fScale) override;
    bool LoadTexture(NiImage* pkImage, bool bAllowEviction, bool bPin) override;
    bool PurgeAllTextures(bool bIncludePinned) override;
    bool PurgeImageTextures(NiImage* pkImage) override;
    bool QueryTextureMemory(uint32_t& uiTotal, uint32_t& uiFree) override;
    bool GetTextureCounters(uint32_t auiCounters[4]) override;
    uint32_t GetTextureStateFlags() const override;
    bool SetMipSkipLevel(uint32_t uiLevels) override;
    uint32_t GetMipSkipLevel() const override;
    void StartScene(NiCamera* pkCamera) override;
    void FinishScene() override;
    void ForgetEffect(NiDynamicEffect* pkEffect) override;
    void SetViewFrame(const NiVec3& kLoc, const NiVec3& kDir, const NiVec3& kUp,
                      const NiVec3& kRight, const NiFrustum& kFrustum,
                      const NiViewport& kPort) override;
    void SetModelTransform(const NiVec3& kTranslate, const NiMat3& kRotate, float fScale) override;
    void DrawTriShape(NiTriShapeData* pkData, const NiBoundSphere& kBound) override;
    void DrawTriangles(NiTrianglesData* pkData, const NiBoundSphere& kBound) override;
    void DrawTriStrip(NiTriStripData* pkData, const NiBoundSphere& kBound) override;
    void DrawTriStrips(NiTriStripsData* pkData, const NiBoundSphere& kBound) override;
    void DrawParticles(NiParticlesData* pkData, const NiBoundSphere& kBound) override;
    void DrawLines(NiLinesData* pkData, const NiBoundSphere& kBound) override;
    bool DrawScreenPolygon(uint32_t uiCount, const NiVec3* pkPositions, const NiVec2* pkTexCoords,
                           const NiRgba* pkColours) override;
    void SetClipPlanes(NiPlaneEq* const* ppkPlanes, uint32_t uiCount, uint32_t uiFrustumCount,
                       uint32_t uiFrustumMask) override;
    bool PrepareImage(NiImage* pkImage) override;
    void ForgetGeometryData(NiGeometryData* pkData) override;

    // --- Used by the game.
    IDirect3DDevice7* GetDirect3DDevice() const { return m_pkDevice; }
    IDirectDrawSurface7* GetDepthSurface() const;
    IDirectDrawSurface7* GetFrontSurface() const;
    IDirectDrawSurface7* GetBackSurface() const;
    void SetWBuffering(bool bOn);
    void SetEnvMapTexgenMode(bool bViewAndObject);
    // A far layer: what is drawn from now on lies on the far plane and is depth-tested
    // (less or equal) without writing depth, whatever its own depth properties say, so it
    // shows only where nothing was drawn since the depth was cleared: a background drawn
    // after the scene in front of it. Takes effect with the next SetViewFrame; off again,
    // the next SetViewFrame gives the viewport its whole depth range back.
    void SetFarLayer(bool bOn);
    bool IsFarLayer() const { return m_fViewMinZ != 0.0f; }
    bool IsInScene() const { return m_bInScene; }
    NiD3DFramebuffer* GetFramebuffer() const { return m_pkFramebuffer; }
    NiD3DRenderStateManager* GetRenderStateManager() const { return m_pkStates; }
    NiD3DTextureManager* GetTextureManager() const { return m_pkTextures; }
    NiD3DTexturePipelineManager* GetTexturePipeline() const { return m_pkPipeline; }
    NiD3DLightManager* GetLightManager() const { return m_pkLights; }
    const DDPIXELFORMAT& GetZFormat() const { return m_kZInUse; }
    uint32_t GetCachedGeometryCount() const { return static_cast<uint32_t>(m_kGeometry.size()); }
    // Render and texture-stage states sent since the last reset, and whether the shadow
    // copies are bypassed (every state sent again; for measurements).
    uint32_t GetStatesSent() const;
    void ResetStatesSent();
    void SetStateShadowBypass(bool bBypass);

private:
    NiD3DRender();
    bool Initialise(NiDDDevice* pkDevice, uint32_t uiMode, uint32_t uiFlags, uint32_t uiWidth,
                    uint32_t uiHeight, HWND hRender, HWND hFocus);
    bool CheckLost();
    void DropGeometry();
    IDirect3DVertexBuffer7* GetVertexBuffer(NiGeometryData* pkData, bool bMayOptimise);
    // The common draw of one geometry data: states, stages and lights, then one draw per
    // texture pass.
    void DrawCommon(NiGeometryData* pkData, bool bNormals, uint32_t uiTextureSets,
                    IDirect3DVertexBuffer7* pkGiven, D3DPRIMITIVETYPE ePrimitive,
                    uint32_t uiVertexCount, const uint16_t* pusIndices, uint32_t uiIndexCount,
                    const uint16_t* pusStripLengths = nullptr, uint32_t uiStrips = 0);
    void SetupDraw(bool bNormals, uint32_t uiTextureSets);

    struct GeometryEntry {
        IDirect3DVertexBuffer7* m_pkBuffer = nullptr;
        uint32_t m_uiRevision = 0;
        bool m_bOptimised = false;
    };

    IDirect3D7* m_pkD3D = nullptr;
    IDirect3DDevice7* m_pkDevice = nullptr;
    D3DDEVICEDESC7 m_kDesc{};
    std::vector<NiD3DFramebuffer*> m_kFramebuffers;
    NiD3DFramebuffer* m_pkFramebuffer = nullptr;
    DDPIXELFORMAT m_akZSlots[3]{};
    bool m_abZFound[3] = {false, false, false};
    DDPIXELFORMAT m_kZInUse{};
    NiD3DTextureManager* m_pkTextures = nullptr;
    NiD3DRenderStateManager* m_pkStates = nullptr;
    NiD3DTexturePipelineManager* m_pkPipeline = nullptr;
    NiD3DLightManager* m_pkLights = nullptr;
    NiD3DVertexBufferCache* m_pkBuffers = nullptr;
    std::map<uint32_t, GeometryEntry> m_kGeometry;
    uint32_t m_uiCaps = 0;
    bool m_bHardwareRecord = false;

    bool m_bInScene = false;
    NiVec3 m_kViewRight{1.0f, 0.0f, 0.0f};
    NiVec3 m_kViewUp{0.0f, 1.0f, 0.0f};
    NiVec3 m_kModelRight{1.0f, 0.0f, 0.0f};
    NiVec3 m_kModelUp{0.0f, 1.0f, 0.0f};
    float m_fNear = 0.1f;
    float m_fDepthRange = 100.0f;
    D3DMATRIX m_kIdentity{};
    D3DMATRIX m_kScreenProjection{};
    D3DVIEWPORT7 m_kViewport{0, 0, 1, 1, 0.0f, 1.0f};
    float m_fViewMinZ = 0.0f;
    float m_fViewMaxZ = 1.0f;
    bool m_bClipping = true;
    uint32_t m_uiClearColour = 0;
    uint32_t m_uiStencilClear = 0;
};
