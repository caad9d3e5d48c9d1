#include "engine/render/d3d/NiD3DTexturePipelineManager.h"

#include <algorithm>

#include "engine/core/NiEffectState.h"
#include "engine/core/NiFogProperty.h"
#include "engine/core/NiMultiTextureProperty.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiRawImageData.h"
#include "engine/core/NiTextureEffect.h"
#include "engine/core/NiTextureModeProperty.h"
#include "engine/core/NiTextureProperty.h"
#include "engine/render/d3d/NiD3DRenderStateManager.h"
#include "engine/render/d3d/NiD3DTextureManager.h"
#include "engine/render/d3d/NiD3DVertexBufferCache.h"
#include "engine/render/d3d/NiDDImage.h"

namespace {

constexpr DWORD kClampU[4] = {D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP};
constexpr DWORD kClampV[4] = {D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP};
constexpr DWORD kKindOp[4] = {D3DTOP_ADD, D3DTOP_BLENDTEXTUREALPHA, D3DTOP_MODULATE, D3DTOP_MODULATE2X};

D3DMATRIX Identity() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// Row-vector matrix t = [p, 1] M for t = A p + b (A 3x3 applied to column vectors).
D3DMATRIX Affine(const NiMat3& kA, const NiVec3& kB) {
    D3DMATRIX m{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.m[i][j] = kA.GetEntry(j, i);
    m._41 = kB.x;
    m._42 = kB.y;
    m._43 = kB.z;
    m._44 = 1.0f;
    return m;
}

}  // namespace

NiD3DTexturePipelineManager* NiD3DTexturePipelineManager::Create(
    IDirect3D7* pkD3D, IDirect3DDevice7* pkDevice, const D3DDEVICEDESC7& kDesc,
    NiD3DRenderStateManager* pkStates, NiD3DTextureManager* pkTextures, bool bHardware) {
    NiD3DInfo("(Creation): Attempting to create texture pipeline manager");
    auto* pkManager = new NiD3DTexturePipelineManager;
    pkManager->m_pkDevice = pkDevice;
    pkDevice->AddRef();
    pkManager->m_kDesc = kDesc;
    pkManager->m_pkStates = pkStates;
    pkManager->m_pkTextures = pkTextures;
    pkManager->m_pkBuffers = new NiD3DVertexBufferCache(pkD3D, pkDevice, true);
    const D3DPRIMCAPS& kTri = kDesc.dpcTriCaps;
    uint32_t& f = pkManager->m_uiFlags;
    if (kTri.dwTextureAddressCaps & D3DPTADDRESSCAPS_INDEPENDENTUV) f |= FLAG_INDEPENDENT_UV;
    f |= FLAG_TRILINEAR_PAIR | FLAG_PAIR_FILTERS | FLAG_PAIR_ADDRESS;
    if (kDesc.dwDevCaps & D3DDEVCAPS_SEPARATETEXTUREMEMORIES) f |= FLAG_SEPARATE_MEMORIES;
    if (bHardware) f |= FLAG_HARDWARE;
    if (kTri.dwTextureBlendCaps & D3DPTBLENDCAPS_DECALALPHA) f |= FLAG_DECAL_ALPHA;
    if (kTri.dwTextureCaps & D3DPTEXTURECAPS_PROJECTED) f |= FLAG_PROJECTED;

    // Filters within what the device offers (the older combined bits count the same).
    const DWORD c = kTri.dwTextureFilterCaps;
    const bool bMinLinear = c & (D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_LINEAR);
    const bool bMinPoint = c & (D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_NEAREST);
    const bool bMagLinear = c & (D3DPTFILTERCAPS_MAGFLINEAR | D3DPTFILTERCAPS_LINEAR);
    const bool bMagPoint = c & (D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_NEAREST);
    const bool bMipLinear = c & (D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MIPLINEAR |
                                 D3DPTFILTERCAPS_LINEARMIPLINEAR);
    const bool bMipPoint = c & (D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPNEAREST |
                                D3DPTFILTERCAPS_LINEARMIPNEAREST);
    if ((!bMinLinear && !bMinPoint) || (!bMagLinear && !bMagPoint))
        NiD3DInfo("(Creation): Device does not support texture filtering");
    const DWORD dwMinL = bMinLinear ? D3DTFN_LINEAR : D3DTFN_POINT;
    const DWORD dwMagL = bMagLinear ? D3DTFG_LINEAR : D3DTFG_POINT;
    const DWORD dwMipL = bMipLinear ? D3DTFP_LINEAR : bMipPoint ? D3DTFP_POINT : D3DTFP_NONE;
    const DWORD dwMipP = bMipPoint ? D3DTFP_POINT : D3DTFP_NONE;
    const DWORD aadwFilter[6][3] = {
        {D3DTFN_POINT, D3DTFG_POINT, D3DTFP_NONE}, {dwMinL, dwMagL, D3DTFP_NONE},
        {dwMinL, dwMagL, dwMipL},                  {D3DTFN_POINT, D3DTFG_POINT, dwMipP},
        {D3DTFN_POINT, D3DTFG_POINT, dwMipL},      {dwMinL, dwMagL, dwMipP},
    };
    std::copy(&aadwFilter[0][0], &aadwFilter[0][0] + 18, &pkManager->m_aadwFilter[0][0]);

    // The clip image: black, then white.
    NiRef<NiRawImageData> spRaw = new NiRawImageData(NiRawImageData::FORMAT_RGB, 2, 1);
    if (uint8_t* pucPixels = spRaw->GetPixels()) std::fill(pucPixels + 3, pucPixels + 6, 255);
    NiDDImage* pkClip = new NiDDImage;
    pkClip->SetRawData(spRaw);
    pkManager->m_spClipImage = pkClip;

    // Blending of later passes by the kind of their first layer.
    const uint32_t aauiBlend[3][2] = {{NiAlphaProperty::ALPHA_ONE, NiAlphaProperty::ALPHA_ONE},
                                      {NiAlphaProperty::ALPHA_SRCALPHA, NiAlphaProperty::ALPHA_INVSRCALPHA},
                                      {NiAlphaProperty::ALPHA_ZERO, NiAlphaProperty::ALPHA_SRCCOLOR}};
    for (uint32_t k = 0; k < 5; ++k) {
        pkManager->m_aspPassBlend[k] = new NiAlphaProperty;
        pkManager->m_aspPassBlend[k]->SetAlphaBlending(k < 3);
        if (k < 3) {
            pkManager->m_aspPassBlend[k]->SetSrcBlendMode(static_cast<NiAlphaProperty::AlphaFunction>(aauiBlend[k][0]));
            pkManager->m_aspPassBlend[k]->SetDestBlendMode(static_cast<NiAlphaProperty::AlphaFunction>(aauiBlend[k][1]));
        }
    }
    if (!pkManager->ProbeMultitexture(false)) {
        delete pkManager;
        return nullptr;
    }
    NiD3DInfo("(Creation): Texture pipeline manager creation succeeded");
    return pkManager;
}

NiD3DTexturePipelineManager::~NiD3DTexturePipelineManager() {
    m_aspSlot[0] = m_aspSlot[1] = nullptr;
    m_kStages.clear();
    delete m_pkBuffers;
    NiD3DRelease(m_pkDevice);
}

uint32_t NiD3DTexturePipelineManager::Blend(uint32_t uiKind) const {
    const DWORD s = m_kDesc.dpcTriCaps.dwSrcBlendCaps, d = m_kDesc.dpcTriCaps.dwDestBlendCaps;
    switch (uiKind) {
        case 0: return (s & D3DPBLENDCAPS_ONE) && (d & D3DPBLENDCAPS_ONE) ? 2 : 0;
        case 1: return (s & D3DPBLENDCAPS_SRCALPHA) && (d & D3DPBLENDCAPS_INVSRCALPHA) ? 2 : 0;
        case 2: return (s & D3DPBLENDCAPS_ZERO) && (d & D3DPBLENDCAPS_SRCCOLOR) ? 2 : 0;
        default: return 0;
    }
}

void NiD3DTexturePipelineManager::SetStageState(DWORD dwStage, D3DTEXTURESTAGESTATETYPE eState, DWORD dwValue) {
    const uint32_t i = eState & 31;
    if (!m_bBypass && m_aabKnown[dwStage][i] && m_aadwShadow[dwStage][i] == dwValue) return;
    m_pkDevice->SetTextureStageState(dwStage, eState, dwValue);
    m_aadwShadow[dwStage][i] = dwValue;
    m_aabKnown[dwStage][i] = true;
    ++m_uiSent;
}

void NiD3DTexturePipelineManager::ResetStages() {
    SetStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    SetStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    SetStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    SetStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    for (DWORD s = 1; s < 4; ++s) {
        SetStageState(s, D3DTSS_COLOROP, D3DTOP_DISABLE);
        SetStageState(s, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
    for (DWORD w = 0; w < 4; ++w)
        m_pkDevice->SetRenderState(static_cast<D3DRENDERSTATETYPE>(D3DRENDERSTATE_WRAP0 + w), 0);
}

bool NiD3DTexturePipelineManager::ProbeMultitexture(bool bProbe) {
    ResetStages();
    DWORD dwPasses = 0;
    if (FAILED(m_pkDevice->ValidateDevice(&dwPasses)) &&
        !(m_kDesc.dwTextureOpCaps & D3DTEXOPCAPS_SELECTARG2)) {
        NiD3DWarning("(Creation): Device cannot support required SELECTARG2 mode");
        NiD3DError("Creation failed: 3D Device cannot support required capabilities");
        return false;
    }
    for (uint32_t k = 0; k < 4; ++k)
        for (uint32_t a = 0; a < 8; ++a)
            for (uint32_t b = 0; b < 8; ++b) m_aaaucPairs[k][a][b] = static_cast<uint8_t>(Blend(k));
    const bool bTwo = m_kDesc.wMaxTextureBlendStages >= 2 && m_kDesc.wMaxSimultaneousTextures >= 2;
    if (!bProbe || !bTwo) return true;

    IDirectDrawSurface7* apkBlank[2][7] = {};
    for (int s = 0; s < 2; ++s)
        for (uint32_t i = 0; i < 7; ++i) apkBlank[s][i] = m_pkTextures->CreateBlankTexture(i, s);
    struct TLVertex {
        float x, y, z, rhw;
        DWORD diffuse, specular;
        float u, v;
    };
    const float afXY[6][2] = {{0, 0}, {0, 2}, {2, 0}, {0, 0}, {2, 0}, {0, 2}};
    TLVertex akVerts[6];
    for (int i = 0; i < 6; ++i) akVerts[i] = {afXY[i][0], afXY[i][1], 0.5f, 0.5f, 0, 0, 0, 0};
    uint32_t uiSingle = 0, uiMulti = 0, uiInvalid = 0;
    bool bUsable = false;
    for (uint32_t k = 0; k < 4; ++k) {
        for (uint32_t a = 0; a < 7; ++a) {
            for (uint32_t b = 0; b < 7; ++b) {
                if (!apkBlank[0][a] || !apkBlank[1][b]) {
                    m_aaaucPairs[k][a][b] = 0;
                    ++uiInvalid;
                    continue;
                }
                m_pkDevice->SetTexture(0, apkBlank[0][a]);
                m_pkDevice->SetTexture(1, apkBlank[1][b]);
                SetStageState(1, D3DTSS_COLOROP, kKindOp[k]);
                SetStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
                SetStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
                SetStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
                SetStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
                if (SUCCEEDED(m_pkDevice->BeginScene())) {
                    m_pkDevice->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_XYZRHW | D3DFVF_DIFFUSE |
                                                                      D3DFVF_SPECULAR | D3DFVF_TEX1,
                                              akVerts, 6, 0);
                    m_pkDevice->EndScene();
                }
                dwPasses = 0;
                if (SUCCEEDED(m_pkDevice->ValidateDevice(&dwPasses)) && dwPasses == 1) {
                    m_aaaucPairs[k][a][b] = static_cast<uint8_t>(0x80 | Blend(k));
                    ++uiSingle;
                    bUsable = true;
                } else if (Blend(k)) {
                    ++uiMulti;
                } else {
                    ++uiInvalid;
                }
            }
        }
    }
    if (uiSingle)
        NiD3DInfo("(Creation): Device supports vertex-firstsingle pass multitexturing: %u modes", uiSingle);
    NiD3DInfo(uiSingle ? "(Creation): Device supports more single-pass vertex-first than vertex-last modes"
                       : "(Creation): Device supports no single-pass modes");
    NiD3DInfo("(Creation): Number of available single-pass multitexture modes: %u", uiSingle);
    NiD3DInfo("(Creation): Number of available multi-pass multitexture modes: %u", uiMulti);
    NiD3DInfo("(Creation): Number of available invalid multitexture modes: %u", uiInvalid);
    if (bUsable) {
        SetStageState(0, D3DTSS_MIPFILTER, D3DTFP_LINEAR);
        SetStageState(1, D3DTSS_MIPFILTER, D3DTFP_LINEAR);
        if (FAILED(m_pkDevice->ValidateDevice(&dwPasses)) || dwPasses != 1) {
            m_uiFlags &= ~(FLAG_TRILINEAR_PAIR | FLAG_PAIR_ADDRESS);
            NiD3DInfo("(Creation): Device cannot do trilerp in multitexture mode");
            NiD3DInfo("(Creation): NI D3D Renderer will multipass these cases");
        }
        SetStageState(0, D3DTSS_MIPFILTER, D3DTFP_NONE);
        SetStageState(1, D3DTSS_MIPFILTER, D3DTFP_NONE);
    }
    for (auto& akStage : apkBlank)
        for (auto*& pkSurface : akStage) NiD3DRelease(pkSurface);
    m_pkDevice->SetTexture(0, nullptr);
    m_pkDevice->SetTexture(1, nullptr);
    m_aspSlot[0] = m_aspSlot[1] = nullptr;
    ResetStages();
    return true;
}

void NiD3DTexturePipelineManager::SetViewTransform(const NiVec3& kDir, const NiVec3& kUp,
                                                   const NiVec3& kRight, const NiVec3& kLocation) {
    m_kCameraToWorld.SetColumn(0, kRight);
    m_kCameraToWorld.SetColumn(1, kUp);
    m_kCameraToWorld.SetColumn(2, kDir);
    m_kLocation = kLocation;
    m_bCollectedValid = false;  // generated coordinates depend on the view
}

void NiD3DTexturePipelineManager::ClearEffects() {
    m_pkCollected = nullptr;
    m_bCollectedValid = false;
    m_aspSlot[0] = m_aspSlot[1] = nullptr;
    m_pkDevice->SetTexture(0, nullptr);
    m_pkDevice->SetTexture(1, nullptr);
}

NiD3DTexturePipelineManager::Layer* NiD3DTexturePipelineManager::MakeLayer(
    Layer& kLayer, NiImage* pkImage, uint32_t uiFilter, uint32_t uiClamp, Kind eKind, Source eSource) {
    kLayer.m_spImage = pkImage;
    kLayer.m_uiFormat = pkImage ? m_pkTextures->GetImageFormatIndex(pkImage) : 7;
    kLayer.m_uiFilter = uiFilter < 6 ? uiFilter : 0;
    kLayer.m_dwAddressU = kClampU[uiClamp & 3];
    kLayer.m_dwAddressV = kClampV[uiClamp & 3];
    kLayer.m_uiCoordSource = 0;
    kLayer.m_kMatrix = Identity();
    kLayer.m_bProjected = false;
    kLayer.m_eKind = eKind;
    kLayer.m_bApply = false;
    kLayer.m_uiApplyMode = 0;
    kLayer.m_eSource = eSource;
    kLayer.m_pkEffect = nullptr;
    return kLayer.m_uiFormat < 7 ? &kLayer : nullptr;
}

void NiD3DTexturePipelineManager::EffectLayer(Layer& kLayer, NiTextureEffect* pkEffect, Kind eKind,
                                              Source eSource) {
    MakeLayer(kLayer, pkEffect->GetImage(), pkEffect->m_eFilter, pkEffect->m_eClamp, eKind, eSource);
    kLayer.m_pkEffect = pkEffect;
    if (pkEffect->m_eCoordMode == NiTextureEffect::SPHERE_MAP) {
        kLayer.m_uiCoordSource = COORD_CAMERA_REFLECTION;
        D3DMATRIX m{};
        m._11 = 0.5f;
        m._22 = -0.5f;
        m._41 = m._42 = 0.5f;
        m._44 = 1.0f;
        kLayer.m_kMatrix = m;
        return;
    }
    // World coordinates from camera space, then the effect's world projection.
    kLayer.m_uiCoordSource = COORD_CAMERA_POSITION;
    kLayer.m_bProjected = pkEffect->m_eCoordMode == NiTextureEffect::WORLD_PERSPECTIVE;
    const NiMat3 kA = pkEffect->worldProjMat * m_kCameraToWorld;
    const NiVec3 kB = pkEffect->worldProjMat * m_kLocation + pkEffect->worldProjTrans;
    kLayer.m_kMatrix = Affine(kA, kB);
}

void NiD3DTexturePipelineManager::ClipLayer(Layer& kLayer, NiTextureEffect* pkEffect, bool bShadow) {
    MakeLayer(kLayer, m_spClipImage, NiTextureModeProperty::FILTER_NEAREST,
              NiTextureModeProperty::CLAMP_S_CLAMP_T, bShadow ? KIND_ADD : KIND_MODULATE,
              bShadow ? SOURCE_SHADOW_CLIP : SOURCE_LIGHT_CLIP);
    kLayer.m_pkEffect = pkEffect;
    kLayer.m_uiCoordSource = COORD_CAMERA_POSITION;
    const float fSign = bShadow ? -1.0f : 1.0f;
    const NiVec3 kN = pkEffect->worldPlane.normal * fSign;
    NiMat3 kA;
    kA.SetColumn(0, NiVec3(kN.Dot(m_kCameraToWorld.GetColumn(0)), kN.Dot(m_kCameraToWorld.GetColumn(1)),
                           kN.Dot(m_kCameraToWorld.GetColumn(2))));
    kA = kA.Transpose();
    const NiVec3 kB(kN.Dot(m_kLocation) - fSign * pkEffect->worldPlane.constant + 0.5f, 0.0f, 0.0f);
    kLayer.m_kMatrix = Affine(kA, kB);
}

void NiD3DTexturePipelineManager::CollectEffects(NiEffectState* pkEffects) {
    if (m_bCollectedValid && pkEffects == m_pkCollected) return;
    m_pkCollected = pkEffects;
    m_bCollectedValid = true;
    m_uiLights = m_uiClippedLights = m_uiShadows = m_uiClippedShadows = 0;
    m_bHasEnvironment = m_bHasFogMap = false;
    m_uiLostEffects = 0;
    if (!pkEffects) return;
    auto kUsable = [](NiDynamicEffect* p) -> NiTextureEffect* {
        auto* pkEffect = NiCastTo<NiTextureEffect>(p);
        return pkEffect && pkEffect->switchedOn && pkEffect->GetImage() ? pkEffect : nullptr;
    };
    for (int iShadow = 0; iShadow < 2; ++iShadow) {
        const NiEffectStateEntry* pkList = iShadow ? pkEffects->GetProjectedShadows() : pkEffects->GetProjectedLights();
        for (; pkList; pkList = pkList->next) {
            NiTextureEffect* pkEffect = kUsable(pkList->effect);
            if (!pkEffect) continue;
            const Kind eKind = iShadow ? KIND_MODULATE : KIND_ADD;
            const Source eSource = iShadow ? SOURCE_PROJECTED_SHADOW : SOURCE_PROJECTED_LIGHT;
            uint32_t& ruiPlain = iShadow ? m_uiShadows : m_uiLights;
            uint32_t& ruiClipped = iShadow ? m_uiClippedShadows : m_uiClippedLights;
            Layer* akPlain = iShadow ? m_akShadows : m_akLights;
            Layer* akClipped = iShadow ? m_akClippedShadows : m_akClippedLights;
            Layer* akClips = iShadow ? m_akShadowClips : m_akLightClips;
            if (pkEffect->m_bPlaneEnable) {
                if (ruiClipped >= 32) continue;
                EffectLayer(akClipped[ruiClipped], pkEffect, eKind, eSource);
                ClipLayer(akClips[ruiClipped], pkEffect, iShadow != 0);
                if (akClipped[ruiClipped].m_uiFormat < 7) ++ruiClipped;
                else m_uiLostEffects |= iShadow ? 4 : 2;
            } else {
                if (ruiPlain >= 32) continue;
                EffectLayer(akPlain[ruiPlain], pkEffect, eKind, eSource);
                if (akPlain[ruiPlain].m_uiFormat < 7) ++ruiPlain;
                else m_uiLostEffects |= iShadow ? 4 : 2;
            }
        }
    }
    if (NiTextureEffect* pkEnv = kUsable(pkEffects->GetEnvironmentMap())) {
        EffectLayer(m_kEnvironment, pkEnv, KIND_ADD, SOURCE_ENVIRONMENT);
        m_bHasEnvironment = m_kEnvironment.m_uiFormat < 7;
        if (!m_bHasEnvironment) m_uiLostEffects |= 8;
    }
    if (NiTextureEffect* pkFog = kUsable(pkEffects->GetFogMap())) {
        EffectLayer(m_kFogMap, pkFog, KIND_BLEND, SOURCE_FOG);
        m_bHasFogMap = m_kFogMap.m_uiFormat < 7;
        if (!m_bHasFogMap) m_uiLostEffects |= 16;
    }
}

void NiD3DTexturePipelineManager::AddPair(Layer* pkA, Layer* pkB) {
    if (!pkA || !pkB) {
        if (Layer* p = pkA ? pkA : pkB) {
            if (m_kStages.size() >= 32) return;
            m_kPasses.push_back({static_cast<uint32_t>(m_kStages.size()), 1});
            m_kStages.push_back(p);
        }
        return;
    }
    if (m_kStages.size() + 2 > 32) return AddPair(pkA, nullptr);
    bool bSingle = true;
    if (m_uiFlags & FLAG_SEPARATE_MEMORIES)
        bSingle = !(pkA->m_spImage && pkA->m_spImage->IsExactly(&NiDDBufferImage::ms_kTypeRecord)) &&
                  !(pkB->m_spImage && pkB->m_spImage->IsExactly(&NiDDBufferImage::ms_kTypeRecord));
    bSingle = bSingle && (GetPairEntry(pkB->m_eKind, pkA->m_uiFormat, pkB->m_uiFormat) & 0x80) &&
              ((m_uiFlags & FLAG_INDEPENDENT_UV) ||
               (pkA->m_dwAddressU == pkB->m_dwAddressU && pkA->m_dwAddressV == pkB->m_dwAddressV));
    const uint32_t uiFirst = static_cast<uint32_t>(m_kStages.size());
    m_kStages.push_back(pkA);
    m_kStages.push_back(pkB);
    if (bSingle) {
        m_kPasses.push_back({uiFirst, 2});
    } else {
        m_kPasses.push_back({uiFirst, 1});
        m_kPasses.push_back({uiFirst + 1, 1});
    }
}

bool NiD3DTexturePipelineManager::BuildStages(NiPropertyState* pkProperties, NiEffectState* pkEffects,
                                              bool bNormals, uint32_t uiTextureSets) {
    m_kStages.clear();
    m_kPasses.clear();
    m_uiNextPass = 0;
    CollectEffects(pkEffects);

    Layer* pkBase = nullptr;
    Layer* apkMaps[4] = {};
    uint32_t uiDecals = 0;
    if (pkProperties) {
        auto* pkTexture = static_cast<NiTextureProperty*>(pkProperties->GetProperty(NiProperty::TEXTURE));
        auto* pkMode = static_cast<NiTextureModeProperty*>(pkProperties->GetProperty(NiProperty::TEXTURE_MODE));
        if (pkTexture && pkTexture->GetImage()) {
            const uint32_t uiFlags = pkMode ? pkMode->GetFlags() : 0;
            pkBase = MakeLayer(m_akObject[0], pkTexture->GetImage(),
                               pkMode ? uint32_t(pkMode->GetFilterMode()) : 0u,
                               pkMode ? uint32_t(pkMode->GetClampMode()) : 3u,
                               KIND_MODULATE, SOURCE_BASE);
            if (pkBase) {
                pkBase->m_uiApplyMode = uiFlags & 7;
                pkBase->m_bApply = pkBase->m_uiApplyMode != NiTextureModeProperty::APPLY_REPLACE;
                pkBase->m_uiCoordSource = 0;
            }
        }
        auto* pkMulti = static_cast<NiMultiTextureProperty*>(pkProperties->GetProperty(NiProperty::MULTI_TEXTURE));
        if (pkMulti && uiTextureSets > 0) {
            static const Kind s_aeKinds[4] = {KIND_MODULATE, KIND_MODULATE2X, KIND_MODULATE, KIND_ADD};
            static const Source s_aeSources[4] = {SOURCE_DARK, SOURCE_DETAIL, SOURCE_GLOSS, SOURCE_GLOW};
            for (uint32_t i = 0; i < pkMulti->GetMapCount(); ++i) {
                NiMultiTextureMap* pkMap = pkMulti->GetMap(i);
                if (!pkMap || !pkMap->m_spImage) continue;
                Layer* pkLayer = nullptr;
                if (i < 4) {
                    pkLayer = apkMaps[i] = MakeLayer(m_akObject[1 + i], pkMap->m_spImage, pkMap->m_eFilter,
                                                     pkMap->m_eClamp, s_aeKinds[i], s_aeSources[i]);
                } else if (uiDecals < 32) {
                    pkLayer = MakeLayer(m_akDecals[uiDecals], pkMap->m_spImage, pkMap->m_eFilter,
                                        pkMap->m_eClamp, KIND_BLEND, SOURCE_DECAL);
                    if (pkLayer) ++uiDecals;
                }
                if (pkLayer)
                    pkLayer->m_uiCoordSource = pkMap->m_uiTexCoord < uiTextureSets ? pkMap->m_uiTexCoord
                                                                                 : uiTextureSets - 1;
            }
        }
    }
    Layer* pkDark = apkMaps[0];
    Layer* pkDetail = apkMaps[1];
    Layer* pkGloss = apkMaps[2];
    Layer* pkGlow = apkMaps[3];

    if (m_uiLights || m_uiClippedLights) {
        AddPair(pkDark, nullptr);
        for (uint32_t i = 0; i < m_uiLights; i += 2)
            AddPair(&m_akLights[i], i + 1 < m_uiLights ? &m_akLights[i + 1] : nullptr);
        for (uint32_t i = 0; i < m_uiClippedLights; ++i) AddPair(&m_akClippedLights[i], &m_akLightClips[i]);
        AddPair(pkBase, pkDetail);
    } else if (pkDetail) {
        AddPair(pkDark, nullptr);
        AddPair(pkBase, pkDetail);
    } else {
        AddPair(pkBase, pkDark);
    }
    for (uint32_t i = 0; i < uiDecals; ++i) AddPair(&m_akDecals[i], nullptr);
    for (uint32_t i = 0; i < m_uiShadows; i += 2)
        AddPair(&m_akShadows[i], i + 1 < m_uiShadows ? &m_akShadows[i + 1] : nullptr);
    for (uint32_t i = 0; i < m_uiClippedShadows; ++i) AddPair(&m_akClippedShadows[i], &m_akShadowClips[i]);
    if (m_bHasEnvironment && bNormals) {
        if (pkGloss) {
            AddPair(&m_kEnvironment, pkGloss);
            AddPair(pkGlow, nullptr);
        } else if (pkGlow) {
            AddPair(pkGlow, &m_kEnvironment);
        } else {
            AddPair(&m_kEnvironment, nullptr);
        }
    } else {
        AddPair(pkGlow, nullptr);
    }
    if (m_bHasFogMap) AddPair(&m_kFogMap, nullptr);
    if (m_kStages.empty()) {
        MakeLayer(m_kNoTexture, nullptr, 0, 3, KIND_NONE, SOURCE_NO_TEXTURE);
        m_kPasses.push_back({0, 1});
        m_kStages.push_back(&m_kNoTexture);
    }
    return m_kPasses.size() > 1;
}

uint32_t NiD3DTexturePipelineManager::CheckTexturing(NiPropertyState* pkProperties, NiEffectState* pkEffects) {
    BuildStages(pkProperties, pkEffects, true, 8);
    uint32_t uiFlags = m_uiLostEffects;
    if (pkProperties) {
        if (auto* pkMulti = static_cast<NiMultiTextureProperty*>(pkProperties->GetProperty(NiProperty::MULTI_TEXTURE))) {
            static const uint32_t s_auiLost[4] = {8192, 64, 128, 65536};
            for (uint32_t i = 0; i < pkMulti->GetMapCount(); ++i) {
                NiMultiTextureMap* pkMap = pkMulti->GetMap(i);
                if (!pkMap || !pkMap->m_spImage) continue;
                const bool bPlaced = std::any_of(m_kStages.begin(), m_kStages.end(), [&](const Layer* p) {
                    return p->m_spImage == pkMap->m_spImage.Get();
                });
                if (!bPlaced) uiFlags |= i < 4 ? s_auiLost[i] : 65536;
            }
        }
    }
    bool bNoTexture = false;
    for (const Layer* p : m_kStages) {
        if (!(m_uiFlags & FLAG_INDEPENDENT_UV) && p->m_dwAddressU != p->m_dwAddressV) uiFlags |= 32;
        if (!(m_uiFlags & FLAG_DECAL_ALPHA) &&
            (p->m_dwAddressU == D3DTADDRESS_CLAMP || p->m_dwAddressV == D3DTADDRESS_CLAMP))
            uiFlags |= 16;
        bNoTexture |= p->m_eSource == SOURCE_NO_TEXTURE;
    }
    if (m_kPasses.size() > 1) {
        uiFlags |= 1;
        if (pkProperties) {
            auto* pkAlpha = static_cast<NiAlphaProperty*>(pkProperties->GetProperty(NiProperty::ALPHA));
            if (pkAlpha && pkAlpha->GetAlphaBlending()) uiFlags |= 8;
            auto* pkFog = static_cast<NiFogProperty*>(pkProperties->GetProperty(NiProperty::FOG));
            if (pkFog && pkFog->GetFog()) uiFlags |= 64;
        }
        if (bNoTexture) uiFlags |= 128;
    }
    if ((uiFlags & 488960) && m_kStages.size() >= 32) uiFlags |= 256;
    m_kStages.clear();
    m_kPasses.clear();
    return uiFlags;
}

void NiD3DTexturePipelineManager::SetOps(DWORD dwStage, Layer* pkLayer, bool bSecond, bool bHasTexture) {
    if (bSecond) {
        SetStageState(dwStage, D3DTSS_COLOROP, bHasTexture ? kKindOp[pkLayer->m_eKind & 3] : D3DTOP_SELECTARG2);
        SetStageState(dwStage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        SetStageState(dwStage, D3DTSS_COLORARG2, D3DTA_CURRENT);
        SetStageState(dwStage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        SetStageState(dwStage, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
        return;
    }
    DWORD dwColour = D3DTOP_SELECTARG1, dwAlpha = D3DTOP_SELECTARG1;
    if (!bHasTexture) {
        dwColour = dwAlpha = D3DTOP_SELECTARG2;
    } else if (pkLayer->m_bApply) {
        const DWORD dwBlendCaps = m_kDesc.dpcTriCaps.dwTextureBlendCaps;
        switch (pkLayer->m_uiApplyMode) {
            case NiTextureModeProperty::APPLY_DECAL:
                dwColour = (m_uiFlags & FLAG_DECAL_ALPHA) ? D3DTOP_BLENDTEXTUREALPHA : D3DTOP_SELECTARG1;
                break;
            case NiTextureModeProperty::APPLY_MODULATE:
                dwColour = D3DTOP_MODULATE;
                dwAlpha = (dwBlendCaps & D3DPTBLENDCAPS_MODULATEALPHA) ? D3DTOP_MODULATE : D3DTOP_SELECTARG1;
                break;
            default:
                dwColour = D3DTOP_MODULATE;
                break;
        }
    }
    SetStageState(dwStage, D3DTSS_COLOROP, dwColour);
    SetStageState(dwStage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    SetStageState(dwStage, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    SetStageState(dwStage, D3DTSS_ALPHAOP, dwAlpha);
    SetStageState(dwStage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    SetStageState(dwStage, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
}

void NiD3DTexturePipelineManager::SetupStage(DWORD dwStage, Layer* pkLayer, Layer* pkFilterFrom, bool bPair) {
    IDirectDrawSurface7* pkSurface = nullptr;
    bool bChanged = false, bMipmaps = false;
    m_pkTextures->GetTexture(bPair ? static_cast<int>(dwStage) : -1, pkLayer->m_spImage, m_aspSlot[dwStage],
                             pkSurface, bChanged, bMipmaps);
    if (bChanged) m_pkDevice->SetTexture(dwStage, pkSurface);
    const bool bGenerated = pkLayer->m_uiCoordSource >= COORD_CAMERA_POSITION;
    SetStageState(dwStage, D3DTSS_TEXCOORDINDEX, pkLayer->m_uiCoordSource);
    if (bGenerated) {
        D3DMATRIX kMatrix = pkLayer->m_kMatrix;
        if (pkLayer->m_eSource == SOURCE_ENVIRONMENT && m_bEnvViewAndObject &&
            pkLayer->m_uiCoordSource == COORD_CAMERA_REFLECTION) {
            // Camera space to world, world to the object, then the sphere map's scale.
            NiMat3 kSphere;
            kSphere.SetColumn(0, NiVec3(0.5f, 0.0f, 0.0f));
            kSphere.SetColumn(1, NiVec3(0.0f, -0.5f, 0.0f));
            const NiMat3 kA = kSphere * (m_kModelRotate.Transpose() * m_kCameraToWorld);
            kMatrix = Affine(kA, NiVec3(0.5f, 0.5f, 0.0f));
        }
        m_pkDevice->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTRANSFORMSTATE_TEXTURE0 + dwStage),
                                 &kMatrix);
        const bool bProject = pkLayer->m_bProjected && (m_uiFlags & FLAG_PROJECTED);
        SetStageState(dwStage, D3DTSS_TEXTURETRANSFORMFLAGS,
                      bProject ? D3DTTFF_COUNT3 | D3DTTFF_PROJECTED : D3DTTFF_COUNT2);
    } else {
        SetStageState(dwStage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    }
    uint32_t uiFilter = pkFilterFrom->m_uiFilter;
    if (!bMipmaps) {
        if (uiFilter == 2 || uiFilter == 5) uiFilter = 1;
        if (uiFilter == 3 || uiFilter == 4) uiFilter = 0;
    }
    if (bPair && !(m_uiFlags & FLAG_TRILINEAR_PAIR)) {
        if (uiFilter == 2) uiFilter = 5;
        if (uiFilter == 4) uiFilter = 3;
    }
    SetStageState(dwStage, D3DTSS_MINFILTER, m_aadwFilter[uiFilter][0]);
    SetStageState(dwStage, D3DTSS_MAGFILTER, m_aadwFilter[uiFilter][1]);
    SetStageState(dwStage, D3DTSS_MIPFILTER, m_aadwFilter[uiFilter][2]);
    if (m_uiFlags & FLAG_INDEPENDENT_UV) {
        SetStageState(dwStage, D3DTSS_ADDRESSU, pkLayer->m_dwAddressU);
        SetStageState(dwStage, D3DTSS_ADDRESSV, pkLayer->m_dwAddressV);
    } else {
        SetStageState(dwStage, D3DTSS_ADDRESS, pkLayer->m_dwAddressU);
    }
    SetOps(dwStage, pkLayer, dwStage == 1, pkSurface != nullptr);
}

bool NiD3DTexturePipelineManager::ApplyNextPass() {
    if (m_uiNextPass >= m_kPasses.size()) return false;
    const Pass& kPass = m_kPasses[m_uiNextPass];
    Layer* pkFirst = m_kStages[kPass.m_uiFirst];
    if (m_uiNextPass > 0) {
        m_pkStates->ApplyAlpha(m_aspPassBlend[std::min<uint32_t>(pkFirst->m_eKind, 4)]);
        // The draw's own alpha property must be applied again by the next draw.
        m_pkStates->ForgetCachedProperties();
    }
    if (kPass.m_uiCount == 1) {
        SetStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        SetStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        if (m_aspSlot[1]) {
            m_aspSlot[1] = nullptr;
            m_pkDevice->SetTexture(1, nullptr);
        }
        SetupStage(0, pkFirst, pkFirst, false);
    } else {
        Layer* pkSecond = m_kStages[kPass.m_uiFirst + 1];
        SetupStage(0, pkFirst, pkFirst, true);
        SetupStage(1, pkSecond, (m_uiFlags & FLAG_PAIR_FILTERS) ? pkSecond : pkFirst, true);
        SetStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
    }
    ++m_uiNextPass;
    return m_uiNextPass < m_kPasses.size();
}
