// The physics driver on a generated track: settings with defaults, building the race,
// the frame and contact reports, kerbs, walls and strips, paused and removed karts, frame
// checks.
#include "game/race/tests/KartDriveSupport.h"
#include "game/race/tests/RaceTrackFixture.h"
#include "game/io/CKartInputDriver.h"
#include "game/shell/DebugTextOverlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace race_fixture;

namespace {

constexpr float kStep = 1.0f / 85.0f;

void Drive(CPhysicsDriver& d, float fSeconds)
{
    for (int i = 0, n = static_cast<int>(fSeconds * 85.0f + 0.5f); i < n; ++i)
        d.Update(kStep);
}

struct RecordingForceFeedback : IKartForceFeedback {
    bool bHas = false;
    std::vector<std::pair<bool, float>> kEngine;
    int iStops = 0;
    bool HasForceFeedback() const override { return bHas; }
    void SetEngineVibration(bool bOn, float fLevel) override { kEngine.push_back({bOn, fLevel}); }
    void StopForceFeedback() override { ++iStops; }
};

} // namespace

TEST(CPhysicsSettings, MissingFileOrKeysTakeDocumentedDefaults)
{
    TempFolder kFolder;
    struct Case {
        const char* pcName;
        const char* pcText;  // null: no file
        bool bComplete;
        const char* pcLogged;
        float fGravityY;
        float fGrass;
    };
    const Case akCases[] = {
        {"missing file", nullptr, false, "cannot be opened; defaults used", -9.81f, 0.45f},
        {"missing key", "gravity_y -5\n", false, "lack grass_friction; default", -5.0f, 0.45f},
        {"bad line", "grass_friction 0.2\ngravity_y oops oops\n", false, "line 2 cannot be read", -9.81f, 0.2f},
    };
    for (const Case& c : akCases) {
        const std::string kPath = kFolder.Path() + "settings.cfg";
        std::filesystem::remove(kPath);
        if (c.pcText)
            kFolder.Write("settings.cfg", c.pcText);
        DebugCapture kLog;
        CPhysicsSettings k;
        EXPECT_EQ(k.Load(kPath), c.bComplete) << c.pcName;
        EXPECT_NE(kLog.Text().find(c.pcLogged), std::string::npos) << c.pcName << ": " << kLog.Text();
        EXPECT_FLOAT_EQ(k.gravity_y, c.fGravityY) << c.pcName;
        EXPECT_FLOAT_EQ(k.grass_friction, c.fGrass) << c.pcName;
        EXPECT_FLOAT_EQ(k.wheel_size_rear, 0.14f) << c.pcName;
    }
    CPhysicsSettings k;
    DebugCapture kLog;
    EXPECT_TRUE(k.Load(KART_SOURCE_DIR "/data/scripts/physettings.cfg"));
    EXPECT_TRUE(kLog.Text().empty());
}

