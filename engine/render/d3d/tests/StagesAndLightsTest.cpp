// Texture stages and passes for every kind of layer, and the light manager, on the
// recording device.
#include <gtest/gtest.h>

#include "engine/core/NiAmbientLight.h"
#include "engine/core/NiDirectionalLight.h"
#include "engine/core/NiMultiTextureProperty.h"
#include "engine/core/NiTextureEffect.h"
#include "engine/core/NiTextureModeProperty.h"
#include "engine/core/NiTextureProperty.h"
#include "engine/geometry/NiTriShapeData.h"
#include "engine/render/d3d/NiD3DLightManager.h"
#include "engine/render/d3d/NiD3DTextureManager.h"
#include "engine/render/d3d/NiD3DTexturePipelineManager.h"
#include "engine/render/d3d/tests/D3DTestSupport.h"

using namespace d3dtest;
using Pipe = NiD3DTexturePipelineManager;

namespace {

struct StagesTest : ::testing::Test {
    RendererFixture m_kFix{d3d7::Backend::Recording, 3};
    Pipe* m_pkPipe = nullptr;
    NiRef<NiTextureProperty> m_spTexture;
    NiRef<NiMultiTextureProperty> m_spMulti;
    void SetUp() override {
        EnsureClasses();
        ASSERT_TRUE(m_kFix.m_spRender);
        m_pkPipe = m_kFix->GetTexturePipeline();
        m_spTexture = new NiTextureProperty;
        m_spTexture->SetImage(SolidImage(16, 16, 200, 200, 200));
        m_spMulti = new NiMultiTextureProperty;
    }
    void Map(uint32_t uiIndex) {
        auto* pkMap = new NiMultiTextureMap;
        pkMap->m_spImage = SolidImage(16, 16, 50, 100, 150);
        m_spMulti->SetMap(uiIndex, pkMap);
    }
    NiTextureEffect* Effect(uint32_t uiMode, uint32_t uiCoords = NiTextureEffect::WORLD_PARALLEL) {
        auto* pkEffect = new NiTextureEffect;
        pkEffect->SetImage(SolidImage(16, 16, 255, 255, 255));
        pkEffect->m_eTextureMode = uiMode;
        pkEffect->m_eCoordMode = uiCoords;
        return pkEffect;
    }
    // The sources of the stages, with "|" between passes.
    std::string Layout(NiEffectState* pkEffects = nullptr) {
        States kStates({m_spTexture, m_spMulti});
        m_pkPipe->ClearEffects();
        m_pkPipe->BuildStages(kStates.m_pkState, pkEffects, true, 2);
        static const char* s_apcNames[] = {"base", "dark", "detail", "gloss", "glow", "decal", "light",
                                           "lightclip", "shadow", "shadowclip", "env", "fog", "none"};
        std::string kOut;
        for (const auto& kPass : m_pkPipe->GetPasses()) {
            if (!kOut.empty()) kOut += "|";
            for (uint32_t i = 0; i < kPass.m_uiCount; ++i)
                kOut += std::string(i ? "+" : "") + s_apcNames[m_pkPipe->GetStages()[kPass.m_uiFirst + i]->m_eSource];
        }
        return kOut;
    }
};

TEST_F(StagesTest, LayersOfPropertiesAndEffectsFormTheirStagesAndPasses) {
    EXPECT_EQ(Layout(), "base");
    Map(NiMultiTextureProperty::DARK_INDEX);
    EXPECT_EQ(Layout(), "base+dark");
    Map(NiMultiTextureProperty::DETAIL_INDEX);
    EXPECT_EQ(Layout(), "dark|base+detail");
    Map(NiMultiTextureProperty::GLOW_INDEX);
    Map(NiMultiTextureProperty::DECAL_BASE_INDEX);
    Map(NiMultiTextureProperty::DECAL_BASE_INDEX + 1);
    EXPECT_EQ(Layout(), "dark|base+detail|decal|decal|glow");
    NiRef<NiTextureEffect> spEnv = Effect(NiTextureEffect::ENVIRONMENT_MAP, NiTextureEffect::SPHERE_MAP);
    NiRef<NiTextureEffect> spLightA = Effect(NiTextureEffect::PROJECTED_LIGHT);
    NiRef<NiTextureEffect> spLightB = Effect(NiTextureEffect::PROJECTED_LIGHT);
    NiRef<NiTextureEffect> spClipped = Effect(NiTextureEffect::PROJECTED_LIGHT);
    spClipped->m_bPlaneEnable = true;
    NiRef<NiTextureEffect> spFog = Effect(NiTextureEffect::FOG_MAP);
    {
        Effects kEffects({spEnv});
        EXPECT_EQ(Layout(kEffects.m_pkState), "dark|base+detail|decal|decal|glow+env");
        Map(NiMultiTextureProperty::GLOSS_INDEX);
        EXPECT_EQ(Layout(kEffects.m_pkState), "dark|base+detail|decal|decal|env+gloss|glow");
    }
    Effects kLights({spLightA, spLightB, spClipped, spFog});
    EXPECT_EQ(Layout(kLights.m_pkState), "dark|light+light|light+lightclip|base+detail|decal|decal|glow|fog");
    // Without texture sets no map is used.
    States kStates({m_spTexture, m_spMulti});
    m_pkPipe->BuildStages(kStates.m_pkState, nullptr, true, 0);
    EXPECT_EQ(m_pkPipe->GetPasses().size(), 1u);
    // Nothing at all: the stage for drawing without a texture.
    States kPlain;
    m_pkPipe->BuildStages(kPlain.m_pkState, nullptr, false, 0);
    ASSERT_EQ(m_pkPipe->GetStages().size(), 1u);
    EXPECT_EQ(m_pkPipe->GetStages()[0]->m_eSource, Pipe::SOURCE_NO_TEXTURE);
}

TEST_F(StagesTest, APairTheDeviceCannotDrawAtOnceBecomesTwoBlendedPasses) {
    Map(NiMultiTextureProperty::DARK_INDEX);
    const uint32_t uiFormat = m_kFix->GetTextureManager()->GetImageFormatIndex(m_spTexture->GetImage());
    ASSERT_LT(uiFormat, 7u);
    EXPECT_EQ(m_pkPipe->GetPairEntry(Pipe::KIND_MODULATE, uiFormat, uiFormat) & 0x80, 0x80);
    m_pkPipe->SetPairEntry(Pipe::KIND_MODULATE, uiFormat, uiFormat, 2);
    EXPECT_EQ(Layout(), "base|dark");

    States kStates({m_spTexture, m_spMulti});
    m_kFix->SetPropertyState(kStates.m_pkState);
    NiRef<NiTriShapeData> spData = new NiTriShapeData(
        3, Array<NiVec3>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), nullptr, nullptr,
        Array<NiVec2>({{0, 0}, {1, 0}, {0, 1}}), 1, Array<uint16_t>({0, 1, 2}));
    d3d7::ClearRecordedCalls();
    m_kFix->StartScene(nullptr);
    m_kFix->DrawTriShape(spData, NiBoundSphere());
    m_kFix->FinishScene();
    EXPECT_EQ(Calls("DrawIndexedPrimitiveVB").size(), 2u);
    EXPECT_EQ(StateValues(D3DRENDERSTATE_SRCBLEND), (std::vector<uint64_t>{D3DBLEND_ZERO}));
    EXPECT_EQ(StateValues(D3DRENDERSTATE_DESTBLEND), (std::vector<uint64_t>{D3DBLEND_SRCCOLOR}));
}

