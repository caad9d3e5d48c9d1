// Kart visual: model set-up, posing from kart frames, per-frame update with the pilot's
// clock, translucency and fades, reflections and light-map shading.
#include "game/scene/CKartVisual.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/animation/NiOptimize.h"
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/geometry/NiGeometry.h"
#include "engine/geometry/NiGeometryData.h"
#include "game/career/CReplayFrame.h"
#include "game/scene/CKartSet.h"
#include "game/scene/CKartShadows.h"
#include "game/scene/KartNodeTools.h"
#include "game/scene/PilotAnimator.h"
#include "game/shell/CRenderSettings.h"
#include "platform/win32/Win32Debug.h"

namespace {

constexpr const char* WHEEL_NAMES[CKartVisual::WHEEL_COUNT] = {"roue01", "roue02", "roue03",
                                                               "roue04"};
constexpr float SHADOW_ALPHA = 0.6f;

NiRef<NiAlphaProperty> MakeFadeAlpha() {
    NiRef<NiAlphaProperty> spAlpha = new NiAlphaProperty;
    spAlpha->SetAlphaBlending(true);
    spAlpha->SetSrcBlendMode(NiAlphaProperty::ALPHA_SRCALPHA);
    spAlpha->SetDestBlendMode(NiAlphaProperty::ALPHA_INVSRCALPHA);
    spAlpha->SetAlphaTesting(true);
    spAlpha->SetTestMode(NiAlphaProperty::TEST_ALWAYS);
    spAlpha->SetTestRef(250);
    return spAlpha;
}

const CRenderSettings& Settings(const KartSceneLinks& kLinks) {
    static const CRenderSettings s_kDefaults;
    return kLinks.pkSettings ? *kLinks.pkSettings : s_kDefaults;
}

void Report(const char* pcWhat, int iKart) {
    char acLine[160];
    std::snprintf(acLine, sizeof(acLine), "Kart #%d: the kart model has no \"%s\" node\n",
                  iKart, pcWhat);
    OutputDebugStringA(acLine);
}

}  // namespace

CKartVisual::CKartVisual(CKartSet* pkKartSet, int iKartIndex, NiNode* pkKartRoot,
                         const KartSceneLinks& kLinks)
    : m_spKartRoot(pkKartRoot), m_iKartIndex(iKartIndex), m_pkKartSet(pkKartSet),
      m_kLinks(kLinks) {
    m_bValid = SetUpModel();
    if (!m_bValid) return;
    char acName[32];
    std::snprintf(acName, sizeof(acName), "Kart #%d", iKartIndex);
    m_spKartRoot->AssignName(acName);
    if (!IsGhost()) {
        if (m_kLinks.pkSounds) m_kLinks.pkSounds->AttachKartSounds(iKartIndex, m_spKartRoot);
        m_spShadow = std::make_unique<CKartShadows>(iKartIndex, m_spParent, m_kLinks);
        m_spShadow->Load();
        m_spShadow->SetVisible(true);
    } else {
        NiRef<NiAlphaProperty> spAlpha = MakeFadeAlpha();
        m_spParent->AttachProperty(spAlpha);
        m_spParent->RefreshPropertyState();
        m_fAlpha = 0.5f;
        SetAlpha();
    }
}

CKartVisual::~CKartVisual() {
    if (m_bValid && !IsGhost() && m_kLinks.pkSounds) m_kLinks.pkSounds->ReleaseKartSounds(m_iKartIndex);
    m_spShadow.reset();
}

