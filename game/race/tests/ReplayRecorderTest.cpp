// The replay recorder on doubles of the race game, the race mode's target, the pilot
// animator and the race scene: its states and the transitions it refuses, the playable
// end, rewinding, blending, lap ranges, the ghost and the cap on its memory.
#include "game/race/ReplayRecorder.h"

#include "game/race/tests/RaceTestSupport.h"
#include "game/shell/CRenderDriver.h"
#include "game/shell/ReplayTarget.h"
#include "game/shell/tests/RenderDoubles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

class FakeSource : public IReplaySource {
public:
    int GetKartCount() const override { return count; }
    const CReplayFrame* GetKartFrame(int i) const override { return i >= 0 && i < count ? &frames[size_t(i)] : nullptr; }
    int KartOfSlot(int i) const override { return 7 - i; }
    float GetRaceClock() const override { return clock; }
    int count = 2;
    std::array<CReplayFrame, 8> frames;
    float clock = 0.0f;
};

class RecordingTarget : public ReplayTarget {
public:
    void SetRaceClock(float t) override { clock = t; }
    void ApplyKartFrame(int k, const CReplayFrame& f) override { applied[k] = f; }
    void SetKartShadow(int s, bool on) override { calls.push_back("Shadow " + std::to_string(s) + " " + std::to_string(on)); }
    void SetKartShown(int s, bool on) override {
        shown[size_t(s)] = on;
        calls.push_back("Shown " + std::to_string(s) + " " + std::to_string(on));
    }
    bool IsKartShown(int s) override { return shown[size_t(s)]; }
    void OnReplayState(int st) override { states.push_back(st); }
    void ReplayCollision(int s, const KartCollisionRecord& r) override {
        calls.push_back("Collision " + std::to_string(s) + " " + std::to_string(r.iDirection));
    }
    void ReplayWheelContact(int s, const KartWheelContactRecord& r) override { wheels[s].push_back(r); }
    void ReplayBumperContact(int s, const KartWheelContactRecord& r) override { bumpers[s].push_back(r); }
    void SetKartWheelEffect(int s, float v) override { effects[s] = v; }

    float clock = -1.0f;
    std::map<int, CReplayFrame> applied;
    std::array<bool, 8> shown = {true, true, true, true, true, true, true, true};
    std::vector<int> states;
    std::vector<std::string> calls;
    std::map<int, std::vector<KartWheelContactRecord>> wheels;
    std::map<int, std::vector<KartWheelContactRecord>> bumpers;
    std::map<int, float> effects;
};

class RecordingPilot : public IPilotLink {
public:
    IPilotActionListener* GetPilotActionListener() override { return nullptr; }
    void SetAspiration(int, bool) override {}
    int GetCurrentAnimation(int s) const override { return animation[size_t(s)]; }
    float GetAnimationTime(int s) const override { return time[size_t(s)]; }
    void PlayAnimation(int s, int id) override { played[size_t(s)] = id; }
    void SetAnimationTime(int s, float t) override { setTime[size_t(s)] = t; }
    void SetPedalAnimation(int s, float p) override { pedal[size_t(s)] = p; }
    void LiftTimeLimit(int s) override { ++lifted[size_t(s)]; }
    void SetPaused(bool) override {}
    void SetGhostKart(CKartVisual*) override {}

    std::array<int, 8> animation = {-1, -1, -1, -1, -1, -1, -1, -1};
    std::array<float, 8> time{};
    std::array<int, 8> played{};
    std::array<float, 8> setTime{};
    std::array<float, 8> pedal{};
    std::array<int, 8> lifted{};
};

// The scene double, with the ghost's last pose.
class GhostScene : public RecordingScene {
public:
    explicit GhostScene(CallLog* pkLog) : RecordingScene(pkLog) {}
    void PoseGhostKart(const CReplayFrame& f) override {
        ghostFrame = f;
        ++ghostPoses;
    }
    CReplayFrame ghostFrame;
};

constexpr float DT = 1.0f / 60.0f;

