// The race scene on generated files: a frame drawn on the GL back end shows the sky and
// the track and is written as a screenshot; weather changes the fog; the debug keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/core/NiImageFile.h"
#include "engine/core/NiRawImageData.h"
#include "engine/animation/NiEngineRegistration.h"
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiFogProperty.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/render/NiScreenPolygon.h"
#include "engine/render/d3d/tests/D3DTestSupport.h"
#include "game/scene/CRaceScene.h"
#include "game/scene/CRainEffect.h"
#include "game/scene/KartAnimationManager.h"
#include "game/sampledata/SampleTrackBuilder.h"
#include "game/scene/tests/SampleRaceFixture.h"
#include "game/shell/CRenderSettings.h"

namespace fs = std::filesystem;

namespace {

// One kart standing on the first side of the ring, facing the racing direction (+x).
struct OneKart : IKartSet {
    NiRef<NiNode> m_spNode = new NiNode();
    int GetKartCount() const override { return 1; }
    void SetKartCount(int) override {}
    NiNode* GetKartNode(int i) const override { return i == 0 ? m_spNode.Get() : nullptr; }
    void Load() override {
        m_spNode->m_localTranslate = NiVec3(-2.0f, 0.3f, -10.0f);
        CRaceScene::GetCurrent()->GetRenderDevice()->GetSceneRoot()->InsertChild(m_spNode);
    }
    void Update(float) override {}
};

struct RaceSceneTest : racetest::SampleRaceTest {
    racetest::SampleRaceContext m_kContext;