TEST(CPhysicsDriver, StartBuildsTheRaceAndReportsFrames)
{
    TrackFixture kTrack(3);
    CPhysicsDriver d;
    RecordingLinker kLinker;
    RecordingRaceGame kGame;
    d.SetLinker(&kLinker);
    std::string kError;
    // The race mode sets the listener when it enters the race, before the drivers start.
    d.SetKartStateListener(&kGame);
    ASSERT_TRUE(d.Start(kTrack.kSetup, kError)) << kError;
    ASSERT_TRUE(d.Load(kError)) << kError;
    EXPECT_EQ(d.GetKartCount(), 3);
    EXPECT_EQ(d.GetGroundObjects().size(), 1u);
    EXPECT_EQ(d.GetGroundObjects()[0]->GetName(), "sol 01");
    ASSERT_TRUE(d.GetBumpers());
    EXPECT_EQ(d.GetTrack().GetWalls().size(), 2u); // one run per side
    EXPECT_EQ(d.GetTrack().GetStrips().size(), 2u);
    EXPECT_TRUE(d.GetFilter()->GetSwitch(CKartCollisionFilter::WHEEL_WHEEL));
    EXPECT_FALSE(d.GetFilter()->GetSwitch(CKartCollisionFilter::WHEEL_BORDER));
    EXPECT_EQ(d.GetGearCount(), 6);
    EXPECT_GT(d.GetRpmScale(), 0.0f);
    // The ground node left the visible scene.
    EXPECT_EQ(kTrack.spRoot->GetChildAt(0), nullptr);

    // Karts are placed at their nodes, resting on the ground.
    Drive(d, 1.0f);
    const KitPose kPose = d.GetKart(2)->GetBody()->GetPose();
    EXPECT_NEAR(kPose.position.x, -2.5f, 0.01f);
    EXPECT_NEAR(kPose.position.z, -56.0f, 0.01f);
    EXPECT_EQ(kGame.kFrames.size(), 3u * 85u);
    EXPECT_EQ(kLinker.iWheelEffects, 3 * 85);
    EXPECT_EQ(kLinker.kSkids.size(), 3u * 85u * 4u); // quiet ground records of resting wheels

    // Indices outside the karts.
    EXPECT_EQ(d.GetKart(-1), nullptr);
    EXPECT_EQ(d.GetKart(3), nullptr);
    EXPECT_FALSE(d.IsKartFrozen(-1));
    EXPECT_FALSE(d.IsKartFrozen(99));

    // Paused: no report and no time.
    kGame.kFrames.clear();
    d.SetPaused(true);
    const float fTime = d.GetTime();
    Drive(d, 0.5f);
    EXPECT_TRUE(kGame.kFrames.empty());
    EXPECT_EQ(d.GetTime(), fTime);
    d.SetPaused(false);

    // A frozen kart reports nothing; a removed one is deleted at the next update and its
    // wheels are reported quiet on both routes once.
    d.GetKart(1)->SetState(CKartPhysics::STATE_FROZEN);
    EXPECT_TRUE(d.IsKartFrozen(1));
    d.GetKart(2)->SetState(CKartPhysics::STATE_REMOVED);
    kLinker.kSkids.clear();
    kLinker.kBumpers.clear();
    d.Update(kStep);
    EXPECT_EQ(d.GetKart(2), nullptr);
    EXPECT_EQ(kGame.kFrames.size(), 1u);
    EXPECT_EQ(kGame.kFrames[0].first, 0);
    EXPECT_EQ(kLinker.kBumpers.size(), 4u);
    for (const auto& r : kLinker.kBumpers) {
        EXPECT_EQ(r.first, 2);
        EXPECT_EQ(r.second.iSurfaceKind, SURFACE_GROUND);
        EXPECT_EQ(r.second.fSlip, 0.0f);
    }
    d.Update(kStep);
    EXPECT_EQ(kLinker.kBumpers.size(), 4u);
    d.Stop();
    EXPECT_EQ(d.GetWorld(), nullptr);

    // Stop clears the listener: the next race reports to nobody until one is set.
    kGame.kFrames.clear();
    ASSERT_TRUE(d.Start(kTrack.kSetup, kError)) << kError;
    d.Update(kStep);
    EXPECT_TRUE(kGame.kFrames.empty());
}

TEST(CPhysicsDriver, AKartTurnedAtTheStartKeepsItsShapeInItsOwnAxes)
{
    // The fixture's box is 1.0 wide (x), 0.4 high and 1.6 long (z); the kart node is turned
    // a quarter round the vertical, so in world axes it is 1.6 wide and 1.0 long.
    TrackFixture kTrack(1);
    NiAVObject* pkKart = nullptr;
    for (uint32_t i = 0; i < kTrack.spRoot->GetChildCount(); ++i)
        if (NiAVObject* pk = kTrack.spRoot->GetChildAt(i); pk && pk->GetNameText() &&
                                                            std::string(pk->GetNameText()) == "Kart #0")
            pkKart = pk;
    ASSERT_TRUE(pkKart);
    pkKart->m_localRotate.MakeYRotation(1.5707963f);
    kTrack.spRoot->UpdateSubtree(0.0f);
    CPhysicsDriver d;
    std::string kError;
    ASSERT_TRUE(d.Start(kTrack.kSetup, kError)) << kError;
    const NiVec3 kBox = d.GetKart(0)->GetBoxSize();
    EXPECT_NEAR(kBox.x, 1.0f, 1e-4f);
    EXPECT_NEAR(kBox.y, 0.4f, 1e-4f);
    EXPECT_NEAR(kBox.z, 1.6f, 1e-4f);
    const KitShape& kShape = *d.GetKart(0)->GetBody()->GetShape();
    ASSERT_FALSE(kShape.GetHullVertices().empty());
    float fMaxX = 0.0f, fMaxZ = 0.0f;
    for (const KitVec3& v : kShape.GetHullVertices()) {
        fMaxX = std::max(fMaxX, std::fabs(v.x));
        fMaxZ = std::max(fMaxZ, std::fabs(v.z));
    }
    EXPECT_NEAR(fMaxX, 0.5f, 0.02f);
    EXPECT_NEAR(fMaxZ, 0.8f, 0.02f);
}

