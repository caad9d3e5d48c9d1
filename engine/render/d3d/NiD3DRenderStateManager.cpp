#include "engine/render/d3d/NiD3DRenderStateManager.h"

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiCorrectionProperty.h"
#include "engine/core/NiDitherProperty.h"
#include "engine/core/NiFogProperty.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiShadeProperty.h"
#include "engine/core/NiSpecularProperty.h"
#include "engine/core/NiStencilProperty.h"
#include "engine/core/NiTextureModeProperty.h"
#include "engine/core/NiTransparentProperty.h"
#include "engine/core/NiWireframeProperty.h"
#include "engine/core/NiZBufferProperty.h"

namespace {

constexpr DWORD kBlend[11] = {
    D3DBLEND_ONE,         D3DBLEND_ZERO,         D3DBLEND_SRCCOLOR,  D3DBLEND_INVSRCCOLOR,
    D3DBLEND_DESTCOLOR,   D3DBLEND_INVDESTCOLOR, D3DBLEND_SRCALPHA,  D3DBLEND_INVSRCALPHA,
    D3DBLEND_DESTALPHA,   D3DBLEND_INVDESTALPHA, D3DBLEND_SRCALPHASAT,
};
constexpr DWORD kBlendCaps[11] = {
    D3DPBLENDCAPS_ONE,       D3DPBLENDCAPS_ZERO,         D3DPBLENDCAPS_SRCCOLOR,
    D3DPBLENDCAPS_INVSRCCOLOR, D3DPBLENDCAPS_DESTCOLOR,  D3DPBLENDCAPS_INVDESTCOLOR,
    D3DPBLENDCAPS_SRCALPHA,  D3DPBLENDCAPS_INVSRCALPHA,  D3DPBLENDCAPS_DESTALPHA,
    D3DPBLENDCAPS_INVDESTALPHA, D3DPBLENDCAPS_SRCALPHASAT,
};
constexpr DWORD kAlphaTest[8] = {D3DCMP_ALWAYS,  D3DCMP_LESS,     D3DCMP_EQUAL,        D3DCMP_LESSEQUAL,
                                 D3DCMP_GREATER, D3DCMP_NOTEQUAL, D3DCMP_GREATEREQUAL, D3DCMP_NEVER};
constexpr DWORD kStencilTest[8] = {D3DCMP_NEVER,   D3DCMP_LESS,     D3DCMP_EQUAL,        D3DCMP_LESSEQUAL,
                                   D3DCMP_GREATER, D3DCMP_NOTEQUAL, D3DCMP_GREATEREQUAL, D3DCMP_ALWAYS};
constexpr DWORD kStencilOp[6] = {D3DSTENCILOP_KEEP,    D3DSTENCILOP_ZERO,    D3DSTENCILOP_REPLACE,
                                 D3DSTENCILOP_INCRSAT, D3DSTENCILOP_DECRSAT, D3DSTENCILOP_INVERT};

DWORD Table(const DWORD* pdwTable, uint32_t uiCount, uint32_t uiIndex, DWORD dwDefault) {
    return uiIndex < uiCount ? pdwTable[uiIndex] : dwDefault;
}

template <class T>
T* Prop(NiPropertyState* pkState, int iType) {
    return static_cast<T*>(pkState->GetProperty(iType));
}


D3DCOLORVALUE Colour(const NiRgb& kColour, float fAlpha) { return {{kColour.r}, {kColour.g}, {kColour.b}, {fAlpha}}; }

}  // namespace

// ------------------------------------------------------------------ material cache

void NiD3DMaterialCache::Init() {
    Clear();
    SetMaterial(NiMaterialProperty::GetDefault());
    m_bDirty = true;
}

