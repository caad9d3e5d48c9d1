// NiD3DTexturePipelineManager: decides how the texture layers of one draw (the base
// texture, the dark, detail, gloss, glow and decal maps, and the projected lights and
// shadows, environment and fog maps that reach it) reach the device's texture stages:
// it orders them, pairs neighbours into single passes where the device can draw both at
// once, and sets the stages pass after pass while the renderer draws once per pass.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiImage.h"
#include "engine/core/NiRef.h"
#include "engine/core/NiVec3.h"
#include "engine/core/NiMat3.h"
#include "engine/render/d3d/NiD3DCommon.h"

class NiD3DRenderStateManager;
class NiD3DTextureManager;
class NiD3DVertexBufferCache;
class NiEffectState;
class NiPropertyState;
class NiTextureEffect;

class NiD3DTexturePipelineManager {
public:
    // Manager flags.
    enum : uint32_t {
        FLAG_INDEPENDENT_UV = 1,
        FLAG_TRILINEAR_PAIR = 2,
        FLAG_SEPARATE_MEMORIES = 4,
        FLAG_VERTEX_LAST = 8,
        FLAG_PAIR_FILTERS = 16,
        FLAG_PAIR_ADDRESS = 32,
        FLAG_HARDWARE = 64,
        FLAG_DECAL_ALPHA = 128,
        FLAG_PROJECTED = 256,
    };
    // How a layer combines with what is below it.
    enum Kind : uint32_t { KIND_ADD = 0, KIND_BLEND = 1, KIND_MODULATE = 2, KIND_MODULATE2X = 3, KIND_NONE = 4 };
    // Where a layer comes from (for tests and problem flags).
    enum Source : uint32_t {
        SOURCE_BASE, SOURCE_DARK, SOURCE_DETAIL, SOURCE_GLOSS, SOURCE_GLOW, SOURCE_DECAL,
        SOURCE_PROJECTED_LIGHT, SOURCE_LIGHT_CLIP, SOURCE_PROJECTED_SHADOW, SOURCE_SHADOW_CLIP,
        SOURCE_ENVIRONMENT, SOURCE_FOG, SOURCE_NO_TEXTURE,
    };
    static constexpr uint32_t COORD_CAMERA_POSITION = 0x20000;
    static constexpr uint32_t COORD_CAMERA_REFLECTION = 0x30000;

    struct Layer {
        NiRef<NiImage> m_spImage;
        uint32_t m_uiFormat = 7;
        uint32_t m_uiFilter = 0;
        DWORD m_dwAddressU = D3DTADDRESS_WRAP;
        DWORD m_dwAddressV = D3DTADDRESS_WRAP;
        uint32_t m_uiCoordSource = 0;
        D3DMATRIX m_kMatrix{};
        bool m_bProjected = false;
        Kind m_eKind = KIND_MODULATE;
        bool m_bApply = false;
        uint32_t m_uiApplyMode = 0;
        Source m_eSource = SOURCE_BASE;
        NiTextureEffect* m_pkEffect = nullptr;
    };
    struct Pass {
        uint32_t m_uiFirst;
        uint32_t m_uiCount;
    };

    static NiD3DTexturePipelineManager* Create(IDirect3D7* pkD3D, IDirect3DDevice7* pkDevice,
                                               const D3DDEVICEDESC7& kDesc,
                                               NiD3DRenderStateManager* pkStates,
                                               NiD3DTextureManager* pkTextures, bool bHardware);
    ~NiD3DTexturePipelineManager();

    bool ProbeMultitexture(bool bProbe);
    uint32_t CheckTexturing(NiPropertyState* pkProperties, NiEffectState* pkEffects);
    bool BuildStages(NiPropertyState* pkProperties, NiEffectState* pkEffects, bool bNormals,
                     uint32_t uiTextureSets);
    bool ApplyNextPass();
    // For the stages of the pass applied last (at most uiStages), generated coordinates are
    // worked out per vertex in software: the vertices are transformed (lit when bLighting)
    // into a dynamic screen-space buffer with one texture set per stage, and each stage is
    // pointed at its own set. Returns that buffer (owned by the manager), or null.
    IDirect3DVertexBuffer7* TransformForTexgen(bool bLighting, bool bClipping, uint32_t uiVertexCount,
                                               uint32_t uiStages, IDirect3DVertexBuffer7* pkSource);
    // The matrix TransformForTexgen last used for a stage: object space to texture
    // coordinates for camera-space positions, camera-space reflection to texture
    // coordinates for reflections.
    const D3DMATRIX& GetTexgenMatrix(uint32_t uiStage) const { return m_akTexgen[uiStage & 1]; }
    void SetViewTransform(const NiVec3& kDir, const NiVec3& kUp, const NiVec3& kRight,
                          const NiVec3& kLocation);
    void ClearEffects();
    // true: environment-map coordinates from the reflection turned through the view into
    // the drawn object's frame (the reflection follows the camera); false: the fixed
    // sphere-map matrix on the camera-space reflection.
    void SetEnvMapTexgenMode(bool bViewAndObject) { m_bEnvViewAndObject = bViewAndObject; }
    // The rotation of the object drawn next (environment-map coordinates).
    void SetModelRotation(const NiMat3& kRotate) { m_kModelRotate = kRotate; }