class ReplayRecorderTest : public ::testing::Test {
protected:
    ReplayRecorderTest() {
        auto pkScene = std::make_unique<GhostScene>(&log);
        scene = pkScene.get();
        render = std::make_unique<CRenderDriver>(std::move(pkScene), std::make_unique<RecordingHud>(&log));
        recorder.SetServices(render.get(), &pilot);
    }

    void Begin(int karts) {
        source.count = karts;
        recorder.Start(&source, &target);
        recorder.StartRecording();
    }
    // Frame f of kart k stands at x = 1000 k + f; the clock is f / 60 s.
    void Record(int frames) {
        for (int f = 0; f < frames; ++f, ++frame) {
            source.clock = float(frame) * DT;
            for (int k = 0; k < source.count; ++k) {
                source.frames[size_t(k)].m_kPosition = NiVec3(1000.0f * float(k) + float(frame), 0.0f, 0.0f);
                scene->shadows[k][0] = NiVec3(float(frame), 0.0f, 0.0f);
            }
            recorder.Tick(source.clock, DT);
        }
    }
    // Playback ticks at the recorded pace from the clock Play set.
    void PlayTicks(int ticks) {
        for (int i = 0; i < ticks; ++i) {
            target.clock += DT;
            recorder.Tick(target.clock, DT);
        }
    }
    // Playing, cursor 20 frames in.
    void ToPlaying() {
        recorder.GoToStart();
        recorder.Play();
        PlayTicks(20);
    }
    // Drives a recording of 100 frames into a state; the cursor is above 0 but in the
    // recording and idle states.
    void ToState(int state) {
        Begin(2);
        Record(100);
        switch (state) {
        case IReplayLink::STATE_RECORDING: break;
        case IReplayLink::STATE_IDLE: recorder.GoToStart(); break;
        case IReplayLink::STATE_PLAYING: ToPlaying(); break;
        case IReplayLink::STATE_PAUSED: ToPlaying(); recorder.SetPaused(true); break;
        case IReplayLink::STATE_REWINDING: ToPlaying(); recorder.Rewind(); break;
        case IReplayLink::STATE_FAST_FORWARD: ToPlaying(); recorder.FastForward(); break;
        }
        ASSERT_EQ(recorder.GetState(), state);
        target.states.clear();
    }

    CallLog log;
    GhostScene* scene = nullptr;
    std::unique_ptr<CRenderDriver> render;
    RecordingPilot pilot;
    FakeSource source;
    RecordingTarget target;
    ReplayRecorder recorder;
    int frame = 0;
};

enum Command { START, RESET, START_RECORDING, GO_TO_START, PLAY, REWIND, FAST_FORWARD, PAUSE, UNPAUSE };

TEST_F(ReplayRecorderTest, StateTableAcceptsItsRowsAndRefusesTheOtherTransitions) {
    using R = IReplayLink;
    struct Case {
        int from;
        Command command;
        int to;
        bool reported;
    };
    const int kAll[] = {R::STATE_RECORDING, R::STATE_PLAYING, R::STATE_REWINDING, R::STATE_IDLE,
                        R::STATE_PAUSED, R::STATE_FAST_FORWARD};
    std::vector<Case> cases;
    for (int s : kAll) {
        cases.push_back({s, RESET, R::STATE_IDLE, false});
        cases.push_back({s, START, R::STATE_IDLE, false});
        cases.push_back({s, START_RECORDING, R::STATE_RECORDING, s != R::STATE_RECORDING});
        cases.push_back({s, GO_TO_START, R::STATE_IDLE, s != R::STATE_IDLE});
        const bool bPlays = s == R::STATE_REWINDING || s == R::STATE_IDLE || s == R::STATE_PAUSED ||
                            s == R::STATE_FAST_FORWARD;
        cases.push_back({s, PLAY, bPlays ? R::STATE_PLAYING : s, bPlays});
        // Idle means back at frame 0, where there is nothing to rewind.
        const bool bRewinds = s == R::STATE_PLAYING || s == R::STATE_PAUSED || s == R::STATE_FAST_FORWARD;
        cases.push_back({s, REWIND, bRewinds ? R::STATE_REWINDING : s, bRewinds});
        const bool bForwards = s >= R::STATE_PLAYING && s <= R::STATE_PAUSED;
        cases.push_back({s, FAST_FORWARD, bForwards ? R::STATE_FAST_FORWARD : s, bForwards});
        cases.push_back({s, PAUSE, R::STATE_PAUSED, s != R::STATE_PAUSED});
        // Unpausing returns, unreported, to the state the pause interrupted (here playing).
        cases.push_back({s, UNPAUSE, s == R::STATE_PAUSED ? R::STATE_PLAYING : s, false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.from) + " command " + std::to_string(c.command));
        frame = 0;
        ToState(c.from);
        switch (c.command) {
        case START: recorder.Start(&source, &target); break;
        case RESET: recorder.Reset(); break;
        case START_RECORDING: recorder.StartRecording(); break;
        case GO_TO_START: recorder.GoToStart(); break;
        case PLAY: recorder.Play(); break;
        case REWIND: recorder.Rewind(); break;
        case FAST_FORWARD: recorder.FastForward(); break;
        case PAUSE: recorder.SetPaused(true); break;
        case UNPAUSE: recorder.SetPaused(false); break;
        }
        EXPECT_EQ(recorder.GetState(), c.to);
        EXPECT_EQ(target.states, c.reported ? std::vector<int>{c.to} : std::vector<int>{});
        if (c.command == START_RECORDING) {
            EXPECT_EQ(recorder.GetRecordCount(), c.from == R::STATE_RECORDING ? 200 : 0);
        }
        if (c.command == RESET || c.command == START) {
            EXPECT_EQ(recorder.GetRecordCount(), 0);
        }
    }
}

