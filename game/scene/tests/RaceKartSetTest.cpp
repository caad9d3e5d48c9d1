// The kart set inside the race scene: eight karts on the grid of a generated track, posed
// from frames through the scene, their skins and numbers, fades, and a GL picture in which
// the karts show and their shadows darken the track.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

#include "engine/core/NiImageFile.h"
#include "engine/core/NiRawImageData.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTextureProperty.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/render/d3d/tests/D3DTestSupport.h"
#include "game/career/CReplayFrame.h"
#include "game/scene/CKartShadows.h"
#include "game/scene/CKartVisual.h"
#include "game/scene/CRaceScene.h"
#include "game/scene/CWheelEffects.h"
#include "game/scene/RaceEffects.h"
#include "game/scene/TraceParticleSystem.h"
#include "game/scene/RaceKartSet.h"
#include "game/sampledata/SampleTrackBuilder.h"
#include "game/scene/SceneGraphHelpers.h"
#include "game/scene/tests/KartTestSupport.h"
#include "game/scene/tests/SampleRaceFixture.h"
#include "game/shell/CRenderSettings.h"

namespace fs = std::filesystem;

namespace {

constexpr int kW = 160, kH = 120;
constexpr const char* MODEL = "data/kart/race_kart.nif";

struct Sounds : IKartSounds {
    std::map<int, NiNode*> m_kAttached;
    void AttachKartSounds(int iSlot, NiNode* pkRoot) override { m_kAttached[iSlot] = pkRoot; }
    void ReleaseKartSounds(int iSlot) override { m_kAttached.erase(iSlot); }
};

// The game around the scene: its sound driver is the karts' sound link.
struct Context : racetest::SampleRaceContext {
    Sounds* m_pkSounds = nullptr;
    Context() { m_iKarts = 8; }
    void ReleaseKartSounds(int iKart) const override {
        if (m_pkSounds) m_pkSounds->ReleaseKartSounds(iKart);
    }
};

// The texture cache: images that name their file; in the GL test white skins and a black
// shadow texture (its vertex alpha makes it a half-dark shadow).
struct Textures : IKartTextureCache {
    bool m_bSolid = false;
    std::map<std::string, NiRef<NiImage>> m_kImages;
    NiImage* GetTexture(const char* pcFile) override {
        if (!pcFile || !*pcFile) return nullptr;
        NiRef<NiImage>& rspImage = m_kImages[pcFile];
        if (!rspImage) {
            if (!m_bSolid) rspImage = karttest::NamedImage(pcFile);
            else if (std::strstr(pcFile, "SHADOW")) rspImage = d3dtest::SolidImage(4, 4, 0, 0, 0, 255);
            else rspImage = d3dtest::SolidImage(4, 4, 255, 255, 255);
        }
        return rspImage;
    }
};

struct Events : IKartRaceEvents {
    std::vector<int> m_kLeft;
    void OnKartLeft(int iSlot) override { m_kLeft.push_back(iSlot); }
};

// Grid slot n (1..8) of the sample track: on the first side of the ring (racing
// direction +x), pole at the front, two columns, 3 units between rows.
NiVec3 GridPoint(int n) {
    const int r = (n - 1) / 2, c = (n - 1) % 2;
    return NiVec3(4.5f - 3.0f * r, 0.0f, c == 0 ? -9.2f : -10.8f);
}

// The sample track with its grid cut to the first nodes, slot 8 (when kept) turned a
// quarter about y, and two start-position nodes, written over the sample model.
void WriteTrackWithGrid(int iGridNodes) {
    NiRef<NiNode> spModel = BuildSampleTrackModel();
    NiNode* pkTrack = static_cast<NiNode*>(FindNodeByName(spModel, "New Track Node"));
    ASSERT_TRUE(pkTrack);
    for (int n = 1; n <= 8; ++n) {
        char acName[sizeof("start0-2147483648")];  // any int fits
        std::snprintf(acName, sizeof(acName), "start0%i", n);
        NiAVObject* pkStart = FindNodeByName(pkTrack, acName);
        ASSERT_TRUE(pkStart) << acName;
        EXPECT_NEAR((pkStart->m_localTranslate - GridPoint(n)).Length(), 0.0f, 1e-6f);
        if (n > iGridNodes) pkTrack->RemoveChild(pkStart);
        else if (n == 8) pkStart->m_localRotate.MakeYRotation(1.5707964f);
    }
    for (int n = 1; n <= 2; ++n) {
        char acName[32];
        std::snprintf(acName, sizeof(acName), "position depart %02d", n);
        pkTrack->InsertChild(karttest::MakeNode(acName));
    }
    NiStream kStream;
    kStream.AddTopLevelObject(spModel);
    ASSERT_TRUE(kStream.SaveFile("data/circuits/test_S.NIF"));
}

// A kart model drawn unlit (texture times vertex colour), painted with a class skin.
void WriteKartModel(const char* pcClassSkin = "Data\\kart\\k_skin_100_jaune.tga") {
    karttest::KartModelOptions kOptions;
    kOptions.pcClassSkin = pcClassSkin;
    NiNode* pkModel = karttest::MakeKartModel(kOptions);
    auto* pkUnlit = new NiVertexColorProperty;
    pkUnlit->SetSourceMode(NiVertexColorProperty::SOURCE_EMISSIVE);
    pkUnlit->SetLightingMode(NiVertexColorProperty::LIGHTING_E);
    pkModel->AttachProperty(pkUnlit);
    karttest::WriteModel(MODEL, pkModel);
}

const char* ImageName(NiAVObject* pkRoot, const char* pcShape) {
    NiAVObject* pkShape = FindNodeByName(pkRoot, pcShape);
    auto* pkTexture = pkShape ? static_cast<NiTextureProperty*>(pkShape->FindPropertyOfType(NiProperty::TEXTURE)) : nullptr;
    return pkTexture && pkTexture->GetImage() ? pkTexture->GetImage()->GetFileName() : "";
}

class RaceKartSetTest : public racetest::SampleRaceTest {
protected:
    void SetUp() override {
        NiRegisterAllEngineClasses();
        d3dtest::EnsureClasses();
        KartSetDebugOutputSink([](const char* pcLine) { g_kDebug += pcLine; });
        g_kDebug.clear();
        // A kart camera high above and behind kart 0 on the pole, looking down the grid.
        MakeSampleRace("race_karts_",
                       "Camera0.Type 1\nCamera0.Attenuation 1\nCamera0.Pos <5,15,-1>\nCamera0.LookAt <-5,0,-0.8>\n",
                       kW, kH);
        if (HasFatalFailure()) return;
        WriteKartModel();
        m_kContext.m_kSettings.m_bKartReflection = false;
        m_kContext.m_pkSounds = &m_kSounds;
        m_kLinks.pkTextures = &m_kTextures;
        m_kLinks.pkSounds = &m_kSounds;
        m_kLinks.pkEvents = &m_kEvents;
        m_kLinks.pkSettings = &m_kContext.m_kSettings;
    }
    void CreateDevice(CRaceScene& kScene, d3d7::Backend eBackend) {
        SampleRaceTest::CreateDevice(kScene.GetRenderDevice(), eBackend);
    }
    // Eight karts entered with numbers 7, 42, ... and loaded.
    CRaceKartSet* LoadRace(CRaceScene& kScene, bool bLoads = true) {
        kScene.SetContext(&m_kContext);
        std::unique_ptr<IKartSet> spKarts = CreateRaceKartSet(kScene, m_kLinks);
        auto* pkKarts = dynamic_cast<CRaceKartSet*>(spKarts.get());
        m_pkKarts = pkKarts;
        kScene.SetKartSet(std::move(spKarts));
        kScene.SetTrackPath("Data\\circuits\\test");
        kScene.SetKartCount(8);
        for (int i = 0; i < 8; ++i) {
            char acSkin[40];
            std::snprintf(acSkin, sizeof(acSkin), "data/kart/skin_%d.tga", i);
            pkKarts->SetContestantPilotSkin(i, "data/kart/p_skin_pilote_rouge.tga");
            EXPECT_TRUE(kScene.SetKartEntry(i, MODEL, acSkin, "data/kart/pilot.tga", i == 0 ? 7 : 42, m_iKartClass));
        }
        EXPECT_EQ(kScene.Load(), bLoads);
        kScene.Start();
        return pkKarts;
    }
    // Each kart on its grid slot through the scene, its wheels at their offsets, and its
    // shadow's corners (a 2.2 x 1.6 quad trailing the kart) written as the physics would.
    void PoseOnGrid(CRaceScene& kScene) {
        for (int i = 0; i < kScene.GetKartCount(); ++i) {
            CReplayFrame kFrame;
            kFrame.m_kPosition = kScene.GetGridPosition(i);
            kFrame.m_kRotation = kScene.GetGridRotation(i);
            NiVec3 akWheels[4];
            kScene.GetKartWheelPositions(i, akWheels);
            for (int e = 0; e < 4; ++e) kFrame.m_akWheelPosition[e] = kFrame.m_kPosition + akWheels[e];
            kScene.ApplyKartFrame(i, kFrame);
            NiVec3* pkPoints = m_pkKarts->GetShadowQuad(i);
            ASSERT_TRUE(pkPoints) << i;
            EXPECT_EQ(kScene.GetKartShadowPoints(i), pkPoints);
            const NiVec3 kCentre = NiVec3(kFrame.m_kPosition.x - 1.3f, 0.0f, kFrame.m_kPosition.z);
            const NiVec3 akCorners[4] = {{1.1f, 0, 0.8f}, {-1.1f, 0, 0.8f}, {-1.1f, 0, -0.8f}, {1.1f, 0, -0.8f}};
            for (int c = 0; c < 4; ++c) pkPoints[c] = kCentre + akCorners[c];
        }
    }

