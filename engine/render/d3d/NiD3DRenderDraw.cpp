// The frame and draw operations of NiD3DRender.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/NiLight.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiTextureModeProperty.h"
#include "engine/core/NiTextureProperty.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/geometry/NiLinesData.h"
#include "engine/geometry/NiParticlesData.h"
#include "engine/geometry/NiTriShapeData.h"
#include "engine/geometry/NiTriStripData.h"
#include "engine/geometry/NiTriStripsData.h"
#include "engine/geometry/NiTrianglesData.h"
#include "engine/render/d3d/NiD3DLightManager.h"
#include "engine/render/d3d/NiD3DRender.h"
#include "engine/render/d3d/NiD3DRenderStateManager.h"
#include "engine/render/d3d/NiD3DTextureManager.h"
#include "engine/render/d3d/NiD3DTexturePipelineManager.h"
#include "engine/render/d3d/NiD3DVertexBufferCache.h"

// ------------------------------------------------------------------ queries

const char* NiD3DRender::GetDeviceDescription() const {
    return m_pkFramebuffer ? m_pkFramebuffer->GetDevice()->GetRecord().m_kName.c_str() : "";
}

bool NiD3DRender::SupportsTextureFormat(uint32_t uiFormat) const {
    return m_pkTextures && m_pkTextures->HasFormat(uiFormat);
}

uint32_t NiD3DRender::ApplyStates(NiPropertyState* pkPropertyState, NiEffectState* pkEffectState) {
    return m_pkPipeline->CheckTexturing(pkPropertyState, pkEffectState) |
           m_pkStates->CheckStates(pkPropertyState);
}

uint32_t NiD3DRender::GetScreenWidth() const { return m_pkFramebuffer ? m_pkFramebuffer->GetWidth() : 0; }
uint32_t NiD3DRender::GetScreenHeight() const { return m_pkFramebuffer ? m_pkFramebuffer->GetHeight() : 0; }

NiImage* NiD3DRender::GetBufferImage(uint32_t uiKind) {
    if (!m_pkFramebuffer) return nullptr;
    if (uiKind == BUFFER_BACK) return m_pkFramebuffer->GetBackImage();
    if (uiKind == BUFFER_FRONT)
        return m_pkFramebuffer->GetFrontImage() ? static_cast<NiImage*>(m_pkFramebuffer->GetFrontImage())
                                                : m_pkFramebuffer->GetBackImage();
    return nullptr;
}

IDirectDrawSurface7* NiD3DRender::GetDepthSurface() const {
    return m_pkFramebuffer ? m_pkFramebuffer->GetZSurface() : nullptr;
}
IDirectDrawSurface7* NiD3DRender::GetFrontSurface() const {
    return m_pkFramebuffer ? m_pkFramebuffer->GetFrontSurface() : nullptr;
}
IDirectDrawSurface7* NiD3DRender::GetBackSurface() const {
    return m_pkFramebuffer ? m_pkFramebuffer->GetBackSurface() : nullptr;
}

void NiD3DRender::SetWBuffering(bool bOn) { m_pkStates->SetWBuffering(bOn); }
void NiD3DRender::SetEnvMapTexgenMode(bool bViewAndObject) { m_pkPipeline->SetEnvMapTexgenMode(bViewAndObject); }

uint32_t NiD3DRender::GetStatesSent() const {
    return m_pkStates->GetStatesSent() + m_pkPipeline->GetStatesSent();
}
void NiD3DRender::ResetStatesSent() {
    m_pkStates->ResetStatesSent();
    m_pkPipeline->ResetStatesSent();
}
void NiD3DRender::SetStateShadowBypass(bool bBypass) {
    m_pkStates->SetShadowBypass(bBypass);
    m_pkPipeline->SetShadowBypass(bBypass);
}

// ------------------------------------------------------------------ textures