TEST_F(ReplayRecorderTest, PlaybackCommandsWithoutFramesDoNothing) {
    Begin(2);
    recorder.GoToStart();
    ASSERT_EQ(recorder.GetState(), IReplayLink::STATE_IDLE);
    target.states.clear();
    recorder.Play();
    recorder.Rewind();
    recorder.FastForward();
    EXPECT_EQ(recorder.GetState(), IReplayLink::STATE_IDLE);
    EXPECT_TRUE(target.states.empty());
}

TEST_F(ReplayRecorderTest, PlaybackEndsAfterTheFinishOrBeforeTheLastFramesAndParks) {
    struct Case {
        int karts, frames, endFrame;  // endFrame -1: no finish
        int endsAt, parksAt;
    };
    const Case cases[] = {
        {1, 1000, -1, 993, 987},
        {2, 400, 250, 580, 568},  // end mark 500
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.karts);
        frame = 0;
        Begin(c.karts);
        if (c.endFrame >= 0) {
            Record(c.endFrame);
            recorder.MarkEndFrame(1);  // only the local kart counts
            EXPECT_EQ(recorder.GetEndMark(), 0);
            recorder.MarkEndFrame(0);
            EXPECT_EQ(recorder.GetEndMark(), 500);
            Record(c.frames - c.endFrame);
        } else {
            Record(c.frames);
        }
        recorder.GoToStart();
        recorder.Play();
        int maxCursor = 0;
        for (int i = 0; i < 5000 && recorder.GetState() == IReplayLink::STATE_PLAYING; ++i) {
            maxCursor = std::max(maxCursor, recorder.GetCursor());
            PlayTicks(1);
        }
        EXPECT_EQ(maxCursor, c.endsAt);
        EXPECT_EQ(recorder.GetState(), IReplayLink::STATE_PAUSED);
        EXPECT_EQ(recorder.GetCursor(), c.parksAt);
        EXPECT_TRUE(recorder.IsAtEnd());
        // At the end play and fast forward wait for a rewind.
        recorder.Play();
        recorder.FastForward();
        EXPECT_EQ(recorder.GetState(), IReplayLink::STATE_PAUSED);
        recorder.Rewind();
        EXPECT_EQ(recorder.GetState(), IReplayLink::STATE_REWINDING);
        EXPECT_FALSE(recorder.IsAtEnd());
    }
}