    static std::string g_kDebug;
    Sounds m_kSounds;
    Context m_kContext;
    Textures m_kTextures;
    Events m_kEvents;
    KartSceneLinks m_kLinks;
    int m_iKartClass = 0;
    CRaceKartSet* m_pkKarts = nullptr;
};

std::string RaceKartSetTest::g_kDebug;

TEST_F(RaceKartSetTest, GridOfEightKartsFromTheTrackThroughTheScene) {
    WriteTrackWithGrid(8);
    // A race of 125cc karts.
    m_iKartClass = 1;
    WriteKartModel("Data\\kart\\k_skin_125_jaune.tga");
    CRaceScene kScene;
    CreateDevice(kScene, d3d7::Backend::Recording);
    CRaceKartSet* pkKarts = LoadRace(kScene);
    ASSERT_TRUE(pkKarts->IsLoaded()) << g_kDebug;
    ASSERT_EQ(kScene.GetKartCount(), 8);

    // Grid: the start nodes' places lifted by 0.2, their headings; the nodes left the track.
    NiNode* pkTrack = kScene.GetRenderDevice()->GetSceneRoot();
    ASSERT_TRUE(pkTrack);
    for (int i = 0; i < 8; ++i) {
        const NiVec3 kWant = GridPoint(i + 1) + NiVec3(0, 0.2f, 0);
        EXPECT_NEAR((kScene.GetGridPosition(i) - kWant).Length(), 0.0f, 1e-5f) << i;
        char acName[sizeof("start0-2147483648")];  // any int fits
        std::snprintf(acName, sizeof(acName), "start0%i", i + 1);
        EXPECT_EQ(FindNodeByName(kScene.GetRenderDevice()->GetSceneRoot(), acName), nullptr);
    }
    const NiQuat kEighth = kScene.GetGridRotation(7);
    EXPECT_NEAR(std::fabs(kEighth.w), std::cos(0.7853982f), 1e-4f);
    EXPECT_NEAR(std::fabs(kEighth.y), std::sin(0.7853982f), 1e-4f);
    EXPECT_NEAR(std::fabs(kScene.GetGridRotation(0).w), 1.0f, 1e-6f);

    // Every kart hangs under the node the track was loaded into, named, with its sounds attached; before the
    // race mode places them all stand on grid slot 0.
    for (int i = 0; i < 8; ++i) {
        NiNode* pkKart = kScene.GetKartNode(i);
        ASSERT_TRUE(pkKart) << i;
        EXPECT_EQ(pkKart->GetParent()->GetParent(), pkTrack);
        EXPECT_EQ(std::string(pkKart->GetNameText()), "Kart #" + std::to_string(i));
        EXPECT_EQ(m_kSounds.m_kAttached[i], pkKart);
        EXPECT_NEAR((pkKart->m_localTranslate - kScene.GetGridPosition(0)).Length(), 0.0f, 1e-5f);
    }
    EXPECT_EQ(kScene.GetKartNode(8), nullptr);
    EXPECT_EQ(kScene.GetKartShadowPoints(8), nullptr);

    // Skins and numbers: kart 0 carries 7 (tens 0, units 7), kart 1 carries 42.
    NiNode* pkFirst = kScene.GetKartNode(0);
    EXPECT_STREQ(ImageName(pkFirst, "body"), "data/kart/skin_0.tga");
    EXPECT_STREQ(ImageName(pkFirst, "plate tens"), "data/kart/k_00_32.tga");
    EXPECT_STREQ(ImageName(pkFirst, "plate units"), "data/kart/k_77_32.tga");
    EXPECT_STREQ(ImageName(pkFirst, "suit"), "data/kart/p_skin_pilote_rouge.tga");
    EXPECT_STREQ(ImageName(pkFirst, "face"), "data/kart/pilot.tga");
    EXPECT_STREQ(ImageName(kScene.GetKartNode(1), "plate tens"), "data/kart/k_44_32.tga");
    EXPECT_STREQ(ImageName(kScene.GetKartNode(1), "plate units"), "data/kart/k_22_32.tga");
    // The shadows of the race's kart class, which the scene's kart set answers per kart.
    EXPECT_EQ(pkKarts->GetKartClass(5), 1);
    EXPECT_STREQ(ImageName(kScene.GetKartNode(5)->GetParent(), "ShadowPlane"), "data\\Kart\\k_SHADOW_125cc.tga");
    // Entries outside the slots or without a model are refused.
    EXPECT_FALSE(kScene.SetKartEntry(8, MODEL, "", "", 1, 0));
    EXPECT_FALSE(kScene.SetKartEntry(0, "", "", "", 1, 0));

    // A frame through the scene moves the chassis and the wheels; the wheel queries answer
    // the visual's nodes and offsets.
    PoseOnGrid(kScene);
    NiVec3 akOffsets[4];
    kScene.GetKartWheelPositions(3, akOffsets);
    EXPECT_NEAR((akOffsets[0] - NiVec3(0.5f, -0.2f, 0.6f)).Length(), 0.0f, 1e-5f);
    IKartSet* pkSet = kScene.GetKartSet();
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR((kScene.GetKartNode(i)->m_localTranslate - kScene.GetGridPosition(i)).Length(), 0.0f, 1e-5f);
        NiNode* pkWheel = pkSet->GetWheelNode(i, 0);
        ASSERT_TRUE(pkWheel);
        EXPECT_EQ(pkWheel, pkKarts->GetVisual(i)->GetWheel(0));
        EXPECT_NEAR((pkWheel->m_localTranslate - (kScene.GetGridPosition(i) + akOffsets[0])).Length(), 0.0f, 1e-5f);
    }
    EXPECT_EQ(pkSet->GetWheelNode(0, 4), nullptr);
    kScene.SetKartPartPosition(2, 1, 1, 2, 3);
    EXPECT_NEAR((pkSet->GetWheelNode(2, 1)->m_localTranslate - NiVec3(1, 2, 3)).Length(), 0.0f, 1e-6f);