bool NiD3DRender::LoadTexture(NiImage* pkImage, bool bAllowEviction, bool bPin) {
    return m_pkTextures->Precache(NiCastTo<NiDDImage>(pkImage), bAllowEviction, bPin, -1);
}
bool NiD3DRender::PurgeAllTextures(bool bIncludePinned) { return m_pkTextures->Purge(nullptr, bIncludePinned, -1); }
bool NiD3DRender::PurgeImageTextures(NiImage* pkImage) { return m_pkTextures->Purge(pkImage, true, -1); }
bool NiD3DRender::PrepareImage(NiImage* pkImage) {
    return m_pkTextures->PrepareImage(NiCastTo<NiDDImage>(pkImage));
}
bool NiD3DRender::GetTextureCounters(uint32_t auiCounters[4]) {
    m_pkTextures->GetCounters(auiCounters);
    return true;
}
uint32_t NiD3DRender::GetTextureStateFlags() const { return m_pkTextures->GetStateFlags(); }
bool NiD3DRender::SetMipSkipLevel(uint32_t uiLevels) {
    m_pkTextures->SetMipSkipLevel(uiLevels);
    return true;
}
uint32_t NiD3DRender::GetMipSkipLevel() const { return m_pkTextures->GetMipSkipLevel(); }

bool NiD3DRender::QueryTextureMemory(uint32_t& uiTotal, uint32_t& uiFree) {
    uiTotal = uiFree = 0;
    if (m_kFramebuffers.empty()) return false;
    DDSCAPS2 kCaps{DDSCAPS_TEXTURE, 0, 0, {0}};
    DWORD dwTotal = 0, dwFree = 0;
    if (FAILED(m_kFramebuffers[0]->GetDevice()->GetDirectDraw()->GetAvailableVidMem(&kCaps, &dwTotal, &dwFree)))
        return false;
    uiTotal = dwTotal;
    uiFree = dwFree;
    return true;
}

float NiD3DRender::GetFogScale() const { return m_pkStates->GetFogScale(); }
void NiD3DRender::SetFogScale(float fScale) { m_pkStates->SetFogScale(fScale); }

void NiD3DRender::ForgetEffect(NiDynamicEffect* pkEffect) {
    if (NiLight* pkLight = NiCastTo<NiLight>(pkEffect); pkLight && m_pkLights) m_pkLights->ForgetLight(pkLight);
    if (m_pkPipeline) m_pkPipeline->ClearEffects();
}

void NiD3DRender::ForgetGeometryData(NiGeometryData* pkData) {
    auto it = m_kGeometry.find(pkData->GetDataId());
    if (it == m_kGeometry.end()) return;
    if (NiD3DRelease(it->second.m_pkBuffer)) NiD3DWarning("(Shutdown): Vertex buffer has extra reference");
    m_kGeometry.erase(it);
}

// ------------------------------------------------------------------ frame

bool NiD3DRender::CheckLost() {
    if (!m_pkFramebuffer->IsLost()) return true;
    DropGeometry();
    if (!m_pkFramebuffer->Restore()) return false;
    NiD3DInfo("(Runtime): Recovered from Alt-Tab or minimization of application");
    m_pkDevice->SetRenderTarget(m_pkFramebuffer->GetBackSurface(), 0);
    m_pkTextures->InvalidateContents();
    return true;
}

void NiD3DRender::StartScene(NiCamera*) {
    if (!CheckLost()) return;
    m_pkTextures->BeginFrame();
    m_pkLights->DisableAll();
    m_pkStates->ForgetCachedProperties();
    m_pkPipeline->ClearEffects();
    m_bInScene = SUCCEEDED(m_pkDevice->BeginScene());
}

void NiD3DRender::FinishScene() {
    if (!m_bInScene) return;
    if (FAILED(m_pkDevice->EndScene())) return;
    m_bInScene = false;
    if (NiImage* pkBack = m_pkFramebuffer->GetBackImage()) pkBack->BumpContentsRevision();
}

bool NiD3DRender::PresentFrame() { return m_pkFramebuffer->Present(); }