TEST_F(StagesTest, OnePassPairModulatesInTheSecondStage) {
    Map(NiMultiTextureProperty::DARK_INDEX);
    auto* pkMode = new NiTextureModeProperty;
    pkMode->SetApplyMode(NiTextureModeProperty::APPLY_MODULATE);
    pkMode->SetFilterMode(NiTextureModeProperty::FILTER_TRILERP);
    NiRef<NiTextureModeProperty> spMode = pkMode;
    States kStates({m_spTexture, m_spMulti, spMode});
    m_pkPipe->BuildStages(kStates.m_pkState, nullptr, true, 1);
    d3d7::ClearRecordedCalls();
    EXPECT_FALSE(m_pkPipe->ApplyNextPass());
    IDirect3DDevice7* pkDevice = m_kFix->GetDirect3DDevice();
    auto kState = [pkDevice](DWORD dwStage, D3DTEXTURESTAGESTATETYPE eState) {
        DWORD dwValue = 0;
        pkDevice->GetTextureStageState(dwStage, eState, &dwValue);
        return dwValue;
    };
    EXPECT_EQ(kState(0, D3DTSS_COLOROP), DWORD(D3DTOP_MODULATE));
    EXPECT_EQ(kState(1, D3DTSS_COLOROP), DWORD(D3DTOP_MODULATE));
    EXPECT_EQ(kState(1, D3DTSS_COLORARG2), DWORD(D3DTA_CURRENT));
    EXPECT_EQ(kState(1, D3DTSS_ALPHAOP), DWORD(D3DTOP_SELECTARG2));
    // Trilinear on a texture without mipmaps draws bilinear.
    EXPECT_EQ(kState(0, D3DTSS_MIPFILTER), DWORD(D3DTFP_NONE));
    EXPECT_EQ(kState(0, D3DTSS_MINFILTER), DWORD(D3DTFN_LINEAR));
    EXPECT_EQ(Calls("SetTexture").size(), 2u);
}