bool CKartVisual::SetUpModel() {
    if (!m_spKartRoot) return false;
    m_spParent = m_spKartRoot->GetParent();
    if (!m_spParent) {
        Report("Scene Root", m_iKartIndex);
        return false;
    }
    NiAVObject* pkChassis = kartnodes::Find(m_spKartRoot, "chassis");
    m_spPilot = kartnodes::FindNode(m_spKartRoot, "parent");
    if (!pkChassis || !m_spPilot) {
        Report(pkChassis ? "parent" : "chassis", m_iKartIndex);
        return false;
    }
    // The kart root takes the chassis's place.
    const NiVec3 kC = pkChassis->m_localTranslate;
    m_spKartRoot->m_localTranslate = kC;
    pkChassis->m_localTranslate = NiVec3();

    m_spPilot->m_localTranslate = m_spPilot->m_localTranslate - kC;
    for (const char* pcName : {"Biped Object", "Bip01 Footsteps"}) {
        while (NiAVObject* pkObject = kartnodes::Find(m_spPilot, pcName)) {
            if (!pkObject->GetParent()) break;
            kartnodes::Detach(pkObject);
        }
    }
    if (NiAVObject* pkBox = kartnodes::Find(m_spKartRoot, "kartboundbox")) {
        if (IsGhost()) {
            kartnodes::Detach(pkBox);
            if (NiAVObject* pkVolume = kartnodes::Find(m_spKartRoot, "kartvolume")) {
                kartnodes::Detach(pkVolume);
            }
        } else {
            pkBox->m_localTranslate = pkBox->m_localTranslate - kC;
        }
    }
    // The wheels become siblings of the kart root, posed in the parent's space.
    for (int e = 0; e < WHEEL_COUNT; ++e) {
        NiNode* pkWheel = kartnodes::FindNode(m_spKartRoot, WHEEL_NAMES[e]);
        if (!pkWheel) continue;
        char acName[48];
        std::snprintf(acName, sizeof(acName), "Kart #%d-%s", m_iKartIndex, WHEEL_NAMES[e]);
        pkWheel->AssignName(acName);
        m_akWheelOffsets[e] = pkWheel->m_localTranslate - kC;
        pkWheel->m_localTranslate = pkWheel->m_worldTranslate;
        NiRef<NiAVObject> spHeld = kartnodes::Detach(pkWheel);
        m_spParent->InsertChild(pkWheel);
        m_aspWheels[e] = pkWheel;
    }
    SgDissolveMultiMaterialNodes(m_spParent);
    if (!Settings(m_kLinks).m_bMultitexture) {
        kartnodes::DetachPropertyTypeFromSubtree(m_spKartRoot, NiProperty::MULTI_TEXTURE);
    }
    if (NiNode* pkSteering = kartnodes::FindNode(m_spKartRoot, "volant")) {
        m_spSteeringWheel = pkSteering;
        m_kSteeringWheelBase = pkSteering->m_localRotate;
    }
    m_spKartRoot->RefreshPropertyState();
    m_spParent->UpdateSubtree(0.0f);
    return true;
}

void CKartVisual::ApplyFrame(const CReplayFrame& kFrame) {
    if (!m_bValid) return;
    m_fSteering = kFrame.m_fSteering;
    m_spKartRoot->m_localTranslate = m_kBodyPosition = kFrame.m_kPosition;
    m_spKartRoot->m_localRotate = kFrame.m_kRotation.ToRotation();
    for (int e = 0; e < WHEEL_COUNT; ++e) {
        if (!m_aspWheels[e]) continue;  // a model without the wheel shows none
        m_aspWheels[e]->m_localTranslate = kFrame.m_akWheelPosition[e];
        m_aspWheels[e]->m_localRotate = kFrame.m_akWheelRotation[e].ToRotation();
    }
}

void CKartVisual::Update(float fTime) {
    if (!m_bValid) return;
    if (m_bVisible) {
        float fAnimTime = 0.0f;
        if (fTime != 0.0f && m_kLinks.pkPilotAnimator) {
            fAnimTime = m_kLinks.pkPilotAnimator->GetAnimationTime(IsGhost() ? 0 : m_iKartIndex);
        }
        if (m_spSteeringWheel) {
            NiMat3 kTurn;
            kTurn.MakeYRotation(-1.0f * m_fSteering);
            m_spSteeringWheel->m_localRotate = m_kSteeringWheelBase * kTurn;
        }
        if (m_spShadow) m_spShadow->Update(fTime);
        // Every controller of the kart, the pilot's sequences included, runs on the
        // kart's pilot clock.
        m_spParent->UpdateSubtree(fAnimTime);
    } else {
        m_spKartRoot->m_worldTranslate = m_spKartRoot->m_localTranslate;
        m_spKartRoot->m_worldRotate = m_spKartRoot->m_localRotate;
    }
    if (m_iFadeMode == FADE_WITHDRAW || m_iFadeMode == FADE_HALF) {
        m_fAlpha -= fTime - m_fLastTime;
        if (m_fAlpha > 0.0f) SetAlpha();
        if (m_iFadeMode == FADE_WITHDRAW && m_fAlpha <= 0.0f) {
            m_iFadeMode = FADE_DONE;
            if (m_pkKartSet) m_pkKartSet->SetKartEnabled(m_iKartIndex, false);
            if (m_kLinks.pkEvents) m_kLinks.pkEvents->OnKartLeft(m_iKartIndex);
        } else if (m_iFadeMode == FADE_HALF && m_fAlpha <= 0.5f) {
            m_iFadeMode = FADE_NONE;
        }
    }
    m_fLastTime = fTime;
}

