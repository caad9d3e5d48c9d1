// Pilot animation: the animation table, the per-kart clocks, the two keyframe layers on a
// pilot skeleton, and the pilot animator's state machine driven by a scripted race.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/career/CReplayFrame.h"
#include "game/scene/KartAnimationManager.h"
#include "game/scene/PilotAnimator.h"
#include "game/scene/tests/KartTestSupport.h"
#include "game/shell/CRenderSettings.h"

using namespace karttest;

namespace {

constexpr float FRAME = PILOT_FRAME_SECONDS;

// A race of karts with settable driving values; records the end marks it is told.
class FakeRace : public IPilotRaceContext {
public:
    int GetKartCount() const override { return static_cast<int>(m_kNodes.size()); }
    int GetKartClass() const override { return m_iClass; }
    float GetRaceClock() const override { return m_fClock; }
    PilotKartState GetKartState(int i) const override { return m_akKarts[i]; }
    bool IsMapMarkerVisible(int i) const override { return !m_abHidden[i]; }
    NiNode* GetKartNode(int i) const override { return m_kNodes[i]; }
    void MarkEndFrame(int i) override { m_kEnds.push_back(i); }

    int m_iClass = 0;
    float m_fClock = -3.0f;
    PilotKartState m_akKarts[8];
    bool m_abHidden[8] = {};
    std::vector<NiRef<NiNode>> m_kNodes;
    std::vector<int> m_kEnds;
};

class PilotAnimationTest : public WorkingFolderTest {
protected:
    void SetUp() override {
        WorkingFolderTest::SetUp();
        // Every file of a 100cc low-resolution race; each main sequence moves the spine,
        // each pedal posture the foot, to a place of its own.
        KartAnimationManager& kManager = KartAnimationManager::Get();
        kManager.LoadTable(0, 0);
        float x = 1.0f;
        for (const auto& spEntry : kManager.GetMainList()) {
            WriteKf(spEntry->GetSequenceName(), "Spine", {x++, 0, 0});
        }
        for (const auto& spEntry : kManager.GetPedalList()) {
            WriteKf(spEntry->GetSequenceName(), "Foot", {0, x++, 0});
        }
        kManager.Clear();
    }
    void TearDown() override {
        KartAnimationManager::Get().Clear();
        WorkingFolderTest::TearDown();
    }

    // A pilot animator over a race of n karts, started and loaded.
    PilotAnimator& StartRace(int iKarts) {
        for (int i = 0; i < iKarts; ++i) m_kRace.m_kNodes.push_back(MakePilot());
        m_spAnimator = std::make_unique<PilotAnimator>(m_kRace, m_kSettings);
        m_spAnimator->Start();
        m_spAnimator->Load();
        return *m_spAnimator;
    }
    KartAnimState& State(int i) { return *KartAnimationManager::Get().GetState(i); }
    float Clock(int i) { return KartAnimationManager::Get().GetTime(i); }