    // The frame shows every kart of the visible sector and its shadow's bound follows the
    // written points.
    kScene.Frame(0.02f);
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(kScene.GetKartSet()->IsVisualVisible(i)) << i;
        EXPECT_TRUE(kScene.IsKartShown(i)) << i;
        const NiBoundSphere& kBound = pkKarts->GetVisual(i)->GetShadow()->GetPlane()->ModelData()->GetBound();
        EXPECT_NEAR(kBound.centre.x, kScene.GetGridPosition(i).x - 1.3f, 1e-4f) << i;
    }

    // Withdrawing kart 3: sounds released, shadow hidden; the fade ends after a second and
    // the kart is no longer drawn.
    kScene.WithdrawKart(3);
    EXPECT_EQ(m_kSounds.m_kAttached.count(3), 0u);
    EXPECT_FALSE(pkKarts->GetVisual(3)->GetShadow()->IsVisible());
    EXPECT_EQ(pkKarts->GetVisual(3)->GetFadeMode(), CKartVisual::FADE_WITHDRAW);
    for (int f = 0; f < 60; ++f) kScene.Frame(0.02f);
    EXPECT_EQ(m_kEvents.m_kLeft, std::vector<int>{3});
    EXPECT_FALSE(pkKarts->GetKarts().IsKartEnabled(3));
    EXPECT_FALSE(kScene.GetKartSet()->IsVisualVisible(3));
    EXPECT_FALSE(kScene.IsKartShown(3));
    EXPECT_TRUE(kScene.GetKartSet()->IsVisualVisible(2));
    EXPECT_TRUE(kScene.IsKartShown(2));

    // The ghost kart: entry 0's model beside the karts, half transparent, no shadow;
    // the scene's frames update it.
    CKartVisual* pkGhost = pkKarts->CreateGhostKart();
    ASSERT_TRUE(pkGhost);
    const uint32_t uiChildren = pkTrack->GetChildCount();
    EXPECT_EQ(pkKarts->CreateGhostKart(), pkGhost);
    EXPECT_EQ(pkTrack->GetChildCount(), uiChildren);
    EXPECT_EQ(pkGhost->GetParentNode()->GetParent(), pkTrack);
    EXPECT_EQ(pkGhost->GetShadow(), nullptr);
    EXPECT_FLOAT_EQ(pkGhost->GetAlpha(), 0.5f);
    EXPECT_STREQ(ImageName(pkGhost->GetKartRoot(), "plate units"), "data/kart/k_77_32.tga");
    CReplayFrame kGhostFrame;
    kGhostFrame.m_kPosition = NiVec3(1, 2, 3);
    pkGhost->ApplyFrame(kGhostFrame);
    kScene.Frame(0.02f);
    EXPECT_NEAR((pkGhost->GetKartRoot()->m_worldTranslate - NiVec3(1, 2, 3)).Length(), 0.0f, 1e-5f);

    kScene.Unload();
    EXPECT_EQ(kScene.GetKartCount(), 0);
    EXPECT_TRUE(m_kSounds.m_kAttached.empty());
    kScene.GetRenderDevice()->ReleaseRenderer();
}