bool NiD3DRender::ClearTargets(const NiViewport* pkRect, uint32_t uiFlags) {
    if (!CheckLost()) return false;
    const uint32_t w = m_pkFramebuffer->GetWidth(), h = m_pkFramebuffer->GetHeight();
    D3DVIEWPORT7 kWhole{0, 0, w, h, 0.0f, 1.0f};
    m_pkDevice->SetViewport(&kWhole);
    D3DRECT kRect{{0}, {0}, {static_cast<LONG>(w)}, {static_cast<LONG>(h)}};
    if (pkRect) {
        kRect.x1 = static_cast<LONG>(w * pkRect->m_fLeft);
        kRect.y1 = static_cast<LONG>(h * (1.0f - pkRect->m_fTop));
        kRect.x2 = static_cast<LONG>(w * pkRect->m_fRight);
        kRect.y2 = static_cast<LONG>(h * (1.0f - pkRect->m_fBottom));
    }
    DWORD dwFlags = 0;
    if (uiFlags & CLEAR_COLOUR) dwFlags |= D3DCLEAR_TARGET;
    if (uiFlags & CLEAR_DEPTH) dwFlags |= D3DCLEAR_ZBUFFER;
    if ((uiFlags & CLEAR_STENCIL) && (m_uiCaps & CAPS_STENCIL)) dwFlags |= D3DCLEAR_STENCIL;
    return SUCCEEDED(m_pkDevice->Clear(1, &kRect, dwFlags, m_uiClearColour, 1.0f, m_uiStencilClear));
}

bool NiD3DRender::SetClearColour(const NiRgb& kColour) {
    m_uiClearColour = NiD3DPackRgb(kColour.r, kColour.g, kColour.b);
    return true;
}

bool NiD3DRender::BlitImage(NiImage* pkImage, const NiPixelRect* pkSource, int iX, int iY, bool bColourKeyed) {
    auto* pkDDImage = NiCastTo<NiDDImage>(pkImage);
    if (!pkDDImage) return false;
    NiD3DTextureFormat kFormat = m_pkFramebuffer->GetPixelFormat();
    IDirectDrawSurface7* pkSurface =
        pkDDImage->GetSurfaceFor(m_pkFramebuffer->GetDevice()->GetDirectDraw(), kFormat);
    IDirectDrawSurface7* pkBack = m_pkFramebuffer->GetBackSurface();
    if (!pkSurface || !pkBack) return false;
    const int iW = static_cast<int>(pkImage->GetWidth()), iH = static_cast<int>(pkImage->GetHeight());
    int l = 0, r = iW, t = 0, b = iH;
    if (pkSource) {
        l = std::clamp(pkSource->m_iLeft, 0, iW);
        r = std::clamp(pkSource->m_iRight, 0, iW);
        t = std::clamp(pkSource->m_iTop, 0, iH);
        b = std::clamp(pkSource->m_iBottom, 0, iH);
    }
    // Clipped on every edge of the back buffer; nothing is copied for an empty rectangle.
    if (iX < 0) l -= iX, iX = 0;
    if (iY < 0) t -= iY, iY = 0;
    const int iBackW = static_cast<int>(m_pkFramebuffer->GetWidth());
    const int iBackH = static_cast<int>(m_pkFramebuffer->GetHeight());
    if (iX + (r - l) > iBackW) r = l + (iBackW - iX);
    if (iY + (b - t) > iBackH) b = t + (iBackH - iY);
    if (l >= r || t >= b) return false;
    RECT kSource{l, t, r, b};
    RECT kDest{iX, iY, iX + (r - l), iY + (b - t)};
    DDBLTFX kFx{};
    kFx.dwSize = sizeof kFx;
    kFx.ddckSrcColorkey = {0, 0};
    const DWORD dwFlags = DDBLT_WAIT | (bColourKeyed ? DDBLT_KEYSRCOVERRIDE : 0);
    return SUCCEEDED(pkBack->Blt(&kDest, pkSurface, &kSource, dwFlags, bColourKeyed ? &kFx : nullptr));
}

// ------------------------------------------------------------------ transforms

