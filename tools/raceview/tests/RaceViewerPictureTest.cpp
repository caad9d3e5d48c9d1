// The race viewer on the build's generated data, drawn through GL: its pictures show the
// sky, the track, the kerbs and the karts. Each is shown by hiding it and finding the
// picture changed where it was (the data's colours are the data builder's to choose);
// the sky by its colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

#include "engine/animation/NiEngineRegistration.h"
#include "engine/core/NiImageFile.h"
#include "engine/core/NiRawImageData.h"
#include "engine/render/NiCamera.h"
#include "engine/sound/NiSoundRegistration.h"
#include "game/io/CSoundDriver.h"
#include "game/scene/BaseParticleSystem.h"
#include "game/scene/CWheelEffects.h"
#include "game/scene/SceneGraphHelpers.h"
#include "platform/dinput/DInputTesting.h"
#include "platform/win32/Win32Debug.h"
#include "platform/win32/sdl/SdlWindow.h"
#include "tools/raceview/CRaceViewer.h"
// After the engine's headers: the platform's declarations bring macros of their own.
#include "platform/d3d7/D3D7Layer.h"

namespace fs = std::filesystem;

namespace {

// A picture the viewer wrote, as the engine's image loader reads it.
struct Picture {
    int w = 0, h = 0;
    NiRef<NiRawImageData> spImage = new NiRawImageData;

    bool Load(const std::string& kFile) {
        if (!NiLoadImageFile(kFile.c_str(), spImage)) return false;
        w = static_cast<int>(spImage->GetWidth());
        h = static_cast<int>(spImage->GetHeight());
        return w > 0 && h > 0;
    }
    uint32_t At(int x, int y) const { return spImage->GetRgb(x, y); }
};

int Difference(uint32_t a, uint32_t b) {
    int d = 0;
    for (int s : {0, 8, 16}) d += std::abs(int((a >> s) & 255) - int((b >> s) & 255));
    return d;
}

// Pixels of the rectangle (clipped to the picture) that differ clearly between a and b.
int Changed(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(a.h, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(a.w, x1); ++x)
            if (Difference(a.At(x, y), b.At(x, y)) > 30) ++n;
    return n;
}

// Pixels that differ at all.
int Differing(const Picture& a, const Picture& b) {
    int n = 0;
    for (int y = 0; y < std::min(a.h, b.h); ++y)
        for (int x = 0; x < std::min(a.w, b.w); ++x) n += a.At(x, y) != b.At(x, y);
    return n;
}

// The largest difference of one channel between the two pictures.
int LargestDifference(const Picture& a, const Picture& b) {
    int iLargest = 0;
    for (int y = 0; y < std::min(a.h, b.h); ++y)
        for (int x = 0; x < std::min(a.w, b.w); ++x)
            for (int iShift : {0, 8, 16}) {
                const int ca = static_cast<int>((a.At(x, y) >> iShift) & 0xFF);
                const int cb = static_cast<int>((b.At(x, y) >> iShift) & 0xFF);
                iLargest = std::max(iLargest, std::abs(ca - cb));
            }
    return iLargest;
}

class RaceViewerPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        NiRegisterAllEngineClasses();
        NiRegisterSoundClasses();
        KartSetDebugOutputSink([this](const char* pc) {
            if (std::strstr(pc, "LOAD ERROR")) m_kErrors.push_back(pc);
        });
        m_kFolder = fs::temp_directory_path() / ("raceview_pictures_" + std::to_string(::getpid()));
        fs::create_directories(m_kFolder);
    }
    void TearDown() override {
        KartSetDebugOutputSink(nullptr);
        fs::remove_all(m_kFolder);
    }
    Picture Shot(CRaceViewer& kViewer, const char* pcName) {
        const std::string kFile = (m_kFolder / pcName).string();
        std::string kError;
        Picture k;
        EXPECT_TRUE(kViewer.RunFrameAndWriteShot(kFile, kError)) << kError;
        EXPECT_TRUE(k.Load(kFile)) << kFile;
        return k;
    }
    // Hides (or shows again) every object below the scene root whose name holds the text.
    static int Hide(CRaceViewer& kViewer, NiAVObject* pkRoot, const char* pcText, bool bHide) {
        int n = 0;
        if (!pkRoot) return 0;
        if (pkRoot->GetNameText() && std::strstr(pkRoot->GetNameText(), pcText)) {
            pkRoot->SetAppCulledFlag(bHide);
            return 1;
        }
        if (NiNode* pkNode = NiCastTo<NiNode>(pkRoot))
            for (uint32_t i = 0; i < pkNode->GetChildCount(); ++i) n += Hide(kViewer, pkNode->GetChildAt(i), pcText, bHide);
        return n;
    }

    fs::path m_kFolder;
    std::vector<std::string> m_kErrors;
};