TEST_F(ReplayRecorderTest, RewindingStepsBackTwoFramesATickAndEndsAtTheStart) {
    Begin(4);
    Record(50);
    recorder.GoToStart();
    recorder.Play();
    // Play until the cursor (two frames ahead of the current one) stands at record 40.
    while (recorder.GetCursor() < 40)
        PlayTicks(1);
    ASSERT_EQ(recorder.GetCursor(), 40);
    recorder.Rewind();
    std::vector<int> cursors;
    for (int i = 0; i < 6 && recorder.GetState() == IReplayLink::STATE_REWINDING; ++i) {
        PlayTicks(1);
        cursors.push_back(recorder.GetCursor());
    }
    EXPECT_EQ(cursors, (std::vector<int>{40, 32, 24, 16, 0, 0}));
    EXPECT_EQ(recorder.GetState(), IReplayLink::STATE_IDLE);
    // Back at the start every kart stands on its first frame and is shown.
    EXPECT_EQ(target.applied[7].m_kPosition.x, 0.0f);
    EXPECT_EQ(target.applied[4].m_kPosition.x, 3000.0f);
    EXPECT_EQ(target.states.back(), IReplayLink::STATE_IDLE);
    // Winding ticks moved the clock-driven effects on and stopped every skid.
    EXPECT_NE(std::find_if(log.begin(), log.end(), [](const std::string& s) { return s.rfind("scene.ReplayTick", 0) == 0; }),
              log.end());
    ASSERT_FALSE(target.bumpers[0].empty());
    EXPECT_EQ(target.bumpers[0].back().iSurfaceKind, ReplayRecorder::BUMPER_SURFACE);
}

TEST_F(ReplayRecorderTest, FastForwardMovesThreeFramesATick) {
    Begin(2);
    Record(100);
    ToPlaying();
    const int from = recorder.GetCursor();
    recorder.FastForward();
    PlayTicks(2);
    // The bracket reload takes two frames, each tick one plus two skipped.
    EXPECT_EQ(recorder.GetCursor(), from + 2 * 2 + 2 * 3 * 2);
}

TEST_F(ReplayRecorderTest, PlayingBetweenTwoFramesBlendsThePosesWithTheRotationNormalised) {
    Begin(2);
    source.frames[0].m_kRotation = NiQuat(1.0f, 0.0f, 0.0f, 0.0f);
    source.frames[0].m_fPedal = 0.5f;
    pilot.time[0] = 0.2f;
    Record(1);
    source.frames[0].m_kRotation = NiQuat(0.0f, 0.0f, 1.0f, 0.0f);
    source.frames[0].m_fPedal = 1.0f;
    pilot.time[0] = 0.4f;
    Record(9);
    recorder.GoToStart();
    recorder.Play();
    ASSERT_EQ(target.clock, 0.0f);
    recorder.Tick(0.5f * DT, DT);  // halfway to the next frame
    const ReplayRecord& current = recorder.GetCurrent(0);
    EXPECT_FLOAT_EQ(current.m_kFrame.m_kPosition.x, 0.5f);
    EXPECT_FLOAT_EQ(recorder.GetCurrent(1).m_kFrame.m_kPosition.x, 1000.5f);
    EXPECT_NEAR(current.m_kFrame.m_kRotation.w, 0.70710677f, 1e-6f);
    EXPECT_NEAR(current.m_kFrame.m_kRotation.y, 0.70710677f, 1e-6f);
    EXPECT_FLOAT_EQ(current.m_kFrame.m_fPedal, 0.75f);
    EXPECT_FLOAT_EQ(current.m_fAnimationTime, 0.3f);
    EXPECT_FLOAT_EQ(current.m_akShadow[0].x, 0.5f);
    // The blended pose is shown at once, by kart number.
    EXPECT_FLOAT_EQ(target.applied[7].m_kPosition.x, 0.5f);
    EXPECT_FLOAT_EQ(target.applied[6].m_kPosition.x, 1000.5f);
    EXPECT_FLOAT_EQ(scene->shadows[0][0].x, 0.5f);
    EXPECT_FLOAT_EQ(pilot.pedal[0], 0.75f);
    // A clock on a frame's time shows that frame, not the one before it.
    recorder.Tick(1.0f * DT, DT);
    EXPECT_EQ(target.applied[7].m_kPosition.x, 1.0f);
    recorder.Tick(2.0f * DT, DT);
    EXPECT_EQ(target.applied[7].m_kPosition.x, 2.0f);
}