void NiD3DRender::SetViewFrame(const NiVec3& kLoc, const NiVec3& kDir, const NiVec3& kUp, const NiVec3& kRight,
                               const NiFrustum& kFrustum, const NiViewport& kPort) {
    D3DMATRIX kView{};
    const NiVec3* apkAxes[3] = {&kRight, &kUp, &kDir};
    for (int c = 0; c < 3; ++c) {
        kView.m[0][c] = apkAxes[c]->x;
        kView.m[1][c] = apkAxes[c]->y;
        kView.m[2][c] = apkAxes[c]->z;
        kView.m[3][c] = -kLoc.Dot(*apkAxes[c]);
    }
    kView._44 = 1.0f;
    m_pkDevice->SetTransform(D3DTRANSFORMSTATE_VIEW, &kView);
    m_kViewRight = kRight;
    m_kViewUp = kUp;
    if (m_pkPipeline) m_pkPipeline->SetViewTransform(kDir, kUp, kRight, kLoc);

    const float L = kFrustum.m_fLeft, R = kFrustum.m_fRight, T = kFrustum.m_fTop, B = kFrustum.m_fBottom;
    const float N = kFrustum.m_fNear, F = kFrustum.m_fFar;
    D3DMATRIX kProj{};
    kProj._11 = 2.0f / (R - L);
    kProj._22 = 2.0f / (T - B);
    kProj._31 = -(R + L) / (R - L);
    kProj._32 = -(T + B) / (T - B);
    kProj._33 = F / (F - N);
    kProj._34 = 1.0f;
    kProj._43 = -N * F / (F - N);
    m_pkDevice->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &kProj);
    m_fNear = N;
    m_fDepthRange = F - N;
    m_kScreenProjection._33 = kProj._33;
    m_kScreenProjection._43 = kProj._43;

    const float w = static_cast<float>(m_pkFramebuffer->GetWidth());
    const float h = static_cast<float>(m_pkFramebuffer->GetHeight());
    m_kViewport = {static_cast<DWORD>(w * kPort.m_fLeft), static_cast<DWORD>(h * (1.0f - kPort.m_fTop)),
                   static_cast<DWORD>((kPort.m_fRight - kPort.m_fLeft) * w),
                   static_cast<DWORD>((kPort.m_fTop - kPort.m_fBottom) * h), m_fViewMinZ, m_fViewMaxZ};
    m_pkDevice->SetViewport(&m_kViewport);
    if (m_pkStates) m_pkStates->SetView(N, F, F - N);
}

void NiD3DRender::SetFarLayer(bool bOn) {
    m_fViewMinZ = bOn ? 1.0f : 0.0f;
    m_pkStates->SetDepthOverride(bOn);
}

void NiD3DRender::SetModelTransform(const NiVec3& kTranslate, const NiMat3& kRotate, float fScale) {
    D3DMATRIX kWorld{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) kWorld.m[i][j] = kRotate.GetEntry(j, i) * fScale;
    kWorld._41 = kTranslate.x;
    kWorld._42 = kTranslate.y;
    kWorld._43 = kTranslate.z;
    kWorld._44 = 1.0f;
    m_pkDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &kWorld);
    m_pkStates->SetModelScale(fScale);
    m_pkPipeline->SetModelRotation(kRotate);
    const NiMat3 kInverse = kRotate.Transpose();
    m_kModelRight = (kInverse * m_kViewRight) * fScale;
    m_kModelUp = (kInverse * m_kViewUp) * fScale;
}

void NiD3DRender::SetClipPlanes(NiPlaneEq* const*, uint32_t uiCount, uint32_t, uint32_t) {
    m_bClipping = uiCount != 0;
}

// ------------------------------------------------------------------ drawing

IDirect3DVertexBuffer7* NiD3DRender::GetVertexBuffer(NiGeometryData* pkData, bool bMayOptimise) {
    const uint32_t uiId = pkData->GetDataId();
    const uint32_t uiRevision = pkData->GetChangeCount();
    auto it = m_kGeometry.find(uiId);
    IDirect3DVertexBuffer7* pkNew = nullptr;
    if (it != m_kGeometry.end() && !it->second.m_pkBuffer) {
        // A fill that failed before is tried again.
        m_kGeometry.erase(it);
        it = m_kGeometry.end();
    }
    if (it != m_kGeometry.end() && it->second.m_uiRevision == uiRevision) {
        if (bMayOptimise || !it->second.m_bOptimised) return it->second.m_pkBuffer;
        NiD3DRelease(it->second.m_pkBuffer);
        pkNew = m_pkBuffers->FillFromGeometry(pkData, nullptr);
        it->second.m_bOptimised = false;
    } else if (it != m_kGeometry.end()) {
        pkNew = m_pkBuffers->FillFromGeometry(pkData, it->second.m_pkBuffer);
        if (pkNew == it->second.m_pkBuffer) {
            pkNew->Release();  // refilled in place: the entry keeps its reference
            it->second.m_uiRevision = uiRevision;
            return pkNew;
        }
        NiD3DRelease(it->second.m_pkBuffer);
        it->second.m_uiRevision = uiRevision;
        it->second.m_bOptimised = false;
    } else {
        pkNew = m_pkBuffers->FillFromGeometry(pkData, nullptr);
        it = m_kGeometry.emplace(uiId, GeometryEntry{nullptr, uiRevision, false}).first;
    }
    it->second.m_pkBuffer = pkNew;
    if (pkNew && bMayOptimise && uiRevision == 0) {
        pkNew->Optimize(m_pkDevice, 0);
        it->second.m_bOptimised = true;
    }
    return pkNew;
}