// The layout stems of the build's data folder.
std::vector<std::string> Layouts() {
    std::vector<std::string> k;
    std::error_code kCode;
    for (const auto& e : fs::directory_iterator("data/circuits", kCode))
        if (e.path().extension() == ".SECTO") k.push_back(e.path().stem().string());
    std::sort(k.begin(), k.end());
    return k;
}

TEST_F(RaceViewerPictureTest, EscapeEndsTheRace) {
    if (!fs::exists("data/circuits/typique-court.SECTO")) GTEST_SKIP() << "the data set has no generated layouts";
    RaceViewOptions kOptions;
    kOptions.m_kTrack = "typique-court";
    CRaceViewer kViewer(kOptions);
    std::string kError;
    ASSERT_TRUE(kViewer.Open(kError)) << kError;
    // The window gets the focus after the race has loaded, as on a desktop.
    PushScriptedEvent({ScriptedEvent::FocusGained, kViewer.GetWindow()});
    ASSERT_TRUE(kViewer.RunFrame());
    DInputTestKey(1, true);
    ASSERT_TRUE(DInputTestWaitForReaders(5000));
    bool bEnded = false;
    for (int i = 0; i < 3 && !bEnded; ++i) bEnded = !kViewer.RunFrame();
    EXPECT_TRUE(bEnded);
}

