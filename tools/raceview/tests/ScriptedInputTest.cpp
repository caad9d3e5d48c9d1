// The viewer's command line, and its driving rule: the line sampled from a path node as
// the race samples it, and a physics kart on flat ground that follows a closed line.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/animation/NiEngineRegistration.h"
#include "engine/core/NiTimeController.h"
#include "engine/geometry/NiTriShape.h"
#include "game/race/CPhysicsDriver.h"
#include "game/sampledata/SampleTrackBuilder.h"
#include "platform/win32/Win32Debug.h"
#include "tools/raceview/CScriptedInput.h"
#include "tools/raceview/RaceViewOptions.h"

namespace {

TEST(RaceViewOptionsTest, ReadsEveryOptionAndRefusesBadValues) {
    {
        RaceViewOptions k;
        std::string kError;
        ASSERT_TRUE(ParseRaceViewOptions(0, nullptr, k, kError));
        EXPECT_EQ(k.m_kTrack, "typique-court");
        EXPECT_EQ(k.m_iWeather, 0);
        EXPECT_EQ(k.m_iFrames, 600);
        EXPECT_TRUE(k.IsWindowed());
    }
    {
        const char* apc[] = {"--track", "desert-long", "--weather", "2", "--frames", "7",
                             "--shot", "x.bmp", "--bench", "--autopilot"};
        RaceViewOptions k;
        std::string kError;
        ASSERT_TRUE(ParseRaceViewOptions(10, apc, k, kError)) << kError;
        EXPECT_EQ(k.m_kTrack, "desert-long");
        EXPECT_EQ(k.m_iWeather, 2);
        EXPECT_EQ(k.m_iFrames, 7);
        EXPECT_EQ(k.m_kShot, "x.bmp");
        EXPECT_TRUE(k.m_bBench);
        EXPECT_TRUE(k.m_bAutopilot);
        EXPECT_FALSE(k.IsWindowed());
    }
    const struct {
        std::vector<const char*> args;
        const char* reason;
    } kBad[] = {
        {{"--weather", "3"}, "--weather"},
        {{"--weather", "1x"}, "--weather"},
        {{"--frames", "0"}, "--frames"},
        {{"--frames", "99999999999"}, "--frames"},
        {{"--frames"}, "needs a value"},
        {{"--track", "../../etc/passwd"}, "file stem"},
        {{"--track", ".."}, "file stem"},
        {{"--shot", ""}, "file name"},
        {{"--fast"}, "unknown"},
    };
    for (const auto& c : kBad) {
        RaceViewOptions k;
        std::string kError;
        EXPECT_FALSE(ParseRaceViewOptions(static_cast<int>(c.args.size()), c.args.data(), k, kError))
            << c.args[0];
        EXPECT_NE(kError.find(c.reason), std::string::npos) << kError;
    }
}

// A circle of radius r round the origin, n points, counter-clockwise seen from above.
std::vector<NiVec3> Circle(float r, int n, float y = 0.0f) {
    std::vector<NiVec3> k;
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        k.emplace_back(r * std::cos(a), y, r * std::sin(a));
    }
    return k;
}

TEST(ScriptedInputTest, SamplesThePathNodeOnePointASecond) {
    NiRegisterAllEngineClasses();
    NiRef<NiNode> spRoot = new NiNode();
    // A path of 30 s through a square: 30 points are taken, the first at the first key.
    NiRef<NiNode> spPath = BuildFlyByPath({{0, 1, 0}, {30, 1, 0}, {30, 1, 30}, {0, 1, 30}, {0, 1, 0}}, 30.0f);
    spPath->AssignName(CScriptedInput::PATH_NODE);
    spRoot->InsertChild(spPath);
    spRoot->m_localTranslate = NiVec3(5, 0, 0);
    NiTimeController::ActivateSubtreeAt(spRoot, 0.0f);
    spRoot->UpdateSubtree(0.0f);

    CScriptedInput kInput;
    ASSERT_TRUE(kInput.LoadLine(spRoot));
    ASSERT_EQ(kInput.GetLine().size(), 30u);
    EXPECT_NEAR(kInput.GetLine()[0].x, 5.0f, 1e-3f);  // world positions
    EXPECT_NEAR(kInput.GetLine()[0].z, 0.0f, 1e-3f);
    // Every point lies on the square.
    for (const NiVec3& p : kInput.GetLine())
        EXPECT_LT(kInput.DistanceToLine(p), 1e-3f);

    // No node, or a node without a controller: no line, and the kart goes straight on.
    CScriptedInput kNone;
    NiRef<NiNode> spEmpty = new NiNode();
    spEmpty->AssignName(CScriptedInput::PATH_NODE);
    EXPECT_FALSE(kNone.LoadLine(spEmpty));
    EXPECT_FALSE(kNone.LoadLine(nullptr));
    const CScriptedInput::Controls k = kNone.Steer(CReplayFrame());
    EXPECT_EQ(k.fSteering, 0.0f);
    EXPECT_GT(k.fThrottle, 0.0f);
}