void NiD3DMaterialCache::SetMaterial(NiMaterialProperty* pkMaterial) {
    if (!pkMaterial) return;
    Entry& kEntry = m_kEntries[pkMaterial->GetMaterialIndex()];
    if (kEntry.m_uiRevision != pkMaterial->GetRevision()) {
        const float fAlpha = pkMaterial->GetAlpha();
        kEntry.m_kMaterial.diffuse = Colour(pkMaterial->GetDiffuseColor(), fAlpha);
        kEntry.m_kMaterial.ambient = Colour(pkMaterial->GetAmbientColor(), fAlpha);
        kEntry.m_kMaterial.specular = Colour(pkMaterial->GetSpecularColor(), fAlpha);
        kEntry.m_kMaterial.emissive = Colour(pkMaterial->GetEmittance(), fAlpha);
        kEntry.m_kMaterial.power = pkMaterial->GetShineness();
        kEntry.m_uiRevision = pkMaterial->GetRevision();
        m_bDirty = true;
    }
    if (m_pkCurrent != &kEntry) m_bDirty = true;
    m_pkCurrent = &kEntry;
}

void NiD3DMaterialCache::Apply(IDirect3DDevice7* pkDevice) {
    if (!m_bDirty || !m_pkCurrent) return;
    pkDevice->SetMaterial(&m_pkCurrent->m_kMaterial);
    m_bDirty = false;
}

void NiD3DMaterialCache::Clear() {
    m_kEntries.clear();
    m_pkCurrent = nullptr;
    m_bDirty = true;
}

// ------------------------------------------------------------------ manager

NiD3DRenderStateManager* NiD3DRenderStateManager::Create(IDirect3DDevice7* pkDevice,
                                                         const D3DDEVICEDESC7& kDesc, bool bHardware,
                                                         bool bZBuffer, bool bStencil) {
    NiD3DInfo("(Creation): Attempting to create render state manager");
    auto* pkManager = new NiD3DRenderStateManager;
    pkManager->m_pkDevice = pkDevice;
    pkDevice->AddRef();
    pkManager->m_kDesc = kDesc;
    const DWORD dwRaster = kDesc.dpcTriCaps.dwRasterCaps;
    if ((dwRaster & D3DPRASTERCAPS_FOGTABLE) && (dwRaster & D3DPRASTERCAPS_ZFOG)) {
        pkManager->m_uiCaps |= CAP_PIXEL_FOG;
        NiD3DInfo("(Creation): Device supports per-pixel z-based fog");
    }
    for (uint32_t i = 0; i < 11; ++i) {
        if (kDesc.dpcTriCaps.dwSrcBlendCaps & kBlendCaps[i]) pkManager->m_uiSrcBlendMask |= 1u << i;
        if (kDesc.dpcTriCaps.dwDestBlendCaps & kBlendCaps[i]) pkManager->m_uiDestBlendMask |= 1u << i;
    }
    if (dwRaster & D3DPRASTERCAPS_WBUFFER) pkManager->m_uiCaps |= CAP_WBUFFER;
    if (bHardware) pkManager->m_uiCaps |= CAP_HARDWARE;
    if (bZBuffer) pkManager->m_uiCaps |= CAP_ZBUFFER;
    if (bStencil) pkManager->m_uiCaps |= CAP_STENCIL;
    pkManager->m_kMaterials.Init();

    const bool bPixelFog = pkManager->m_uiCaps & CAP_PIXEL_FOG;
    const std::pair<D3DRENDERSTATETYPE, DWORD> akDefaults[] = {
        {D3DRENDERSTATE_CULLMODE, D3DCULL_CW},
        {D3DRENDERSTATE_MONOENABLE, FALSE},
        {D3DRENDERSTATE_LASTPIXEL, FALSE},
        {D3DRENDERSTATE_STIPPLEENABLE, FALSE},
        {D3DRENDERSTATE_STIPPLEDALPHA, FALSE},
        {D3DRENDERSTATE_ANTIALIAS, D3DANTIALIAS_NONE},
        {D3DRENDERSTATE_FILLMODE, D3DFILL_SOLID},
        {D3DRENDERSTATE_TEXTUREPERSPECTIVE, TRUE},
        {D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD},
        {D3DRENDERSTATE_COLORKEYENABLE, FALSE},
        {D3DRENDERSTATE_ALPHABLENDENABLE, FALSE},
        {D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA},
        {D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA},
        {D3DRENDERSTATE_ALPHATESTENABLE, FALSE},
        {D3DRENDERSTATE_ALPHAFUNC, D3DCMP_ALWAYS},
        {D3DRENDERSTATE_ALPHAREF, 0},
        {D3DRENDERSTATE_ZFUNC, D3DCMP_ALWAYS},
        {D3DRENDERSTATE_ZWRITEENABLE, FALSE},
        {D3DRENDERSTATE_DITHERENABLE, FALSE},
        {D3DRENDERSTATE_SPECULARENABLE, FALSE},
        {D3DRENDERSTATE_FOGENABLE, FALSE},
        {D3DRENDERSTATE_FOGTABLEMODE, bPixelFog ? D3DFOG_LINEAR : D3DFOG_NONE},
        {D3DRENDERSTATE_FOGVERTEXMODE, D3DFOG_LINEAR},
        {D3DRENDERSTATE_RANGEFOGENABLE, FALSE},
        {D3DRENDERSTATE_FOGCOLOR, 0},
        {D3DRENDERSTATE_NORMALIZENORMALS, FALSE},
        {D3DRENDERSTATE_ZENABLE, (pkManager->m_uiCaps & CAP_WBUFFER) ? D3DZB_USEW : D3DZB_TRUE},
    };
    for (const auto& kState : akDefaults) pkManager->SetState(kState.first, kState.second);
    pkManager->m_adwShadow[D3DRENDERSTATE_FOGSTART] = NiD3DFloatBits(-1.0f);
    pkManager->m_adwShadow[D3DRENDERSTATE_FOGEND] = NiD3DFloatBits(-1.0f);
    pkManager->m_abKnown[D3DRENDERSTATE_FOGSTART] = pkManager->m_abKnown[D3DRENDERSTATE_FOGEND] = true;
    pkManager->m_uiSent = 0;
    NiD3DInfo("(Creation): Render state manager creation succeeded");
    return pkManager;
}

