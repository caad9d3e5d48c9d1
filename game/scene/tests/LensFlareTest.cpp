// Track billboards and the sun's lens flare on the recording renderer: billboards move into
// the camera's overlay and spin with the camera; the flare's squares follow the sun's
// screen position, the dazzle eases towards its target, and the track shows the flare only
// while a depth sample finds the sun unhidden; on 16-bit displays the track switches the
// texture formats of its decals and water.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <filesystem>
#include <unistd.h>

#include "engine/animation/NiEngineRegistration.h"
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiBillboardNode.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTextureProperty.h"
#include "engine/core/NiZBufferProperty.h"
#include "engine/render/testing/NiRecordingRender.h"
#include "game/scene/CLensFlare.h"
#include "game/scene/CRaceCamera.h"
#include "game/scene/CTrackBillboards.h"
#include "game/scene/CTrackScene.h"
#include "game/scene/IRaceSceneContext.h"
#include "game/sampledata/SampleTrackBuilder.h"
#include "game/scene/SceneGraphHelpers.h"
#include "game/scene/tests/SampleRaceFixture.h"
#include "game/shell/CRenderSettings.h"
#include "platform/win32/Crt.h"
#include "platform/win32/Win32Debug.h"

namespace fs = std::filesystem;

namespace {

struct FlareContext : racetest::SampleRaceContext {
    FlareContext() { m_pcTracksFolder = "data\\circuits\\"; }
};

// A model node at a place with named children, each with its own alpha and depth state.
NiNode* Model(const char* pcName, const NiVec3& kAt, int iChildren)
{
    auto* pkModel = new NiNode();
    pkModel->AssignName(pcName);
    pkModel->m_localTranslate = kAt;
    for (int i = 0; i < iChildren; ++i) {
        auto* pkChild = new NiNode();
        pkChild->AssignName((std::string(pcName) + " part " + std::to_string(i)).c_str());
        pkChild->AttachProperty(new NiAlphaProperty());
        pkChild->AttachProperty(new NiZBufferProperty());
        pkModel->InsertChild(pkChild);
    }
    return pkModel;
}

struct LensFlareTest : ::testing::Test {
    NiRef<NiRecordingRender> m_spRender;
    NiRef<CRaceCamera> m_spCamera;
    void SetUp() override
    {
        NiRegisterAllEngineClasses();
        KartSetDebugOutputSink([](const char*) {});
        m_spRender = new NiRecordingRender;
        m_spRender->m_uiCapabilityFlags = 256;
        m_spCamera = new CRaceCamera;
        m_spCamera->SetRenderer(m_spRender);
        NiFrustum kFrustum;
        kFrustum.m_fLeft = -0.5f;
        kFrustum.m_fRight = 0.5f;
        kFrustum.m_fTop = 0.375f;
        kFrustum.m_fBottom = -0.375f;
        kFrustum.m_fNear = 1.0f;
        kFrustum.m_fFar = 5000.0f;
        m_spCamera->SetFrustum(kFrustum);
        // At (0, 5, 0) looking along +x.
        m_spCamera->m_localTranslate = NiVec3(0.0f, 5.0f, 0.0f);
        m_spCamera->UpdateSubtree(0.0f);
        m_spCamera->AimAt(NiVec3(100.0f, 5.0f, 0.0f), NiVec3(0.0f, 1.0f, 0.0f));
        m_spCamera->UpdateSubtree(0.0f);
        CrtSrand(3);
    }
    void TearDown() override { KartSetDebugOutputSink(nullptr); }
};

// Centre and side (in screen heights, the width factor undone) of an element's square.
void Square(const CLensFlareElement& e, float& fX, float& fY, float& fSide)
{
    const NiVec3* v = e.m_spPolygon->m_pVertex;
    fX = (v[0].x + v[1].x + v[2].x + v[3].x) / 4.0f;
    fY = (v[0].y + v[1].y + v[2].y + v[3].y) / 4.0f;
    const float dx = (v[1].x - v[0].x) / e.m_fWidthFactor, dy = v[1].y - v[0].y;
    fSide = std::sqrt(dx * dx + dy * dy);
}

}  // namespace

