// The race effects installed on a race scene drawn on the GL back end: a wet race has its
// rain and each kart's wheel effects running in the frame; on a dry track the sun's lens
// flare shows while the depth buffer finds the sun in the open and vanishes behind the
// track.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/animation/NiEngineRegistration.h"
#include "engine/core/NiStream.h"
#include "engine/render/d3d/tests/D3DTestSupport.h"
#include "game/scene/CLensFlare.h"
#include "game/scene/CRaceScene.h"
#include "game/scene/CRainEffect.h"
#include "game/scene/CWheelEffects.h"
#include "game/scene/RaceEffects.h"
#include "game/scene/RenderHelpers.h"
#include "game/sampledata/SampleTrackBuilder.h"
#include "game/scene/TraceParticleSystem.h"
#include "game/scene/tests/SampleRaceFixture.h"
#include "game/shell/CRenderSettings.h"

namespace fs = std::filesystem;

namespace {

// One kart on the first side of the ring with its node, wheels and ground points.
struct WheeledKart : IKartSet {
    NiRef<NiNode> m_spNode = new NiNode();
    NiRef<NiNode> m_aspWheels[4];
    NiVec3 m_akGround[4];
    static NiVec3 Offset(int p) { return NiVec3(p < 2 ? 0.6f : -0.6f, 0.0f, (p == 0 || p == 3) ? 0.5f : -0.5f); }
    int GetKartCount() const override { return 1; }
    void SetKartCount(int) override {}
    NiNode* GetKartNode(int i) const override { return i == 0 ? m_spNode.Get() : nullptr; }
    NiNode* GetWheelNode(int i, int p) const override { return i == 0 && p >= 0 && p < 4 ? m_aspWheels[p].Get() : nullptr; }
    void GetWheelOffsets(int, NiVec3* pkFour) const override
    {
        for (int p = 0; p < 4; ++p)
            pkFour[p] = Offset(p);
    }
    const NiVec3* GetShadowPoints(int) const override { return m_akGround; }
    void Load() override
    {
        NiNode* pkRoot = CRaceScene::GetCurrent()->GetRenderDevice()->GetSceneRoot();
        m_spNode->AssignName("Kart #0");
        m_spNode->m_localTranslate = NiVec3(-2.0f, 0.3f, -10.0f);
        pkRoot->InsertChild(m_spNode);
        for (int p = 0; p < 4; ++p) {
            m_aspWheels[p] = new NiNode();
            m_aspWheels[p]->m_localTranslate = m_spNode->m_localTranslate + Offset(p);
            pkRoot->InsertChild(m_aspWheels[p]);
            m_akGround[p] = m_aspWheels[p]->m_localTranslate - NiVec3(0.0f, 0.3f, 0.0f);
        }
    }
    void Start() override
    {
        for (auto& spWheel : m_aspWheels) {
            spWheel->UpdateSubtree(0.0f);
            spWheel->m_worldBound = NiBoundSphere(spWheel->m_worldTranslate, 0.15f);
        }
    }
    void Update(float fTime) override { m_spNode->UpdateSubtree(fTime); }
};

struct RaceEffectsTest : racetest::SampleRaceTest {
    racetest::SampleRaceContext m_kContext;

    void SetUp() override
    {
        NiRegisterAllEngineClasses();
        KartSetDebugOutputSink([](const char*) {});
        MakeSampleRace("race_effects_");
        if (HasFatalFailure()) return;
        fs::copy(KART_PARTICLE_DATA_DIR, m_kDir / "data/ParticleSystems", fs::copy_options::recursive);
        // The track again with a sun model (it goes to the sky scene at start).
        NiRef<NiNode> spModel = BuildSampleTrackModel();
        auto* pkSun = new NiNode();
        pkSun->AssignName("billboard sun");
        pkSun->m_localTranslate = NiVec3(100.0f, 550.0f, 100.0f);
        auto* pkDisc = new NiNode();
        pkDisc->AssignName("sun disc");
        pkSun->InsertChild(pkDisc);
        spModel->InsertChild(pkSun);
        NiStream kStream;
        kStream.AddTopLevelObject(spModel);
        ASSERT_TRUE(kStream.SaveFile("data/circuits/test_S.NIF"));
    }
    void LoadRace(CRaceScene& kScene)
    {
        CreateDevice(kScene.GetRenderDevice(), d3d7::Backend::OpenGL);
        if (HasFatalFailure()) return;
        InstallRaceEffects(kScene);
        kScene.SetContext(&m_kContext);
        kScene.SetKartSet(std::make_unique<WheeledKart>());
        kScene.SetTrackPath("Data\\circuits\\test");
        ASSERT_TRUE(kScene.Load());
        kScene.Start();
    }
};

}  // namespace

