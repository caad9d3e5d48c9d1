#include "engine/render/d3d/NiD3DTexturePipelineManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

// Row-vector product a then b.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX m{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return m;
}

// [v, w] times the matrix, first three components.
void Transform(const D3DMATRIX& m, const float* v, float w, float* out) {
    for (int j = 0; j < 3; ++j) out[j] = v[0] * m.m[0][j] + v[1] * m.m[1][j] + v[2] * m.m[2][j] + w * m.m[3][j];
}

void Normalise(float* v) {
    const float f = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (f > 0.0f)
        for (int i = 0; i < 3; ++i) v[i] /= f;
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

void NiD3DTexturePipelineManager::SetAddress(DWORD dwStage, DWORD dwU, DWORD dwV) {
    // Separate U and V states where the device has them, else one state from U.
    if (m_uiFlags & FLAG_INDEPENDENT_UV) {
        SetStageState(dwStage, D3DTSS_ADDRESSU, dwU);
        SetStageState(dwStage, D3DTSS_ADDRESSV, dwV);
    } else {
        SetStageState(dwStage, D3DTSS_ADDRESS, dwU);
    }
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
    for (DWORD s = 0; s < 2; ++s) {
        SetStageState(s, D3DTSS_MINFILTER, D3DTFN_POINT);
        SetStageState(s, D3DTSS_MAGFILTER, D3DTFG_POINT);
        SetStageState(s, D3DTSS_MIPFILTER, D3DTFP_NONE);
        SetAddress(s, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP);
    }
    for (DWORD w = 0; w < 4; ++w)
        m_pkDevice->SetRenderState(static_cast<D3DRENDERSTATETYPE>(D3DRENDERSTATE_WRAP0 + w), 0);
}

void NiD3DTexturePipelineManager::SetProbeOps(bool bVertexLast, uint32_t uiKind) {
    // Vertex-first: stage 0 combines the texture with the vertex colour, stage 1 adds its
    // texture by kind. Vertex-last: stages 0 and 1 combine the textures, stage 2 (no
    // texture of its own) brings in the vertex colour.
    SetStageState(0, D3DTSS_COLOROP, bVertexLast ? D3DTOP_SELECTARG1 : D3DTOP_MODULATE);
    SetStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    SetStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    SetStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    SetStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    SetStageState(1, D3DTSS_COLOROP, kKindOp[uiKind & 3]);
    SetStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    SetStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    SetStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    SetStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    if (bVertexLast) {
        SetStageState(2, D3DTSS_COLOROP, D3DTOP_MODULATE);
        SetStageState(2, D3DTSS_COLORARG1, D3DTA_CURRENT);
        SetStageState(2, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        SetStageState(2, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        SetStageState(2, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    } else {
        SetStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
        SetStageState(2, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
}

bool NiD3DTexturePipelineManager::ValidatesInOnePass() {
    DWORD dwPasses = 0;
    return SUCCEEDED(m_pkDevice->ValidateDevice(&dwPasses)) && dwPasses == 1;
}

uint32_t NiD3DTexturePipelineManager::ProbeTrial(bool bVertexLast, IDirectDrawSurface7* const (&apkBlank)[2][7],
                                                 uint8_t (&aaaucTable)[4][8][8], ProbeCounts& kCounts) {
    struct TLVertex {
        float x, y, z, rhw;
        DWORD diffuse, specular;
        float u, v;
    };
    const float afXY[6][2] = {{0, 0}, {0, 2}, {2, 0}, {0, 0}, {2, 0}, {0, 2}};
    TLVertex akVerts[6];
    for (int i = 0; i < 6; ++i) akVerts[i] = {afXY[i][0], afXY[i][1], 0.5f, 0.5f, 0, 0, 0, 0};
    kCounts = ProbeCounts{};
    for (uint32_t k = 0; k < 4; ++k) {
        SetProbeOps(bVertexLast, k);
        for (uint32_t a = 0; a < 8; ++a) {
            for (uint32_t b = 0; b < 8; ++b) {
                aaaucTable[k][a][b] = static_cast<uint8_t>(Blend(k));
                if (a == 7 || b == 7) continue;  // no format: never drawn in a pair
                if (!apkBlank[0][a] || !apkBlank[1][b]) {
                    aaaucTable[k][a][b] = 0;
                    ++kCounts.m_uiInvalid;
                    continue;
                }
                m_pkDevice->SetTexture(0, apkBlank[0][a]);
                m_pkDevice->SetTexture(1, apkBlank[1][b]);
                if (SUCCEEDED(m_pkDevice->BeginScene())) {
                    m_pkDevice->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_XYZRHW | D3DFVF_DIFFUSE |
                                                                      D3DFVF_SPECULAR | D3DFVF_TEX1,
                                              akVerts, 6, 0);
                    m_pkDevice->EndScene();
                }
                if (ValidatesInOnePass()) {
                    aaaucTable[k][a][b] = static_cast<uint8_t>(0x80 | Blend(k));
                    if (!kCounts.m_uiSingle) {
                        kCounts.m_auiFirstPair[0] = k;
                        kCounts.m_auiFirstPair[1] = a;
                        kCounts.m_auiFirstPair[2] = b;
                    }
                    ++kCounts.m_uiSingle;
                } else if (Blend(k)) {
                    ++kCounts.m_uiMulti;
                } else {
                    ++kCounts.m_uiInvalid;
                }
            }
        }
    }
    if (kCounts.m_uiSingle)
        NiD3DInfo(bVertexLast ? "(Creation): Device supports vertex-lastsingle pass multitexturing: %u modes"
                              : "(Creation): Device supports vertex-firstsingle pass multitexturing: %u modes",
                  kCounts.m_uiSingle);
    return kCounts.m_uiSingle;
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
    m_uiFlags &= ~FLAG_VERTEX_LAST;
    const bool bTwo = m_kDesc.wMaxTextureBlendStages >= 2 && m_kDesc.wMaxSimultaneousTextures >= 2;
    if (!bProbe || !bTwo) return true;

    // What a pair may do differently from the other stage is found below.
    m_uiFlags |= FLAG_TRILINEAR_PAIR | FLAG_PAIR_FILTERS | FLAG_PAIR_ADDRESS;
    IDirectDrawSurface7* apkBlank[2][7] = {};
    for (int s = 0; s < 2; ++s)
        for (uint32_t i = 0; i < 7; ++i) apkBlank[s][i] = m_pkTextures->CreateBlankTexture(i, s);

    uint8_t aaaucFirst[4][8][8], aaaucLast[4][8][8];
    ProbeCounts kFirst, kLast;
    const uint32_t uiFirst = ProbeTrial(false, apkBlank, aaaucFirst, kFirst);
    uint32_t uiLast = 0;
    if (m_kDesc.wMaxTextureBlendStages > m_kDesc.wMaxSimultaneousTextures) {
        NiD3DInfo("(Creation): - trying single-pass vertex-last");
        uiLast = ProbeTrial(true, apkBlank, aaaucLast, kLast);
    }
    const bool bVertexLast = uiLast > uiFirst;
    if (!uiFirst && !uiLast)
        NiD3DInfo("(Creation): Device supports no single-pass modes");
    else if (uiFirst > uiLast)
        NiD3DInfo("(Creation): Device supports more single-pass vertex-first than vertex-last modes");
    else if (uiFirst == uiLast)
        NiD3DInfo("(Creation): Device supports an equal number ofsingle-pass vertex-first and vertex-last modes");
    else
        NiD3DInfo("(Creation): Device supports more single-pass vertex-last than vertex-first modes");
    const ProbeCounts& kWon = bVertexLast ? kLast : kFirst;
    std::copy(&(bVertexLast ? aaaucLast : aaaucFirst)[0][0][0],
              &(bVertexLast ? aaaucLast : aaaucFirst)[0][0][0] + 4 * 8 * 8, &m_aaaucPairs[0][0][0]);
    if (bVertexLast) m_uiFlags |= FLAG_VERTEX_LAST;
    NiD3DInfo("(Creation): Number of available single-pass multitexture modes: %u", kWon.m_uiSingle);
    NiD3DInfo("(Creation): Number of available multi-pass multitexture modes: %u", kWon.m_uiMulti);
    NiD3DInfo("(Creation): Number of available invalid multitexture modes: %u", kWon.m_uiInvalid);

    if (kWon.m_uiSingle) {
        // The first usable pair, in the winning order, with what its two stages may differ in.
        const uint32_t* p = kWon.m_auiFirstPair;
        SetProbeOps(bVertexLast, p[0]);
        m_pkDevice->SetTexture(0, apkBlank[0][p[1]]);
        m_pkDevice->SetTexture(1, apkBlank[1][p[2]]);
        SetStageState(0, D3DTSS_MIPFILTER, D3DTFP_LINEAR);
        SetStageState(1, D3DTSS_MIPFILTER, D3DTFP_LINEAR);
        if (!ValidatesInOnePass()) {
            m_uiFlags &= ~FLAG_TRILINEAR_PAIR;
            NiD3DInfo("(Creation): Device cannot do trilerp in multitexture mode");
            NiD3DInfo("(Creation): NI D3D Renderer will multipass these cases");
        }
        SetStageState(0, D3DTSS_MIPFILTER, D3DTFP_NONE);
        SetStageState(1, D3DTSS_MIPFILTER, D3DTFP_NONE);

        SetStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
        SetStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
        SetStageState(1, D3DTSS_MINFILTER, D3DTFN_POINT);
        SetStageState(1, D3DTSS_MAGFILTER, D3DTFG_POINT);
        if (!ValidatesInOnePass()) m_uiFlags &= ~FLAG_PAIR_FILTERS;
        SetStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
        SetStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);

        SetAddress(0, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP);
        SetAddress(1, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
        if (!ValidatesInOnePass()) {
            m_uiFlags &= ~FLAG_PAIR_ADDRESS;
            NiD3DInfo("(Creation): Device cannot do independent texture addressing inmultitexture mode");
            NiD3DInfo("(Creation): NI D3D Renderer will multipass these cases");
        }
        SetAddress(1, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP);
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
            } else {
                if (ruiPlain >= 32) continue;
                EffectLayer(akPlain[ruiPlain], pkEffect, eKind, eSource);
                if (akPlain[ruiPlain].m_uiFormat < 7) ++ruiPlain;
            }
        }
    }
    if (NiTextureEffect* pkEnv = kUsable(pkEffects->GetEnvironmentMap())) {
        EffectLayer(m_kEnvironment, pkEnv, KIND_ADD, SOURCE_ENVIRONMENT);
        m_bHasEnvironment = m_kEnvironment.m_uiFormat < 7;
    }
    if (NiTextureEffect* pkFog = kUsable(pkEffects->GetFogMap())) {
        EffectLayer(m_kFogMap, pkFog, KIND_BLEND, SOURCE_FOG);
        m_bHasFogMap = m_kFogMap.m_uiFormat < 7;
    }
}

void NiD3DTexturePipelineManager::AddPair(Layer* pkA, Layer* pkB) {
    if (!pkA || !pkB) {
        if (Layer* p = pkA ? pkA : pkB) {
            if (m_kStages.size() >= m_uiStageLimit) return;
            m_kPasses.push_back({static_cast<uint32_t>(m_kStages.size()), 1});
            m_kStages.push_back(p);
        }
        return;
    }
    if (m_kStages.size() + 2 > m_uiStageLimit) return AddPair(pkA, nullptr);
    bool bSingle = true;
    if (m_uiFlags & FLAG_SEPARATE_MEMORIES)
        bSingle = !(pkA->m_spImage && pkA->m_spImage->IsExactly(&NiDDBufferImage::ms_kTypeRecord)) &&
                  !(pkB->m_spImage && pkB->m_spImage->IsExactly(&NiDDBufferImage::ms_kTypeRecord));
    bSingle = bSingle && (GetPairEntry(pkB->m_eKind, pkA->m_uiFormat, pkB->m_uiFormat) & 0x80) &&
              ((m_uiFlags & FLAG_PAIR_ADDRESS) ||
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
        m_uiStageLimit = 31;  // room kept while clip layers are placed
        AddPair(pkDark, nullptr);
        for (uint32_t i = 0; i < m_uiLights; i += 2)
            AddPair(&m_akLights[i], i + 1 < m_uiLights ? &m_akLights[i + 1] : nullptr);
        for (uint32_t i = 0; i < m_uiClippedLights; ++i) AddPair(&m_akClippedLights[i], Usable(m_akLightClips[i]));
        AddPair(pkBase, pkDetail);
        m_uiStageLimit = 32;
    } else if (pkDetail) {
        AddPair(pkDark, nullptr);
        AddPair(pkBase, pkDetail);
    } else {
        AddPair(pkBase, pkDark);
    }
    for (uint32_t i = 0; i < uiDecals; ++i) AddPair(&m_akDecals[i], nullptr);
    for (uint32_t i = 0; i < m_uiShadows; i += 2)
        AddPair(&m_akShadows[i], i + 1 < m_uiShadows ? &m_akShadows[i + 1] : nullptr);
    for (uint32_t i = 0; i < m_uiClippedShadows; ++i) AddPair(&m_akClippedShadows[i], Usable(m_akShadowClips[i]));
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
    uint32_t auiPlaced[SOURCE_NO_TEXTURE + 1] = {};
    uint32_t uiClipped = 0;  // placed effects cut at a plane
    for (const Layer* p : m_kStages) {
        ++auiPlaced[p->m_eSource];
        if ((p->m_eSource == SOURCE_PROJECTED_LIGHT || p->m_eSource == SOURCE_PROJECTED_SHADOW) &&
            p->m_pkEffect && p->m_pkEffect->m_bPlaneEnable)
            ++uiClipped;
    }
    uint32_t uiFlags = 0;
    // Maps with an image that got no stage.
    if (pkProperties) {
        if (auto* pkMulti = static_cast<NiMultiTextureProperty*>(pkProperties->GetProperty(NiProperty::MULTI_TEXTURE))) {
            static const Source s_aeSources[4] = {SOURCE_DARK, SOURCE_DETAIL, SOURCE_GLOSS, SOURCE_GLOW};
            static const uint32_t s_auiLost[4] = {8192, 64, 128, 65536};
            uint32_t uiDecals = 0;
            for (uint32_t i = 0; i < pkMulti->GetMapCount(); ++i) {
                NiMultiTextureMap* pkMap = pkMulti->GetMap(i);
                if (!pkMap || !pkMap->m_spImage) continue;
                if (i >= 4) ++uiDecals;
                else if (!auiPlaced[s_aeSources[i]]) uiFlags |= s_auiLost[i];
            }
            if (uiDecals > auiPlaced[SOURCE_DECAL]) uiFlags |= 65536;
        }
    }
    // Effects that reach the draw but got no stage, and generators the device cannot follow.
    if (pkEffects) {
        uint32_t auiWanted[2] = {0, 0};
        for (int iShadow = 0; iShadow < 2; ++iShadow) {
            for (const NiEffectStateEntry* e = iShadow ? pkEffects->GetProjectedShadows() : pkEffects->GetProjectedLights();
                 e; e = e->next) {
                auto* pkEffect = NiCastTo<NiTextureEffect>(e->effect);
                if (!pkEffect || !pkEffect->switchedOn || !pkEffect->GetImage()) continue;
                ++auiWanted[iShadow];
                if (pkEffect->m_eCoordMode == NiTextureEffect::WORLD_PERSPECTIVE && !(m_uiFlags & FLAG_PROJECTED))
                    uiFlags |= 524288;
            }
        }
        if (auiWanted[0] > auiPlaced[SOURCE_PROJECTED_LIGHT]) uiFlags |= 2;
        if (auiWanted[1] > auiPlaced[SOURCE_PROJECTED_SHADOW]) uiFlags |= 4;
        auto kWanted = [](NiDynamicEffect* p) {
            auto* pkEffect = NiCastTo<NiTextureEffect>(p);
            return pkEffect && pkEffect->switchedOn && pkEffect->GetImage();
        };
        if (kWanted(pkEffects->GetEnvironmentMap()) && !auiPlaced[SOURCE_ENVIRONMENT]) uiFlags |= 8;
        if (kWanted(pkEffects->GetFogMap()) && !auiPlaced[SOURCE_FOG]) uiFlags |= 16;
    }
    if (uiClipped > auiPlaced[SOURCE_LIGHT_CLIP] + auiPlaced[SOURCE_SHADOW_CLIP]) uiFlags |= 1048576;
    for (const Layer* p : m_kStages) {
        if (!(m_uiFlags & FLAG_INDEPENDENT_UV) && p->m_dwAddressU != p->m_dwAddressV) uiFlags |= 32;
        if (!(m_uiFlags & FLAG_DECAL_ALPHA) &&
            (p->m_dwAddressU == D3DTADDRESS_CLAMP || p->m_dwAddressV == D3DTADDRESS_CLAMP))
            uiFlags |= 16;
    }
    if (m_kPasses.size() > 1) {
        uiFlags |= 1;
        if (pkProperties) {
            auto* pkAlpha = static_cast<NiAlphaProperty*>(pkProperties->GetProperty(NiProperty::ALPHA));
            if (pkAlpha && pkAlpha->GetAlphaBlending()) uiFlags |= 8;
            auto* pkFog = static_cast<NiFogProperty*>(pkProperties->GetProperty(NiProperty::FOG));
            if (pkFog && pkFog->GetFog()) uiFlags |= 64;
        }
    }
    if (auiPlaced[SOURCE_NO_TEXTURE]) uiFlags |= 128;
    if ((uiFlags & 488960) && m_kStages.size() >= 32) uiFlags |= 256;
    m_kStages.clear();
    m_kPasses.clear();
    return uiFlags;
}

void NiD3DTexturePipelineManager::ApplyModeOps(const Layer* pkLayer, DWORD& dwColour, DWORD& dwAlpha) const {
    // Arguments: 1 the texture (or what the stages above made), 2 the vertex colour.
    dwColour = dwAlpha = D3DTOP_SELECTARG1;
    if (!pkLayer->m_bApply) return;
    switch (pkLayer->m_uiApplyMode) {
        case NiTextureModeProperty::APPLY_DECAL:
            dwColour = (m_uiFlags & FLAG_DECAL_ALPHA) ? D3DTOP_BLENDTEXTUREALPHA : D3DTOP_SELECTARG1;
            break;
        case NiTextureModeProperty::APPLY_MODULATE:
            dwColour = D3DTOP_MODULATE;
            if (m_kDesc.dpcTriCaps.dwTextureBlendCaps & D3DPTBLENDCAPS_MODULATEALPHA) dwAlpha = D3DTOP_MODULATE;
            break;
        default:
            dwColour = D3DTOP_MODULATE;
            break;
    }
}

void NiD3DTexturePipelineManager::SetOps(DWORD dwStage, Layer* pkLayer, bool bSecond, bool bHasTexture,
                                         bool bVertexLast) {
    if (bSecond) {
        SetStageState(dwStage, D3DTSS_COLOROP, bHasTexture ? kKindOp[pkLayer->m_eKind & 3] : D3DTOP_SELECTARG2);
        SetStageState(dwStage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        SetStageState(dwStage, D3DTSS_COLORARG2, D3DTA_CURRENT);
        SetStageState(dwStage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        SetStageState(dwStage, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
        return;
    }
    DWORD dwColour = D3DTOP_SELECTARG1, dwAlpha = D3DTOP_SELECTARG1;
    if (!bHasTexture)
        dwColour = dwAlpha = D3DTOP_SELECTARG2;
    else if (!bVertexLast)  // in vertex-last order the stage after the pair applies the mode
        ApplyModeOps(pkLayer, dwColour, dwAlpha);
    SetStageState(dwStage, D3DTSS_COLOROP, dwColour);
    SetStageState(dwStage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    SetStageState(dwStage, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    SetStageState(dwStage, D3DTSS_ALPHAOP, dwAlpha);
    SetStageState(dwStage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    SetStageState(dwStage, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
}

void NiD3DTexturePipelineManager::SetVertexStage(const Layer* pkApplyFrom) {
    // Stage 2 of a vertex-last pair: the first layer's apply mode on what the pair made.
    DWORD dwColour = D3DTOP_DISABLE, dwAlpha = D3DTOP_DISABLE;
    if (pkApplyFrom) {
        ApplyModeOps(pkApplyFrom, dwColour, dwAlpha);
        if (dwColour == D3DTOP_BLENDTEXTUREALPHA) dwColour = D3DTOP_BLENDCURRENTALPHA;
    }
    SetStageState(2, D3DTSS_COLOROP, dwColour);
    SetStageState(2, D3DTSS_ALPHAOP, dwAlpha);
    if (!pkApplyFrom) return;
    SetStageState(2, D3DTSS_COLORARG1, D3DTA_CURRENT);
    SetStageState(2, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    SetStageState(2, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    SetStageState(2, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    SetStageState(3, D3DTSS_COLOROP, D3DTOP_DISABLE);
    SetStageState(3, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

D3DMATRIX NiD3DTexturePipelineManager::StageMatrix(const Layer& kLayer) const {
    if (kLayer.m_eSource == SOURCE_ENVIRONMENT && m_bEnvViewAndObject &&
        kLayer.m_uiCoordSource == COORD_CAMERA_REFLECTION) {
        // Camera space to world, world to the object, then the sphere map's scale.
        NiMat3 kSphere;
        kSphere.SetColumn(0, NiVec3(0.5f, 0.0f, 0.0f));
        kSphere.SetColumn(1, NiVec3(0.0f, -0.5f, 0.0f));
        const NiMat3 kA = kSphere * (m_kModelRotate.Transpose() * m_kCameraToWorld);
        return Affine(kA, NiVec3(0.5f, 0.5f, 0.0f));
    }
    return kLayer.m_kMatrix;
}

IDirect3DVertexBuffer7* NiD3DTexturePipelineManager::TransformForTexgen(bool bLighting, bool bClipping,
                                                                        uint32_t uiVertexCount, uint32_t uiStages,
                                                                        IDirect3DVertexBuffer7* pkSource) {
    // Works on the stages of the pass applied last.
    if (!pkSource || !uiVertexCount || !uiStages || m_uiNextPass == 0 || m_uiNextPass > m_kPasses.size())
        return nullptr;
    const Pass& kPass = m_kPasses[m_uiNextPass - 1];
    uiStages = std::min(uiStages, kPass.m_uiCount);
    D3DVERTEXBUFFERDESC kSourceDesc{sizeof(D3DVERTEXBUFFERDESC), 0, 0, 0};
    if (FAILED(pkSource->GetVertexBufferDesc(&kSourceDesc)) ||
        (kSourceDesc.dwFVF & D3DFVF_POSITION_MASK) != D3DFVF_XYZ || kSourceDesc.dwNumVertices < uiVertexCount)
        return nullptr;
    const DWORD dwIn = kSourceDesc.dwFVF;
    const uint32_t uiInSets = std::min<uint32_t>((dwIn & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT, 8);
    // Source layout: position, normal, colours, then two-float texture sets.
    const uint32_t uiNormalAt = 12;
    const uint32_t uiInTexAt = 12 + ((dwIn & D3DFVF_NORMAL) ? 12 : 0) + ((dwIn & D3DFVF_DIFFUSE) ? 4 : 0) +
                               ((dwIn & D3DFVF_SPECULAR) ? 4 : 0);
    const uint32_t uiInStride = uiInTexAt + 8 * uiInSets;

    Layer* apkLayers[2] = {m_kStages[kPass.m_uiFirst], uiStages > 1 ? m_kStages[kPass.m_uiFirst + 1] : nullptr};
    bool abThree[2] = {false, false};
    DWORD dwOut = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | (uiStages << D3DFVF_TEXCOUNT_SHIFT);
    uint32_t uiOutStride = 24;
    for (uint32_t s = 0; s < uiStages; ++s) {
        const Layer& kLayer = *apkLayers[s];
        abThree[s] = kLayer.m_uiCoordSource >= COORD_CAMERA_POSITION && kLayer.m_bProjected &&
                     (m_uiFlags & FLAG_PROJECTED);
        if (abThree[s]) dwOut |= D3DFVF_TEXCOORDSIZE3(s);
        uiOutStride += abThree[s] ? 12 : 8;
    }
    IDirect3DVertexBuffer7* pkOut = m_pkBuffers->GetDynamicBuffer(dwOut, uiVertexCount);
    if (!pkOut) return nullptr;
    const DWORD dwOp = D3DVOP_TRANSFORM | (bLighting ? D3DVOP_LIGHT : 0) | (bClipping ? D3DVOP_CLIP : 0);
    if (FAILED(pkOut->ProcessVertices(dwOp, 0, uiVertexCount, pkSource, 0, m_pkDevice, 0))) return nullptr;

    // Object space to camera space, then each generated stage's own matrix.
    D3DMATRIX kWorld{}, kView{};
    m_pkDevice->GetTransform(D3DTRANSFORMSTATE_WORLD, &kWorld);
    m_pkDevice->GetTransform(D3DTRANSFORMSTATE_VIEW, &kView);
    const D3DMATRIX kObjectToCamera = Multiply(kWorld, kView);
    for (uint32_t s = 0; s < uiStages; ++s) {
        const Layer& kLayer = *apkLayers[s];
        m_akTexgen[s] = kLayer.m_uiCoordSource == COORD_CAMERA_POSITION ? Multiply(kObjectToCamera, StageMatrix(kLayer))
                                                                       : StageMatrix(kLayer);
    }
    void* pvIn = nullptr;
    void* pvOut = nullptr;
    if (FAILED(pkSource->Lock(DDLOCK_WAIT | DDLOCK_READONLY, &pvIn, nullptr))) return nullptr;
    if (FAILED(pkOut->Lock(DDLOCK_WAIT | DDLOCK_WRITEONLY, &pvOut, nullptr))) {
        pkSource->Unlock();
        return nullptr;
    }
    for (uint32_t i = 0; i < uiVertexCount; ++i) {
        const auto* pucIn = static_cast<const uint8_t*>(pvIn) + size_t(i) * uiInStride;
        auto* pucOut = static_cast<uint8_t*>(pvOut) + size_t(i) * uiOutStride + 24;
        float afP[3];
        std::memcpy(afP, pucIn, 12);
        for (uint32_t s = 0; s < uiStages; ++s) {
            const Layer& kLayer = *apkLayers[s];
            float afT[3] = {0.0f, 0.0f, 1.0f};
            if (kLayer.m_uiCoordSource == COORD_CAMERA_POSITION) {
                Transform(m_akTexgen[s], afP, 1.0f, afT);
            } else if (kLayer.m_uiCoordSource == COORD_CAMERA_REFLECTION) {
                // Reflection of the view ray about the normal, both in camera space.
                float afN[3] = {0.0f, 0.0f, 0.0f}, afE[3], afC[3];
                if (dwIn & D3DFVF_NORMAL) std::memcpy(afN, pucIn + uiNormalAt, 12);
                Transform(kObjectToCamera, afP, 1.0f, afE);
                Transform(kObjectToCamera, afN, 0.0f, afC);
                Normalise(afE);
                Normalise(afC);
                const float fDot = afE[0] * afC[0] + afE[1] * afC[1] + afE[2] * afC[2];
                const float afR[3] = {afE[0] - 2.0f * fDot * afC[0], afE[1] - 2.0f * fDot * afC[1],
                                      afE[2] - 2.0f * fDot * afC[2]};
                Transform(m_akTexgen[s], afR, 1.0f, afT);
            } else if (kLayer.m_uiCoordSource < uiInSets) {
                std::memcpy(afT, pucIn + uiInTexAt + 8 * kLayer.m_uiCoordSource, 8);
            }
            if (kLayer.m_bProjected && !abThree[s] && afT[2] != 0.0f) {
                afT[0] /= afT[2];  // the device cannot divide: done per vertex
                afT[1] /= afT[2];
            }
            std::memcpy(pucOut, afT, abThree[s] ? 12 : 8);
            pucOut += abThree[s] ? 12 : 8;
        }
    }
    pkOut->Unlock();
    pkSource->Unlock();
    // The coordinates are final: each stage reads its own set as it is.
    for (uint32_t s = 0; s < uiStages; ++s) {
        SetStageState(s, D3DTSS_TEXCOORDINDEX, s);
        if (abThree[s]) {
            const D3DMATRIX kIdentity = Identity();
            m_pkDevice->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTRANSFORMSTATE_TEXTURE0 + s),
                                     const_cast<D3DMATRIX*>(&kIdentity));
        }
        SetStageState(s, D3DTSS_TEXTURETRANSFORMFLAGS, abThree[s] ? D3DTTFF_COUNT3 | D3DTTFF_PROJECTED : D3DTTFF_DISABLE);
    }
    return pkOut;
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
        D3DMATRIX kMatrix = StageMatrix(*pkLayer);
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
    SetAddress(dwStage, pkLayer->m_dwAddressU, pkLayer->m_dwAddressV);
    SetOps(dwStage, pkLayer, dwStage == 1, pkSurface != nullptr, bPair && (m_uiFlags & FLAG_VERTEX_LAST));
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
        SetVertexStage((m_uiFlags & FLAG_VERTEX_LAST) ? pkFirst : nullptr);
    }
    ++m_uiNextPass;
    return m_uiNextPass < m_kPasses.size();
}