TEST_F(StagesTest, EnvironmentCoordinatesFollowTheObjectOnlyInTheViewAndObjectMode) {
    NiRef<NiTextureEffect> spEnv = Effect(NiTextureEffect::ENVIRONMENT_MAP, NiTextureEffect::SPHERE_MAP);
    Effects kEffects({spEnv});
    States kStates({m_spTexture});
    // The texture matrix set for the environment stage.
    auto kTextureMatrix = [&](bool bViewAndObject, const NiMat3& kObject) {
        m_kFix->SetEnvMapTexgenMode(bViewAndObject);
        m_kFix->SetModelTransform(NiVec3(), kObject, 1.0f);
        m_pkPipe->ClearEffects();
        m_pkPipe->BuildStages(kStates.m_pkState, kEffects.m_pkState, true, 1);
        d3d7::ClearRecordedCalls();
        while (m_pkPipe->ApplyNextPass()) {
        }
        std::vector<uint64_t> kOut;
        for (const auto& c : Calls("SetTransform"))
            if (c.args[0] >= D3DTRANSFORMSTATE_TEXTURE0) kOut = c.args;
        return kOut;
    };
    const NiMat3 kTurned(NiVec3(0, 1, 0), NiVec3(-1, 0, 0), NiVec3(0, 0, 1));  // a quarter turn
    ASSERT_FALSE(kTextureMatrix(false, kTurned).empty());
    EXPECT_NE(kTextureMatrix(false, kTurned), kTextureMatrix(true, kTurned));
    // Camera axes on the world's and an unturned object: both give the plain sphere map.
    m_kFix->SetViewFrame(NiVec3(), NiVec3(0, 0, 1), NiVec3(0, 1, 0), NiVec3(1, 0, 0), NiFrustum{}, NiViewport{});
    EXPECT_EQ(kTextureMatrix(false, NiMat3::Identity), kTextureMatrix(true, NiMat3::Identity));
}

struct LightsTest : ::testing::Test {
    RendererFixture m_kFix{d3d7::Backend::Recording, 3};
    NiD3DLightManager* m_pkLights = nullptr;
    void SetUp() override {
        EnsureClasses();
        ASSERT_TRUE(m_kFix.m_spRender);
        m_pkLights = m_kFix->GetLightManager();
        m_pkLights->DisableAll();
        d3d7::ClearRecordedCalls();
    }
};