    void SetUp() override {
        NiRegisterAllEngineClasses();
        KartSetDebugOutputSink([](const char*) {});
        MakeSampleRace("race_scene_");
    }
    void CreateDevice(CRaceScene& kScene, d3d7::Backend eBackend) {
        SampleRaceTest::CreateDevice(kScene.GetRenderDevice(), eBackend);
    }
    void LoadRace(CRaceScene& kScene) {
        kScene.SetContext(&m_kContext);
        kScene.SetKartSet(std::make_unique<OneKart>());
        kScene.SetTrackPath("Data\\circuits\\test");
        ASSERT_TRUE(kScene.Load());
        kScene.Start();
    }
};

TEST_F(RaceSceneTest, FirstFrameShowsSkyAndTrackAndIsWrittenAsAScreenshot) {
    {
        CRaceScene kScene;
        CreateDevice(kScene, d3d7::Backend::OpenGL);
        LoadRace(kScene);
        // The files missing beside the track were made.
        EXPECT_TRUE(fs::exists("data/circuits/test.TUNE"));
        EXPECT_TRUE(fs::exists("data/circuits/test.CFG"));
        ASSERT_NE(kScene.GetSkyScene(), nullptr);
        EXPECT_EQ(kScene.GetSkyScene()->GetChildCount(), 2u);
        EXPECT_EQ(kScene.GetCameraManager()->GetCurrentGroup(), 1);
        EXPECT_EQ(kScene.GetCurrentSector(), 0);
        // The intro and exit fly-bys were built from the generated paths.
        ASSERT_TRUE(kScene.GetCameraManager()->GetEntry(0, CCameraEntry::FLY_BY));
        EXPECT_EQ(kScene.GetCameraManager()->GetEntry(0, CCameraEntry::FLY_BY)->GetRigCount(), 2);

        EXPECT_TRUE(kScene.OnDebugKey('Q'));
        kScene.Frame(0.02f);
        EXPECT_FALSE(kScene.IsScreenshotRequested());
        EXPECT_EQ(kScene.GetLastScreenshot(), "Screenshots\\Screen0000.bmp");
        kScene.Unload();
        kScene.GetRenderDevice()->ReleaseRenderer();
    }
    ASSERT_TRUE(fs::exists("Screenshots/Screen0000.bmp"));
    NiRef<NiRawImageData> spShot = new NiRawImageData;
    ASSERT_TRUE(NiLoadImageFile("Screenshots/Screen0000.bmp", spShot));
    ASSERT_EQ(spShot->GetWidth(), 64u);
    ASSERT_EQ(spShot->GetHeight(), 48u);
    auto Pixel = [&](int x, int yFromTop) { return spShot->GetRgb(x, yFromTop); };
    auto Red = [](uint32_t v) { return int((v >> 16) & 0xFF); };
    auto Blue = [](uint32_t v) { return int(v & 0xFF); };
    // Sky colour (0.25, 0.5, 0.9) at the top; the track's red-brown (0.8, 0.25, 0.2) below
    // the middle, straight ahead of the kart.
    for (int x : {2, 32, 61}) {
        const uint32_t v = Pixel(x, 2);
        EXPECT_GT(Blue(v), 150) << std::hex << v;
        EXPECT_LT(Red(v), 100) << std::hex << v;
    }
    for (int y : {30, 44}) {
        const uint32_t v = Pixel(32, y);
        EXPECT_GT(Red(v), 120) << std::hex << v << " row " << y;
        EXPECT_LT(Blue(v), 80) << std::hex << v << " row " << y;
    }
}

// A flat control over the sky, drawn like the HUD's panels (blended, no depth test or
// write), stays on the picture when the rain is drawn after the race camera's pass: the
// rain's camera, drawing through the scene's sorting accumulator, must not draw the sky
// behind the world a second time over the controls.
TEST_F(RaceSceneTest, ScreenControlsOverTheSkyStayDrawnUnderTheRain) {
    for (int iWeather : {0, 2}) {
        m_kContext.m_iWeather = iWeather;
        {
            CRaceScene kScene;
            CreateDevice(kScene, d3d7::Backend::OpenGL);
            kScene.SetRainFactory([&kScene]() -> std::unique_ptr<IRainEffect> {
                return std::make_unique<CRainEffect>(kScene.GetRenderDevice()->GetRenderer());
            });
            LoadRace(kScene);
            ASSERT_EQ(kScene.GetRain() != nullptr, iWeather == 2);
            // A green band over the top quarter of the screen, where the sky is.
            const NiVec3 akCorners[4] = {{0, 0.75f, 0.0009f}, {1, 0.75f, 0.0009f}, {1, 1, 0.0009f}, {0, 1, 0.0009f}};
            const NiRgba akGreen[4] = {{0, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}};
            NiRef<NiScreenPolygon> spBand = new NiScreenPolygon(4, akCorners, nullptr, akGreen);
            auto* pkColour = new NiVertexColorProperty;
            pkColour->SetSourceMode(NiVertexColorProperty::SOURCE_EMISSIVE);
            pkColour->SetLightingMode(NiVertexColorProperty::LIGHTING_E);
            spBand->GetPropertyState()->SetProperty(pkColour);
            auto* pkBlend = new NiAlphaProperty;
            pkBlend->SetAlphaBlending(true);
            pkBlend->SetSrcBlendMode(NiAlphaProperty::ALPHA_SRCALPHA);
            pkBlend->SetDestBlendMode(NiAlphaProperty::ALPHA_INVSRCALPHA);
            spBand->GetPropertyState()->SetProperty(pkBlend);
            kScene.GetRenderDevice()->GetCamera()->GetScreenPolygons().AddFirstEmpty(spBand);
            kScene.Frame(0.02f);
            kScene.RequestScreenshot("band.bmp");
            kScene.Frame(0.02f);
            EXPECT_EQ(kScene.GetLastScreenshot(), "band.bmp");
            kScene.GetRenderDevice()->GetCamera()->GetScreenPolygons().RemoveAll();
            kScene.Unload();
            kScene.GetRenderDevice()->ReleaseRenderer();
        }
        NiRef<NiRawImageData> spShot = new NiRawImageData;
        ASSERT_TRUE(NiLoadImageFile("band.bmp", spShot));
        for (int x : {2, 32, 61}) {
            const uint32_t v = spShot->GetRgb(x, 3);
            EXPECT_GT(int((v >> 8) & 0xFF), 230) << std::hex << v << " weather " << iWeather;
            EXPECT_LT(int(v & 0xFF), 30) << std::hex << v << " weather " << iWeather;
        }
    }
}

TEST_F(RaceSceneTest, WeatherChangesTheFog) {
    const struct { int weather; NiRgb colour; float depth; float factor; } kRows[] = {
        {0, {0, 0, 0}, 1.0f, 1.0f},  // the track's own settings (the defaults written)
        {1, {0.98f, 0.98f, 0.98f}, 1.07f, 0.74f},
        {2, {0.01f, 0.01f, 0.01f}, 1.36f, 0.97f},
    };
    for (const auto& r : kRows) {
        fs::remove("data/circuits/test.CFG");
        m_kContext.m_iWeather = r.weather;
        CRaceScene kScene;
        CreateDevice(kScene, d3d7::Backend::Recording);
        LoadRace(kScene);
        NiFogProperty* pkFog = kScene.GetFogProperty();
        ASSERT_TRUE(pkFog);
        EXPECT_TRUE(pkFog->GetFog());
        EXPECT_EQ(pkFog->GetFogColor(), r.colour) << r.weather;
        EXPECT_FLOAT_EQ(pkFog->GetDepth(), r.depth) << r.weather;
        EXPECT_FLOAT_EQ(kScene.GetRenderDevice()->GetRenderer()->GetFogScale(), r.factor);
        // In fog and rain the sky is fogged too.
        EXPECT_EQ(kScene.GetSkyScene()->FindPropertyOfType(NiProperty::FOG) == pkFog, r.weather != 0);
        if (r.weather == 2) {
            EXPECT_EQ(kScene.GetEnvironment().m_kEnvParticleSystem, "data\\ParticleSystems\\rain.psys");
        }
        kScene.Unload();
        kScene.GetRenderDevice()->ReleaseRenderer();
    }
}

TEST_F(RaceSceneTest, DebugPagesWireframeAndPause) {
    CRaceScene kScene;
    CreateDevice(kScene, d3d7::Backend::Recording);
    LoadRace(kScene);
    // F11 five times from page 2: 3, 4, then 0 with the overlay hidden, then 1 and 2.
    const struct { int page; bool shown; } kPages[] = {{3, true}, {4, true}, {0, false}, {1, true}, {2, true}};
    for (const auto& p : kPages) {
        EXPECT_TRUE(kScene.OnDebugKey(0x7A));
        EXPECT_EQ(kScene.GetDebugPage(), p.page);
        EXPECT_EQ(kScene.IsOverlayShown(), p.shown);
        kScene.Frame(0.0f);  // the page is printed
    }
    EXPECT_FALSE(kScene.OnDebugKey('Z'));
    EXPECT_TRUE(kScene.OnDebugKey('W'));
    EXPECT_TRUE(kScene.IsWireframe());
    // Camera keys: the next camera wraps on the one kart camera; R moves on to the next group
    // with cameras (the trackside marker of the sample track).
    kScene.NextCamera();
    EXPECT_EQ(kScene.GetCameraManager()->GetCurrentGroup(), 1);
    EXPECT_TRUE(kScene.OnDebugKey('R'));
    EXPECT_EQ(kScene.GetCameraManager()->GetCurrentGroup(), 2);
    kScene.NextCamera();
    EXPECT_EQ(kScene.GetCameraManager()->GetCurrentGroup(), 1);
    // Pilot clocks gain their extra step once per frame, and not while paused.
    KartAnimationManager& kPilots = KartAnimationManager::Get();
    kPilots.Clear();
    ASSERT_EQ(kPilots.AddKart(nullptr), 0);
    kPilots.GetState(0)->SetExtraStep(0.25f);
    kScene.Frame(0.1f);
    EXPECT_FLOAT_EQ(kPilots.GetTime(0), 0.25f);
    kScene.SetPaused(true);
    kScene.Frame(0.1f);
    EXPECT_FLOAT_EQ(kPilots.GetTime(0), 0.25f);
    kPilots.Clear();
    EXPECT_FLOAT_EQ(kScene.GetTotalTime(), 0.2f);
    EXPECT_FLOAT_EQ(kScene.GetRaceClock(), 0.1f);
    EXPECT_FLOAT_EQ(kScene.GetFrameTime(), 0.1f);
    kScene.Unload();
    kScene.GetRenderDevice()->ReleaseRenderer();
}

}  // namespace