TEST(ScriptedInputTest, AKartPutBackOntoTheLineFacesAlongIt) {
    CScriptedInput kInput;
    NiVec3 kAt;
    NiQuat kFacing;
    EXPECT_FALSE(kInput.GetReturnPose(NiVec3(), kAt, kFacing));  // no line
    // A square run anticlockwise and clockwise: each side's direction in turn.
    const std::vector<NiVec3> kSquare = {{0, 2, 0}, {20, 2, 0}, {20, 2, 20}, {0, 2, 20}};
    for (bool bReverse : {false, true}) {
        std::vector<NiVec3> kLine = kSquare;
        if (bReverse) std::reverse(kLine.begin(), kLine.end());
        kInput.SetLine(kLine);
        for (size_t i = 0; i < kLine.size(); ++i) {
            // A point off the line, nearest to node i.
            const NiVec3 kOff = kLine[i] + NiVec3(kLine[i].x > 10 ? 4.0f : -4.0f, 0, kLine[i].z > 10 ? 4.0f : -4.0f);
            ASSERT_TRUE(kInput.GetReturnPose(kOff, kAt, kFacing));
            EXPECT_NEAR((kAt - kLine[i]).Length(), 0.3f, 1e-4f);
            EXPECT_GT(kAt.y, kLine[i].y);
            NiVec3 kWant = kLine[(i + 1) % kLine.size()] - kLine[i];
            kWant = kWant * (1.0f / kWant.Length());
            const NiVec3 kForward = kFacing.ToRotation().GetColumn(2);
            EXPECT_NEAR(kForward.x, kWant.x, 1e-4f) << i << (bReverse ? " reversed" : "");
            EXPECT_NEAR(kForward.y, 0.0f, 1e-4f);
            EXPECT_NEAR(kForward.z, kWant.z, 1e-4f) << i << (bReverse ? " reversed" : "");
        }
    }
}

TEST(ScriptedInputTest, EventsCarryTheControlsAsAJoystickWould) {
    const struct {
        float steering, throttle;
        uint8_t steerAction, pedalAction;
    } kCases[] = {
        {0.5f, 0.8f, InputEvent::ACTION_STEER_PLUS, InputEvent::ACTION_ACCELERATE},
        {-0.25f, -0.6f, InputEvent::ACTION_STEER_MINUS, InputEvent::ACTION_BRAKE},
    };
    for (const auto& c : kCases) {
        InputEvent ak[2];
        CScriptedInput::MakeEvents({c.steering, c.throttle}, ak);
        EXPECT_EQ(ak[0].action, c.pedalAction);
        EXPECT_EQ(ak[0].state, InputEvent::MOVED);
        EXPECT_EQ(ak[0].axisIndex, 1);
        EXPECT_FLOAT_EQ(std::fabs(ak[0].axisY), std::fabs(c.throttle));
        EXPECT_EQ(ak[1].action, c.steerAction);
        EXPECT_EQ(ak[1].axisIndex, 0);
        EXPECT_FLOAT_EQ(ak[1].axisX, -c.steering);  // the stick's right is the kart's minus
    }
}