NiD3DRenderStateManager::~NiD3DRenderStateManager() {
    m_kMaterials.Clear();
    NiD3DRelease(m_pkDevice);
}

void NiD3DRenderStateManager::SetState(D3DRENDERSTATETYPE eState, DWORD dwValue) {
    const uint32_t i = eState & 255;
    if (!m_bBypass && m_abKnown[i] && m_adwShadow[i] == dwValue) return;
    m_pkDevice->SetRenderState(eState, dwValue);
    m_adwShadow[i] = dwValue;
    m_abKnown[i] = true;
    ++m_uiSent;
}

uint32_t NiD3DRenderStateManager::CheckStates(NiPropertyState* pkState) const {
    if (!pkState) return 0;
    uint32_t uiFlags = 0;
    if (auto* pkAlpha = Prop<NiAlphaProperty>(pkState, NiProperty::ALPHA); pkAlpha && pkAlpha->GetAlphaBlending()) {
        const uint32_t uiSrc = pkAlpha->GetSrcBlendMode(), uiDest = pkAlpha->GetDestBlendMode();
        if (uiSrc > 10 || !(m_uiSrcBlendMask & (1u << uiSrc)) || uiDest > 10 ||
            !(m_uiDestBlendMask & (1u << uiDest)))
            uiFlags |= PROBLEM_BLEND_FACTOR;
    }
    if (auto* pkMode = Prop<NiTextureModeProperty>(pkState, NiProperty::TEXTURE_MODE)) {
        const uint32_t uiApply = pkMode->GetFlags() & 7;
        if ((uiApply == NiTextureModeProperty::APPLY_MODULATE &&
             !(m_kDesc.dpcTriCaps.dwTextureBlendCaps & D3DPTBLENDCAPS_MODULATE)) ||
            uiApply == 3 || uiApply == 4)
            uiFlags |= 4;
    }
    if (auto* pkStencil = Prop<NiStencilProperty>(pkState, NiProperty::STENCIL);
        pkStencil && pkStencil->GetStencilOn() && !(m_uiCaps & CAP_STENCIL))
        uiFlags |= PROBLEM_STENCIL;
    return uiFlags;
}