void CKartVisual::Reset() {
    Update(0.0f);
    if (m_spShadow) {
        m_spShadow->Start();
        m_spShadow->Update(0.0f);
    }
}

void CKartVisual::SetVisible(bool bVisible) {
    m_bVisible = bVisible;
    if (m_spParent) m_spParent->SetAppCulledFlag(!bVisible);
    if (m_spShadow) m_spShadow->SetVisible(bVisible);
}

void CKartVisual::SetAlpha() {
    kartnodes::ForEachObject(m_spParent, [&](NiAVObject* pkObject) {
        if (auto* pkMaterial = static_cast<NiMaterialProperty*>(
                pkObject->FindPropertyOfType(NiProperty::MATERIAL))) {
            pkMaterial->SetAlpha(m_fAlpha);
            pkMaterial->SetChanged(true);
        }
        auto* pkGeometry = dynamic_cast<NiGeometry*>(pkObject);
        if (!pkGeometry || !pkGeometry->ModelData()) return;
        NiGeometryData* pkData = pkGeometry->ModelData();
        if (NiRgba* pkColors = pkData->GetColors()) {
            const char* pcName = pkObject->GetNameText();
            const float fAlpha =
                pcName && std::strcmp(pcName, "ShadowPlane") == 0 ? SHADOW_ALPHA * m_fAlpha : m_fAlpha;
            for (uint16_t i = 0; i < pkData->GetVertexCount(); ++i) pkColors[i].a = fAlpha;
        }
        pkData->MarkChanged();
    });
}

void CKartVisual::SetShade(float fValue) {
    if (!m_bValid || !m_bVisible) return;
    const float fShade = std::clamp(fValue, 0.0f, 1.0f);
    if (fShade == m_fShade) return;
    m_fShade = fShade;
    const float* pfBase = m_pkKartSet ? m_pkKartSet->GetBaseColors() : nullptr;
    const uint32_t uiCount = m_pkKartSet ? m_pkKartSet->GetBaseColorCount() : 0;
    uint32_t uiCursor = 0;
    kartnodes::ForEachObject(m_spParent, [&](NiAVObject* pkObject) {
        if (auto* pkMaterial = static_cast<NiMaterialProperty*>(
                pkObject->FindPropertyOfType(NiProperty::MATERIAL))) {
            pkMaterial->SetEmittance(NiRgb(fShade, fShade, fShade));
            pkMaterial->SetChanged(true);
        }
        auto* pkGeometry = dynamic_cast<NiGeometry*>(pkObject);
        if (!pkGeometry || !pkGeometry->ModelData()) return;
        NiGeometryData* pkData = pkGeometry->ModelData();
        if (NiRgba* pkColors = pkData->GetColors()) {
            // The table holds kart 0's colours in this order; a longer model keeps the
            // colours past its end as they are.
            for (uint16_t i = 0; i < pkData->GetVertexCount() && uiCursor < uiCount; ++i) {
                const float fValueAt = pfBase[uiCursor++] * fShade;
                pkColors[i].r = pkColors[i].g = pkColors[i].b = fValueAt;
            }
        }
        pkData->MarkChanged();
    });
}