    FakeRace m_kRace;
    CRenderSettings m_kSettings;
    std::unique_ptr<PilotAnimator> m_spAnimator;
};

TEST_F(PilotAnimationTest, TableFollowsClassAndResolutionExceptTheFixedPedalLevels) {
    KartAnimationManager& kManager = KartAnimationManager::Get();
    kManager.LoadTable(2, 2);
    ASSERT_EQ(kManager.GetMainList().size(), 21u);
    ASSERT_EQ(kManager.GetPedalList().size(), 13u);
    EXPECT_STREQ(kManager.GetMainList()[0]->GetSequenceName(),
                 "Data/Animation/ckart_250cc_high_turn_left.kf");
    EXPECT_STREQ(kManager.GetMainList()[9]->GetSequenceName(),
                 "Data/Animation/ckart_250cc_high_breading.kf");
    EXPECT_STREQ(kManager.GetPedalList()[5]->GetStateName(), "breaking_level5");
    EXPECT_STREQ(kManager.GetPedalList()[6]->GetSequenceName(),
                 "Data/Animation/ckart_100cc_low_gaz_level0.kf");
    EXPECT_STREQ(kManager.GetPedalList()[12]->GetSequenceName(),
                 "Data/Animation/ckart_250cc_high_vibration.kf");
    const PilotAnimEntry* pkEntry = kManager.FindEntry("vibration");
    ASSERT_TRUE(pkEntry);
    EXPECT_EQ(pkEntry->m_iPriority, 4);
    EXPECT_FLOAT_EQ(pkEntry->m_fLength, 5 * FRAME);
    EXPECT_EQ(kManager.FindEntry("breaking_level1"), nullptr);  // pedal rows are not looked up
    // A resolution from a hand-edited settings file stays inside the table.
    kManager.LoadTable(7, -2);
    EXPECT_STREQ(kManager.GetMainList()[0]->GetSequenceName(),
                 "Data/Animation/ckart_250cc_low_turn_left.kf");
}

TEST_F(PilotAnimationTest, ClockStepsClampAndLoop) {
    KartAnimationManager& kManager = KartAnimationManager::Get();
    ASSERT_EQ(kManager.AddKart(nullptr), 0);
    KartAnimState& kState = State(0);
    kState.SetLengthFrames(20);
    EXPECT_FLOAT_EQ(kState.GetLength(), 0.6388898f);
    const float fLength = kState.GetLength();
    const float fLoopStart = 10 * FRAME;
    struct Case {
        const char* pcWhat;
        float fStart, fDt, fLoopStart, fEnd;
        bool bLoop, bUnwind, bReverse;
        float fExpected;
    };
    const Case kCases[] = {
        {"forward", 0.1f, 0.2f, 0, fLength, false, false, false, 0.3f},
        {"forward past the length stops at it", 0.5f, 0.5f, 0, fLength, false, false, false, fLength},
        {"reverse stops at 0", 0.1f, 0.3f, 0, fLength, false, false, true, 0.0f},
        {"at the end without loop stays", fLength, 0.1f, 0, fLength, false, false, false, fLength},
        {"a loop restarts at its loop start", fLength, 0.1f, fLoopStart, fLength, true, false, false, fLoopStart},
        {"an unwinding loop restarts at 0", fLength, 0.1f, fLoopStart, fLength, true, true, false, 0.0f},
        {"a held end stops the clock early", fLoopStart, 0.1f, 0, fLoopStart, false, false, false, fLoopStart},
    };
    for (const Case& c : kCases) {
        kState.m_fLoopStart = c.fLoopStart;
        kState.m_fEnd = c.fEnd;
        kState.m_bLoop = c.bLoop;
        kState.m_bUnwind = c.bUnwind;
        kState.m_bReverse = c.bReverse;
        kManager.SetTime(0, c.fStart);
        kManager.Step(0, c.fDt);
        EXPECT_NEAR(Clock(0), c.fExpected, 1e-6f) << c.pcWhat;
    }
    kManager.SetTime(0, -1.0f);
    EXPECT_EQ(Clock(0), 0.0f);
    EXPECT_TRUE(kState.IsAtStart());
    kManager.SetTime(0, 5.0f);
    EXPECT_FLOAT_EQ(Clock(0), fLength);
    kState.SetExtraStep(0.25f);
    kState.SetExtraStep(-1.0f);  // ignored
    kManager.AdvanceAll();       // unclamped
    EXPECT_FLOAT_EQ(Clock(0), fLength + 0.25f);
    EXPECT_EQ(kManager.GetState(1), nullptr);
    kManager.Step(5, 1.0f);  // a slot not held does nothing
}

TEST_F(PilotAnimationTest, BothLayersPoseTheSkeletonAtTheKartsClock) {
    KartAnimationManager& kManager = KartAnimationManager::Get();
    kManager.LoadTable(0, 0);
    std::filesystem::remove("Data/Animation/ckart_100cc_low_insult_sign.kf");
    NiRef<NiNode> spPilot = MakePilot();
    ASSERT_EQ(kManager.AddKart(spPilot), 0);
    KartAnimState& kState = State(0);
    kState.PlayMain("tourne_droite");  // second row: spine to x = 2
    kState.PlayPedal("gazing_level3");  // pedal row 9: foot to y = 21 + 9 + 1
    EXPECT_STREQ(kState.GetActiveMainName(), "tourne_droite");
    EXPECT_STREQ(kState.GetActivePedalName(), "gazing_level3");
    spPilot->UpdateSubtree(0.5f);
    EXPECT_TRUE(NearVec(spPilot->FindObjectNamed("Spine")->m_localTranslate, {1.0f, 0, 0}));
    EXPECT_TRUE(NearVec(spPilot->FindObjectNamed("Foot")->m_localTranslate, {0, 15.5f, 0}));
    // A sequence whose file is missing plays nothing; the layer is then empty.
    kState.PlayMain("insulte");
    EXPECT_STREQ(kState.GetActiveMainName(), "");
    kState.StopPedal();
    EXPECT_EQ(kState.m_pkActivePedal, nullptr);
    // Clearing leaves no controller of the layers on the pilot.
    kManager.Clear();
    EXPECT_EQ(spPilot->FindObjectNamed("Bip01")->FirstController(), nullptr);
    EXPECT_EQ(spPilot->FindObjectNamed("Spine")->FirstController(), nullptr);
}

// One step of a scripted race for kart 0: the driving values and race clock, an event,
// then an update of dt; what the queue's first id, the main sequence and the clock are.
enum class Event { None, Collision, Bumper, Action, SlipOn, SlipOff, CarbOn, CarbOff, Second };
struct ScriptStep {
    float fClock, fSpeed, fPedal, fSteering;
    Event eEvent;
    int iArgument;
    float fDt;
    int iFront;
    const char* pcMain;
    float fAnimTime;  // NAN: not checked
};

void RunEvent(PilotAnimator& kAnimator, int iSlot, Event eEvent, int iArgument) {
    switch (eEvent) {
        case Event::None: break;
        case Event::Collision: kAnimator.OnKartCollision(iSlot, iArgument); break;
        case Event::Bumper: kAnimator.OnKartBumper(iSlot); break;
        case Event::Action: kAnimator.OnPilotAction(iSlot); break;
        case Event::SlipOn: kAnimator.SetAspiration(iSlot, true); break;
        case Event::SlipOff: kAnimator.SetAspiration(iSlot, false); break;
        case Event::CarbOn: kAnimator.OnCarburettorBlock(iSlot, true); break;
        case Event::CarbOff: kAnimator.OnCarburettorBlock(iSlot, false); break;
        case Event::Second: kAnimator.PlayFinishSecond(iSlot); break;
    }
}

TEST_F(PilotAnimationTest, StateMachineFollowsTheScriptedRace) {
    PilotAnimator& kAnimator = StartRace(1);
    const float H = 0.5f * 10 * FRAME;  // clock of half steering
    const float COL = 32 * FRAME;
    const ScriptStep kScript[] = {
        // An event before the first driving update is ignored (the pilot is frozen).
        {-3.0f, 0, 0, 0, Event::Collision, 0, 0.1f, 15, "tourne_droite", 0.0f},
        // Steering exactly 0 turns right at time 0; steering left samples the sweep.
        {-2.9f, 10, 0.3f, 0.5f, Event::None, 0, 0.1f, 16, "tourne_gauche", H},
        // A front hit at 36 km/h: the turn pose winds back first (priority 1 < 3).
        {-2.8f, 10, 0.3f, 0.5f, Event::Collision, 0, 0.1f, 7, "tourne_gauche", H - 0.1f},
        {-2.7f, 10, 0.3f, 0.5f, Event::None, 0, 0.1f, 7, "tourne_gauche", 0.0f},
        // At the start pose the collision plays forward.
        {-2.6f, 10, 0.3f, 0.5f, Event::None, 0, 0.6f, 7, "col_avant", 0.6f},
        // A second event while the collision plays waits; a gesture is deferred as well.
        {-2.5f, 10, 0.3f, 0.5f, Event::Bumper, 0, 0.6f, 7, "col_avant", COL},
        // The collision is over: the turn pose plays from 0 back to the steering pose.
        {-2.4f, 10, 0.3f, 0.5f, Event::None, 0, 0.6f, 7, "tourne_gauche", 0.0f},
        {-2.3f, 10, 0.3f, 0.5f, Event::None, 0, 0.6f, 7, "tourne_gauche", H},
        // In the steering pose the collision leaves the queue: driving again.
        {-2.2f, 10, 0.3f, 0.5f, Event::None, 0, 0.1f, 16, "tourne_gauche", H},
        {-2.1f, 10, 0.3f, -0.5f, Event::None, 0, 0.1f, 15, "tourne_droite", H},
        // A kerb shakes the pilot at once (priority 4) for one update.
        {-2.0f, 10, 0.3f, -0.5f, Event::Bumper, 0, 0.1f, 15, "tourne_droite", H},
        // A gesture after an event is accepted again.
        {-1.9f, 10, 0.3f, -0.5f, Event::Action, 0, 0.1f, 0, "tourne_droite", H - 0.1f},
    };
    int iLine = 0;
    for (const ScriptStep& s : kScript) {
        m_kRace.m_fClock = s.fClock;
        m_kRace.m_akKarts[0] = {s.fSpeed, s.fPedal, s.fSteering};
        RunEvent(kAnimator, 0, s.eEvent, s.iArgument);
        if (s.eEvent == Event::Bumper && iLine == 10) {
            EXPECT_EQ(kAnimator.GetQueue(0).front(), PilotAnimator::VIBRATION);
            EXPECT_STREQ(State(0).GetActiveMainName(), "vibration");
        }
        kAnimator.Update(s.fDt);
        EXPECT_EQ(kAnimator.GetQueue(0).front(), s.iFront) << "line " << iLine;
        EXPECT_STREQ(State(0).GetActiveMainName(), s.pcMain) << "line " << iLine;
        if (!std::isnan(s.fAnimTime)) {
            EXPECT_NEAR(kAnimator.GetAnimationTime(0), s.fAnimTime, 1e-5f) << "line " << iLine;
        }
        if (iLine == 2) {
            EXPECT_FLOAT_EQ(State(0).m_fExtraStep, 0.05f);
        }
        if (iLine == 5) {
            EXPECT_STREQ(State(0).GetActivePedalName(), "breaking_level0");
        }
        ++iLine;
    }
    EXPECT_STREQ(State(0).GetActivePedalName(), "gazing_level1");
}

TEST_F(PilotAnimationTest, PilotAtRestBreathesAndAnyInputEndsIt) {
    PilotAnimator& kAnimator = StartRace(1);
    m_kRace.m_fClock = 0.5f;
    kAnimator.Update(0.1f);  // driving: unfrozen, turn pose
    m_kRace.m_fClock = 3.9f;
    kAnimator.Update(0.1f);
    EXPECT_EQ(kAnimator.GetQueue(0).front(), PilotAnimator::TURN_RIGHT);
    m_kRace.m_fClock = 4.2f;  // four whole seconds of rest
    kAnimator.Update(0.1f);
    EXPECT_EQ(kAnimator.GetQueue(0).front(), PilotAnimator::BREATHE);
    EXPECT_TRUE(State(0).m_bLoop);
    // A collision while breathing is ignored: breathing is not driving.
    kAnimator.OnKartCollision(0, 1);
    EXPECT_EQ(kAnimator.GetQueue(0).front(), PilotAnimator::BREATHE);
    // Input removes the breathing and the turn id behind it; the pilot turns again.
    m_kRace.m_akKarts[0].fSteering = 0.2f;
    m_kRace.m_fClock = 5.0f;
    kAnimator.Update(0.1f);
    EXPECT_EQ(kAnimator.GetQueue(0).front(), PilotAnimator::TURN_LEFT);
    EXPECT_EQ(kAnimator.GetQueue(0).back(), PilotAnimator::NONE);
    EXPECT_FALSE(State(0).m_bLoop);
}

TEST_F(PilotAnimationTest, RaceStartLeavesTheLocalKartAlone) {
    PilotAnimator& kAnimator = StartRace(2);
    m_kRace.m_fClock = -0.5f;
    kAnimator.Update(0.1f);
    State(0).m_bLoop = State(1).m_bLoop = true;
    m_kRace.m_fClock = 0.0f;
    m_kRace.m_abHidden[1] = true;  // a hidden marker skips the kart
    kAnimator.Update(0.1f);
    EXPECT_EQ(kAnimator.GetQueue(1).size(), 2u);
    m_kRace.m_abHidden[1] = false;
    kAnimator.Update(0.1f);
    EXPECT_EQ(kAnimator.GetQueue(0), (std::deque<int>{15, -1}));
    EXPECT_EQ(kAnimator.GetQueue(1), (std::deque<int>{15, -1, 15, -1}));
    EXPECT_FALSE(State(1).m_bLoop);
}

TEST_F(PilotAnimationTest, FinishingPlaceDuringACollisionWaitsUntilTheKartDrives) {
    PilotAnimator& kAnimator = StartRace(1);
    m_kRace.m_fClock = 1.0f;
    m_kRace.m_akKarts[0] = {20, 0.5f, 0.0f};
    kAnimator.Update(0.1f);
    // As the event router passes it: the record's side code 3 is the left side.
    KartCollisionRecord kHit;
    kHit.iDirection = 3;
    kAnimator.OnKartCollision(0, kHit);
    EXPECT_EQ(kAnimator.GetQueue(0).front(), PilotAnimator::COLLISION_LEFT);
    EXPECT_FLOAT_EQ(State(0).m_fExtraStep, 0.05f);  // 72 km/h
    kAnimator.PlayFinishSecond(0);
    EXPECT_EQ(kAnimator.GetDeferred(0), PilotAnimator::SECOND_PLACE);
    EXPECT_TRUE(m_kRace.m_kEnds.empty());
    for (int i = 0; i < 20 && kAnimator.GetQueue(0).front() != PilotAnimator::TURN_RIGHT; ++i) {
        kAnimator.Update(0.5f);
    }
    ASSERT_EQ(kAnimator.GetQueue(0).front(), PilotAnimator::TURN_RIGHT);
    kAnimator.Update(0.1f);  // driving again: the deferred place is pushed
    EXPECT_EQ(kAnimator.GetQueue(0).front(), PilotAnimator::SECOND_PLACE);
    EXPECT_EQ(kAnimator.GetDeferred(0), PilotAnimator::NONE);
    EXPECT_EQ(m_kRace.m_kEnds, std::vector<int>{0});
    EXPECT_FLOAT_EQ(State(0).GetLength(), 48 * FRAME);
}

TEST_F(PilotAnimationTest, SlipstreamAndCarburettorHoldTheirPose) {
    PilotAnimator& kAnimator = StartRace(1);
    m_kRace.m_fClock = 1.0f;
    m_kRace.m_akKarts[0] = {20, 1.0f, 0.0f};
    kAnimator.Update(0.1f);
    kAnimator.SetAspiration(0, true);
    ASSERT_EQ(kAnimator.GetQueue(0).front(), PilotAnimator::ACCELERATE);
    EXPECT_FLOAT_EQ(State(0).m_fEnd, 10 * FRAME);
    EXPECT_TRUE(State(0).m_bHold);
    kAnimator.SetAspiration(0, false);
    EXPECT_FLOAT_EQ(State(0).m_fEnd, 20 * FRAME);
    EXPECT_FLOAT_EQ(State(0).m_fLoopStart, 10 * FRAME);
    EXPECT_FALSE(State(0).m_bHold);
    // A blocked carburettor during the slipstream's playing phase releases it first.
    kAnimator.Update(0.1f);  // phase 0 -> 1 once the turn pose is back at 0
    kAnimator.Update(0.1f);
    ASSERT_EQ(kAnimator.GetPhase(0), 1);
    kAnimator.OnCarburettorBlock(0, true);
    EXPECT_EQ(kAnimator.GetQueue(0).front(), PilotAnimator::CARBURETTOR);
    EXPECT_FLOAT_EQ(State(0).m_fEnd, 0.43763953f);
    EXPECT_TRUE(State(0).m_bHold);
    kAnimator.OnCarburettorBlock(0, false);
    EXPECT_FLOAT_EQ(State(0).m_fLoopStart, 0.43763953f);
    EXPECT_FLOAT_EQ(State(0).m_fEnd, 0.7986123f);
    EXPECT_FALSE(State(0).m_bHold);
}

TEST_F(PilotAnimationTest, ReplayRestoresAnimationTimeAndPedal) {
    PilotAnimator& kAnimator = StartRace(1);
    kAnimator.PlayAnimation(0, PilotAnimator::WAITING);
    EXPECT_EQ(kAnimator.GetCurrentAnimation(0), PilotAnimator::WAITING);
    kAnimator.LiftTimeLimit(0);
    kAnimator.SetAnimationTime(0, 50.0f);
    EXPECT_FLOAT_EQ(kAnimator.GetAnimationTime(0), 50.0f);
    CReplayFrame kFrame;
    kFrame.m_fPedal = -0.95f;
    kAnimator.RestoreFromReplay(0, kFrame, PilotAnimator::ANXIOUS, 1.5f);
    EXPECT_EQ(kAnimator.GetCurrentAnimation(0), PilotAnimator::ANXIOUS);
    EXPECT_FLOAT_EQ(kAnimator.GetAnimationTime(0), 1.5f);
    EXPECT_STREQ(State(0).GetActivePedalName(), "breaking_level5");
    // Ids and names both ways; slots outside the race are ignored.
    EXPECT_STREQ(PilotAnimator::GetStateName(13), "");
    EXPECT_EQ(PilotAnimator::GetAnimationId("respirer"), PilotAnimator::BREATHE);
    EXPECT_EQ(PilotAnimator::GetAnimationId("nothing"), PilotAnimator::NONE);
    EXPECT_STREQ(PilotAnimator::GetPedalPosture(0.15f), "idle");
    EXPECT_STREQ(PilotAnimator::GetPedalPosture(0.5f), "gazing_level2");
    kAnimator.OnKartCollision(9, 0);
    kAnimator.PlayAnimation(-1, 3);
    EXPECT_EQ(kAnimator.GetCurrentAnimation(7), PilotAnimator::NONE);
    kAnimator.Stop();
    EXPECT_EQ(KartAnimationManager::Get().GetKartCount(), 0);
}

}  // namespace