TEST_F(LensFlareTest, SquaresFollowTheSunAlongTheLineThroughTheCentre)
{
    CLensFlare kFlare(m_spRender, "data\\circuits\\");
    const float afFactor[8] = {0.8f, 0.75f, 0.7f, 1.0f, 0.2f, -0.5f, -0.52f, -0.8f};
    const float afSize[8] = {0.1f, 0.09f, 0.05f, 0.4f, 0.26f, 0.04f, 0.17f, 0.4f};
    for (auto [x, y] : {std::pair{0.8f, 0.7f}, std::pair{0.1f, 0.45f}, std::pair{0.5f, 0.5f}}) {
        kFlare.SetSunPosition(x, y);
        EXPECT_FLOAT_EQ(kFlare.GetSunOffsetX(), x - 0.5f);
        for (int i = 0; i < CLensFlare::ELEMENT_COUNT; ++i) {
            const CLensFlareElement& e = kFlare.GetElement(i);
            float cx, cy, s;
            Square(e, cx, cy, s);
            EXPECT_NEAR(cx, 0.5f + (x - 0.5f) * afFactor[i], 1e-5f) << i;
            EXPECT_NEAR(cy, 0.5f + (y - 0.5f) * afFactor[i], 1e-5f) << i;
            EXPECT_NEAR(s, afSize[i], 1e-5f) << i;
            EXPECT_FLOAT_EQ(e.m_fWidthFactor, 0.75f);
            EXPECT_FLOAT_EQ(e.m_spPolygon->m_pVertex[0].z, 0.0001f);
        }
    }
    // Element 3 sits on the sun, 5 to 7 on the far side of the centre.
    kFlare.SetSunPosition(0.9f, 0.8f);
    float cx, cy, s;
    Square(kFlare.GetElement(3), cx, cy, s);
    EXPECT_NEAR(cx, 0.9f, 1e-5f);
    EXPECT_NEAR(cy, 0.8f, 1e-5f);
    for (int i = 5; i < 8; ++i) {
        Square(kFlare.GetElement(i), cx, cy, s);
        EXPECT_LT(cx, 0.5f);
        EXPECT_LT(cy, 0.5f);
    }
    // The squares turn with the offset: the first edge of element 3 leans by 2 x (dx + dy).
    const NiVec3* v = kFlare.GetElement(3).m_spPolygon->m_pVertex;
    EXPECT_NEAR(std::atan2(v[1].y - v[0].y, (v[1].x - v[0].x) / 0.75f), 2.0f * (0.4f + 0.3f), 1e-4f);
    // Their texture coordinates and material.
    const NiVec2* t = kFlare.GetElement(0).m_spPolygon->m_pTexture;
    EXPECT_EQ(t[0], NiVec2(0.0f, 1.0f));
    EXPECT_EQ(t[2], NiVec2(1.0f, 0.0f));
    NiPropertyState* pkState = kFlare.GetElement(6).m_spPolygon->GetPropertyState();
    auto* pkAlpha = static_cast<NiAlphaProperty*>(pkState->GetProperty(NiProperty::ALPHA));
    EXPECT_TRUE(pkAlpha->GetAlphaBlending());
    EXPECT_EQ(pkAlpha->GetDestBlendMode(), NiAlphaProperty::ALPHA_ONE);
    EXPECT_FLOAT_EQ(pkState->GetMaterial()->GetAlpha(), 0.7f);
}