TEST_F(ReplayRecorderTest, UnpausingReturnsToTheStateBeforeThePause) {
    // A pause in qualifying or the countdown (idle) must not start a recording.
    const int kStates[] = {IReplayLink::STATE_IDLE, IReplayLink::STATE_RECORDING, IReplayLink::STATE_PLAYING,
                           IReplayLink::STATE_REWINDING, IReplayLink::STATE_FAST_FORWARD};
    for (int state : kStates) {
        SCOPED_TRACE(state);
        frame = 0;
        ToState(state);
        recorder.SetPaused(false);
        EXPECT_EQ(recorder.GetState(), state);
        recorder.SetPaused(true);
        recorder.SetPaused(true);
        EXPECT_EQ(target.states, std::vector<int>{IReplayLink::STATE_PAUSED});
        const int count = recorder.GetRecordCount();
        Record(5);  // paused: nothing recorded
        EXPECT_EQ(recorder.GetRecordCount(), count);
        recorder.SetPaused(false);
        EXPECT_EQ(recorder.GetState(), state);
        EXPECT_EQ(target.states, std::vector<int>{IReplayLink::STATE_PAUSED});
        if (state == IReplayLink::STATE_RECORDING) {
            Record(5);
            EXPECT_EQ(recorder.GetRecordCount(), count + 10);
        }
    }
}

TEST_F(ReplayRecorderTest, RecordsEventsOnlyWhileRecordingAndReplaysThemWhilePlaying) {
    Begin(2);
    KartCollisionRecord hit;
    hit.iDirection = 3;
    KartWheelContactRecord bump;
    bump.iWheel = 2;
    bump.iSurfaceKind = 5;
    KartWheelContactRecord skid;
    skid.iWheel = 1;
    skid.fSlip = 0.25f;
    recorder.OnKartCollision(0, hit);
    recorder.OnKartBumper(1, bump);
    recorder.OnKartSkid(1, skid);
    recorder.SetKartValue(1, 0.75f);
    KartWheelContactRecord badWheel;
    badWheel.iWheel = 9;
    recorder.OnKartBumper(1, badWheel);  // no such wheel: ignored
    Record(1);
    recorder.SetKartActive(0, false);
    Record(9);
    const ReplayRecordStore& store = recorder.GetStore();
    EXPECT_EQ(store.Get(0).m_ucEvent, ReplayRecord::EVENT_COLLISION);
    EXPECT_EQ(store.Get(0).m_kCollision.iDirection, 3);
    EXPECT_EQ(store.Get(1).m_ucEvent, ReplayRecord::EVENT_BUMPER);
    EXPECT_EQ(store.Get(1).m_aucBumperActive[2], 1);
    EXPECT_EQ(store.Get(1).m_aucBumperActive[1], 0);
    EXPECT_FLOAT_EQ(store.Get(1).m_akWheel[1].fSlip, 0.25f);
    EXPECT_FLOAT_EQ(store.Get(1).m_fWheelEffect, 0.75f);
    EXPECT_EQ(store.Get(2).m_ucEvent, ReplayRecord::EVENT_KART_STOPPED);
    EXPECT_EQ(store.Get(3).m_ucEvent, ReplayRecord::EVENT_NONE);  // events last one frame
    EXPECT_FLOAT_EQ(store.Get(3).m_akWheel[1].fSlip, 0.25f);      // contacts stay

    recorder.GoToStart();
    recorder.OnKartCollision(0, hit);  // not recording: ignored
    recorder.Play();
    target.calls.clear();
    recorder.Tick(0.0f, DT);
    EXPECT_EQ(target.calls, std::vector<std::string>{"Collision 0 3"});
    ASSERT_EQ(target.bumpers[1].size(), 1u);
    EXPECT_EQ(target.bumpers[1][0].iWheel, 2);
    EXPECT_EQ(target.wheels[1].size(), 4u);
    EXPECT_FLOAT_EQ(target.effects[1], 0.75f);
}