// A slide reads alike whether a frame holds one internal step or two: the wheels' friction
// work is read per step taken. A 1/60 s frame holds one or two steps of 1/85 s, and read per
// frame a steady slide flickered between one reading and twice it.
TEST(CPhysicsDriver, ASlideReadsAlikeInFramesOfOneStepAndOfTwo)
{
    TrackFixture kTrack(1);
    CPhysicsDriver d;
    RecordingLinker kLinker;
    d.SetLinker(&kLinker);
    std::string kError;
    ASSERT_TRUE(d.Start(kTrack.kSetup, kError)) << kError;
    ASSERT_TRUE(d.Load(kError)) << kError;
    CKartPhysics* pk = d.GetKart(0);
    pk->GetProperties().threshold_factor = 1.0f;
    // Each frame's reading as work over the average figure: 1 + 2 x slip, summed over the
    // wheels. The figure is doubled until no wheel's slip reaches its clamp.
    for (float fAverage = 0.05f;; fAverage *= 2.0f) {
        ASSERT_LT(fAverage, 1e4f);
        CReplayFrame f = pk->GetFrame();
        f.m_kPosition = {0.0f, 0.3f, -60.0f};
        f.m_kRotation = NiQuat::Identity;
        f.m_fSpeed = 0.0f;
        pk->Reset(f, false);
        Drive(d, 0.5f);
        pk->GetProperties().avg_energy = fAverage;
        std::vector<float> kWork;
        bool bClamped = false;
        float fHighest = 0.0f;
        for (int iFrame = 0; iFrame < 30; ++iFrame) {
            pk->GetBody()->SetLinearVelocity({3.0f, 0.0f, 0.0f});
            kLinker.kSkids.clear();
            d.Update(1.0f / 60.0f);
            float fWork = 0.0f;
            for (const auto& r : kLinker.kSkids) {
                fWork += 1.0f + 2.0f * r.second.fSlip;
                bClamped |= r.second.fSlip >= 0.9f;
                fHighest = std::max(fHighest, r.second.fSlip);
            }
            kWork.push_back(fWork);
        }
        if (bClamped)
            continue;
        EXPECT_GT(fHighest, 0.2f); // the slide reads, not the quiet floor
        for (size_t i = 6; i + 1 < kWork.size(); ++i) {
            const float fRatio = kWork[i + 1] / kWork[i];
            EXPECT_GT(fRatio, 0.8f) << "frame " << i;
            EXPECT_LT(fRatio, 1.25f) << "frame " << i;
        }
        break;
    }
}

TEST(CPhysicsDriver, MissingKartNodesGetADefaultBox)
{
    TrackFixture kTrack(2, false);
    CPhysicsDriver d;
    std::string kError;
    DebugCapture kLog;
    ASSERT_TRUE(d.Start(kTrack.kSetup, kError)) << kError;
    EXPECT_NE(kLog.Text().find("LOAD ERROR: physics: \"Kart #1\" is missing; a default box is used"),
              std::string::npos);
    ASSERT_TRUE(d.GetKart(1));
    EXPECT_FLOAT_EQ(d.GetKart(1)->GetBoxSize().z, CPhysicsDriver::DEFAULT_BOX[2]);

    // A damaged property file stops the race load.
    TrackFixture kBad(1);
    TempFolder kProperties;
    for (auto& e : std::filesystem::directory_iterator(KART_SOURCE_DIR "/data/scripts/kartphysics/"))
        std::filesystem::copy_file(e.path(), kProperties.Path() + e.path().filename().string());
    kProperties.Write("kartproperties_125cc.txt", "body_mass -1\n");
    kBad.kSetup.m_kPropertiesFolder = kProperties.Path();
    CPhysicsDriver d2;
    EXPECT_FALSE(d2.Start(kBad.kSetup, kError));
    EXPECT_NE(kError.find("body_mass -1 is not above 0"), std::string::npos) << kError;
}