TEST_F(LensFlareTest, DrawsOnlyWhileVisibleAndTheDazzleEasesTowardsItsTarget)
{
    CLensFlare kFlare(m_spRender, "data\\circuits\\");
    kFlare.SetSunPosition(0.5f, 0.5f);
    kFlare.SetVisible(true);
    m_spRender->ClearLog();
    kFlare.Draw(true);
    EXPECT_EQ(m_spRender->Count("DrawScreenPolygon"), 8u);
    // At the centre the dazzle aims at 18000, a tenth of the way per frame.
    EXPECT_EQ(kFlare.GetDazzle(), 1800);
    kFlare.Draw(true);
    EXPECT_EQ(kFlare.GetDazzle(), 3420);
    for (int i = 0; i < 200; ++i)
        kFlare.Draw(false);
    EXPECT_EQ(kFlare.GetDazzle(), 17991);  // where the integer steps stop
    // Off centre the target falls: 0.4 to the side gives (0.5 - 0.4) x 36000.
    kFlare.SetSunPosition(0.9f, 0.5f);
    for (int i = 0; i < 200; ++i)
        kFlare.Draw(false);
    EXPECT_NEAR(kFlare.GetDazzle(), 3600, 10);
    // Hidden: nothing drawn, the dazzle decays by a tenth per frame.
    kFlare.SetVisible(false);
    const int iBefore = kFlare.GetDazzle();
    m_spRender->ClearLog();
    kFlare.Draw(true);
    EXPECT_EQ(m_spRender->Count("DrawScreenPolygon"), 0u);
    EXPECT_EQ(kFlare.GetDazzle(), 9 * iBefore / 10);
}

TEST_F(LensFlareTest, BillboardsMoveIntoTheOverlayAndSpinWithTheCamera)
{
    NiRef<NiNode> spWorld = new NiNode();
    NiNode* pkTree = Model("billboard tree", NiVec3(5.0f, 2.0f, 3.0f), 2);
    auto* pkGroup = new NiNode();
    pkGroup->m_localTranslate = NiVec3(1.0f, 0.0f, 0.0f);
    pkGroup->InsertChild(pkTree);
    spWorld->InsertChild(pkGroup);
    spWorld->UpdateSubtree(0.0f);
    NiRef<NiAVObject> spFirst = pkTree->GetChildAt(0);
    NiRef<NiAVObject> spSecond = pkTree->GetChildAt(1);
    {
        CTrackBillboards kBoards(m_spCamera, m_spRender, 0);
        EXPECT_EQ(m_spCamera->GetOverlayScene(), kBoards.GetRoot());
        auto* pkAlpha = static_cast<NiAlphaProperty*>(kBoards.GetRoot()->FindPropertyOfType(NiProperty::ALPHA));
        ASSERT_NE(pkAlpha, nullptr);
        EXPECT_EQ(pkAlpha->GetSrcBlendMode(), NiAlphaProperty::ALPHA_SRCCOLOR);
        EXPECT_EQ(pkAlpha->GetDestBlendMode(), NiAlphaProperty::ALPHA_ONE);
        EXPECT_EQ(pkAlpha->GetTestMode(), NiAlphaProperty::TEST_GREATER);
        EXPECT_EQ(pkAlpha->GetTestRef(), 4);
        auto* pkDepth = static_cast<NiZBufferProperty*>(kBoards.GetRoot()->FindPropertyOfType(NiProperty::ZBUFFER));
        EXPECT_TRUE(pkDepth->GetZBufferTest());
        EXPECT_FALSE(pkDepth->GetZBufferWrite());

        NiBillboardNode* pkBoard = kBoards.AddBillboard(pkTree);
        ASSERT_NE(pkBoard, nullptr);
        EXPECT_EQ(pkBoard->GetMode(), NiBillboardNode::RIGID_FACE_CAMERA);
        EXPECT_EQ(pkBoard->GetParent(), kBoards.GetRoot());
        EXPECT_EQ(pkBoard->m_localTranslate, NiVec3(6.0f, 2.0f, 3.0f));
        // The first child moved without its own alpha and depth state; the model left
        // the world with the other child.
        EXPECT_EQ(spFirst->GetParent(), pkBoard);
        EXPECT_EQ(spFirst->FindPropertyOfType(NiProperty::ALPHA), nullptr);
        EXPECT_EQ(spFirst->FindPropertyOfType(NiProperty::ZBUFFER), nullptr);
        EXPECT_EQ(FindNodeByName(spWorld, "billboard tree"), nullptr);
        EXPECT_EQ(FindNodeByName(kBoards.GetRoot(), "billboard tree part 1"), nullptr);
        EXPECT_GE(kBoards.GetPhase(0), 0.0f);
        EXPECT_LE(kBoards.GetPhase(0), 3.0f);

        // The camera at (0, 5, 0): angle (0 + 5 + 0) x 0.06 plus the phase, about z.
        kBoards.Finish();
        kBoards.Update(1.0f);
        NiMat3 kExpected;
        kExpected.MakeZRotation(5.0f * 0.06f + kBoards.GetPhase(0));
        EXPECT_EQ(spFirst->m_localRotate, kExpected);
        m_spCamera->m_localTranslate = NiVec3(10.0f, 5.0f, 0.0f);
        m_spCamera->UpdateSubtree(0.0f);
        kBoards.Update(2.0f);
        kExpected.MakeZRotation(15.0f * 0.06f + kBoards.GetPhase(0));
        EXPECT_EQ(spFirst->m_localRotate, kExpected);
    }
    EXPECT_EQ(m_spCamera->GetOverlayScene(), nullptr);

    // Tracks 4 and 8 keep their billboards still.
    for (int iTrack : {4, 8}) {
        CTrackBillboards kStill(m_spCamera, m_spRender, iTrack);
        NiRef<NiNode> spModel = Model("billboard", NiVec3(), 1);
        NiRef<NiAVObject> spChild = spModel->GetChildAt(0);
        kStill.AddBillboard(spModel);
        kStill.Update(1.0f);
        EXPECT_EQ(spChild->m_localRotate, NiMat3::Identity);
    }
}