TEST_F(ReplayRecorderTest, AKartHiddenInTheRecordingIsHiddenAndLeftAloneWhilePlaying) {
    Begin(2);
    Record(3);
    target.shown[1] = false;
    Record(20);
    target.shown[1] = true;
    recorder.GoToStart();
    recorder.Play();
    for (int i = 0; i < 20 && recorder.GetCurrent(1).m_ucShown; ++i) {  // up to frame 3, hidden
        target.calls.clear();
        target.applied.clear();
        PlayTicks(1);
    }
    ASSERT_EQ(recorder.GetCurrent(1).m_ucShown, 0);
    EXPECT_EQ(target.calls, (std::vector<std::string>{"Shadow 1 0", "Shown 1 0"}));
    EXPECT_EQ(target.applied.count(6), 0u);
    EXPECT_EQ(target.applied.count(7), 1u);
}

TEST_F(ReplayRecorderTest, LapRangesSelectRecordedLapsAndLeaveTheRangeForAnUnfinishedLap) {
    Begin(2);
    recorder.MarkLapStart(0);  // nothing recorded yet: ignored
    Record(30);
    recorder.MarkLapStart(0);
    Record(40);
    recorder.MarkLapStart(0);
    Record(10);
    EXPECT_EQ(recorder.GetLapStarts(0), (std::vector<int>{0, 60, 140}));

    recorder.SelectLapRange(0, 1);
    EXPECT_EQ(recorder.GetSelectedLap(), 1);
    EXPECT_EQ(recorder.GetCursor(), 64);  // the bracket loaded two frames
    EXPECT_EQ(recorder.GetRangeEnd(), 140);
    EXPECT_FLOAT_EQ(recorder.GetCurrent(0).m_kFrame.m_kPosition.x, 30.0f);
    EXPECT_FLOAT_EQ(recorder.GetRangeStartTime(), 31.0f * DT);

    recorder.SelectLapRange(0, 2);  // no following lap start: unchanged
    EXPECT_EQ(recorder.GetSelectedLap(), 1);
    EXPECT_EQ(recorder.GetCursor(), 64);
    EXPECT_EQ(recorder.GetRangeEnd(), 140);

    recorder.SelectLapRange(0, 5);  // beyond the list: no range
    EXPECT_EQ(recorder.GetCursor(), 0);
    EXPECT_EQ(recorder.GetRangeEnd(), 0);
}

TEST_F(ReplayRecorderTest, LoadingAtTheRecordCountSetsTheEndInsteadOfWrappingToTheFirstFrame) {
    Begin(1);
    Record(1);
    recorder.GoToStart();
    recorder.Play();  // the second frame of the bracket does not exist
    EXPECT_TRUE(recorder.IsAtEnd());
    // Playback holds the one frame it has; nothing is read past the records.
    PlayTicks(3);
    EXPECT_FLOAT_EQ(target.applied[7].m_kPosition.x, 0.0f);
    EXPECT_EQ(recorder.GetCursor(), 1);
}

// The time trial: one kart, its first lap replayed on the ghost while the second runs.
class GhostTest : public ReplayRecorderTest {
protected:
    // Laps of `lapFrames` frames; returns after the second lap started with the lap replay
    // on, as the flow does it.
    void StartSecondLap(int lapFrames) {
        Begin(1);
        recorder.SetGhostMode(true);
        Record(lapFrames);
        source.clock = float(frame) * DT;  // the lap is marked after the clock moved on
        recorder.MarkLapStart(0);
        recorder.SelectLapRange(0, 0);
        recorder.EnableLapReplay();
        ASSERT_TRUE(recorder.IsLapReplayOn());
    }
};

TEST_F(GhostTest, TheGhostDrivesTheEarlierLapShiftedOntoTheCurrentLap) {
    StartSecondLap(120);
    Record(30);
    // Lap 2 began at clock 120 (in frames), lap 1 at the clock of its second record, 1:
    // at clock c the ghost shows lap 1's pose of clock c - 119, blended between frames.
    const struct {
        float clock, x;
    } cases[] = {{149.5f, 30.5f}, {160.25f, 41.25f}, {160.75f, 41.75f}, {162.0f, 43.0f}, {163.0f, 44.0f}};
    for (const auto& c : cases) {
        source.clock = c.clock * DT;
        recorder.Tick(source.clock, DT);
        EXPECT_NEAR(scene->ghostFrame.m_kPosition.x, c.x, 1e-3f) << c.clock;
    }
    // The lap replay keeps recording.
    EXPECT_EQ(recorder.GetRecordCount(), 155);
}