void NiD3DRender::SetupDraw(bool bNormals, uint32_t uiTextureSets) {
    NiPropertyState* pkProperties = GetPropertyState();
    NiEffectState* pkEffects = GetEffectState();
    m_pkStates->ApplyStates(pkProperties);
    m_pkPipeline->BuildStages(pkProperties, pkEffects, bNormals, uiTextureSets);
    NiTextureProperty* pkTexture = nullptr;
    NiTextureModeProperty* pkMode = nullptr;
    NiVertexColorProperty* pkColours = nullptr;
    if (pkProperties) {
        pkTexture = static_cast<NiTextureProperty*>(pkProperties->GetProperty(NiProperty::TEXTURE));
        pkMode = static_cast<NiTextureModeProperty*>(pkProperties->GetProperty(NiProperty::TEXTURE_MODE));
        pkColours = static_cast<NiVertexColorProperty*>(pkProperties->GetProperty(NiProperty::VERTEX_COLOR));
    }
    m_pkLights->ApplyLighting(pkEffects, pkTexture && pkTexture->GetImage(), pkMode, pkColours);
}

void NiD3DRender::DrawCommon(NiGeometryData* pkData, bool bNormals, uint32_t uiTextureSets,
                             IDirect3DVertexBuffer7* pkGiven, D3DPRIMITIVETYPE ePrimitive,
                             uint32_t uiVertexCount, const uint16_t* pusIndices, uint32_t uiIndexCount,
                             const uint16_t* pusStripLengths, uint32_t uiStrips) {
    if (!m_bInScene || uiVertexCount == 0) return;
    SetupDraw(bNormals, std::min(uiTextureSets, 8u));
    IDirect3DVertexBuffer7* pkBuffer = pkGiven ? pkGiven : GetVertexBuffer(pkData, true);
    if (!pkBuffer) return;
    bool bMore;
    do {
        bMore = m_pkPipeline->ApplyNextPass();
        if (pusStripLengths) {
            const uint16_t* pusStrip = pusIndices;
            for (uint32_t i = 0; i < uiStrips; ++i) {
                m_pkDevice->DrawIndexedPrimitiveVB(D3DPT_TRIANGLESTRIP, pkBuffer, 0, uiVertexCount,
                                                   const_cast<LPWORD>(pusStrip), pusStripLengths[i], 0);
                pusStrip += pusStripLengths[i];
            }
        } else if (pusIndices) {
            m_pkDevice->DrawIndexedPrimitiveVB(ePrimitive, pkBuffer, 0, uiVertexCount,
                                               const_cast<LPWORD>(pusIndices), uiIndexCount, 0);
        } else {
            m_pkDevice->DrawPrimitiveVB(ePrimitive, pkBuffer, 0, uiVertexCount, 0);
        }
    } while (bMore);
}

namespace {
uint32_t TextureSets(const NiGeometryData* pkData) {
    return pkData->GetTextures() ? std::min<uint32_t>(pkData->GetTextureSets(), 8) : 0;
}
}  // namespace