TEST_F(RaceEffectsTest, AWetRaceRunsItsRainAndTheKartsWheelEffects)
{
    m_kContext.m_iWeather = 2;
    CRaceScene kScene;
    LoadRace(kScene);
    auto* pkRain = dynamic_cast<CRainEffect*>(kScene.GetRain());
    ASSERT_NE(pkRain, nullptr);
    auto* pkWheels = dynamic_cast<CWheelEffects*>(kScene.GetWheelEffects());
    ASSERT_NE(pkWheels, nullptr);
    ASSERT_NE(pkWheels->GetTireTrack(0, 0), nullptr);
    EXPECT_EQ(pkWheels->GetTireTrack(0, 0)->m_kName, "WetTireTrack");
    ASSERT_NE(pkWheels->GetWheelSystem(0, 3), nullptr);
    EXPECT_EQ(pkWheels->GetWheelSystem(0, 3)->m_kName, "RainSpray");
    EXPECT_EQ(pkWheels->GetTireTrack(0, 0)->GetNode()->GetParent(), kScene.GetKartNode(0));

    // The race scene's wheel-effect kinds: smoke, a rear trace and the rear spray.
    kScene.SetKartWheelEffect(0, true, 0, 0, 1.0f);
    kScene.SetKartWheelEffect(1, true, 0, 2, 1.0f);
    kScene.SetKartWheelEffect(2, true, 0, 3, 1.0f);
    const float fStreak = pkRain->GetStreak(0).m_fY;
    for (int i = 0; i < 20; ++i)
        kScene.Frame(0.05f);
    EXPECT_NE(pkRain->GetStreak(0).m_fY, fStreak);
    EXPECT_GT(pkWheels->GetSmoke(0)->GetLiveCount(), 0);
    EXPECT_GT(pkWheels->GetTireTrack(0, 2)->GetLiveCount(), 0);
    EXPECT_EQ(pkWheels->GetTireTrack(0, 1)->GetLiveCount(), 0);
    EXPECT_GT(pkWheels->GetWheelSystem(0, 3)->GetLiveCount(), 0);
    // The trace lies on the ground point under its wheel.
    EXPECT_NEAR(pkWheels->GetTireTrack(0, 2)->GetLiveHead()->m_kPosition.y, 0.02f, 1e-4f);
    // Withdrawing the kart stops its effects.
    kScene.WithdrawKart(0);
    EXPECT_FALSE(pkWheels->GetSmoke(0)->IsEmitting());

    kScene.Unload();
    EXPECT_EQ(kScene.GetRain(), nullptr);
    EXPECT_EQ(kScene.GetWheelEffects(), nullptr);
    EXPECT_EQ(ParticleSystemManager::Get().GetSystemCount(), 0u);
    kScene.GetRenderDevice()->ReleaseRenderer();
}

TEST_F(RaceEffectsTest, TheSunsFlareShowsInTheOpenAndVanishesBehindTheTrack)
{
    ForgetGammaBase();
    CRaceScene kScene;
    LoadRace(kScene);
    IDirectDrawGammaControl* pkGamma = nullptr;
    ASSERT_EQ(DD_OK, kScene.GetRenderDevice()->GetRenderer()->GetFrontSurface()->QueryInterface(
                         IID_IDirectDrawGammaControl, reinterpret_cast<void**>(&pkGamma)));
    DDGAMMARAMP kBase{}, kRamp{};
    pkGamma->GetGammaRamp(0, &kBase);
    EXPECT_EQ(kScene.GetRain(), nullptr);
    CTrackScene* pkTrack = kScene.GetTrack();
    ASSERT_NE(pkTrack->GetLensFlare(), nullptr);
    NiNode* pkSun = pkTrack->GetSunNode();
    ASSERT_NE(pkSun, nullptr);
    EXPECT_EQ(pkSun->GetParent(), kScene.GetSkyScene());
    kScene.Frame(0.02f);
    CRaceCamera* pkCamera = kScene.GetRenderDevice()->GetCamera();
    const NiVec3 kEye = pkCamera->m_worldTranslate;
    const NiVec3 kDirection = pkCamera->m_worldRotate.GetColumn(0);
    const NiVec3 kUp = pkCamera->m_worldRotate.GetColumn(1);

    // High in the view, where only the sky is: the flare shows around the sun.
    pkSun->m_localTranslate = kEye + kDirection * 300.0f + kUp * 90.0f;
    pkSun->UpdateSubtree(0.0f);
    float x = 0, y = 0;
    ASSERT_TRUE(pkCamera->WorldToScreen(pkSun->m_worldTranslate, x, y));
    EXPECT_GT(y, 0.7f);
    kScene.Frame(0.02f);
    CLensFlare* pkFlare = pkTrack->GetLensFlare();
    EXPECT_TRUE(pkFlare->IsVisible());
    EXPECT_NEAR(pkFlare->GetSunOffsetX(), x - 0.5f, 1e-4f);
    EXPECT_NEAR(pkFlare->GetSunOffsetY(), y - 0.5f, 1e-4f);
    EXPECT_GT(pkFlare->GetDazzle(), 0);
    // The dazzle brightens the display through the gamma ramp.
    pkGamma->GetGammaRamp(0, &kRamp);
    EXPECT_EQ(kRamp.green[0], std::min(65535, kBase.green[0] + pkFlare->GetDazzle()));

    // Beyond the track surface, on the line from the eye through the middle of a section
    // in view: the track's depth covers the sun's pixel.
    bool bPlaced = false;
    for (const NiVec3& kMiddle : {NiVec3(0, 0, -10), NiVec3(10, 0, 0), NiVec3(0, 0, 10), NiVec3(-10, 0, 0)}) {
        if (!pkCamera->WorldToScreen(kMiddle, x, y))
            continue;
        pkSun->m_localTranslate = kEye + (kMiddle - kEye) * 3.0f;
        bPlaced = true;
        break;
    }
    ASSERT_TRUE(bPlaced);
    pkSun->UpdateSubtree(0.0f);
    kScene.Frame(0.02f);
    EXPECT_FALSE(pkFlare->IsVisible());

    kScene.Unload();
    EXPECT_EQ(pkTrack->GetLensFlare(), nullptr);
    // The flare leaves the display as it found it.
    pkGamma->GetGammaRamp(0, &kRamp);
    EXPECT_EQ(std::memcmp(&kRamp, &kBase, sizeof kRamp), 0);
    pkGamma->Release();
    ForgetGammaBase();
    kScene.GetRenderDevice()->ReleaseRenderer();
}