// A node that counts its downward updates.
struct CountingNode : NiNode {
    int m_iUpdates = 0;
    void UpdateDownward(float fTime) override
    {
        ++m_iUpdates;
        NiNode::UpdateDownward(fTime);
    }
};

TEST_F(LensFlareTest, TheParentsModelsLeaveAreUpdatedOnceAtFinish)
{
    // Two billboards straight under the track, one in a group of the track, one in a
    // model of its own outside it.
    NiRef<CountingNode> spTrack = new CountingNode, spOutside = new CountingNode;
    auto* pkGroup = new CountingNode;
    spTrack->InsertChild(pkGroup);
    spTrack->InsertChild(Model("billboard a", NiVec3(1.0f, 0.0f, 0.0f), 1));
    spTrack->InsertChild(Model("billboard b", NiVec3(2.0f, 0.0f, 0.0f), 1));
    pkGroup->InsertChild(Model("billboard c", NiVec3(3.0f, 0.0f, 0.0f), 1));
    spOutside->InsertChild(Model("billboard d", NiVec3(4.0f, 0.0f, 0.0f), 1));
    spTrack->UpdateSubtree(0.0f);
    spOutside->UpdateSubtree(0.0f);
    ObjectArray kModels(4);
    CollectNodesByName(spTrack, "billboard", kModels);
    CollectNodesByName(spOutside, "billboard", kModels);
    ASSERT_EQ(kModels.GetCount(), 4);
    spTrack->m_iUpdates = pkGroup->m_iUpdates = spOutside->m_iUpdates = 0;

    CTrackBillboards kBoards(m_spCamera, m_spRender, 0);
    for (NiObjectNET* pkModel : kModels) ASSERT_NE(kBoards.AddBillboard(static_cast<NiNode*>(pkModel)), nullptr);
    EXPECT_EQ(spTrack->m_iUpdates, 0);
    kBoards.Finish();
    EXPECT_EQ(spTrack->m_iUpdates, 1);
    EXPECT_EQ(pkGroup->m_iUpdates, 1);  // with the track, not again on its own
    EXPECT_EQ(spOutside->m_iUpdates, 1);
    // A second load's Finish updates only what that load's models left.
    kBoards.Finish();
    EXPECT_EQ(spTrack->m_iUpdates, 1);
}