    // What the last BuildStages made.
    const std::vector<Layer*>& GetStages() const { return m_kStages; }
    const std::vector<Pass>& GetPasses() const { return m_kPasses; }
    uint32_t GetFlags() const { return m_uiFlags; }
    // The single-pass table entry of (kind of the second layer, first format, second format).
    uint8_t GetPairEntry(uint32_t uiKind, uint32_t uiFirst, uint32_t uiSecond) const {
        return m_aaaucPairs[uiKind & 3][uiFirst & 7][uiSecond & 7];
    }
    void SetPairEntry(uint32_t uiKind, uint32_t uiFirst, uint32_t uiSecond, uint8_t ucValue) {
        m_aaaucPairs[uiKind & 3][uiFirst & 7][uiSecond & 7] = ucValue;
    }
    // The stage states sent since the last reset (texture-stage states only).
    uint32_t GetStatesSent() const { return m_uiSent; }
    void ResetStatesSent() { m_uiSent = 0; }
    void SetShadowBypass(bool bBypass) { m_bBypass = bBypass; }

private:
    NiD3DTexturePipelineManager() = default;
    struct ProbeCounts {
        uint32_t m_uiSingle = 0, m_uiMulti = 0, m_uiInvalid = 0;
        uint32_t m_auiFirstPair[3] = {0, 0, 0};  // kind, first format, second format
    };
    void SetProbeOps(bool bVertexLast, uint32_t uiKind);
    bool ValidatesInOnePass();
    uint32_t ProbeTrial(bool bVertexLast, IDirectDrawSurface7* const (&apkBlank)[2][7],
                        uint8_t (&aaaucTable)[4][8][8], ProbeCounts& kCounts);
    void SetStageState(DWORD dwStage, D3DTEXTURESTAGESTATETYPE eState, DWORD dwValue);
    void SetAddress(DWORD dwStage, DWORD dwU, DWORD dwV);
    void ResetStages();
    void CollectEffects(NiEffectState* pkEffects);
    Layer* MakeLayer(Layer& kLayer, NiImage* pkImage, uint32_t uiFilter, uint32_t uiClamp,
                     Kind eKind, Source eSource);
    void EffectLayer(Layer& kLayer, NiTextureEffect* pkEffect, Kind eKind, Source eSource);
    void ClipLayer(Layer& kLayer, NiTextureEffect* pkEffect, bool bShadow);
    void AddPair(Layer* pkA, Layer* pkB);
    static Layer* Usable(Layer& kLayer) { return kLayer.m_uiFormat < 7 ? &kLayer : nullptr; }
    D3DMATRIX StageMatrix(const Layer& kLayer) const;
    void SetupStage(DWORD dwStage, Layer* pkLayer, Layer* pkFilterFrom, bool bPair);
    void ApplyModeOps(const Layer* pkLayer, DWORD& dwColour, DWORD& dwAlpha) const;
    void SetOps(DWORD dwStage, Layer* pkLayer, bool bSecond, bool bHasTexture, bool bVertexLast);
    void SetVertexStage(const Layer* pkApplyFrom);
    uint32_t Blend(uint32_t uiKind) const;

    IDirect3DDevice7* m_pkDevice = nullptr;
    D3DDEVICEDESC7 m_kDesc{};
    NiD3DRenderStateManager* m_pkStates = nullptr;
    NiD3DTextureManager* m_pkTextures = nullptr;
    NiD3DVertexBufferCache* m_pkBuffers = nullptr;
    uint32_t m_uiFlags = 0;
    uint8_t m_aaaucPairs[4][8][8] = {};
    DWORD m_aadwFilter[6][3] = {};
    DWORD m_aadwShadow[4][32] = {};
    bool m_aabKnown[4][32] = {};
    NiRef<NiImage> m_aspSlot[2];
    bool m_bBypass = false;
    uint32_t m_uiSent = 0;
    bool m_bEnvViewAndObject = true;

    // Camera frame of the view (camera space: x right, y up, z along the view).
    NiMat3 m_kCameraToWorld = NiMat3::Identity;
    NiVec3 m_kLocation;
    NiMat3 m_kModelRotate = NiMat3::Identity;

    // Layer records.
    Layer m_akObject[8];
    Layer m_akDecals[32];
    Layer m_akLights[32];
    Layer m_akClippedLights[32];
    Layer m_akLightClips[32];
    Layer m_akShadows[32];
    Layer m_akClippedShadows[32];
    Layer m_akShadowClips[32];
    Layer m_kEnvironment;
    Layer m_kFogMap;
    Layer m_kNoTexture;
    uint32_t m_uiLights = 0, m_uiClippedLights = 0, m_uiShadows = 0, m_uiClippedShadows = 0;
    bool m_bHasEnvironment = false, m_bHasFogMap = false;
    const NiEffectState* m_pkCollected = nullptr;
    bool m_bCollectedValid = false;
    NiRef<NiImage> m_spClipImage;

    D3DMATRIX m_akTexgen[2] = {};
    std::vector<Layer*> m_kStages;
    uint32_t m_uiStageLimit = 32;
    std::vector<Pass> m_kPasses;
    uint32_t m_uiNextPass = 0;
    NiRef<NiAlphaProperty> m_aspPassBlend[5];
};
