#include "engine/render/d3d/NiD3DLightManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/NiEffectState.h"
#include "engine/core/NiLight.h"
#include "engine/core/NiDirectionalLight.h"
#include "engine/core/NiPointLight.h"
#include "engine/core/NiSpotLight.h"
#include "engine/core/NiTextureModeProperty.h"
#include "engine/core/NiVertexColorProperty.h"

namespace {
D3DCOLORVALUE Scaled(const NiRgb& kColour, float fDimmer) {
    return {{kColour.r * fDimmer}, {kColour.g * fDimmer}, {kColour.b * fDimmer}, {0.0f}};
}
D3DVECTOR Vec(const NiVec3& v) { return {{v.x}, {v.y}, {v.z}}; }
}  // namespace

NiD3DLightManager::NiD3DLightManager(IDirect3DDevice7* pkDevice) : m_pkDevice(pkDevice) {
    m_pkDevice->AddRef();
    m_pkDevice->SetRenderState(D3DRENDERSTATE_AMBIENT, 0);
    m_pkDevice->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
    m_pkDevice->SetRenderState(D3DRENDERSTATE_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL);
    m_pkDevice->SetRenderState(D3DRENDERSTATE_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
    m_pkDevice->SetRenderState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
}

NiD3DLightManager::~NiD3DLightManager() { m_pkDevice->Release(); }

D3DLIGHT7 NiD3DLightManager::Convert(const NiLight* pkLight) {
    D3DLIGHT7 kOut{};
    const float fDimmer = pkLight->m_fDimmer;
    kOut.dcvDiffuse = Scaled(pkLight->m_diff, fDimmer);
    kOut.dcvSpecular = Scaled(pkLight->m_spec, fDimmer);
    kOut.dcvAmbient = Scaled(pkLight->m_amb, fDimmer);
    switch (pkLight->GetDynamicEffectKind()) {
        case NiDynamicEffect::DIRECTIONAL_LIGHT:
            kOut.dltType = D3DLIGHT_DIRECTIONAL;
            kOut.dvDirection = Vec(static_cast<const NiDirectionalLight*>(pkLight)->worldDir);
            break;
        case NiDynamicEffect::SPOT_LIGHT: {
            auto* pkSpot = static_cast<const NiSpotLight*>(pkLight);
            kOut.dltType = D3DLIGHT_SPOT;
            kOut.dvDirection = Vec(pkSpot->m_wDir);
            kOut.dvTheta = kOut.dvPhi = pkSpot->m_fSpotAngle * 3.14159265f / 90.0f;
            kOut.dvFalloff = pkSpot->m_fSpotExponent;
            [[fallthrough]];
        }
        default: {
            auto* pkPoint = static_cast<const NiPointLight*>(pkLight);
            if (kOut.dltType != D3DLIGHT_SPOT) kOut.dltType = D3DLIGHT_POINT;
            kOut.dvPosition = Vec(pkPoint->m_worldTranslate);
            kOut.dvAttenuation0 = pkPoint->m_fAtten0;
            kOut.dvAttenuation1 = pkPoint->m_fAtten1;
            kOut.dvAttenuation2 = pkPoint->m_fAtten2;
            kOut.dvRange = D3DLIGHT_RANGE_MAX;
            break;
        }
    }
    return kOut;
}

void NiD3DLightManager::DisableAll() {
    for (int32_t iIndex : m_kEnabled) m_pkDevice->LightEnable(static_cast<DWORD>(iIndex), FALSE);
    m_kEnabled.clear();
    m_bStateValid = false;
    m_pkLastState = nullptr;
}

void NiD3DLightManager::SetLighting(bool bOn) {
    if (bOn == m_bLighting) return;
    m_pkDevice->SetRenderState(D3DRENDERSTATE_LIGHTING, bOn);
    m_bLighting = bOn;
}

void NiD3DLightManager::ApplyLighting(NiEffectState* pkEffects, bool bHasTexture,
                                      NiTextureModeProperty* pkMode, NiVertexColorProperty* pkColours) {
    if (bHasTexture && pkMode && (pkMode->GetFlags() & 7) == NiTextureModeProperty::APPLY_REPLACE) {
        SetLighting(false);
        return;
    }
    const uint32_t uiSource = pkColours ? pkColours->GetSourceMode() : NiVertexColorProperty::SOURCE_IGNORE;
    const bool bEAD = !pkColours || pkColours->GetLightingMode() == NiVertexColorProperty::LIGHTING_E_A_D;
    auto kSetSources = [this](uint32_t uiMode) {
        DWORD dwEmissive = D3DMCS_MATERIAL, dwAmbDiff = D3DMCS_MATERIAL;
        if (uiMode == NiVertexColorProperty::SOURCE_EMISSIVE) dwEmissive = D3DMCS_COLOR1;
        if (uiMode == NiVertexColorProperty::SOURCE_AMB_DIFF) dwAmbDiff = D3DMCS_COLOR1;
        m_pkDevice->SetRenderState(D3DRENDERSTATE_EMISSIVEMATERIALSOURCE, dwEmissive);
        m_pkDevice->SetRenderState(D3DRENDERSTATE_AMBIENTMATERIALSOURCE, dwAmbDiff);
        m_pkDevice->SetRenderState(D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, dwAmbDiff);
        m_uiSourceMode = uiMode;
    };
    if (bEAD) {
        if (uiSource != m_uiSourceMode) kSetSources(uiSource);
        m_bWanted = true;
    } else if (uiSource == NiVertexColorProperty::SOURCE_EMISSIVE) {
        SetLighting(false);
        return;
    } else {
        m_bWanted = false;
        if (m_uiSourceMode == NiVertexColorProperty::SOURCE_EMISSIVE) kSetSources(NiVertexColorProperty::SOURCE_IGNORE);
    }
    SetLighting(true);
    if (!m_bStateValid || pkEffects != m_pkLastState || m_bWanted != m_bLastWanted) ApplyLights(pkEffects);
}

void NiD3DLightManager::ApplyLights(NiEffectState* pkEffects) {
    for (int32_t iIndex : m_kEnabled) m_pkDevice->LightEnable(static_cast<DWORD>(iIndex), FALSE);
    m_kEnabled.clear();
    float afSum[3] = {0, 0, 0};
    if (m_bWanted && pkEffects) {
        for (const NiEffectStateEntry* p = pkEffects->GetLights(); p; p = p->next) {
            auto* pkLight = NiCastTo<NiLight>(p->effect);
            if (!pkLight || !pkLight->switchedOn || !(pkLight->m_fDimmer >= 0.01f)) continue;
            if (pkLight->GetDynamicEffectKind() == NiDynamicEffect::AMBIENT_LIGHT) {
                afSum[0] += pkLight->m_fDimmer * pkLight->m_amb.r;
                afSum[1] += pkLight->m_fDimmer * pkLight->m_amb.g;
                afSum[2] += pkLight->m_fDimmer * pkLight->m_amb.b;
                continue;
            }
            Entry& kEntry = m_kEntries[pkLight->effectIndex];
            if (kEntry.m_uiRevision != pkLight->revision) {
                kEntry.m_kLight = Convert(pkLight);
                kEntry.m_uiRevision = pkLight->revision;
                m_pkDevice->SetLight(static_cast<DWORD>(pkLight->effectIndex), &kEntry.m_kLight);
            }
            m_pkDevice->LightEnable(static_cast<DWORD>(pkLight->effectIndex), TRUE);
            m_kEnabled.push_back(pkLight->effectIndex);
        }
    }
    const DWORD dwAmbient = 0xFF000000u | NiD3DPackRgb(afSum[0], afSum[1], afSum[2]);
    if (dwAmbient != m_dwAmbient) {
        m_pkDevice->SetRenderState(D3DRENDERSTATE_AMBIENT, dwAmbient);
        m_dwAmbient = dwAmbient;
    }
    m_pkLastState = pkEffects;
    m_bLastWanted = m_bWanted;
    m_bStateValid = true;
}

void NiD3DLightManager::ForgetLight(NiLight* pkLight) {
    m_kEntries.erase(pkLight->effectIndex);
    auto it = std::find(m_kEnabled.begin(), m_kEnabled.end(), pkLight->effectIndex);
    if (it != m_kEnabled.end()) {
        m_pkDevice->LightEnable(static_cast<DWORD>(pkLight->effectIndex), FALSE);
        m_kEnabled.erase(it);
    }
    if (m_pkLastState) m_bStateValid = false;
}