// A node of the given name holding quads (two triangles each).
NiRef<NiNode> Quads(const char* pcName, const std::vector<NiVec3>& kCorners) {
    const uint16_t usQuads = static_cast<uint16_t>(kCorners.size() / 4);
    auto* pkVertices = new NiVec3[kCorners.size()];
    auto* pusList = new uint16_t[usQuads * 6u];
    for (size_t i = 0; i < kCorners.size(); ++i) pkVertices[i] = kCorners[i];
    for (uint16_t q = 0; q < usQuads; ++q) {
        const uint16_t b = static_cast<uint16_t>(q * 4);
        const uint16_t aus[6] = {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3)};
        std::copy(aus, aus + 6, pusList + q * 6);
    }
    NiRef<NiNode> spNode = new NiNode();
    spNode->AssignName(pcName);
    spNode->InsertChild(new NiTriShape(static_cast<uint16_t>(kCorners.size()), pkVertices, nullptr, nullptr,
                                       nullptr, static_cast<uint16_t>(usQuads * 2), pusList));
    return spNode;
}

// The kart of the physics driver on flat ground, started on a circle of radius 30 and
// facing along it, follows the circle both ways round: it gets round at least once and
// never strays more than a track half-width from the line (a wrong steering sign leaves
// it at once).
TEST(ScriptedInputTest, APhysicsKartFollowsAClosedLineBothWaysRound) {
    NiRegisterAllEngineClasses();
    KartSetDebugOutputSink([](const char*) {});
    for (int iDirection : {1, -1}) {
        NiRef<NiNode> spRoot = new NiNode();
        spRoot->InsertChild(Quads("sol 01", {{-200, 0, -200}, {-200, 0, 200}, {200, 0, 200}, {200, 0, -200}}));
        NiRef<NiNode> spKart = Quads("kartboundbox", {{-0.5f, -0.2f, -0.8f}, {0.5f, -0.2f, -0.8f},
                                                      {0.5f, 0.2f, 0.8f}, {-0.5f, 0.2f, 0.8f}});
        NiRef<NiNode> spHolder = new NiNode();
        spHolder->AssignName("Kart #0");
        spHolder->InsertChild(spKart);
        // On the circle at angle 0, heading along it (+z counter-clockwise, -z clockwise).
        spHolder->m_localTranslate = NiVec3(30, 0.5f, 0);
        if (iDirection < 0)
            spHolder->m_localRotate = NiMat3(NiVec3(-1, 0, 0), NiVec3(0, 1, 0), NiVec3(0, 0, -1));
        spRoot->InsertChild(spHolder);
        spRoot->UpdateSubtree(0.0f);

        std::vector<NiVec3> kLine = Circle(30.0f, 120);
        if (iDirection < 0)
            std::reverse(kLine.begin() + 1, kLine.end());
        CScriptedInput kInput;
        kInput.SetLine(kLine);

        struct Frames : KartStateListener {
            CReplayFrame k;
            void OnKartState(int, const CReplayFrame& f) override { k = f; }
        } kFrames;
        CPhysicsRaceSetup kSetup;
        kSetup.m_pkSceneRoot = spRoot;
        kSetup.m_iKartCount = 1;
        kSetup.m_kTrackPath = "no-such-folder/track";
        kSetup.m_kSettingsPath = KART_SOURCE_DIR "/data/scripts/physettings.cfg";
        kSetup.m_kPropertiesFolder = KART_SOURCE_DIR "/data/scripts/kartphysics/";
        CPhysicsDriver kPhysics;
        std::string kError;
        ASSERT_TRUE(kPhysics.Start(kSetup, kError)) << kError;
        ASSERT_TRUE(kPhysics.Load(kError)) << kError;
        kPhysics.SetKartStateListener(&kFrames);
        kPhysics.EnableKarts(true);
        kFrames.k = kPhysics.GetKart(0)->GetFrame();
        float fWorst = 0.0f;
        float fTop = 0.0f;
        for (int i = 0; i < 60 * 30; ++i) {  // 30 s at 60 frames a second
            InputEvent ak[2];
            CScriptedInput::MakeEvents(kInput.Steer(kFrames.k), ak);
            for (const InputEvent& e : ak) kPhysics.GetKart(0)->OnInputEvent(&e);
            kPhysics.Update(1.0f / 60.0f);
            if (i > 120) fWorst = std::max(fWorst, kInput.DistanceToLine(kFrames.k.m_kPosition));
            fTop = std::max(fTop, kFrames.k.m_fSpeed);
        }
        EXPECT_GE(kInput.GetNodesTravelled(), 120) << "direction " << iDirection << ", top speed " << fTop;
        EXPECT_LT(fWorst, 4.0f) << "direction " << iDirection;
        kPhysics.Stop();
    }
    KartSetDebugOutputSink(nullptr);
}

}  // namespace