TEST_F(GhostTest, AFasterGhostWaitsAtTheEndOfItsRange) {
    StartSecondLap(60);
    Record(100);  // the player's second lap is slower
    EXPECT_GE(recorder.GetCursor(), recorder.GetRangeEnd());
    const float held = scene->ghostFrame.m_kPosition.x;
    EXPECT_GE(held, 58.0f);
    EXPECT_LT(held, 60.0f);  // the range ends with lap 1's last frame
    const int poses = scene->ghostPoses;
    Record(100);
    EXPECT_EQ(scene->ghostFrame.m_kPosition.x, held);
    EXPECT_EQ(scene->ghostPoses, poses + 100);
    EXPECT_EQ(recorder.GetState(), IReplayLink::STATE_RECORDING);
}

TEST_F(GhostTest, WithoutTheStopAtTheRangeEndTheCatchUpEndsAndTheGhostHolds) {
    StartSecondLap(60);
    recorder.SetGhostMode(false);
    recorder.EnableLapReplay();  // the lap replay back on, the stop flag off
    recorder.SelectLapRange(0, 0);
    ASSERT_FALSE(recorder.IsStopAtRangeEnd());
    Record(200);  // would never return if the catch-up loop waited for the range
    EXPECT_NEAR(scene->ghostFrame.m_kPosition.x, 60.0f, 1e-3f);
    EXPECT_EQ(recorder.GetState(), IReplayLink::STATE_RECORDING);
}

TEST_F(ReplayRecorderTest, AtTheCapRecordingStopsAndTheReplayKeepsTheFirstPart) {
    ReplayRecorder small(sizeof(ReplayRecord) * 45);  // 22 frames of two karts
    small.SetServices(render.get(), &pilot);
    DebugCapture capture;
    source.count = 2;
    small.Start(&source, &target);
    small.StartRecording();
    for (int f = 0; f < 40; ++f) {
        source.frames[0].m_kPosition = NiVec3(float(f), 0.0f, 0.0f);
        small.Tick(float(f) * DT, DT);
    }
    EXPECT_EQ(small.GetRecordCount(), 44);
    EXPECT_TRUE(small.IsFull());
    EXPECT_NE(capture.Text().find("replay is full"), std::string::npos);
    EXPECT_EQ(std::count(capture.Text().begin(), capture.Text().end(), '\n'), 1);
    // The finish came after the cap: playback still ends within the records.
    small.MarkEndFrame(0);
    small.GoToStart();
    small.Play();
    float clock = 0.0f;
    for (int i = 0; i < 100 && small.GetState() == IReplayLink::STATE_PLAYING; ++i)
        small.Tick(clock += DT, DT);
    EXPECT_EQ(small.GetState(), IReplayLink::STATE_PAUSED);
    EXPECT_EQ(small.GetCursor(), 44 - 2 * ReplayRecorder::PARK_FRAMES);
    EXPECT_FLOAT_EQ(small.GetCurrent(0).m_kFrame.m_kPosition.x, 21.0f);
    // A new recording starts empty and records again.
    small.Reset();
    small.Start(&source, &target);
    small.StartRecording();
    small.Tick(0.0f, DT);
    EXPECT_EQ(small.GetRecordCount(), 2);
    EXPECT_FALSE(small.IsFull());
}

TEST_F(ReplayRecorderTest, ResetDropsTheRecordingAndClearsTheHudMessage) {
    Begin(2);
    Record(5);
    recorder.MarkLapStart(0);
    log.clear();
    recorder.Reset();
    EXPECT_EQ(recorder.GetRecordCount(), 0);
    EXPECT_FALSE(recorder.IsRecorded());
    EXPECT_TRUE(recorder.GetLapStarts(0).empty());
    EXPECT_EQ(recorder.GetStore().GetBytesInUse(), 0u);
    EXPECT_EQ(log, std::vector<std::string>{"hud.Add  "});
}

}  // namespace