void CKartVisual::SetupLights() {
    if (!m_bValid) return;
    NiRef<NiAlphaProperty> spAlpha = new NiAlphaProperty;
    spAlpha->SetFlags(236);
    spAlpha->SetTestRef(0);
    spAlpha->SetAlphaBlending(true);
    spAlpha->SetAlphaTesting(true);
    spAlpha->SetTestRef(16);
    spAlpha->SetTestMode(NiAlphaProperty::TEST_GREATER);
    kartnodes::ReplacePropertyInSubtree(m_spKartRoot, spAlpha);
    m_spKartRoot->RefreshPropertyState();

    NiNode* pkDirect1 = kartnodes::FindNode(m_spKartRoot, "Direct01");
    if (!pkDirect1) return;
    NiNode* pkDirect2 = kartnodes::FindNode(m_spKartRoot, "Direct02");
    if (!Settings(m_kLinks).m_bKartReflection) {
        kartnodes::Detach(pkDirect1);
        if (pkDirect2) kartnodes::Detach(pkDirect2);
        return;
    }
    if (NiAVObject* pkReflect = kartnodes::Find(m_spKartRoot, "reflect casque")) {
        if (NiNode* pkFormer = pkReflect->GetParent()) {
            NiRef<NiNode> spHolder = new NiNode;
            spHolder->AssignName("reflect casque parent");
            NiRef<NiAVObject> spHeld = kartnodes::Detach(pkReflect);
            spHolder->InsertChild(pkReflect);
            pkFormer->InsertChild(spHolder);
        }
    }
    m_spLightNode = pkDirect1;
    NiNode* apkLights[2] = {pkDirect1, pkDirect2};
    for (int i = 0; i < 2; ++i) {
        if (!apkLights[i]) continue;
        apkLights[i]->ClearControllers();
        auto* pkEffect = dynamic_cast<NiTextureEffect*>(apkLights[i]->GetChildAt(0));
        if (!pkEffect) continue;  // no effect under the light: no reflection from it
        m_aspReflections[i] = pkEffect;
        pkEffect->switchedOn = true;
        pkEffect->m_eClamp = NiTextureModeProperty::CLAMP_S_CLAMP_T;
        pkEffect->m_eFilter = NiTextureModeProperty::FILTER_TRILERP;
    }
    AttachReflections();
    m_spKartRoot->RefreshPropertyState();
    m_spParent->UpdateSubtree(0.0f);
}

void CKartVisual::AttachReflections() {
    for (auto& spEffect : m_aspReflections) {
        if (spEffect) spEffect->DetachAllAffectedNodes();
    }
    if (m_aspReflections[1]) {
        if (NiNode* pkNode = kartnodes::FindNode(m_spKartRoot, "reflect casque parent")) {
            m_aspReflections[1]->AttachAffectedNode(pkNode);
        }
    }
    if (m_aspReflections[0]) {
        for (const char* pcName : {"reflect chassis", "muffler"}) {
            if (NiNode* pkNode = kartnodes::FindNode(m_spKartRoot, pcName)) {
                m_aspReflections[0]->AttachAffectedNode(pkNode);
            }
        }
    }
    if (m_spKartRoot) m_spKartRoot->RefreshEffectState();
}

void CKartVisual::DetachReflections() {
    for (auto& spEffect : m_aspReflections) {
        if (spEffect) spEffect->DetachAllAffectedNodes();
    }
    if (m_spKartRoot) m_spKartRoot->RefreshEffectState();
}

void CKartVisual::EnableTranslucency() {
    if (!m_bValid) return;
    m_spParent->DetachPropertyOfType(NiProperty::ALPHA);
    NiRef<NiAlphaProperty> spAlpha = new NiAlphaProperty;
    spAlpha->SetAlphaBlending(false);
    spAlpha->SetAlphaTesting(false);
    spAlpha->SetNoSorter(true);
    m_spParent->AttachProperty(spAlpha);
    m_fAlpha = 1.0f;
    SetAlpha();
    AttachReflections();
    m_spParent->RefreshPropertyState();
}

void CKartVisual::SetTranslucent(int iMode) {
    if (!m_bValid || (iMode != FADE_WITHDRAW && iMode != FADE_HALF)) return;
    if (m_iFadeMode == FADE_NONE) DetachReflections();
    m_iFadeMode = iMode;
    m_spParent->AttachProperty(MakeFadeAlpha());
    m_spParent->RefreshPropertyState();
}