void NiD3DRender::DrawTriShape(NiTriShapeData* pkData, const NiBoundSphere&) {
    if (!pkData->GetTriList() || !pkData->ActiveTriangleCount()) return;
    const uint32_t uiIndices = std::min<uint32_t>(3u * pkData->ActiveTriangleCount(), pkData->GetTriListLength());
    DrawCommon(pkData, pkData->GetNormals() != nullptr, TextureSets(pkData), nullptr, D3DPT_TRIANGLELIST,
               pkData->ActiveVertexCount(), pkData->GetTriList(), uiIndices);
}

void NiD3DRender::DrawTriangles(NiTrianglesData* pkData, const NiBoundSphere&) {
    DrawCommon(pkData, pkData->GetNormals() != nullptr, TextureSets(pkData), nullptr, D3DPT_TRIANGLELIST,
               3u * pkData->ActiveTriangleCount(), nullptr, 0);
}

void NiD3DRender::DrawTriStrip(NiTriStripData* pkData, const NiBoundSphere&) {
    DrawCommon(pkData, pkData->GetNormals() != nullptr, TextureSets(pkData), nullptr, D3DPT_TRIANGLESTRIP,
               pkData->ActiveVertexCount(), nullptr, 0);
}

void NiD3DRender::DrawTriStrips(NiTriStripsData* pkData, const NiBoundSphere&) {
    if (!pkData->m_pStripLengths || !pkData->m_usStrips || !pkData->m_pStripLists) return;
    DrawCommon(pkData, pkData->GetNormals() != nullptr, TextureSets(pkData), nullptr, D3DPT_TRIANGLESTRIP,
               pkData->ActiveVertexCount(), pkData->m_pStripLists, 0, pkData->m_pStripLengths,
               pkData->m_usStrips);
}

void NiD3DRender::DrawLines(NiLinesData* pkData, const NiBoundSphere&) {
    if (!pkData->IsDrawable()) return;
    const uint32_t n = pkData->ActiveVertexCount();
    if (!n) return;
    uint16_t* pusIndices = m_pkBuffers->GetIndexScratch(2 * n);
    uint32_t uiCount = 0;
    for (uint32_t i = 0; i + 1 < n; ++i) {
        if (!pkData->m_pFlags[i]) continue;
        pusIndices[uiCount++] = static_cast<uint16_t>(i);
        pusIndices[uiCount++] = static_cast<uint16_t>(i + 1);
    }
    if (pkData->m_pFlags[n - 1]) {
        pusIndices[uiCount++] = static_cast<uint16_t>(n - 1);
        pusIndices[uiCount++] = 0;
    }
    if (!uiCount) return;
    DrawCommon(pkData, false, TextureSets(pkData), nullptr, D3DPT_LINELIST, n, pusIndices, uiCount);
}

void NiD3DRender::DrawParticles(NiParticlesData* pkData, const NiBoundSphere&) {
    if (!m_bInScene || !pkData->GetVertices()) return;
    // 16-bit quad indices reach 4 vertices per particle.
    const uint32_t n = std::min<uint32_t>(pkData->UsableActiveCount(), 65536 / 4 - 1);
    if (!n) return;
    const bool bNormals = pkData->GetNormals() != nullptr;
    SetupDraw(bNormals, 1);
    m_pkPipeline->ApplyNextPass();
    const DWORD dwFormat = bNormals ? 0x152 : 0x142;
    IDirect3DVertexBuffer7* pkBuffer = m_pkBuffers->GetDynamicBuffer(dwFormat, 4 * n);
    void* pvData = nullptr;
    if (!pkBuffer || FAILED(pkBuffer->Lock(DDLOCK_WRITEONLY | DDLOCK_DISCARDCONTENTS, &pvData, nullptr))) return;
    const NiVec3* pkPos = pkData->GetVertices();
    const NiVec3* pkNormal = pkData->GetNormals();
    const NiRgba* pkColour = pkData->GetColors();
    auto* pfOut = static_cast<float*>(pvData);
    static const float s_aafUV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (uint32_t i = 0; i < n; ++i) {
        // Particles without per-particle sizes are of size 1.
        const float s = (pkData->m_pSizes ? pkData->m_pSizes[i] : 1.0f) * pkData->m_fRadius;
        const NiVec3 A = (m_kModelUp + m_kModelRight) * s;
        const NiVec3 B = (m_kModelUp - m_kModelRight) * s;
        const NiVec3 akCorner[4] = {pkPos[i] - A, pkPos[i] - B, pkPos[i] + A, pkPos[i] + B};
        const DWORD dwColour = pkColour ? NiD3DVertexBufferCache::PackColour(pkColour[i]) : 0xFFFFFFFFu;
        for (int c = 0; c < 4; ++c) {
            *pfOut++ = akCorner[c].x;
            *pfOut++ = akCorner[c].y;
            *pfOut++ = akCorner[c].z;
            if (bNormals) {
                *pfOut++ = pkNormal[i].x;
                *pfOut++ = pkNormal[i].y;
                *pfOut++ = pkNormal[i].z;
            }
            std::memcpy(pfOut++, &dwColour, 4);
            *pfOut++ = s_aafUV[c][0];
            *pfOut++ = s_aafUV[c][1];
        }
    }
    pkBuffer->Unlock();
    m_pkDevice->DrawIndexedPrimitiveVB(D3DPT_TRIANGLELIST, pkBuffer, 0, 4 * n,
                                       const_cast<LPWORD>(m_pkBuffers->GetQuadIndices(n)), 6 * n, 0);
}

