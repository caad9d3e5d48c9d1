// The render driver over recording doubles of the race scene and the HUD: the race frame's
// order, the intro flight's three ends, the camera target cycle with the karts it passes
// over, kart withdrawal and leaving, skid effects, the replay view, the ghost kart and the
// wheel-position query.
#include "game/shell/CDriverLinker.h"
#include "game/shell/CDriverSet.h"
#include "game/shell/CRenderDriver.h"
#include "game/shell/tests/RenderDoubles.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using L = std::vector<std::string>;

// Four contestants, slot i driving kart number i; roles and end statuses as set.
class Roster : public IRaceRoster {
public:
    int GetContestantCount() const override { return 4; }
    int KartOfSlot(int s) const override { return s; }
    int SlotOfKart(int k) const override { return k; }
    void SetContestantLapCount(int, int) override {}
    int GetCircuitKartCategory() const override { return 0; }
    int GetEndStatus(int k) const override { return status[size_t(k)]; }
    void SetEndStatus(int k, int s) override { status[size_t(k)] = s; }
    std::string GetContestantName(int) const override { return "pilot"; }
    int GetContestantRole(int s) const override { return role[size_t(s)]; }
    std::array<int, 8> status{};
    std::array<int, 8> role{};
};

class RenderDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto pkScene = std::make_unique<RecordingScene>(&log);
        auto pkHud = std::make_unique<RecordingHud>(&log);
        scene = pkScene.get();
        hud = pkHud.get();
        render = std::make_unique<CRenderDriver>(std::move(pkScene), std::move(pkHud));
        SetRaceRoster(&roster);
        SetRaceEvents(&events);
    }
    void TearDown() override {
        render.reset();
        SetRaceRoster(nullptr);
        SetRaceEvents(nullptr);
    }
    L Take() {
        L kTaken = log;
        log.clear();
        return kTaken;
    }
    // Starts a race and forgets what it logged.
    void StartRace() {
        ASSERT_TRUE(render->Start());
        log.clear();
    }

    CallLog log;
    RecordingScene* scene = nullptr;
    RecordingHud* hud = nullptr;
    std::unique_ptr<CRenderDriver> render;
    Roster roster;
    RecordingRaceEvents events{&log};
};

TEST_F(RenderDriverTest, RaceFrameRunsInOrderAndTheHudStandsStillWhilePaused) {
    scene->wet = true;
    EXPECT_TRUE(render->Start());
    EXPECT_EQ((L{"scene.LoadRace 0", "hud.Load"}), Take());
    EXPECT_TRUE(render->IsTrackWet());
    EXPECT_TRUE(render->IsRaceLoaded());

    render->Update(0.5f);
    EXPECT_EQ((L{"scene.ApplyKartFrames", "hud.Update 0.500000", "scene.Frame 0.500000"}), Take());
    render->Pause();
    render->Update(0.25f);
    EXPECT_EQ((L{"scene.Paused 1", "scene.ApplyKartFrames", "hud.Update 0", "scene.Frame 0.250000"}), Take());
    render->Resume();
    EXPECT_EQ((L{"scene.Paused 0"}), Take());

    render->Stop();
    EXPECT_EQ((L{"hud.ClosePopup", "hud.Hide", "scene.Unload"}), Take());
    EXPECT_FALSE(render->IsRaceLoaded());
}

