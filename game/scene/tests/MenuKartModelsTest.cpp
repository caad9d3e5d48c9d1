// Menu kart models: the class models and the pilot loaded from generated files, skins and
// numbers of a profile, reflections on and off, and missing models or nodes skipped.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/NiTextureEffect.h"
#include "game/career/CPilotProfile.h"
#include "game/scene/CMenuKartModels.h"
#include "game/scene/KartSceneLinks.h"
#include "game/scene/tests/KartTestSupport.h"
#include "platform/win32/Win32Debug.h"

using namespace karttest;

namespace {

class FakeCache : public IKartTextureCache {
public:
    NiImage* GetTexture(const char* pcFile) override {
        NiRef<NiImage>& rspImage = m_kImages[pcFile];
        if (!rspImage) rspImage = NamedImage(pcFile);
        return rspImage;
    }
    std::map<std::string, NiRef<NiImage>> m_kImages;
};

// The menu models name their textures "data/kart/...".
NiNode* MenuModel(const char* pcClassSkin) {
    NiNode* pkModel = MakeKartModel({.pcClassSkin = pcClassSkin});
    for (const char* pcPlate : {"plate tens", "plate units", "seat", "face", "suit"}) {
        NiAVObject* pkObject = pkModel->FindObjectNamed(pcPlate);
        auto* pkTexture = static_cast<NiTextureProperty*>(pkObject->FindPropertyOfType(NiProperty::TEXTURE));
        std::string kName = pkTexture->GetImage()->GetFileName();
        for (char& c : kName) c = c == '\\' ? '/' : c;
        kName.replace(0, 4, "data");
        pkTexture->SetImage(NamedImage(kName.c_str()));
    }
    return pkModel;
}

std::string TextureOf(NiNode* pkModel, const char* pcObject) {
    auto* pkTexture = static_cast<NiTextureProperty*>(
        pkModel->FindObjectNamed(pcObject)->FindPropertyOfType(NiProperty::TEXTURE));
    return pkTexture->GetImage()->GetFileName();
}

class MenuKartModelsTest : public WorkingFolderTest {
protected:
    void WriteModels(bool bWith125) {
        WriteModel("data/kart/kh_100cc_menu.nif", MenuModel("data/kart/k_skin_100_jaune.tga"));
        if (bWith125) WriteModel("data/kart/kh_125cc_menu.nif", MenuModel("data/kart/k_skin_125_jaune.tga"));
        WriteModel("data/kart/kh_250cc_menu.nif", MenuModel("data/kart/k_skin_250_bones.tga"));
        WriteModel("data/kart/ph_100cc_menu1.NIF", MenuModel("data/kart/k_skin_100_jaune.tga"));
    }
    FakeCache m_kCache;
};

TEST_F(MenuKartModelsTest, ProfileSkinAndNumberGoOnTheCurrentClassOnly) {
    WriteModels(true);
    CMenuKartModels kModels(&m_kCache);
    ASSERT_TRUE(kModels.GetModel(0) && kModels.GetModel(1) && kModels.GetModel(2));
    EXPECT_EQ(kModels.GetModel(3), kModels.GetPilotModel());
    EXPECT_EQ(kModels.GetModel(4), nullptr);
    NiAVObject* pkHolder = kModels.GetPilotModel()->FindObjectNamed("reflect casque parent");
    ASSERT_TRUE(pkHolder);
    EXPECT_STREQ(static_cast<NiNode*>(pkHolder)->GetChildAt(0)->GetNameText(), "casque");

    CPilotProfile kProfile;
    kProfile.KartNumber = 5;
    kModels.ApplySkin(kProfile, 2);
    kModels.ApplyKartNumber(kProfile, 2);
    NiNode* pk250 = kModels.GetModel(2);
    EXPECT_EQ(TextureOf(pk250, "body"), kProfile.GetKartSkinPath(2));
    EXPECT_EQ(TextureOf(pk250, "seat"), kProfile.GetKartSkinPath(0));
    EXPECT_EQ(TextureOf(pk250, "plate tens"), "data/kart/k_00_32.tga");
    EXPECT_EQ(TextureOf(pk250, "plate units"), "data/kart/k_55_32.tga");
    EXPECT_EQ(TextureOf(kModels.GetModel(0), "body"), "data/kart/k_skin_100_jaune.tga");
    EXPECT_EQ(TextureOf(kModels.GetModel(1), "plate units"), "data/kart/k_33_32.tga");
    EXPECT_EQ(TextureOf(kModels.GetPilotModel(), "face"), kProfile.GetPilotSkinPath(2));
    EXPECT_EQ(TextureOf(kModels.GetPilotModel(), "suit"), kProfile.GetKartSkinPath(0));
}

TEST_F(MenuKartModelsTest, ReflectionsAreOnInTheMenusAndOffInRaces) {
    WriteModels(true);
    CMenuKartModels kModels(&m_kCache);
    auto Affected = [](NiNode* pkModel) {
        auto* pkEffect = static_cast<NiTextureEffect*>(
            static_cast<NiNode*>(pkModel->FindObjectNamed("Direct01"))->GetChildAt(0));
        return pkEffect->GetAffectedNodeList().GetItem();
    };
    EXPECT_EQ(Affected(kModels.GetModel(0)), nullptr);
    kModels.AttachReflections();
    EXPECT_EQ(Affected(kModels.GetModel(0)), kModels.GetModel(0)->FindObjectNamed("reflect chassis"));
    EXPECT_EQ(Affected(kModels.GetPilotModel()),
              kModels.GetPilotModel()->FindObjectNamed("reflect casque parent"));
    EXPECT_TRUE(kModels.GetModel(1)->FindObjectNamed("reflect chassis")->FindPropertyOfType(NiProperty::ALPHA));
    kModels.DetachLights();
    EXPECT_EQ(Affected(kModels.GetModel(2)), nullptr);
}

TEST_F(MenuKartModelsTest, MissingModelsAndNodesAreSkipped) {
    WriteModels(false);
    // A pilot without a helmet and a kart without lights.
    NiNode* pkPilot = MenuModel("data/kart/k_skin_100_jaune.tga");
    {
        NiAVObject* pkHelmet = pkPilot->FindObjectNamed("casque");
        pkHelmet->GetParent()->RemoveChild(pkHelmet);
    }
    WriteModel("data/kart/ph_100cc_menu1.NIF", pkPilot);
    WriteModel("data/kart/kh_250cc_menu.nif", MakeKartModel({.bReflections = false}));
    std::string kLog;
    KartDebugSink kOld = KartSetDebugOutputSink([&](const char* pc) { kLog += pc; });
    CMenuKartModels kModels(&m_kCache);
    KartSetDebugOutputSink(kOld);
    EXPECT_NE(kLog.find("kh_125cc_menu.nif"), std::string::npos);
    EXPECT_EQ(kModels.GetModel(1), nullptr);
    EXPECT_EQ(kModels.GetPilotModel()->FindObjectNamed("reflect casque parent"), nullptr);
    CPilotProfile kProfile;
    kModels.ApplySkin(kProfile, 1);
    kModels.ApplyKartNumber(kProfile, 1);
    kModels.AttachReflections();
    kModels.DetachLights();
    CMenuKartModels kNothing(nullptr);  // no cache: skins change nothing
    kNothing.ApplySkin(kProfile, 0);
    EXPECT_EQ(TextureOf(kNothing.GetModel(0), "body"), "data/kart/k_skin_100_jaune.tga");
}

}  // namespace