TEST_F(LensFlareTest, OnSixteenBitDevicesOneBitAlphaImagesBecomeThirtyTwoBit)
{
    const NiImageFactory pfnOld = NiImage::GetFactory();
    NiImage::SetFactory([]() -> NiImage* { return new NiImage; });
    NiRef<NiRawImageData> spRaw = new NiRawImageData(NiRawImageData::FORMAT_RGBA, 2, 2);
    for (uint32_t uiFlags : {0u, 256u}) {
        m_spRender->m_uiCapabilityFlags = uiFlags;
        CTrackBillboards kBoards(m_spCamera, m_spRender, 0);
        NiRef<NiNode> spModel = Model("billboard", NiVec3(), 1);
        auto* pkTexture = new NiTextureProperty();
        pkTexture->SetImage(NiImage::CreateFromRawData(spRaw, NiImage::OPTION_OFF, NiImage::TEX_RGBA5551,
                                                       NiImage::OPTION_OFF));
        spModel->GetChildAt(0)->AttachProperty(pkTexture);
        kBoards.AddBillboard(spModel);
        kBoards.Finish();
        EXPECT_EQ(pkTexture->GetImage()->GetPrefTexFormat(),
                  uiFlags ? NiImage::TEX_RGBA5551 : NiImage::TEX_RGBA8888);
    }
    NiImage::SetFactory(pfnOld);
}

// The track with billboard models: set up at load, and the lens flare shown by the depth
// sample at the sun's screen position.
struct TrackFlareTest : LensFlareTest {
    fs::path m_kOld = fs::current_path();
    fs::path m_kDir;
    FlareContext m_kContext;
    uint32_t m_uiDepthAtSun = 0xFFFFFF;
    float m_fSampleX = -1.0f, m_fSampleY = -1.0f;

    void SetUp() override
    {
        LensFlareTest::SetUp();
        m_kDir = fs::temp_directory_path() / ("lens_flare_" + std::to_string(::getpid()));
        fs::remove_all(m_kDir);
        fs::create_directories(m_kDir / "data/circuits");
        fs::current_path(m_kDir);
        std::string kError;
        ASSERT_TRUE(WriteSampleTrack("data/circuits", "flare", kError)) << kError;
        // The model again with a sun straight ahead of the camera and two billboards.
        NiRef<NiNode> spModel = BuildSampleTrackModel();
        spModel->InsertChild(Model("billboard sun", NiVec3(400.0f, 5.0f, 0.0f), 1));
        spModel->InsertChild(Model("billboard tree", NiVec3(3.0f, 0.0f, 3.0f), 1));
        spModel->InsertChild(Model("billboard bush", NiVec3(-3.0f, 0.0f, 3.0f), 3));
        NiStream kStream;
        kStream.AddTopLevelObject(spModel);
        ASSERT_TRUE(kStream.SaveFile("data/circuits/flare_S.NIF"));
    }
    void TearDown() override
    {
        fs::current_path(m_kOld);
        fs::remove_all(m_kDir);
        LensFlareTest::TearDown();
    }
    void LoadTrack(CTrackScene& kTrack, NiNode* pkRoot)
    {
        kTrack.SetContext(&m_kContext);
        kTrack.SetRenderer(m_spRender);
        kTrack.SetCamera(m_spCamera);
        // The depth buffer: cleared (0xFFFFFF) when the track takes its reference at
        // start, m_uiDepthAtSun at the sun's samples after that.
        kTrack.SetDepthSampler([this, bReference = true](float x, float y) mutable -> uint32_t {
            if (bReference) {
                bReference = false;
                return 0xFFFFFF;
            }
            m_fSampleX = x;
            m_fSampleY = y;
            return m_uiDepthAtSun;
        });
        ASSERT_TRUE(kTrack.LoadModel("data\\circuits\\flare", pkRoot));
        kTrack.Load();
        kTrack.StartWith(nullptr, nullptr);
        pkRoot->UpdateSubtree(0.0f);
    }
};