TEST_F(LightsTest, DimLightsAreIgnoredAndAmbientLightsAreSummed) {
    NiRef<NiDirectionalLight> spDim = new NiDirectionalLight, spLit = new NiDirectionalLight;
    spDim->m_fDimmer = 0.005f;
    spLit->m_fDimmer = 0.01f;
    NiRef<NiAmbientLight> spA = new NiAmbientLight, spB = new NiAmbientLight;
    spA->m_amb = NiRgb(0.2f, 0.0f, 0.0f);
    spB->m_amb = NiRgb(0.3f, 0.0f, 0.0f);
    Effects kEffects({spDim, spLit, spA, spB});
    m_pkLights->ApplyLighting(kEffects.m_pkState, false, nullptr, nullptr);
    const auto kEnabled = Calls("LightEnable");
    ASSERT_EQ(kEnabled.size(), 1u);
    EXPECT_EQ(kEnabled[0].args[0], uint64_t(spLit->effectIndex));
    EXPECT_EQ(Calls("SetLight").size(), 1u);
    EXPECT_EQ(StateValues(D3DRENDERSTATE_AMBIENT), (std::vector<uint64_t>{0xFF7F0000u}));
    EXPECT_EQ(StateValues(D3DRENDERSTATE_LIGHTING), (std::vector<uint64_t>{TRUE}));
    // The same effect state again enables nothing new.
    d3d7::ClearRecordedCalls();
    m_pkLights->ApplyLighting(kEffects.m_pkState, false, nullptr, nullptr);
    EXPECT_TRUE(Calls("LightEnable").empty());
    // A changed light is converted again; an unchanged one is not.
    spLit->revision++;
    m_pkLights->ApplyLights(kEffects.m_pkState);
    EXPECT_EQ(Calls("SetLight").size(), 1u);
    const D3DLIGHT7 kDevice = NiD3DLightManager::Convert(spLit);
    EXPECT_EQ(kDevice.dltType, D3DLIGHT_DIRECTIONAL);
    EXPECT_FLOAT_EQ(kDevice.dcvDiffuse.r, 0.01f);
    EXPECT_FLOAT_EQ(kDevice.dcvDiffuse.a, 0.0f);
}

TEST_F(LightsTest, ReplacedTexturesDrawUnlit) {
    NiRef<NiTextureModeProperty> spMode = new NiTextureModeProperty;
    spMode->SetApplyMode(NiTextureModeProperty::APPLY_MODULATE);
    Effects kEffects;
    m_pkLights->ApplyLighting(kEffects.m_pkState, true, spMode, nullptr);
    EXPECT_TRUE(m_pkLights->GetLighting());
    spMode->SetApplyMode(NiTextureModeProperty::APPLY_REPLACE);
    m_pkLights->ApplyLighting(kEffects.m_pkState, true, spMode, nullptr);
    EXPECT_FALSE(m_pkLights->GetLighting());
    EXPECT_EQ(StateValues(D3DRENDERSTATE_LIGHTING), (std::vector<uint64_t>{TRUE, FALSE}));
}

TEST_F(LightsTest, ADestroyedLightIsForgottenByTheRenderer) {
    NiRef<NiDirectionalLight> spLight = new NiDirectionalLight;
    Effects kEffects({spLight});
    m_pkLights->ApplyLighting(kEffects.m_pkState, false, nullptr, nullptr);
    EXPECT_EQ(m_pkLights->GetEnabledCount(), 1u);
    d3d7::ClearRecordedCalls();
    spLight = nullptr;
    EXPECT_EQ(m_pkLights->GetEnabledCount(), 0u);
    ASSERT_EQ(Calls("LightEnable").size(), 1u);
    EXPECT_EQ(Calls("LightEnable")[0].args[1], 0u);
}

}  // namespace