TEST_F(RaceKartSetTest, TrackWithoutTheWholeGridLoadsNoKarts) {
    WriteTrackWithGrid(7);
    CRaceScene kScene;
    CreateDevice(kScene, d3d7::Backend::Recording);
    CRaceKartSet* pkKarts = LoadRace(kScene, false);
    EXPECT_FALSE(pkKarts->IsLoaded());
    EXPECT_NE(g_kDebug.find("\"start08\""), std::string::npos) << g_kDebug;
    EXPECT_EQ(kScene.GetKartNode(0), nullptr);
    EXPECT_EQ(kScene.GetKartShadowPoints(0), nullptr);
    // The scene still runs its frames and unloads.
    kScene.Frame(0.02f);
    kScene.Unload();
    kScene.GetRenderDevice()->ReleaseRenderer();
}

TEST_F(RaceKartSetTest, WheelEffectsHangOnTheRealKartsAndTraceTheirGroundPoints) {
    WriteTrackWithGrid(8);
    fs::copy(KART_PARTICLE_DATA_DIR, "data/ParticleSystems", fs::copy_options::recursive);
    CRaceScene kScene;
    CreateDevice(kScene, d3d7::Backend::Recording);
    InstallRaceEffects(kScene);
    LoadRace(kScene);
    auto* pkWheels = dynamic_cast<CWheelEffects*>(kScene.GetWheelEffects());
    ASSERT_TRUE(pkWheels);
    // Every wheel of every kart has its trace, hung on its kart's node.
    for (int k = 0; k < 8; ++k) {
        for (int w = 0; w < 4; ++w) {
            TraceParticleSystem* pkTrace = pkWheels->GetTireTrack(k, w);
            ASSERT_TRUE(pkTrace) << k << " " << w;
            EXPECT_EQ(pkTrace->GetNode()->GetParent(), kScene.GetKartNode(k));
        }
    }
    PoseOnGrid(kScene);
    kScene.SetKartWheelEffect(1, true, 5, 2, 1.0f);
    for (int f = 0; f < 20; ++f) kScene.Frame(0.05f);
    TraceParticleSystem* pkTrace = pkWheels->GetTireTrack(5, 2);
    ASSERT_GT(pkTrace->GetLiveCount(), 0);
    EXPECT_EQ(pkWheels->GetTireTrack(5, 1)->GetLiveCount(), 0);
    // The trace lies on the shadow corner the physics wrote for that wheel (y = 0).
    EXPECT_NEAR(pkTrace->GetLiveHead()->m_kPosition.y, 0.02f, 1e-4f);
    kScene.Unload();
    kScene.GetRenderDevice()->ReleaseRenderer();
}