namespace {
// Quads in strip order: (v0, v1, v2), (v1, v3, v2) for every four vertices.
const uint16_t* ScreenQuadIndices() {
    static uint16_t s_ausIndices[NiD3DRender::MAX_SCREEN_QUADS * 6];
    static bool s_bBuilt = false;
    if (!s_bBuilt) {
        for (uint32_t q = 0; q < NiD3DRender::MAX_SCREEN_QUADS; ++q) {
            const uint16_t b = static_cast<uint16_t>(4 * q);
            const uint16_t ausQuad[6] = {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 1), uint16_t(b + 3),
                                         uint16_t(b + 2)};
            std::memcpy(&s_ausIndices[6 * q], ausQuad, sizeof ausQuad);
        }
        s_bBuilt = true;
    }
    return s_ausIndices;
}
}  // namespace

bool NiD3DRender::DrawScreenPolygon(uint32_t uiCount, const NiVec3* pkPositions, const NiVec2* pkTexCoords,
                                    const NiRgba* pkColours) {
    if (!m_bInScene || uiCount < 4 || !pkPositions) return false;
    // Only a polygon of exactly four vertices is a fan. Any other count is a list of whole
    // quads in strip order: vertices past the last whole quad (a text of one character
    // repeats its fourth vertex) belong to no triangle and are left out without a word.
    uint32_t uiQuads = uiCount / 4;
    if (uiQuads > MAX_SCREEN_QUADS) {
        NiD3DWarning("Screen polygon of %u vertices: drawing %u whole quads", uiCount, MAX_SCREEN_QUADS);
        uiQuads = MAX_SCREEN_QUADS;
    }
    const uint32_t uiVertices = uiQuads * 4;
    const bool bFan = uiCount == 4;
    D3DMATRIX kView, kProjection;
    m_pkDevice->GetTransform(D3DTRANSFORMSTATE_VIEW, &kView);
    m_pkDevice->GetTransform(D3DTRANSFORMSTATE_PROJECTION, &kProjection);
    m_pkDevice->SetTransform(D3DTRANSFORMSTATE_VIEW, &m_kIdentity);
    m_pkDevice->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &m_kScreenProjection);
    m_pkDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &m_kIdentity);
    if (IDirect3DVertexBuffer7* pkBuffer =
            m_pkBuffers->FillPoints(uiVertices, pkPositions, pkColours, pkTexCoords, m_fNear, m_fDepthRange)) {
        if (bFan)
            DrawCommon(nullptr, false, pkTexCoords ? 1 : 0, pkBuffer, D3DPT_TRIANGLEFAN, 4, nullptr, 0);
        else
            DrawCommon(nullptr, false, pkTexCoords ? 1 : 0, pkBuffer, D3DPT_TRIANGLELIST, uiVertices,
                       ScreenQuadIndices(), uiQuads * 6);
    }
    m_pkDevice->SetTransform(D3DTRANSFORMSTATE_VIEW, &kView);
    m_pkDevice->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &kProjection);
    return true;
}