TEST_F(TrackFlareTest, TheFlareShowsWhileTheDepthSampleFindsTheSunUnhidden)
{
    NiRef<NiNode> spRoot = new NiNode();
    CTrackScene kTrack;
    LoadTrack(kTrack, spRoot);
    ASSERT_NE(kTrack.GetBillboards(), nullptr);
    ASSERT_NE(kTrack.GetLensFlare(), nullptr);
    EXPECT_EQ(kTrack.GetBillboards()->GetCount(), 3u);
    EXPECT_EQ(kTrack.GetReferenceDepth(), 0xFFFFFFu);
    EXPECT_EQ(FindNodeByName(spRoot, "billboard tree"), nullptr);
    ASSERT_NE(kTrack.GetSunNode(), nullptr);
    EXPECT_EQ(kTrack.GetSunNode()->GetChildAt(0)->GetNameText(), std::string("billboard sun part 0"));
    EXPECT_EQ(m_spCamera->GetOverlayScene(), kTrack.GetBillboards()->GetRoot());

    // The sun straight ahead: the flare is drawn around the centre.
    m_spRender->ClearLog();
    kTrack.DrawLensFlare();
    EXPECT_TRUE(kTrack.GetLensFlare()->IsVisible());
    EXPECT_NEAR(m_fSampleX, 0.5f, 1e-4f);
    EXPECT_NEAR(m_fSampleY, 0.5f, 1e-4f);
    EXPECT_EQ(m_spRender->Count("StartScene"), 1u);
    EXPECT_EQ(m_spRender->Count("DrawScreenPolygon"), 8u);
    EXPECT_EQ(m_spRender->Count("FinishScene"), 1u);

    // The camera turns left: the sun moves right on the screen and the squares with it.
    m_spCamera->AimAt(NiVec3(100.0f, 5.0f, -20.0f), NiVec3(0.0f, 1.0f, 0.0f));
    m_spCamera->UpdateSubtree(0.0f);
    kTrack.DrawLensFlare();
    ASSERT_TRUE(kTrack.GetLensFlare()->IsVisible());
    EXPECT_GT(m_fSampleX, 0.55f);
    float cx, cy, s;
    Square(kTrack.GetLensFlare()->GetElement(3), cx, cy, s);
    EXPECT_NEAR(cx, m_fSampleX, 1e-4f);
    EXPECT_NEAR(cy, m_fSampleY, 1e-4f);

    // Something nearer covers the sun's pixel: the flare vanishes.
    m_uiDepthAtSun = 0x400000;
    m_spRender->ClearLog();
    kTrack.DrawLensFlare();
    EXPECT_FALSE(kTrack.GetLensFlare()->IsVisible());
    EXPECT_EQ(m_spRender->Count("DrawScreenPolygon"), 0u);

    // The sun behind the camera is not even sampled.
    m_uiDepthAtSun = 0xFFFFFF;
    m_spCamera->AimAt(NiVec3(-100.0f, 5.0f, 0.0f), NiVec3(0.0f, 1.0f, 0.0f));
    m_spCamera->UpdateSubtree(0.0f);
    m_fSampleX = 2.0f;
    kTrack.DrawLensFlare();
    EXPECT_FALSE(kTrack.GetLensFlare()->IsVisible());
    EXPECT_EQ(m_fSampleX, 2.0f);

    kTrack.Unload();
    EXPECT_EQ(kTrack.GetLensFlare(), nullptr);
    EXPECT_EQ(m_spCamera->GetOverlayScene(), nullptr);
}

TEST_F(TrackFlareTest, NoSunInFogOrRainAndNoBillboardsWithoutTheSetting)
{
    {
        m_kContext.m_iWeather = 2;
        NiRef<NiNode> spRoot = new NiNode();
        CTrackScene kTrack;
        LoadTrack(kTrack, spRoot);
        EXPECT_EQ(kTrack.GetSunNode(), nullptr);
        EXPECT_EQ(kTrack.GetBillboards()->GetCount(), 2u);
        EXPECT_EQ(FindNodeByName(spRoot, "billboard sun"), nullptr);
        kTrack.DrawLensFlare();
        EXPECT_FALSE(kTrack.GetLensFlare()->IsVisible());
        kTrack.Unload();
    }
    {
        m_kContext.m_iWeather = 0;
        m_kContext.m_kSettings.m_bLensFlareEffect = false;
        NiRef<NiNode> spRoot = new NiNode();
        CTrackScene kTrack;
        LoadTrack(kTrack, spRoot);
        EXPECT_EQ(kTrack.GetBillboards(), nullptr);
        EXPECT_EQ(kTrack.GetLensFlare(), nullptr);
        EXPECT_EQ(FindNodeByName(spRoot, "billboard tree"), nullptr);
        EXPECT_EQ(FindNodeByName(spRoot, "billboard sun part 0"), nullptr);
        m_spRender->ClearLog();
        kTrack.DrawLensFlare();
        EXPECT_EQ(m_spRender->Count("StartScene"), 0u);
        kTrack.Unload();
    }
}