// Where a world point falls in the picture of the camera.
bool Project(const NiCamera& kCamera, const NiVec3& kPoint, int& x, int& y) {
    const NiMat3& R = kCamera.m_worldRotate;
    const NiVec3 kDir(R.m[0][0], R.m[1][0], R.m[2][0]);
    const NiVec3 kUp(R.m[0][1], R.m[1][1], R.m[2][1]);
    const NiVec3 kRight(R.m[0][2], R.m[1][2], R.m[2][2]);
    const NiVec3 d = kPoint - kCamera.m_worldTranslate;
    const float fDepth = d.Dot(kDir);
    if (fDepth <= 0.0f) return false;
    const NiFrustum& f = kCamera.GetFrustum();
    const float u = (d.Dot(kRight) / fDepth - f.m_fLeft) / (f.m_fRight - f.m_fLeft);
    const float v = (f.m_fTop - d.Dot(kUp) / fDepth) / (f.m_fTop - f.m_fBottom);
    x = static_cast<int>(u * kW);
    y = static_cast<int>(v * kH);
    return x >= 0 && x < kW && y >= 0 && y < kH;
}

TEST_F(RaceKartSetTest, EightKartsAndTheirShadowsRenderThroughTheScene) {
    WriteTrackWithGrid(8);
    m_kTextures.m_bSolid = true;
    std::vector<std::array<int, 2>> kKartPixels, kShadowPixels;
    std::array<int, 2> kGroundPixel{};
    {
        CRaceScene kScene;
        CreateDevice(kScene, d3d7::Backend::OpenGL);
        CRaceKartSet* pkKarts = LoadRace(kScene);
        ASSERT_TRUE(pkKarts->IsLoaded()) << g_kDebug;
        PoseOnGrid(kScene);
        kScene.Frame(0.02f);
        kScene.RequestScreenshot();
        kScene.Frame(0.02f);
        ASSERT_EQ(kScene.GetLastScreenshot(), "Screenshots\\Screen0000.bmp");
        const NiCamera* pkCamera = kScene.GetRenderDevice()->GetCamera();
        ASSERT_TRUE(pkCamera);
        for (int i = 0; i < 8; ++i) {
            const NiVec3 kKart = kScene.GetGridPosition(i);
            int x = 0, y = 0;
            // The kart body's centre, and the ground half-way down its shadow's tail.
            ASSERT_TRUE(Project(*pkCamera, kKart + NiVec3(0, 0.1f, 0), x, y)) << "kart " << i << " out of view";
            kKartPixels.push_back({x, y});
            ASSERT_TRUE(Project(*pkCamera, NiVec3(kKart.x - 1.7f, 0, kKart.z), x, y)) << i;
            kShadowPixels.push_back({x, y});
        }
        int x = 0, y = 0;
        // Bare track behind the last row (the camera looks back from above the pole).
        ASSERT_TRUE(Project(*pkCamera, NiVec3(-7.8f, 0, -10.0f), x, y));
        kGroundPixel = {x, y};
        kScene.Unload();
        kScene.GetRenderDevice()->ReleaseRenderer();
    }
    NiRef<NiRawImageData> spPicture = new NiRawImageData;
    ASSERT_TRUE(NiLoadImageFile("Screenshots/Screen0000.bmp", spPicture));
    ASSERT_EQ(spPicture->GetWidth(), uint32_t(kW));
    ASSERT_EQ(spPicture->GetHeight(), uint32_t(kH));
    auto Red = [](uint32_t v) { return int((v >> 16) & 0xFF); };
    auto Green = [](uint32_t v) { return int((v >> 8) & 0xFF); };
    const uint32_t uiGround = spPicture->GetRgb(kGroundPixel[0], kGroundPixel[1]);
    // The track's red-brown (0.8, 0.25, 0.2), a little fogged.
    ASSERT_GT(Red(uiGround), 140) << std::hex << uiGround;
    ASSERT_LT(Green(uiGround), 90) << std::hex << uiGround;
    for (int i = 0; i < 8; ++i) {
        const uint32_t uiKart = spPicture->GetRgb(kKartPixels[i][0], kKartPixels[i][1]);
        const uint32_t uiShadow = spPicture->GetRgb(kShadowPixels[i][0], kShadowPixels[i][1]);
        // The white-skinned body (vertex colour 0.8): grey, far greener than the track.
        EXPECT_GT(Green(uiKart), 150) << "kart " << i << " " << std::hex << uiKart;
        // The shadow darkens the track without blacking it out.
        EXPECT_LT(Red(uiShadow), Red(uiGround) - 60) << "kart " << i << " " << std::hex << uiShadow;
        EXPECT_GT(Red(uiShadow), 20) << "kart " << i << " " << std::hex << uiShadow;
        EXPECT_LT(Green(uiShadow), Green(uiGround)) << "kart " << i;
    }
}

}  // namespace