TEST_F(RenderDriverTest, IntroFlightEndsAtItsEndOnAKeyOrWhenAnotherCameraTakesOver) {
    CCameraRig* const pkFlyBy = reinterpret_cast<CCameraRig*>(0x1000);
    CCameraRig* const pkOther = reinterpret_cast<CCameraRig*>(0x2000);
    struct Case {
        const char* name;
        float progress;      // of the fly-by after the first frame
        bool key;            // a key pressed during the flight
        CCameraRig* later;   // the camera shown after the first frame
        bool stop;           // the race stops during the flight
        int ready;           // local-ready calls expected
    };
    const Case cases[] = {
        {"path ends", 1.0f, false, pkFlyBy, false, 1},
        {"key pressed", 0.3f, true, pkFlyBy, false, 1},
        {"camera changed", 0.3f, false, pkOther, false, 1},
        {"race stopped", 0.3f, false, pkFlyBy, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartRace();
        events.ready = 0;
        scene->current = pkFlyBy;
        scene->progress = 0.3f;
        render->StartIntroFlight();
        EXPECT_EQ((L{"scene.Group 3"}), Take());
        // The first frame takes the fly-by; half way it goes on.
        render->Update(0.1f);
        ASSERT_NE(nullptr, render->GetIntroFlight());
        EXPECT_EQ(pkFlyBy, render->GetIntroFlight()->m_pkCamera);

        scene->progress = c.progress;
        scene->current = c.later;
        if (c.key) {
            InputEvent kKey;
            kKey.state = InputEvent::PRESSED;
            render->GetIntroFlight()->OnInputEvent(&kKey);
        }
        if (c.stop)
            render->Stop();
        else
            render->Update(0.1f);
        EXPECT_EQ(nullptr, render->GetIntroFlight());
        EXPECT_EQ(c.ready, events.ready);
        render->Stop();
    }
    // A released key does not skip.
    StartRace();
    render->StartIntroFlight();
    InputEvent kRelease;
    kRelease.state = InputEvent::RELEASED;
    render->GetIntroFlight()->OnInputEvent(&kRelease);
    EXPECT_FALSE(render->GetIntroFlight()->m_bSkip);
}

TEST_F(RenderDriverTest, CameraTargetCyclesPastKartsThatCannotBeFollowed) {
    StartRace();
    render->CycleCameraTarget(true);
    // Following a kart: the kart set's view, the HUD, the cameras, the lap time.
    EXPECT_EQ((L{"scene.Viewed 1", "hud.Watched 1", "scene.Target 1", "hud.RefreshLapTime"}), Take());

    struct Case {
        const char* name;
        std::array<int, 4> status;   // end status by kart
        std::array<int, 4> role;     // contestant role by slot
        std::array<bool, 4> marker;  // mini-map markers
        bool replay;
        int from;
        bool forward;
        int expect;
        bool followedFlag;  // after the cycle, starting from a set flag
    };
    const Case cases[] = {
        {"next kart", {}, {}, {1, 1, 1, 1}, false, 0, true, 1, true},
        {"wraps backward", {}, {}, {1, 1, 1, 1}, false, 0, false, 3, true},
        {"finished karts passed over", {0, 3, 0, 0}, {}, {1, 1, 1, 1}, false, 0, true, 2, true},
        {"role 1 never followed", {}, {0, 0, 1, 0}, {1, 1, 1, 1}, false, 1, true, 3, true},
        {"every other kart finished stays on 0", {0, 3, 3, 3}, {}, {1, 1, 1, 1}, false, 0, true, 0, true},
        {"every kart ended: kart 0 without the flag", {1, 3, 3, 2}, {}, {1, 1, 1, 1}, false, 2, true, 0, false},
        {"replay: ended karts followed", {0, 3, 3, 3}, {}, {1, 1, 1, 1}, true, 0, true, 1, true},
        {"replay: hidden markers passed over", {}, {}, {1, 0, 0, 1}, true, 0, true, 3, true},
        {"replay: nothing shown keeps the kart", {}, {}, {0, 0, 0, 0}, true, 2, true, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartRace();
        for (int i = 0; i < 4; ++i) {
            roster.status[size_t(i)] = c.status[size_t(i)];
            roster.role[size_t(i)] = c.role[size_t(i)];
            hud->markers[i] = c.marker[size_t(i)];
        }
        if (c.replay) render->EnterReplayView();
        render->SetCameraTarget(c.from);
        EXPECT_TRUE(render->IsKartFollowed());
        render->CycleCameraTarget(c.forward);
        EXPECT_EQ(c.expect, render->GetFollowedKart());
        EXPECT_EQ(c.followedFlag, render->IsKartFollowed());
        render->Stop();
    }
}

TEST_F(RenderDriverTest, NextCameraPassesOverReplayOnlyCamerasDuringTheRace) {
    StartRace();
    scene->replayOnlyUntil = 3;
    render->NextCamera();
    EXPECT_EQ(3, scene->camera);
    // In the replay view every camera is usable.
    render->EnterReplayView();
    scene->camera = 0;
    render->NextCamera();
    EXPECT_EQ(1, scene->camera);
    // A group of replay-only cameras ends the search after a bounded number of steps.
    render->Stop();
    StartRace();
    scene->camera = 0;
    scene->replayOnlyUntil = 1000;
    render->NextCamera();
    EXPECT_EQ(CRenderDriver::MAX_CAMERA_STEPS, scene->camera);
}

TEST_F(RenderDriverTest, KartsLeavingAndWithdrawnAreTakenOutOfViewAndFollowing) {
    // The kart set of the linker: its handles get the withdrawn state.
    CRenderDriver* pkRender = render.release();
    CDriverSet kDrivers([pkRender](int i) { return i == CDriverSet::RENDER ? pkRender : nullptr; });
    CDriverLinker kLinker(kDrivers);
    kLinker.CreateKartHandles(4);
    ASSERT_TRUE(pkRender->Start());
    log.clear();

    pkRender->SetCameraTarget(1);
    log.clear();
    pkRender->SetKartRacing(1, false);
    EXPECT_EQ((L{"hud.Marker 1 0", "scene.Wheel 1 3 0 0 0", "scene.Flag 1 1",
                 // The camera moved on from the kart that left.
                 "scene.Viewed 2", "hud.Watched 2", "scene.Target 2", "hud.RefreshLapTime"}),
              Take());
    pkRender->SetKartRacing(1, true);
    EXPECT_EQ((L{"hud.Marker 1 1", "scene.Flag 1 0"}), Take());
    // A kart that is not followed leaves without moving the camera.
    pkRender->SetKartRacing(3, false);
    EXPECT_EQ(2, pkRender->GetFollowedKart());

    pkRender->WithdrawKart(2);
    EXPECT_EQ(CDriverLinker::STATE_WITHDRAWN, kLinker.GetKartHandle(2)->GetState());
    EXPECT_TRUE(pkRender->IsKartWithdrawn(2));
    EXPECT_EQ((L{"hud.Marker 3 0", "scene.Wheel 3 3 0 0 0", "scene.Flag 3 1", "scene.Withdraw 2"}), Take());
    pkRender->CycleCameraTarget(true);
    EXPECT_EQ(3, pkRender->GetFollowedKart());
    // Slots outside the karts are refused everywhere.
    log.clear();
    for (int iSlot : {-1, 8, 100}) {
        pkRender->WithdrawKart(iSlot);
        pkRender->SetKartRacing(iSlot, false);
        pkRender->SetKartShadowEnabled(iSlot, false);
        pkRender->SetKartWheelEffect(iSlot, 1.0f);
        pkRender->SetCameraTarget(iSlot);
    }
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(3, pkRender->GetFollowedKart());
    pkRender->Stop();
}

TEST_F(RenderDriverTest, SkidsLeaveTracksAndSprayOnLooseGroundOrAWetTrack) {
    struct Case {
        const char* name;
        bool wet;
        int surface;
        int slipping;
        L expect;
    };
    const Case cases[] = {
        {"dry road", false, 1, 1, {"scene.Wheel 0 1 1 2 0.500000", "scene.Wheel 0 2 0 2 0.250000"}},
        {"loose ground", false, 6, 0, {"scene.Wheel 0 1 0 2 0.500000", "scene.Wheel 0 2 1 2 0.250000"}},
        {"wet track", true, 1, 1, {"scene.Wheel 0 1 1 2 0.500000", "scene.Wheel 0 2 1 2 0.250000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->wet = c.wet;
        StartRace();
        KartWheelContactRecord kRecord;
        kRecord.fSlip = 0.5f;
        kRecord.fSpinRatio = 0.25f;
        kRecord.iSlipping = c.slipping;
        kRecord.iWheel = 2;
        kRecord.iSurfaceKind = c.surface;
        render->OnKartSkid(0, kRecord);
        render->OnKartSkid(9, kRecord);
        EXPECT_EQ(c.expect, Take());
        render->Stop();
    }
    StartRace();
    render->SetKartWheelEffect(2, 0.75f);
    render->SetKartWheelEffect(2, 0.0f);
    EXPECT_EQ((L{"scene.Wheel 2 0 1 0 0.750000", "scene.Wheel 2 0 0 0 0"}), Take());
}

TEST_F(RenderDriverTest, ReplayViewShowsReplayedKartsFromTracksideCameras) {
    StartRace();
    render->EnterReplayView();
    EXPECT_TRUE(render->IsReplayView());
    EXPECT_EQ((L{"hud.ReplayView", "scene.AutomaticCameras 1", "scene.ResetKarts", "scene.Group 2"}), Take());
    render->ShowReplayKarts();
    EXPECT_EQ((L{"scene.Wheel 0 3 0 0 0", "scene.Wheel 1 3 0 0 0", "scene.Wheel 2 3 0 0 0", "scene.Wheel 3 3 0 0 0",
                 "scene.AllFlags 1"}),
              Take());
    render->ShowLiveKarts();
    render->ResetView();
    EXPECT_EQ((L{"scene.AllFlags 0", "scene.ApplyKartFrames", "scene.ResetCameras"}), Take());
    render->DropFirstHudMessage();
    render->ClearHudMessageControls();
    EXPECT_EQ((L{"hud.RemoveFirst", "hud.RemoveFirst"}), Take());
    // The next race starts outside the replay view.
    render->Stop();
    StartRace();
    EXPECT_FALSE(render->IsReplayView());
}

TEST_F(RenderDriverTest, GhostKartIsMadeOnceShownByItsStateAndForgottenAtStop) {
    StartRace();
    // Without a ghost visual the state is kept but nothing is shown.
    EXPECT_EQ(nullptr, render->CreateGhostKart());
    render->SetGhostKartState(1, 1);
    EXPECT_EQ((L{"scene.CreateGhost"}), Take());
    float x = 0.0f, z = 0.0f;
    EXPECT_FALSE(render->GetGhostKartPosition(x, z));

    int iVisual = 0;
    scene->ghost = reinterpret_cast<CKartVisual*>(&iVisual);
    EXPECT_EQ(scene->ghost, render->CreateGhostKart());
    EXPECT_EQ(scene->ghost, render->GetGhostKart());
    render->SetGhostKartState(2, 1);
    render->SetGhostKartState(2, 0);
    EXPECT_EQ((L{"scene.CreateGhost", "scene.GhostVisible 1", "scene.GhostVisible 0"}), Take());
    EXPECT_EQ(2, render->GetGhostKartState());
    EXPECT_TRUE(render->GetGhostKartPosition(x, z));
    EXPECT_EQ(3.0f, x);
    EXPECT_EQ(4.0f, z);

    // The kart set deletes the ghost with the race.
    render->Stop();
    EXPECT_EQ(nullptr, render->GetGhostKart());
    log.clear();
    render->SetGhostKartState(1, 1);
    EXPECT_TRUE(Take().empty());
}

TEST_F(RenderDriverTest, WheelPositionsAndShadowsOnlyForKartsOfTheRace) {
    StartRace();
    NiVec3 akFour[4];
    EXPECT_TRUE(render->GetKartWheelPositions(1, akFour));
    EXPECT_EQ(NiVec3(1.0f, 3.0f, 0.5f), akFour[3]);
    for (int iSlot : {-1, 8, 5}) {
        SCOPED_TRACE(iSlot);
        NiVec3 akUntouched[4] = {NiVec3(7, 7, 7), NiVec3(7, 7, 7), NiVec3(7, 7, 7), NiVec3(7, 7, 7)};
        EXPECT_FALSE(render->GetKartWheelPositions(iSlot, akUntouched));
        EXPECT_EQ(NiVec3(7, 7, 7), akUntouched[0]);
    }
    EXPECT_FALSE(render->GetKartWheelPositions(1, nullptr));
    log.clear();
    render->SetKartShadowEnabled(2, false);
    render->SetKartShadowEnabled(2, true);
    EXPECT_EQ((L{"scene.Shadow 2 0", "scene.Shadow 2 1"}), Take());
}

TEST_F(RenderDriverTest, HudOperationsAndInputAreForwarded) {
    StartRace();
    render->SetCountDown(1);
    render->ResetLapTime();
    render->SetHudVisible(false);
    render->ShowDialog("Pause", "", "Yes", "No", 2, 0);
    render->CloseDialog();
    render->AddHudMessage(0, nullptr, 0);
    render->AddHudMessage(0, "hello", 0);
    InputEvent kMove;
    kMove.code = 7;
    render->OnInputEvent(&kMove);
    render->OnInputEvent(nullptr);
    EXPECT_EQ((L{"hud.CountDown 1", "hud.ResetLapTime", "hud.Visible 0", "hud.StopFlash", "hud.Dialog Pause 2", "hud.ClosePopup",
                 "hud.Add hello", "scene.Input 7"}),
              Take());
    hud->flagState = 3;
    EXPECT_EQ(3, render->GetFlagState());
    hud->markers[2] = false;
    EXPECT_FALSE(render->IsMapMarkerVisible(2));
    EXPECT_TRUE(render->IsMapMarkerVisible(1));
    EXPECT_FALSE(render->IsMapMarkerVisible(8));
}

}  // namespace
