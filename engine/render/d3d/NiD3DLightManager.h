// NiD3DLightManager: one device light per engine light, converted again only when the
// light's revision moves; per draw it enables exactly the draw's lights, sums the ambient
// lights into the device's ambient level and sets lighting and the material colour sources.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/render/d3d/NiD3DCommon.h"

class NiDynamicEffect;
class NiEffectState;
class NiLight;
class NiTextureModeProperty;
class NiVertexColorProperty;

class NiD3DLightManager {
public:
    explicit NiD3DLightManager(IDirect3DDevice7* pkDevice);
    ~NiD3DLightManager();

    void DisableAll();
    void ApplyLighting(NiEffectState* pkEffects, bool bHasTexture, NiTextureModeProperty* pkMode,
                       NiVertexColorProperty* pkColours);
    void ApplyLights(NiEffectState* pkEffects);
    void ForgetLight(NiLight* pkLight);

    uint32_t GetEnabledCount() const { return static_cast<uint32_t>(m_kEnabled.size()); }
    DWORD GetAmbient() const { return m_dwAmbient; }
    bool GetLighting() const { return m_bLighting; }

    // The device light made from an engine light (no device call).
    static D3DLIGHT7 Convert(const NiLight* pkLight);

private:
    struct Entry {
        D3DLIGHT7 m_kLight{};
        uint32_t m_uiRevision = 0;
    };
    void SetLighting(bool bOn);

    IDirect3DDevice7* m_pkDevice;
    std::map<int32_t, Entry> m_kEntries;
    std::vector<int32_t> m_kEnabled;
    const NiEffectState* m_pkLastState = nullptr;
    bool m_bLastWanted = false;
    bool m_bStateValid = false;
    bool m_bLighting = false;
    uint32_t m_uiSourceMode = 0;
    bool m_bWanted = true;
    DWORD m_dwAmbient = 0;
};