TEST(CPhysicsDriver, FailedFramesAreNeverReported)
{
    TrackFixture kTrack(1);
    CPhysicsDriver d;
    RecordingRaceGame kGame;
    std::string kError;
    ASSERT_TRUE(d.Start(kTrack.kSetup, kError));
    d.SetKartStateListener(&kGame);
    ASSERT_TRUE(d.Load(kError));
    Drive(d, 0.5f);
    const CReplayFrame kGood = kGame.kFrames.back().second;
    // Thrown high (or not a number): the last good frame stands in while the race is not
    // running.
    for (float fY : {25.0f, NAN}) {
        d.GetKart(0)->GetBody()->SetPose({{0, fY, 0}, {}});
        kGame.kFrames.clear();
        d.Update(kStep);
        ASSERT_EQ(kGame.kFrames.size(), 1u);
        EXPECT_TRUE(CPhysicsDriver::IsFrameSane(kGame.kFrames[0].second));
        EXPECT_EQ(kGame.kFrames[0].second.m_kPosition, kGood.m_kPosition);
    }
    // While running, the kart is put back on the line and its new frame reported.
    int iResets = 0;
    d.SetResetOntoLine([&](int iSlot) {
        ++iResets;
        CReplayFrame f = kGood;
        f.m_kPosition = {1, 0.2f, -40};
        d.GetKart(iSlot)->Reset(f, true);
        return true;
    });
    d.SetRaceRunning(true);
    d.GetKart(0)->GetBody()->SetPose({{0, -11, 0}, {}});
    kGame.kFrames.clear();
    d.Update(kStep);
    EXPECT_EQ(iResets, 1);
    ASSERT_EQ(kGame.kFrames.size(), 1u);
    EXPECT_NEAR(kGame.kFrames[0].second.m_kPosition.z, -40.0f, 0.01f);
    EXPECT_EQ(d.GetKart(0)->GetState(), CKartPhysics::STATE_HELD_AFTER_RESET);
    struct Case {
        NiVec3 p;
        bool bSane;
    };
    for (const Case& c : {Case{{0, 19.9f, 0}, true}, Case{{0, 20, 0}, false},
                          Case{{0, -10, 0}, false}, Case{{INFINITY, 0, 0}, false}}) {
        CReplayFrame f;
        f.m_kPosition = c.p;
        EXPECT_EQ(CPhysicsDriver::IsFrameSane(f), c.bSane) << c.p.x << " " << c.p.y;
    }
}

TEST(CPhysicsDriver, AKartDrivenFromAnotherMachineIsNeverPutBackOntoTheLineHere)
{
    // A networked race: kart 1 follows the frames its own machine sends.
    TrackFixture kTrack(2);
    kTrack.kSetup.m_iNetworkRole = 1;
    CPhysicsDriver d;
    RecordingRaceGame kGame;
    std::string kError;
    ASSERT_TRUE(d.Start(kTrack.kSetup, kError));
    d.SetKartStateListener(&kGame);
    ASSERT_TRUE(d.Load(kError));
    CKartPhysics& kRemote = *d.GetKart(1);
    ASSERT_EQ(kRemote.GetState(), CKartPhysics::STATE_RECEIVED);
    Drive(d, 0.2f);
    CReplayFrame f = kGame.kFrames.back().second;
    int iResets = 0;
    d.SetResetOntoLine([&](int iSlot) {
        ++iResets;
        d.GetKart(iSlot)->Reset(f, true);
        return true;
    });
    d.SetRaceRunning(true);
    // Its frames stop coming long enough for the follower to let go, and its body is thrown
    // out of the world here: the last good frame stands in, the kart stays its machine's
    // (put back and held, it was then driven here and never followed its frames again).
    Drive(d, 1.0f);
    kRemote.GetBody()->SetPose({{0, 25, 0}, {}});
    kGame.kFrames.clear();
    d.Update(kStep);
    EXPECT_EQ(iResets, 0);
    EXPECT_EQ(kRemote.GetState(), CKartPhysics::STATE_RECEIVED);
    ASSERT_EQ(kGame.kFrames.size(), 2u);
    EXPECT_TRUE(CPhysicsDriver::IsFrameSane(kGame.kFrames[1].second));
    // Its next frames place it where its machine says, at the speed it sent.
    f.m_kPosition.z = 30.0f;
    f.m_fSpeed = 40.0f;
    for (int i = 0; i < 10; ++i) {
        f.m_kPosition.z += 1.0f / 3.0f;
        kRemote.SetReceivedFrame(f);
        kGame.kFrames.clear();
        d.Update(kStep);
    }
    ASSERT_EQ(kGame.kFrames.size(), 2u);
    EXPECT_NEAR(kGame.kFrames[1].second.m_kPosition.z, f.m_kPosition.z, 2.0f);
    EXPECT_EQ(kGame.kFrames[1].second.m_fSpeed, 40.0f);
}

