// NiD3DRenderStateManager: turns the rendering properties of a draw into device render
// states, keeping a shadow copy of every state it sets so that only changed states are
// sent; its material cache turns material properties into device materials once per
// material revision.
#pragma once

#include <cstdint>
#include <map>

#include "engine/core/NiPropertyState.h"
#include "engine/render/d3d/NiD3DCommon.h"
#include "engine/render/d3d/NiD3DCommon.h"

class NiAlphaProperty;
class NiFogProperty;
class NiMaterialProperty;

class NiD3DMaterialCache {
public:
    ~NiD3DMaterialCache() { Clear(); }
    void Init();
    // Finds or makes the material's entry, refreshes it when the material's revision moved
    // and makes it current.
    void SetMaterial(NiMaterialProperty* pkMaterial);
    // Sets the current entry on the device when it changed since the last time.
    void Apply(IDirect3DDevice7* pkDevice);
    void Clear();
    uint32_t GetCount() const { return static_cast<uint32_t>(m_kEntries.size()); }

private:
    struct Entry {
        D3DMATERIAL7 m_kMaterial{};
        uint32_t m_uiRevision = 0xFFFFFFFFu;
    };
    std::map<uint32_t, Entry> m_kEntries;
    Entry* m_pkCurrent = nullptr;
    bool m_bDirty = true;
};

class NiD3DRenderStateManager {
public:
    // CheckStates flags.
    enum : uint32_t {
        PROBLEM_BLEND_FACTOR = 2,
        PROBLEM_STENCIL = 2097152,
    };
    enum : uint32_t {
        CAP_PIXEL_FOG = 1,
        CAP_HARDWARE = 2,
        CAP_STENCIL = 4,
        CAP_ZBUFFER = 8,
        CAP_WBUFFER = 16,
    };

    static NiD3DRenderStateManager* Create(IDirect3DDevice7* pkDevice, const D3DDEVICEDESC7& kDesc,
                                           bool bHardware, bool bZBuffer, bool bStencil);
    ~NiD3DRenderStateManager();

    uint32_t CheckStates(NiPropertyState* pkState) const;
    void ApplyStates(NiPropertyState* pkState);
    void ApplyAlpha(NiAlphaProperty* pkAlpha);
    void SetModelScale(float fScale);
    void ForgetCachedProperties();
    void SetWBuffering(bool bOn);
    // While on, every draw tests depth (less or equal) and writes none, whatever its depth
    // property says; off, the depth states before it are sent back.
    void SetDepthOverride(bool bOn);
    // Near and far plane of the view (fog).
    void SetView(float fNear, float fFar, float fRange);
    void SetFogScale(float fScale);
    float GetFogScale() const { return m_fFogScale; }

    // Sends a render state unless its shadow holds the value (or the shadow is bypassed).
    void SetState(D3DRENDERSTATETYPE eState, DWORD dwValue);
    DWORD GetShadow(D3DRENDERSTATETYPE eState) const { return m_adwShadow[eState & 255]; }
    // With bypass on every state is sent again and repeated properties are re-examined
    // (to measure what the shadow saves).
    void SetShadowBypass(bool bBypass) { m_bBypass = bBypass; }
    uint32_t GetStatesSent() const { return m_uiSent; }
    void ResetStatesSent() { m_uiSent = 0; }
    uint32_t GetCaps() const { return m_uiCaps; }

private:
    NiD3DRenderStateManager() = default;
    void ApplyFog(NiFogProperty* pkFog);

    IDirect3DDevice7* m_pkDevice = nullptr;
    D3DDEVICEDESC7 m_kDesc{};
    uint32_t m_uiCaps = 0;
    uint32_t m_uiSrcBlendMask = 0;
    uint32_t m_uiDestBlendMask = 0;
    DWORD m_adwShadow[256] = {};
    bool m_abKnown[256] = {};
    NiAlphaProperty* m_pkLastAlpha = nullptr;
    NiFogProperty* m_pkLastFog = nullptr;
    bool m_bRangeFog = false;
    float m_fNear = 0.1f;
    float m_fFar = 100.0f;
    float m_fRange = 99.9f;
    float m_fFogScale = 1.0f;
    float m_fFogFactor = 0.0f;
    bool m_bWBuffer = true;
    bool m_bDepthOverride = false;
    DWORD m_dwSavedZFunc = D3DCMP_ALWAYS;
    DWORD m_dwSavedZWrite = FALSE;
    bool m_bBypass = false;
    uint32_t m_uiSent = 0;
    NiD3DMaterialCache m_kMaterials;
};