TEST_F(TrackFlareTest, OnSixteenBitDisplaysDecalsTakeOneBitAlphaAndWaterFullAlpha)
{
    // A decal's 4-bit alpha becomes one bit, the water's one bit becomes eight; a
    // true-colour display keeps both. The images are told apart by their widths.
    const NiImageFactory pfnOld = NiImage::GetFactory();
    NiImage::SetFactory([]() -> NiImage* { return new NiImage; });
    constexpr uint32_t kDecalWidth = 2, kWaterWidth = 4;
    auto kTextured = [](const char* pcName, uint32_t uiWidth, NiImage::TexFormat eFormat) {
        NiNode* pkModel = Model(pcName, NiVec3(0.0f, 0.0f, 5.0f), 2);
        auto* pkTexture = new NiTextureProperty();
        pkTexture->SetImage(NiImage::CreateFromRawData(new NiRawImageData(NiRawImageData::FORMAT_RGBA, uiWidth, 2),
                                                       NiImage::OPTION_OFF, eFormat, NiImage::OPTION_OFF));
        pkModel->GetChildAt(0)->AttachProperty(pkTexture);
        return pkModel;
    };
    struct Case {
        uint32_t uiFlags;
        NiImage::TexFormat eDecal, eWater;
    };
    const Case akCases[] = {{0u, NiImage::TEX_RGBA5551, NiImage::TEX_RGBA8888},
                            {256u, NiImage::TEX_RGBA4444, NiImage::TEX_RGBA5551}};
    for (const Case& kCase : akCases) {
        NiRef<NiNode> spModel = BuildSampleTrackModel();
        spModel->InsertChild(kTextured("decal marks", kDecalWidth, NiImage::TEX_RGBA4444));
        spModel->InsertChild(kTextured("transparent lac", kWaterWidth, NiImage::TEX_RGBA5551));
        NiStream kStream;
        kStream.AddTopLevelObject(spModel);
        ASSERT_TRUE(kStream.SaveFile("data/circuits/flare_S.NIF"));
        m_spRender->m_uiCapabilityFlags = kCase.uiFlags;
        NiRef<NiNode> spRoot = new NiNode();
        CTrackScene kTrack;
        LoadTrack(kTrack, spRoot);
        std::map<uint32_t, NiImage::TexFormat> kFormats;
        std::function<void(NiAVObject*)> kWalk = [&](NiAVObject* pkObject) {
            for (const NiRefListNode<NiProperty>* p = &pkObject->GetPropertyList(); p; p = p->GetNext())
                if (p->GetItem() && p->GetItem()->GetPropertyType() == NiProperty::TEXTURE)
                    if (NiImage* pkImage = static_cast<NiTextureProperty*>(p->GetItem())->GetImage();
                        pkImage && pkImage->GetRawData())
                        kFormats[pkImage->GetRawData()->GetWidth()] = pkImage->GetPrefTexFormat();
            if (NiNode* pkNode = NiCastTo<NiNode>(pkObject))
                for (uint32_t i = 0; i < pkNode->GetChildCount(); ++i)
                    if (pkNode->GetChildAt(i))
                        kWalk(pkNode->GetChildAt(i));
        };
        kWalk(spRoot);
        EXPECT_EQ(kFormats[kDecalWidth], kCase.eDecal) << kCase.uiFlags;
        EXPECT_EQ(kFormats[kWaterWidth], kCase.eWater) << kCase.uiFlags;
        kTrack.Unload();
    }
    NiImage::SetFactory(pfnOld);
}