TEST(CPhysicsDriver, KerbsWallsAndStripsMakeTheirContacts)
{
    TrackFixture kTrack(2);
    CPhysicsDriver d;
    RecordingLinker kLinker;
    d.SetLinker(&kLinker);
    std::string kError;
    ASSERT_TRUE(d.Start(kTrack.kSetup, kError));
    ASSERT_TRUE(d.Load(kError));
    CKartPhysics* pkRoad = d.GetKart(0);
    CKartPhysics* pkGrass = d.GetKart(1);
    // Kart 1 is put on the outer grass strip (x = 8..10), kart 0 on the road; both launch.
    CReplayFrame f = pkGrass->GetFrame();
    f.m_kPosition = {9.0f, 0.2f, -60.0f};
    f.m_kRotation = NiQuat::Identity;
    pkGrass->Reset(f, false);
    Drive(d, 0.5f);
    kLinker.kSkids.clear();
    Key(*pkRoad, InputEvent::ACTION_ACCELERATE, true);
    Key(*pkGrass, InputEvent::ACTION_ACCELERATE, true);
    Drive(d, 3.0f);
    EXPECT_LT(pkGrass->GetSpeed(), 0.8f * pkRoad->GetSpeed());
    bool bGrass = false;
    for (const auto& r : kLinker.kSkids)
        bGrass |= r.first == 1 && r.second.iSurfaceKind == SURFACE_GRASS;
    EXPECT_TRUE(bGrass);

    // The road kart steers right onto the kerb (x = 4..6) and then into the wall at x = 10.
    kLinker.kBumpers.clear();
    kLinker.kCollisions.clear();
    CReplayFrame g = pkRoad->GetFrame();
    g.m_kPosition = {5.0f, 0.3f, -6.0f};
    g.m_kRotation = NiQuat::Identity;
    g.m_fSpeed = 0.0f;
    pkRoad->Reset(g, false);
    pkRoad->GetBody()->SetLinearVelocity({0, 0, 8});
    Drive(d, 1.5f);
    ASSERT_FALSE(kLinker.kBumpers.empty());
    EXPECT_EQ(kLinker.kBumpers[0].first, 0);
    EXPECT_EQ(kLinker.kBumpers[0].second.iSurfaceKind, SURFACE_BUMPERS);
    EXPECT_EQ(kLinker.kBumpers[0].second.iSlipping, 1);
    g.m_kPosition = {7.0f, 0.3f, 20.0f};
    g.m_kRotation = {0.7071068f, 0.0f, 0.7071068f, 0.0f}; // nose towards +x
    pkRoad->Reset(g, false);
    pkRoad->GetBody()->SetLinearVelocity({9, 0, 0});
    kLinker.kCollisions.clear();
    Drive(d, 1.0f);
    const SKartBodyCollision* pkHit = nullptr;
    for (const auto& r : kLinker.kCollisions)
        if (r.first == 0 && !pkHit)
            pkHit = &r.second;
    ASSERT_TRUE(pkHit);
    EXPECT_EQ(pkHit->iOtherKind, SURFACE_BORDERS);
    EXPECT_EQ(pkHit->iOtherOwner, SURFACE_OWNER_TRACK);
    EXPECT_EQ(pkHit->iDirection, 0);
    EXPECT_GE(pkHit->fStrength, CKartContacts::MIN_STRENGTH);
}

