// Menu kart models: loading, texture-use preparation, skins, numbers and reflections.
#include "game/scene/CMenuKartModels.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTextureEffect.h"
#include "game/career/CPilotProfile.h"
#include "game/scene/KartNodeTools.h"
#include "game/scene/KartSceneLinks.h"
#include "game/scene/KartTextureNames.h"
#include "platform/win32/Win32Debug.h"

namespace {

constexpr const char* MODEL_FILES[CMenuKartModels::MODEL_COUNT] = {
    "data/kart/kh_100cc_menu.nif", "data/kart/kh_125cc_menu.nif",
    "data/kart/kh_250cc_menu.nif", "data/kart/ph_100cc_menu1.NIF"};

NiRef<NiNode> LoadModel(const char* pcFile) {
    NiStream kStream;
    NiNode* pkNode = nullptr;
    if (kStream.LoadFile(pcFile) && kStream.GetTopLevelCount() > 0) {
        pkNode = dynamic_cast<NiNode*>(kStream.TopLevelObject(0));
    }
    if (!pkNode) {
        char acLine[160];
        std::snprintf(acLine, sizeof(acLine), "Menu kart models: \"%s\" is not a usable model\n", pcFile);
        OutputDebugStringA(acLine);
    }
    return pkNode;
}

NiTextureEffect* FirstEffect(NiNode* pkModel) {
    NiNode* pkLight = kartnodes::FindNode(pkModel, "Direct01");
    return pkLight ? dynamic_cast<NiTextureEffect*>(pkLight->GetChildAt(0)) : nullptr;
}

int ClampClass(int iClass) { return std::clamp(iClass, 0, 2); }

CMenuKartModels::TextureUses Uses(NiNode* pkModel, const char* pcFile) {
    CMenuKartModels::TextureUses kUses;
    CollectTextureUses(pkModel, pcFile, kUses);
    return kUses;
}

}  // namespace

CMenuKartModels::CMenuKartModels(IKartTextureCache* pkTextures) : m_pkTextures(pkTextures) {
    m_aspModels[PILOT] = LoadModel(MODEL_FILES[PILOT]);
    for (int i = 0; i < 3; ++i) m_aspModels[i] = LoadModel(MODEL_FILES[i]);

    for (int i = 0; i < 3; ++i) {
        NiNode* pkModel = m_aspModels[i];
        if (!pkModel) continue;
        m_akSkinUses[i] = Uses(pkModel, MENU_KART_SKINS[i]);
        if (i == 2) m_kBlackUses = Uses(pkModel, MENU_BLACK_SKIN);
        m_akTensUses[i] = Uses(pkModel, MENU_TENS_PLATE);
        m_akUnitsUses[i] = Uses(pkModel, MENU_UNITS_PLATE);
    }
    if (NiNode* pkPilot = m_aspModels[PILOT]) {
        m_kPilotSkinUses = Uses(pkPilot, MENU_PILOT_SKIN);
        m_kPilotSuitUses = Uses(pkPilot, MENU_KART_SKINS[0]);
        // The helmet goes into a node of its own, which its reflection lights.
        NiAVObject* pkHelmet = kartnodes::Find(pkPilot, "casque");
        if (NiNode* pkFormer = pkHelmet ? pkHelmet->GetParent() : nullptr) {
            NiRef<NiNode> spHolder = new NiNode;
            spHolder->AssignName("reflect casque parent");
            NiRef<NiAVObject> spHeld = kartnodes::Detach(pkHelmet);
            spHolder->InsertChild(pkHelmet);
            pkFormer->InsertChild(spHolder);
        }
    }
    DetachLights();
}

CMenuKartModels::~CMenuKartModels() = default;

NiNode* CMenuKartModels::GetModel(int iIndex) const {
    return iIndex >= 0 && iIndex < MODEL_COUNT ? m_aspModels[iIndex] : nullptr;
}

NiImage* CMenuKartModels::Texture(const char* pcFile) const {
    return m_pkTextures ? m_pkTextures->GetTexture(pcFile) : nullptr;
}

void CMenuKartModels::ApplySkin(const CPilotProfile& kProfile, int iClass) {
    const int c = ClampClass(iClass);
    ReplaceTextureImages(m_akSkinUses[c], Texture(kProfile.GetKartSkinPath(c).c_str()));
    if (c == 2) ReplaceTextureImages(m_kBlackUses, Texture(kProfile.GetKartSkinPath(0).c_str()));
    if (m_aspModels[c]) m_aspModels[c]->RefreshPropertyState();
    ReplaceTextureImages(m_kPilotSkinUses, Texture(kProfile.GetPilotSkinPath(c).c_str()));
    ReplaceTextureImages(m_kPilotSuitUses, Texture(kProfile.GetKartSkinPath(0).c_str()));
    if (m_aspModels[PILOT]) m_aspModels[PILOT]->RefreshPropertyState();
}

void CMenuKartModels::ApplyKartNumber(const CPilotProfile& kProfile, int iClass) {
    const int c = ClampClass(iClass);
    const int n = std::min<int>(kProfile.KartNumber, 99);
    ReplaceTextureImages(m_akTensUses[c], Texture(KartDigitTexture(n / 10).c_str()));
    ReplaceTextureImages(m_akUnitsUses[c], Texture(KartDigitTexture(n % 10).c_str()));
    if (m_aspModels[c]) m_aspModels[c]->RefreshPropertyState();
}

void CMenuKartModels::AttachReflections() {
    for (int i = 0; i < MODEL_COUNT; ++i) {
        NiNode* pkModel = m_aspModels[i];
        NiNode* pkLight = pkModel ? kartnodes::FindNode(pkModel, "Direct01") : nullptr;
        if (!pkLight) continue;
        pkLight->ClearControllers();
        auto* pkEffect = dynamic_cast<NiTextureEffect*>(pkLight->GetChildAt(0));
        if (pkEffect) {
            pkEffect->switchedOn = true;
            pkEffect->m_eClamp = NiTextureModeProperty::CLAMP_S_CLAMP_T;
            pkEffect->m_eFilter = NiTextureModeProperty::FILTER_TRILERP;
        }
        NiRef<NiAlphaProperty> spAlpha = new NiAlphaProperty;
        spAlpha->SetAlphaBlending(true);
        spAlpha->SetAlphaTesting(true);
        spAlpha->SetTestMode(NiAlphaProperty::TEST_GREATER);
        spAlpha->SetTestRef(16);
        kartnodes::ReplacePropertyInSubtree(pkModel, spAlpha);
        NiNode* pkLit = kartnodes::FindNode(pkModel, i == PILOT ? "reflect casque parent" : "reflect chassis");
        if (pkLit && pkEffect) {
            pkEffect->AttachAffectedNode(pkLit);
            kartnodes::DetachPropertyTypeFromSubtree(pkLit, NiProperty::ALPHA);
            NiRef<NiAlphaProperty> spOpaque = new NiAlphaProperty;
            spOpaque->SetAlphaBlending(false);
            spOpaque->SetNoSorter(true);
            pkLit->AttachProperty(spOpaque);
        }
        pkModel->RefreshPropertyState();
        pkModel->RefreshEffectState();
        pkModel->UpdateSubtree(0.0f);
    }
}

void CMenuKartModels::DetachLights() {
    for (NiNode* pkModel : m_aspModels) {
        NiTextureEffect* pkEffect = pkModel ? FirstEffect(pkModel) : nullptr;
        if (!pkEffect) continue;
        pkEffect->DetachAllAffectedNodes();
        pkModel->RefreshEffectState();
    }
}