void NiD3DRenderStateManager::ApplyAlpha(NiAlphaProperty* pkAlpha) {
    if (!pkAlpha) return;
    if (pkAlpha->GetAlphaBlending()) {
        SetState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
        SetState(D3DRENDERSTATE_SRCBLEND, Table(kBlend, 11, pkAlpha->GetSrcBlendMode(), D3DBLEND_ONE));
        SetState(D3DRENDERSTATE_DESTBLEND, Table(kBlend, 11, pkAlpha->GetDestBlendMode(), D3DBLEND_ZERO));
    } else {
        SetState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
    }
    if (pkAlpha->GetAlphaTesting()) {
        SetState(D3DRENDERSTATE_ALPHATESTENABLE, TRUE);
        SetState(D3DRENDERSTATE_ALPHAFUNC, Table(kAlphaTest, 8, pkAlpha->GetTestMode(), D3DCMP_ALWAYS));
        SetState(D3DRENDERSTATE_ALPHAREF, pkAlpha->GetTestRef());
    } else {
        SetState(D3DRENDERSTATE_ALPHATESTENABLE, FALSE);
    }
}

void NiD3DRenderStateManager::ApplyFog(NiFogProperty* pkFog) {
    if (!pkFog->GetFog()) {
        SetState(D3DRENDERSTATE_FOGENABLE, FALSE);
        return;
    }
    const uint32_t uiFunction = pkFog->GetFogFunction();
    if (uiFunction >= 2) {
        SetState(D3DRENDERSTATE_FOGENABLE, FALSE);
        return;
    }
    SetState(D3DRENDERSTATE_FOGENABLE, TRUE);
    const float fDepth = pkFog->GetDepth();
    SetState(D3DRENDERSTATE_FOGSTART, NiD3DFloatBits(m_fFar - fDepth * m_fRange));
    SetState(D3DRENDERSTATE_FOGEND, NiD3DFloatBits(m_fFar + fDepth * m_fRange * m_fFogFactor));
    const bool bPixelFog = m_uiCaps & CAP_PIXEL_FOG;
    if (uiFunction == NiFogProperty::FOG_Z_LINEAR) {
        if (m_bRangeFog || m_bBypass) {
            if (bPixelFog) {
                SetState(D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_LINEAR);
                SetState(D3DRENDERSTATE_FOGVERTEXMODE, D3DFOG_NONE);
            } else {
                SetState(D3DRENDERSTATE_FOGVERTEXMODE, D3DFOG_LINEAR);
            }
            SetState(D3DRENDERSTATE_RANGEFOGENABLE, FALSE);
            m_bRangeFog = false;
        }
    } else {
        if (bPixelFog) {
            SetState(D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_NONE);
            SetState(D3DRENDERSTATE_FOGVERTEXMODE, D3DFOG_LINEAR);
        }
        SetState(D3DRENDERSTATE_RANGEFOGENABLE, TRUE);
        m_bRangeFog = true;
    }
}