TEST(CPhysicsDriver, RaceInputForceFeedbackAndOverlayFollowStartAndStop)
{
    TrackFixture kTrack(2);
    DebugTextOverlay kOverlay(nullptr);
    kOverlay.SetFaceName("Courier");
    kOverlay.SetFontSize(20);
    InputDriver kInput;
    RecordingForceFeedback kFeedback;
    CPhysicsDriver d;
    d.SetInput(&kInput, &kFeedback);
    std::string kError;
    ASSERT_TRUE(d.Start(kTrack.kSetup, kError)) << kError;
    ASSERT_TRUE(d.Load(kError)) << kError;
    EXPECT_EQ(kInput.GetListenerCount(), 1u);
    EXPECT_EQ(kOverlay.GetFaceName(), "arial");
    EXPECT_EQ(kOverlay.GetFontHeight(), 12);

    // The engine effect is fed for kart 0 only while a force-feedback joystick is there.
    Drive(d, 0.5f);
    EXPECT_TRUE(kFeedback.kEngine.empty());
    kFeedback.bHas = true;
    Key(*d.GetKart(0), InputEvent::ACTION_ACCELERATE, true);
    for (int i = 0; i < 85; ++i) {
        d.Update(kStep);
        ASSERT_EQ(kFeedback.kEngine.size(), static_cast<size_t>(i + 1));
        const float fLevel = d.GetKart(0)->GetVibrationLevel();
        EXPECT_EQ(kFeedback.kEngine.back(), std::make_pair(fLevel > 0.0f, fLevel));
    }
    EXPECT_EQ(kFeedback.iStops, 0);

    // Kart 0 taken out of the race stops the effects; a later kart does not.
    d.GetKart(1)->SetState(CKartPhysics::STATE_REMOVED);
    d.Update(kStep);
    EXPECT_EQ(kFeedback.iStops, 0);
    d.GetKart(0)->SetState(CKartPhysics::STATE_REMOVED);
    kFeedback.kEngine.clear();
    d.Update(kStep);
    EXPECT_EQ(kFeedback.iStops, 1);
    EXPECT_TRUE(kFeedback.kEngine.empty());

    d.Stop();
    EXPECT_EQ(kInput.GetListenerCount(), 0u);
    EXPECT_EQ(kFeedback.iStops, 2);
    d.Stop(); // no race: nothing more to stop
    EXPECT_EQ(kFeedback.iStops, 2);
}

TEST(CPhysicsDriver, TheKartInputDriverServesAsInputAndForceFeedback)
{
    TrackFixture kTrack(1);
    CKartInputDriver kDriver;
    CPhysicsDriver d;
    d.SetInput(&kDriver);
    std::string kError;
    ASSERT_TRUE(d.Start(kTrack.kSetup, kError)) << kError;
    EXPECT_EQ(kDriver.GetListenerCount(), 1u);
    Drive(d, 0.1f); // no joystick: no force feedback, nothing fed
    d.Stop();
    EXPECT_EQ(kDriver.GetListenerCount(), 0u);
}

TEST(CPhysicsDriver, RunsAsADriverOfTheDriverSet)
{
    TrackFixture kTrack(2);
    CPhysicsDriver d;
    RecordingRaceGame kGame;
    CDriver& kDriver = d;
    EXPECT_FALSE(kDriver.Start());
    EXPECT_NE(d.GetLastError().find("no race setup"), std::string::npos);
    EXPECT_FALSE(kDriver.Load());
    EXPECT_FALSE(d.GetLastError().empty());

    d.SetRaceSetup(kTrack.kSetup);
    ASSERT_TRUE(kDriver.Start()) << d.GetLastError();
    ASSERT_TRUE(kDriver.Load()) << d.GetLastError();
    d.SetKartStateListener(&kGame);
    kDriver.Update(kStep);
    EXPECT_EQ(kGame.kFrames.size(), 2u);
    kDriver.Stop();
    EXPECT_EQ(d.GetKartCount(), 0);
}