// Keys pressed in the viewer's window reach the race scene's debug keys, each as its table
// writes it. The run has a data folder of its own whose layout tuning is a copy: the sector
// keys write it.
TEST_F(RaceViewerPictureTest, TheDebugKeysWorkInTheViewersWindow) {
    const fs::path kBuildData = fs::absolute("data");
    if (!fs::exists(kBuildData / "circuits/typique-court.SECTO")) GTEST_SKIP() << "the data set has no generated layouts";
    const fs::path kRun = m_kFolder / "keys";
    fs::create_directories(kRun / "data/circuits");
    for (const auto& e : fs::directory_iterator(kBuildData))
        if (e.path().filename() != "circuits") fs::create_directory_symlink(fs::canonical(e.path()), kRun / "data" / e.path().filename());
    for (const auto& e : fs::directory_iterator(kBuildData / "circuits")) {
        const fs::path kTo = kRun / "data/circuits" / e.path().filename();
        if (e.path().filename() == "typique-court.TUNE") fs::copy_file(e.path(), kTo);
        else fs::create_symlink(fs::canonical(e.path()), kTo);
    }
    const fs::path kTune = kRun / "data/circuits/typique-court.TUNE";
    struct Folder {
        fs::path kBefore = fs::current_path();
        explicit Folder(const fs::path& k) { fs::current_path(k); }
        ~Folder() { fs::current_path(kBefore); }
    } kFolder(kRun);
    auto Read = [](const fs::path& kFile) {
        std::ifstream in(kFile, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };

    // In the rain: the wheels have their spray.
    RaceViewOptions kOptions;
    kOptions.m_iWeather = 2;
    CRaceViewer kViewer(kOptions);
    std::string kError;
    ASSERT_TRUE(kViewer.Open(kError)) << kError;
    CRaceScene& rkScene = kViewer.GetScene();
    CCameraManager* pkCameras = rkScene.GetCameraManager();
    NiNode* pkCameraNode = pkCameras->GetCameraNode();
    ASSERT_NE(pkCameraNode, nullptr);
    // Still karts: no skid turns a wheel effect on or off but the keys.
    kViewer.GetPhysics().SetPaused(true);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(kViewer.RunFrame());
    const std::string kTuneAtStart = Read(kTune);
    ASSERT_FALSE(kTuneAtStart.empty());

    // A key pressed and let go (with Shift held around it), one frame each.
    auto Key = [&](int iKey, bool bShift = false) {
        if (bShift) PushScriptedEvent({ScriptedEvent::KeyDown, kViewer.GetWindow(), VK_SHIFT});
        PushScriptedEvent({ScriptedEvent::KeyDown, kViewer.GetWindow(), iKey});
        EXPECT_TRUE(kViewer.RunFrame());
        PushScriptedEvent({ScriptedEvent::KeyUp, kViewer.GetWindow(), iKey});
        if (bShift) PushScriptedEvent({ScriptedEvent::KeyUp, kViewer.GetWindow(), VK_SHIFT});
        EXPECT_TRUE(kViewer.RunFrame());
    };

    // Overlay and pages, wireframe.
    Key(VK_F10);
    EXPECT_TRUE(rkScene.IsOverlayShown());
    Key(VK_F10);
    EXPECT_FALSE(rkScene.IsOverlayShown());
    Key(VK_F1 + 10);
    EXPECT_EQ(rkScene.GetDebugPage(), 3);
    EXPECT_TRUE(rkScene.IsOverlayShown());
    Key('W');
    EXPECT_TRUE(rkScene.IsWireframe());
    Key('W');
    EXPECT_FALSE(rkScene.IsWireframe());

    // The screenshot of the next frame.
    Key('Q');
    EXPECT_EQ(rkScene.GetLastScreenshot(), "Screenshots\\Screen0000.bmp");
    EXPECT_TRUE(fs::exists("Screenshots/Screen0000.bmp"));

    // The sector sizes: Home and Insert widen the grid sector's lists and write them, End
    // and Delete take it back.
    Key(VK_HOME);
    const std::string kWider = Read(kTune);
    EXPECT_NE(kWider, kTuneAtStart);
    Key(VK_END);
    EXPECT_EQ(Read(kTune), kTuneAtStart);
    Key(VK_INSERT);
    EXPECT_NE(Read(kTune), kTuneAtStart);
    EXPECT_NE(Read(kTune), kWider);
    Key(VK_DELETE);
    EXPECT_EQ(Read(kTune), kTuneAtStart);

    // The cameras: V the current entry's next camera, R the next group with cameras.
    CCameraEntry* pkEntry = pkCameras->GetCurrentEntry();
    ASSERT_NE(pkEntry, nullptr);
    const int iCamera = pkEntry->m_iCurrent;
    Key('V');
    EXPECT_EQ(pkEntry->m_iCurrent, pkEntry->GetRigCount() > 1 ? (iCamera + 1) % pkEntry->GetRigCount() : iCamera);
    const int iGroup = pkCameras->GetCurrentGroup();
    Key('R');
    EXPECT_NE(pkCameras->GetCurrentGroup(), iGroup);

    // In the free-look group the free look moves and turns the
    // camera node, each key its own way; Shift moves farther.
    ASSERT_TRUE(pkCameras->SelectGroup(CCameraEntry::FREE_LOOK, 0));
    auto Pose = [&] {
        const NiMat3& r = pkCameraNode->m_localRotate;
        const NiVec3& t = pkCameraNode->m_localTranslate;
        return std::vector<float>{t.x, t.y, t.z, r.GetEntry(0, 0), r.GetEntry(0, 2), r.GetEntry(1, 1), r.GetEntry(1, 2)};
    };
    auto Moved = [](const std::vector<float>& a, const std::vector<float>& b) {
        float d = 0.0f;
        for (size_t i = 0; i < a.size(); ++i) d += std::fabs(a[i] - b[i]);
        return d;
    };
    float fSlowUp = 0.0f;
    for (int iKey : {'H', 'Y', 'K', 'I', 'L', 'J', 'O', 'U'}) {
        const std::vector<float> kBefore = Pose();
        Key(iKey);
        const float d = Moved(kBefore, Pose());
        EXPECT_GT(d, 0.0f) << char(iKey);
        if (iKey == 'H') fSlowUp = d;
    }
    const std::vector<float> kBefore = Pose();
    Key('H', true);
    EXPECT_GT(Moved(kBefore, Pose()), 5.0f * fSlowUp);

    // F2 sprays at kart 0's wheels every frame; F6 loads the wheel effects again, all
    // stopped (the spray switch off by then).
    auto* pkWheels = dynamic_cast<CWheelEffects*>(rkScene.GetWheelEffects());
    ASSERT_NE(pkWheels, nullptr);
    auto Spraying = [&] {
        int n = 0;
        for (int w = 0; w < CWheelEffects::WHEEL_COUNT; ++w)
            if (BaseParticleSystem* pk = pkWheels->GetWheelSystem(0, w)) n += pk->IsEmitting();
        return n;
    };
    ASSERT_NE(pkWheels->GetWheelSystem(0, 0), nullptr) << "no spray at the wheels in the rain";
    EXPECT_EQ(Spraying(), 0);
    Key(VK_F1 + 1);
    EXPECT_EQ(Spraying(), CWheelEffects::WHEEL_COUNT);
    Key(VK_F1 + 1);
    Key(VK_F1 + 5);
    EXPECT_EQ(Spraying(), 0);
    kViewer.Close();
    EXPECT_TRUE(m_kErrors.empty()) << m_kErrors.front();
}

TEST_F(RaceViewerPictureTest, PicturesShowSkyTrackAndKartsAndTheKartsDriveOff) {
    const std::vector<std::string> kLayouts = Layouts();
    ASSERT_FALSE(kLayouts.empty()) << "no layouts in " << fs::current_path() / "data/circuits";
    const std::string kTrack = "typique-court";
    if (std::find(kLayouts.begin(), kLayouts.end(), kTrack) == kLayouts.end())
        GTEST_SKIP() << "the data set has no generated layouts";
    RaceViewOptions kOptions;
    kOptions.m_kTrack = kTrack;
    kOptions.m_kShot = "shot.bmp";
    CRaceViewer kViewer(kOptions);
    std::string kError;
    ASSERT_TRUE(kViewer.Open(kError)) << kError;
    // Seen from behind the last kart of the grid, every kart stands in view ahead.
    CCameraManager* pkCameras = kViewer.GetScene().GetCameraManager();
    pkCameras->SetTargetKart(CRaceViewer::KART_COUNT - 1);
    kViewer.GetPhysics().SetPaused(true);
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(kViewer.RunFrame());
    const Picture kAll = Shot(kViewer, "all.bmp");
    ASSERT_EQ(kAll.w, CRaceViewer::WIDTH);
    ASSERT_EQ(kAll.h, CRaceViewer::HEIGHT);
    // Only the clouds drift between two frames.
    EXPECT_LT(Changed(kAll, Shot(kViewer, "again.bmp"), 0, 0, kAll.w, kAll.h), kAll.w * kAll.h / 100);

    // Sky: blue over most of the upper fifth (clouds white), in sunny weather.
    int iSky = 0;
    for (int y = 0; y < kAll.h / 5; ++y)
        for (int x = 0; x < kAll.w; ++x) {
            const uint32_t v = kAll.At(x, y);
            const int r = v >> 16 & 255, g = v >> 8 & 255, b = v & 255;
            if ((b > r + 40 && b > g) || (r > 200 && g > 200 && b > 200)) ++iSky;
        }
    EXPECT_GT(iSky, kAll.w * kAll.h / 5 * 3 / 4) << "no sky";

    // Track: the lower half changes without the track's sections.
    NiNode* pkRoot = kViewer.GetScene().GetRenderDevice()->GetSceneRoot();
    ASSERT_GT(Hide(kViewer, pkRoot, "Section", true), 0);
    const Picture kNoTrack = Shot(kViewer, "notrack.bmp");
    Hide(kViewer, pkRoot, "Section", false);
    EXPECT_GT(Changed(kAll, kNoTrack, 0, kAll.h / 2, kAll.w, kAll.h), kAll.w * kAll.h / 2 / 4) << "no track";

    // Kerbs: the red and white strips at the bends change the picture when hidden.
    ASSERT_GT(Hide(kViewer, pkRoot, "kerb", true), 0);
    const Picture kNoKerbs = Shot(kViewer, "nokerbs.bmp");
    Hide(kViewer, pkRoot, "kerb", false);
    EXPECT_GT(Changed(kAll, kNoKerbs, 0, 0, kAll.w, kAll.h), 200) << "no kerbs";

    // Karts: each kart in view changes the picture round its place when it is hidden.
    NiCamera* pkCamera = kViewer.GetScene().GetRenderDevice()->GetCamera();
    ASSERT_EQ(kViewer.GetScene().GetKartCount(), CRaceViewer::KART_COUNT);
    int iSeen = 0;
    for (int i = 0; i < kViewer.GetScene().GetKartCount(); ++i) {
        NiNode* pkKart = kViewer.GetScene().GetKartNode(i);
        float fX = 0.0f, fY = 0.0f;
        if (!pkKart || !pkCamera->WorldToScreen(pkKart->m_worldTranslate, fX, fY)) continue;
        const int x = static_cast<int>(fX * kAll.w), y = static_cast<int>((1.0f - fY) * kAll.h);
        if (x < 0 || x >= kAll.w || y < 0 || y >= kAll.h) continue;
        pkKart->SetAppCulledFlag(true);
        const Picture kNoKart = Shot(kViewer, "nokart.bmp");
        pkKart->SetAppCulledFlag(false);
        // A kart behind another one may not show.
        if (Changed(kAll, kNoKart, x - 12, y - 12, x + 12, y + 12) > 20) ++iSeen;
    }
    EXPECT_GE(iSeen, CRaceViewer::KART_COUNT - 3) << "karts in view";

    // The track's sound points play where there is sound (the null device counts).
    if (kViewer.HasSound()) {
        const CTrackEnvironment& e = kViewer.GetScene().GetEnvironment();
        EXPECT_EQ(static_cast<int>(kViewer.GetSoundDriver()->GetAmbientEmitters().size()),
                  e.m_kSoundPositions.GetCount());
    }

    // Kart 0 drives off along the racing line, the camera behind it.
    ASSERT_TRUE(kViewer.GetScript().HasLine());
    pkCameras->SetTargetKart(0);
    kViewer.GetPhysics().SetPaused(false);
    const NiVec3 kStart = kViewer.GetKartFrame(0).m_kPosition;
    for (int i = 0; i < 240; ++i) ASSERT_TRUE(kViewer.RunFrame());
    const NiVec3 kNow = kViewer.GetKartFrame(0).m_kPosition;
    EXPECT_GT((kNow - kStart).Length(), 15.0f);
    EXPECT_GT(kViewer.GetScript().GetNodesTravelled(), 0);
    EXPECT_LT(kViewer.GetScript().DistanceToLine(kNow), 4.0f);
    // The others race under the game's computer pilots: every one has left its grid place
    // (a held kart stays within 1 m; with the karts' hulls in their own axes the slowest
    // starters are just under 5 m off after these 4 s).
    ASSERT_TRUE(kViewer.GetAI().HasLine());
    EXPECT_EQ(kViewer.GetAI().GetPilotCount(), CRaceViewer::KART_COUNT - 1);
    // Each has left its grid place by more than a kart's length; the last rows, held up
    // by the karts ahead, make about 5 m in these 4 s.
    for (int i = 1; i < CRaceViewer::KART_COUNT; ++i)
        EXPECT_GT((kViewer.GetKartFrame(i).m_kPosition - kViewer.GetScene().GetGridPosition(i)).Length(), 3.0f) << i;
    kViewer.Close();
    EXPECT_TRUE(m_kErrors.empty()) << m_kErrors.front();
}

// In fog (the moderate and the rainy weather put the world's fog on the sky too) the sky
// drawn behind the world is fogged for the sky camera's own view, as when it is drawn first:
// neither covered by the fog colour nor a different picture.
TEST_F(RaceViewerPictureTest, TheSkyBehindTheWorldTakesTheFogOfItsOwnView) {
    const std::vector<std::string> kLayouts = Layouts();
    if (std::find(kLayouts.begin(), kLayouts.end(), "typique-court") == kLayouts.end())
        GTEST_SKIP() << "the data set has no generated layouts";
    for (int iWeather : {1, 2}) {
        SCOPED_TRACE(iWeather);
        RaceViewOptions kOptions;
        kOptions.m_iWeather = iWeather;
        kOptions.m_kShot = "shot.bmp";
        CRaceViewer kViewer(kOptions);
        std::string kError;
        ASSERT_TRUE(kViewer.Open(kError)) << kError;
        // A still frame: the karts held, the clouds and the rain stopped.
        kViewer.GetPhysics().SetPaused(true);
        kViewer.GetScene().GetSky()->Pause();
        for (int i = 0; i < 10; ++i) ASSERT_TRUE(kViewer.RunFrame());
        kViewer.GetScene().SetPaused(true);
        const CRaceScene::DrawOptions kOn = kViewer.GetScene().GetDrawOptions();
        ASSERT_TRUE(kOn.bSkyBehindWorld);
        const Picture kBehind = Shot(kViewer, "behind.bmp");
        CRaceScene::DrawOptions kFirst = kOn;
        kFirst.bSkyBehindWorld = false;
        kViewer.GetScene().SetDrawOptions(kFirst);
        Shot(kViewer, "first.bmp");
        const Picture kSkyFirst = Shot(kViewer, "second.bmp");
        kViewer.GetScene().SetDrawOptions(kOn);
        // The top rows show sky only.
        EXPECT_LE(Changed(kBehind, kSkyFirst, 0, 0, kBehind.w, kBehind.h / 8), kBehind.w * kBehind.h / 10000);
        kViewer.Close();
    }
    EXPECT_TRUE(m_kErrors.empty()) << m_kErrors.front();
}

// Every way the frame saves work draws the very picture it draws without it: the same
// frame, switched off and on in turn. Opaque shapes drawn front to back may change which of
// two shapes at the same depth shows (a depth tie): a few pixels at most.
TEST_F(RaceViewerPictureTest, EachWayOfSavingWorkDrawsTheSamePicture) {
    const std::vector<std::string> kLayouts = Layouts();
    for (const char* pcTrack : {"typique-court", "stade-long"}) {
        if (std::find(kLayouts.begin(), kLayouts.end(), pcTrack) == kLayouts.end())
            GTEST_SKIP() << "the data set has no generated layouts";
        SCOPED_TRACE(pcTrack);
        RaceViewOptions kOptions;
        kOptions.m_kTrack = pcTrack;
        kOptions.m_kShot = "shot.bmp";
        CRaceViewer kViewer(kOptions);
        std::string kError;
        ASSERT_TRUE(kViewer.Open(kError)) << kError;
        // A still frame: the karts held on the grid, the clouds stopped.
        kViewer.GetScene().GetCameraManager()->SetTargetKart(CRaceViewer::KART_COUNT - 1);
        kViewer.GetPhysics().SetPaused(true);
        kViewer.GetScene().GetSky()->Pause();
        for (int i = 0; i < 30; ++i) ASSERT_TRUE(kViewer.RunFrame());

        const CRaceScene::DrawOptions kOn = kViewer.GetScene().GetDrawOptions();
        const d3d7::SpeedOptions kLayerOn = d3d7::GetSpeedOptions();
        ASSERT_TRUE(kOn.bSkyBehindWorld && kOn.bClearColour && !kOn.bOpaqueFrontToBack);
        ASSERT_TRUE(kLayerOn.streamVertices && kLayerOn.lockWithoutWait && kLayerOn.sceneEndWithoutFlush &&
                    kLayerOn.skipIdleDepthTest && kLayerOn.skipIdleAlphaTest &&
                    kLayerOn.scissorTransparentBorder && kLayerOn.presentOnOwnThread && kLayerOn.attachDepthOnUse && kLayerOn.eightBitShading &&
                    kLayerOn.smallTextureAtlas && kLayerOn.steadyVertexPointers &&
                    kLayerOn.vertexFog && kLayerOn.magnifiedOneLevel && kLayerOn.deepPresentQueue &&
                    NiCamera::GetGroupScreenPolygons());
        const Picture kReference = Shot(kViewer, "reference.bmp");
        auto Compare = [&](const char* pcWay, const CRaceScene::DrawOptions& kDraw, const d3d7::SpeedOptions& kLayer,
                           int iAllowed, int iLevels) {
            kViewer.GetScene().SetDrawOptions(kDraw);
            d3d7::SetSpeedOptions(kLayer);
            // Two frames: the second one draws over the first one's picture.
            Shot(kViewer, "first.bmp");
            const Picture k = Shot(kViewer, "second.bmp");
            kViewer.GetScene().SetDrawOptions(kOn);
            d3d7::SetSpeedOptions(kLayerOn);
            EXPECT_LE(Differing(kReference, k), iAllowed) << pcWay;
            if (iLevels > 0) EXPECT_LE(LargestDifference(kReference, k), iLevels) << pcWay;
        };
        // Each way turned from what the viewer uses, and the pixels it may change.
        using Turn = void (*)(CRaceScene::DrawOptions&, d3d7::SpeedOptions&);
        const struct {
            const char* pcWay;
            Turn pfTurn;
            int iAllowed;
            bool bListOrder; // screen polygons drawn in list order, not grouped
            int iLevels = 0; // how far a differing pixel may be off, per channel (0: any)
        } kWays[] = {
            // Drawn first, the sky tests no depth and goes to the target without its
            // z-buffer, where the software rasteriser covers a few pixels on triangle edges
            // otherwise (8 and 3 measured; the game draws the sky behind the world).
            {"the sky first, under the world", [](auto& kDraw, auto&) { kDraw.bSkyBehindWorld = false; },
             kReference.w * kReference.h / 10000, false},
            {"depth cleared alone", [](auto& kDraw, auto&) { kDraw.bClearColour = false; }, 0, false},
            {"opaque shapes front to back", [](auto& kDraw, auto&) { kDraw.bOpaqueFrontToBack = true; },
             kReference.w * kReference.h / 10000, false},
            {"vertices replaced", [](auto&, auto& kLayer) { kLayer.streamVertices = false; }, 0, false},
            {"locks that wait", [](auto&, auto& kLayer) { kLayer.lockWithoutWait = false; }, 0, false},
            {"a flush at each scene's end", [](auto&, auto& kLayer) { kLayer.sceneEndWithoutFlush = false; }, 0,
             false},
            {"every depth test kept", [](auto&, auto& kLayer) { kLayer.skipIdleDepthTest = false; }, 0, false},
            {"every alpha test kept", [](auto&, auto& kLayer) { kLayer.skipIdleAlphaTest = false; }, 0, false},
            {"no scissor to a texture's visible texels",
             [](auto&, auto& kLayer) { kLayer.scissorTransparentBorder = false; }, 0, false},
            {"screen polygons in list order", [](auto&, auto&) {}, 0, true},
            {"presented by the drawing thread", [](auto&, auto& kLayer) { kLayer.presentOnOwnThread = false; }, 0,
             false},
            {"the z-buffer attached and cleared for every draw",
             [](auto&, auto& kLayer) { kLayer.attachDepthOnUse = false; }, 0, false},
            {"every stage clamped, textures red first", [](auto&, auto& kLayer) { kLayer.eightBitShading = false; },
             0, false},
            {"small textures sampled from their own textures",
             [](auto&, auto& kLayer) { kLayer.smallTextureAtlas = false; }, 0, false},
            {"vertex pointers moved to each draw", [](auto&, auto& kLayer) { kLayer.steadyVertexPointers = false; },
             0, false},
            // The same fog values but for float rounding: a few pixels a level off.
            {"linear fog from each pixel's depth", [](auto&, auto& kLayer) { kLayer.vertexFog = false; },
             kReference.w * kReference.h / 1000, false, 1},
            {"mipmaps where every pixel is magnified", [](auto&, auto& kLayer) { kLayer.magnifiedOneLevel = false; },
             0, false},
            {"two presents in hand", [](auto&, auto& kLayer) { kLayer.deepPresentQueue = false; }, 0, false},
            {"every way off",
             [](auto& kDraw, auto& kLayer) {
                 kDraw = CRaceScene::DrawOptions{false, false, false};
                 kLayer = d3d7::SpeedOptions{false, false, false};
                 kLayer.skipIdleDepthTest = false;
                 kLayer.skipIdleAlphaTest = false;
                 kLayer.scissorTransparentBorder = false;
                 kLayer.presentOnOwnThread = false;
                 kLayer.attachDepthOnUse = false;
                 kLayer.eightBitShading = false;
                 kLayer.smallTextureAtlas = false;
                 kLayer.steadyVertexPointers = false;
                 kLayer.vertexFog = false;
                 kLayer.magnifiedOneLevel = false;
                 kLayer.deepPresentQueue = false;
             },
             kReference.w * kReference.h / 1000, true, 1},
        };
        for (const auto& kWay : kWays) {
            CRaceScene::DrawOptions kDraw = kOn;
            d3d7::SpeedOptions kLayer = kLayerOn;
            kWay.pfTurn(kDraw, kLayer);
            NiCamera::SetGroupScreenPolygons(!kWay.bListOrder);
            Compare(kWay.pcWay, kDraw, kLayer, kWay.iAllowed, kWay.iLevels);
        }
        NiCamera::SetGroupScreenPolygons(true);
        // And on again.
        EXPECT_EQ(Differing(kReference, Shot(kViewer, "again.bmp")), 0);
        kViewer.Close();
    }
    EXPECT_TRUE(m_kErrors.empty()) << m_kErrors.front();
}

}  // namespace