void NiD3DRenderStateManager::ApplyStates(NiPropertyState* pkState) {
    if (!pkState) return;
    if (auto* p = Prop<NiWireframeProperty>(pkState, NiProperty::WIREFRAME))
        SetState(D3DRENDERSTATE_FILLMODE, p->GetWireframe() ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
    if (auto* p = Prop<NiCorrectionProperty>(pkState, NiProperty::CORRECTION))
        SetState(D3DRENDERSTATE_TEXTUREPERSPECTIVE, p->GetCorrection());
    if (auto* p = Prop<NiShadeProperty>(pkState, NiProperty::SHADE))
        SetState(D3DRENDERSTATE_SHADEMODE, p->GetSmooth() ? D3DSHADE_GOURAUD : D3DSHADE_FLAT);
    if (auto* p = Prop<NiTransparentProperty>(pkState, NiProperty::TRANSPARENT))
        SetState(D3DRENDERSTATE_COLORKEYENABLE, p->GetTransparent());
    if (auto* p = Prop<NiAlphaProperty>(pkState, NiProperty::ALPHA); p && (p != m_pkLastAlpha || m_bBypass)) {
        ApplyAlpha(p);
        m_pkLastAlpha = p;
    }
    if (m_bDepthOverride) {
        SetState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL);
        SetState(D3DRENDERSTATE_ZWRITEENABLE, FALSE);
    } else if (auto* p = Prop<NiZBufferProperty>(pkState, NiProperty::ZBUFFER)) {
        SetState(D3DRENDERSTATE_ZFUNC, p->GetZBufferTest() ? D3DCMP_LESSEQUAL : D3DCMP_ALWAYS);
        SetState(D3DRENDERSTATE_ZWRITEENABLE, p->GetZBufferWrite());
    }
    if (auto* p = Prop<NiFogProperty>(pkState, NiProperty::FOG)) {
        if (p != m_pkLastFog || m_bBypass) {
            ApplyFog(p);
            m_pkLastFog = p;
        }
        const NiRgb& kColour = p->GetFogColor();
        SetState(D3DRENDERSTATE_FOGCOLOR, NiD3DPackRgb(kColour.r, kColour.g, kColour.b));
    }
    if (auto* p = Prop<NiDitherProperty>(pkState, NiProperty::DITHER))
        SetState(D3DRENDERSTATE_DITHERENABLE, p->GetDithering());
    if (auto* p = Prop<NiSpecularProperty>(pkState, NiProperty::SPECULAR))
        SetState(D3DRENDERSTATE_SPECULARENABLE, p->GetSpecular());
    if (auto* p = Prop<NiStencilProperty>(pkState, NiProperty::STENCIL)) {
        if (p->GetStencilOn()) {
            SetState(D3DRENDERSTATE_STENCILENABLE, TRUE);
            SetState(D3DRENDERSTATE_STENCILFUNC, Table(kStencilTest, 8, p->GetStencilFunction(), D3DCMP_ALWAYS));
            SetState(D3DRENDERSTATE_STENCILREF, p->GetStencilReference());
            SetState(D3DRENDERSTATE_STENCILMASK, p->GetStencilMask());
            SetState(D3DRENDERSTATE_STENCILFAIL, Table(kStencilOp, 6, p->GetStencilFailAction(), D3DSTENCILOP_KEEP));
            SetState(D3DRENDERSTATE_STENCILZFAIL,
                     Table(kStencilOp, 6, p->GetStencilPassZFailAction(), D3DSTENCILOP_KEEP));
            SetState(D3DRENDERSTATE_STENCILPASS, Table(kStencilOp, 6, p->GetStencilPassAction(), D3DSTENCILOP_KEEP));
        } else if (m_adwShadow[D3DRENDERSTATE_STENCILENABLE]) {
            SetState(D3DRENDERSTATE_STENCILENABLE, FALSE);
        }
    }
    m_kMaterials.SetMaterial(pkState->GetMaterial());
    m_kMaterials.Apply(m_pkDevice);
}

void NiD3DRenderStateManager::SetDepthOverride(bool bOn) {
    if (bOn == m_bDepthOverride) return;
    m_bDepthOverride = bOn;
    if (bOn) {
        m_dwSavedZFunc = m_adwShadow[D3DRENDERSTATE_ZFUNC];
        m_dwSavedZWrite = m_adwShadow[D3DRENDERSTATE_ZWRITEENABLE];
    } else {
        SetState(D3DRENDERSTATE_ZFUNC, m_dwSavedZFunc);
        SetState(D3DRENDERSTATE_ZWRITEENABLE, m_dwSavedZWrite);
    }
}

void NiD3DRenderStateManager::SetModelScale(float fScale) {
    SetState(D3DRENDERSTATE_NORMALIZENORMALS, (fScale < 0.99f || fScale > 1.01f) ? TRUE : FALSE);
}

void NiD3DRenderStateManager::ForgetCachedProperties() {
    m_pkLastAlpha = nullptr;
    m_pkLastFog = nullptr;
}

void NiD3DRenderStateManager::SetWBuffering(bool bOn) {
    m_bWBuffer = bOn;
    SetState(D3DRENDERSTATE_ZENABLE, (bOn && (m_uiCaps & CAP_WBUFFER)) ? D3DZB_USEW : D3DZB_TRUE);
}

void NiD3DRenderStateManager::SetView(float fNear, float fFar, float fRange) {
    m_fNear = fNear;
    m_fFar = fFar;
    m_fRange = fRange;
}

void NiD3DRenderStateManager::SetFogScale(float fScale) {
    if (!(fScale > 0.0f)) fScale = 0.00001f;
    m_fFogScale = fScale;
    m_fFogFactor = 1.0f / fScale - 1.0f;
}
