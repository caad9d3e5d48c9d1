// The computer pilots on the synthetic oval: whole races, lap counting, the watch over the
// player, penalties, hidden karts and the results.
#include "game/race/CAIBehaviour.h"
#include "game/race/tests/AIOvalRace.h"
#include "game/race/tests/RaceTestSupport.h"

#include "game/career/CGameType.h"
#include "game/career/CTrackInfo.h"
#include "game/career/CurrentGame.h"
#include "platform/win32/Crt.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace ai_test;

namespace {

// Everything a finished race must show: each kart once in the order, finish times rising
// along it, one results record.
void ExpectCompleteResults(OvalRace& r)
{
    ASSERT_EQ(r.events->iResults, 1);
    const CNetRaceResults& k = r.events->kResults;
    std::set<int> kSeen;
    float fPrevious = 0.0f;
    for (int i = 0; i < r.game->GetContestantCount(); ++i) {
        const int iKart = k.m_aucOrder[i];
        EXPECT_TRUE(kSeen.insert(iKart).second) << "kart " << iKart << " twice";
        EXPECT_GE(k.m_afRaceTime[iKart], fPrevious) << "place " << i;
        EXPECT_GT(k.m_afRaceTime[iKart], 0.0f);
        fPrevious = k.m_afRaceTime[iKart];
    }
}

}  // namespace

TEST(CAIDriver, ComputerKartsRaceTheOvalToTheEndOnTheirOwn)
{
    CrtSrand(7);
    OvalRaceOptions o;
    o.iKarts = 4;
    o.iLaps = 2;
    OvalRace r(o);
    r.Load();
    ASSERT_TRUE(r.ai->HasLine());
    EXPECT_EQ(r.ai->GetPilotCount(), 3);
    // The player's kart is driven for the player from the start.
    r.ai->SetPlayerAutopilot(true);
    r.Start();
    ASSERT_TRUE(r.RunUntil([&] { return r.events->iResults > 0; }, 200.0f));
    ExpectCompleteResults(r);
    // Every computer kart crossed the line itself (no estimate): a lap event per lap, two
    // laps each after the start.
    for (int iSlot = 0; iSlot < 4; ++iSlot) {
        int iLaps = 0;
        for (const RaceEvents::Lap& l : r.events->kLaps)
            if (l.iSlot == iSlot)
                ++iLaps;
        EXPECT_GE(iLaps, iSlot == 0 ? 2 : 1) << "slot " << iSlot;
        EXPECT_LT(r.Line().GetBestLapTime(r.game->KartOfSlot(iSlot)), 60.0f) << "slot " << iSlot;
    }
    // A race of two laps is two whole laps after the start: at 20 m/s at most, a lap of
    // the oval takes over 12 s.
    const int iPlayer = r.game->KartOfSlot(0);
    EXPECT_GT(r.events->kResults.m_afRaceTime[iPlayer], 2.0f * r.oval.Length() / FakePhysics::MAX_SPEED);
}

namespace {

// Moves a kart the test drives itself along the line: from arc length s0 to s1 at a
// speed, one race frame at a time, facing along the line (reversing when s1 < s0).
void Drive(OvalRace& r, int iSlot, float s0, float s1, float fSpeed)
{
    const float fStep = fSpeed * OvalRace::DT * (s1 >= s0 ? 1.0f : -1.0f);
    r.Kart(iSlot).fSpeed = fSpeed;
    for (float s = s0; s1 >= s0 ? s < s1 : s > s1; s += fStep) {
        r.Place(iSlot, s);
        r.Frame();
    }
}

// Loads the race and drives kart 0 from 10 m before the line to 10 m past it a lap later.
void DriveFromBeforeTheLineToPastItALapLater(OvalRace& r)
{
    r.Load();
    r.Place(0, -10.0f);
    r.physics->Report(*r.game);
    r.Start(0.0f);
    Drive(r, 0, -10.0f, r.oval.Length() + 10.0f, 10.0f);
}

}  // namespace

TEST(CAIDriver, LapsCountForwardCrossingsOnlyWithInterpolatedTimes)
{
    OvalRaceOptions o;
    o.iKarts = 1;
    o.iLaps = 5;
    OvalRace r(o);
    r.Load();
    const float L = r.oval.Length();
    // The kart stands 10 m behind the line: its crossing at the start opens lap 0.
    r.Place(0, -10.0f);
    r.Start(0.0f);
    EXPECT_EQ(r.Contestant(0)->m_iLapCount, -1);
    // At 10 m/s: forward over the line twice, back over it, forward again, once more round.
    const float ta = (L + 20.0f) / 10.0f, tb = ta + 1.8f;
    auto Path = [&](float t) { return t < ta ? -10.0f + 10.0f * t : t < tb ? L + 10.0f - 10.0f * (t - ta) : L - 8.0f + 10.0f * (t - tb); };
    r.Kart(0).fSpeed = 10.0f;
    float t = 0.0f;
    for (; t < tb; t += OvalRace::DT) {
        r.Place(0, Path(t));
        r.Frame();
    }
    // Back over the line and forward again gained no lap.
    EXPECT_EQ(r.Contestant(0)->m_iLapCount, 1);
    for (; t < tb + (L + 18.0f) / 10.0f; t += OvalRace::DT) {
        r.Place(0, Path(t));
        r.Frame();
    }
    EXPECT_EQ(r.Contestant(0)->m_iLapCount, 2);
    ASSERT_EQ(r.events->kLaps.size(), 2u);
    // The front point (0.8 m ahead) crosses where the kart stands at -0.8 m: the times are
    // those of the crossings, not of the frames around them.
    EXPECT_EQ(r.events->kLaps[0].iLap, 1);
    EXPECT_NEAR(r.events->kLaps[0].fTime, (L - 0.8f + 10.0f) / 10.0f, 0.01f);
    EXPECT_EQ(r.events->kLaps[1].iLap, 2);
    EXPECT_NEAR(r.events->kLaps[1].fTime, (L + 36.0f) / 10.0f, 0.01f);
    EXPECT_NEAR(r.Line().GetBestLapTime(r.game->KartOfSlot(0)), r.events->kLaps[0].fTime, 1e-4f);
}

TEST(CAIDriver, AHostSendsUntimedCrossingsToTheNetwork)
{
    OvalRaceOptions o;
    o.iKarts = 1;
    o.iRole = INetworkLink::ROLE_HOST;
    OvalRace r(o);
    DriveFromBeforeTheLineToPastItALapLater(r);
    ASSERT_EQ(r.network->kLaps.size(), 2u);
    EXPECT_FALSE(r.network->kLaps[0].bCounted);
    EXPECT_TRUE(r.network->kLaps[1].bCounted);
    // Networked laps go to the network driver, not through the linker.
    EXPECT_TRUE(r.events->kLaps.empty());
}

TEST(CAIDriver, TheLapThatEndsAHostsRaceIsInItsResults)
{
    // One lap: the crossing that counts the lap also ends the race, in the same frame; the
    // lap comes back from the network only later.
    OvalRaceOptions o;
    o.iKarts = 1;
    o.iLaps = 1;
    o.iRole = INetworkLink::ROLE_HOST;
    OvalRace r(o);
    DriveFromBeforeTheLineToPastItALapLater(r);
    ASSERT_EQ(r.network->iResults, 1);
    ASSERT_EQ(r.network->kLaps.size(), 2u);
    const int iKart = r.game->KartOfSlot(0);
    EXPECT_GT(r.network->kResults.m_afRaceTime[iKart], 0.0f);
    EXPECT_EQ(r.network->kResults.m_afBestLap[iKart], r.network->kLaps[1].fTime);
}

TEST(CAIDriver, AHostCountsTheLapOfARemoteKartWhoseFramesJumpOnlyWhenItCouldHaveDrivenIt)
{
    // A kart driven from another machine crosses the line at the start, then its frames
    // come in bursts: it stands still, then its pose jumps 30-65 m ahead (up to 16 nodes),
    // over each quarter mark's reach and over the finish line, landing outside the start
    // zone. After a stall of 4 s each jump is no faster than the kart could drive; after
    // 0.5 s the later ones are teleports at over 100 m/s.
    struct Case {
        float fHold;
        bool bCounted;
    } akCases[] = {{4.0f, true}, {0.5f, false}};
    for (const Case& c : akCases) {
        OvalRaceOptions o;
        o.iKarts = 2;
        o.iLaps = 1;
        o.iRole = INetworkLink::ROLE_HOST;
        OvalRace r(o);
        r.Load();
        r.Place(1, -10.0f);
        r.Start(0.0f);
        Drive(r, 1, -10.0f, 10.0f, 10.0f);
        const float L = r.oval.Length();
        float fLanded = 0.0f;
        for (float s : {40.0f, 95.0f, 160.0f, 225.0f, L + 30.0f}) {
            for (float t = 0.0f; t < c.fHold; t += OvalRace::DT)
                r.Frame();
            fLanded = r.game->m_fRaceClock;
            r.Place(1, s);
            r.Frame();
        }
        r.RunUntil([] { return false; }, 1.0f);
        int iCounted = 0, iUncounted = 0;
        for (const FakeNetwork::Lap& l : r.network->kLaps)
            if (l.iSlot == 1)
                ++(l.bCounted ? iCounted : iUncounted);
        const int iKart = r.game->KartOfSlot(1);
        const float fFinish = r.Line().m_kLapTimes.m_afFinishTime[iKart];
        SCOPED_TRACE(c.fHold);
        EXPECT_EQ(iCounted, c.bCounted ? 1 : 0);
        EXPECT_EQ(r.Contestant(1)->m_iLapCount, c.bCounted ? 1 : 0);
        if (c.bCounted) {
            // The start's crossing from the grid was untimed; no other crossing was seen.
            EXPECT_EQ(iUncounted, 1);
            // Crossed between the last two frames of the last jump.
            EXPECT_GE(fFinish, fLanded - OvalRace::DT);
            EXPECT_LE(fFinish, fLanded + OvalRace::DT);
        } else {
            EXPECT_EQ(fFinish, 0.0f);
        }
    }
}

TEST(CAIDriver, WrongWayNoticeAfterTwoSecondsAndPenaltiesInACareerCountdownSeries)
{
    struct Case {
        int iGameType;
        bool bPenalties;
    } akCases[] = {{GAME_CAREER, true}, {GAME_ARCADE_SINGLE, false}};
    for (const Case& c : akCases) {
        OvalRaceOptions o;
        o.iKarts = 2;
        o.iGameType = c.iGameType;
        OvalRace r(o);
        r.ai->SetSeriesKindQuery([] { return 2; });
        r.Load();
        r.physics->scripted[1] = true;
        r.Place(0, 30.0f, 0.0f, true);
        r.Start(0.0f);
        r.Kart(0).fSpeed = 10.0f;
        float s = 30.0f;
        auto Back = [&](float fSeconds) {
            for (float t = 0; t < fSeconds; t += OvalRace::DT) {
                s -= 10.0f * OvalRace::DT;
                r.Place(0, s, 0.0f, true);
                r.Frame();
            }
        };
        Back(1.9f);
        EXPECT_FALSE(r.ai->IsWrongWayShown());
        Back(0.3f);
        EXPECT_TRUE(r.ai->IsWrongWayShown());
        Back(8.0f);  // 102 m the wrong way
        EXPECT_EQ(r.Contestant(0)->m_ucPenaltyCount, c.bPenalties ? 1 : 0) << c.iGameType;
        Back(10.5f);
        EXPECT_EQ(r.pilots->Count(0, CAIDriver::STATUS_DISQUALIFIED), c.bPenalties ? 1 : 0) << c.iGameType;
        EXPECT_EQ(GetRaceStatus(r.Contestant(0)), c.bPenalties ? RACE_STATUS_DISQUALIFIED : RACE_STATUS_RACING);
    }
}

TEST(CAIDriver, StandingStillIsReportedAfterFiveSecondsAndAComputerKartTurnsBack)
{
    OvalRaceOptions o;
    o.iKarts = 2;
    OvalRace r(o);
    r.Load();
    r.Start(0.0f);
    // Both karts held where they stand.
    r.physics->scripted[0] = r.physics->scripted[1] = true;
    r.Kart(0).fSpeed = r.Kart(1).fSpeed = 0.0f;
    r.physics->Report(*r.game);
    r.RunUntil([] { return false; }, 4.9f);
    EXPECT_EQ(r.pilots->Count(0, CAIDriver::STATUS_STANDING), 0);
    EXPECT_EQ(r.pilots->Count(1, CAIDriver::STATUS_STANDING), 0);
    r.RunUntil([] { return false; }, 0.5f);
    // Every frame from then on.
    EXPECT_GT(r.pilots->Count(0, CAIDriver::STATUS_STANDING), 20);
    EXPECT_GT(r.pilots->Count(1, CAIDriver::STATUS_STANDING), 20);
    // The computer kart turns with full lock at throttle 0.9.
    const InputEvent& e = r.Kart(1).kEvents.back();
    EXPECT_EQ(std::fabs(e.axisX), 1.0f);
    EXPECT_FLOAT_EQ(e.axisY, 0.9f);
    EXPECT_EQ(e.deviceKind, InputEvent::KIND_JOYSTICK);
    // Moving again ends the reports.
    r.physics->scripted.clear();
    r.Kart(0).fSpeed = r.Kart(1).fSpeed = 5.0f;
    r.Kart(0).fThrottle = 1.0f;
    r.Frame();
    const size_t iBefore = r.pilots->kStatus.size();
    r.RunUntil([] { return false; }, 0.5f);
    EXPECT_EQ(r.pilots->Count(0, CAIDriver::STATUS_STANDING),
              static_cast<int>(std::count(r.pilots->kStatus.begin(), r.pilots->kStatus.begin() + long(iBefore),
                                          std::make_pair(0, int(CAIDriver::STATUS_STANDING)))));
}

// Kart 1 half a metre from the outer border of the first straight at 20 m, facing it; the
// player's kart 0 on the line at fPlayerZ; the race started.
namespace {
void StartWithKartOnePinnedAtTheWall(OvalRace& r, float fPlayerZ)
{
    r.Load();
    r.Place(0, fPlayerZ);
    r.Place(1, 20.0f, -(r.oval.W - 0.5f));
    r.Kart(1).fHeading = 0.5f * PI;
    r.physics->Report(*r.game);
    r.Start(0.0f);
}
}  // namespace

// Turning back with full lock and throttle cannot free a kart whose nose is against a
// barrier (karts have no reverse): it is put back onto the line after PINNED_RESET_SECONDS
// of trying, not left standing there.
TEST(CAIDriver, AComputerKartPinnedAgainstABarrierIsPutBackOnTheLine)
{
    OvalRaceOptions o;
    o.iKarts = 2;
    OvalRace r(o);
    StartWithKartOnePinnedAtTheWall(r, 60.0f);
    const float t = CAIPilot::RECOVERY_SECONDS + CAIPilot::PINNED_RESET_SECONDS;
    EXPECT_FALSE(r.RunUntil([&] { return r.Kart(1).iHeldNotifies > 0; }, t - 0.1f));
    EXPECT_TRUE(r.RunUntil([&] { return r.Kart(1).iHeldNotifies > 0; }, 1.0f));
    // Back on the line, facing its way.
    EXPECT_LT(std::fabs(r.oval.Offset(r.Kart(1).kPosition)), 1.0f);
    EXPECT_GT(r.Kart(1).Heading().z, 0.9f);
}

// A computer kart facing back against the barrier, creeping round at full lock at a metre a
// second, is put back onto the line after PINNED_RESET_SECONDS as if it stood; one creeping
// round in the middle of the road has room to turn and is left to it.
TEST(CAIDriver, AComputerKartCreepingRoundAgainstABarrierIsPutBackOnTheLine)
{
    for (const bool bAtBarrier : {true, false}) {
        OvalRaceOptions o;
        o.iKarts = 2;
        OvalRace r(o);
        r.Load();
        r.Place(0, 150.0f);
        r.Place(1, 20.0f, bAtBarrier ? -(r.oval.W - 0.5f) : 0.0f);
        r.Kart(1).fHeading = 0.75f * PI;
        r.physics->Report(*r.game);
        r.Start(0.0f);
        r.physics->scripted[1] = true;
        r.Kart(1).fSpeed = 1.0f;
        r.physics->Report(*r.game);
        const bool bReset = r.RunUntil([&] { return r.Kart(1).iHeldNotifies > 0; },
                                       CAIPilot::PINNED_RESET_SECONDS + 0.5f);
        EXPECT_EQ(bReset, bAtBarrier) << (bAtBarrier ? "at the barrier" : "in the middle");
    }
}

// Two computer karts locked nose to nose, each turning back into the other, are put back
// onto the line after PINNED_RESET_SECONDS of it, as at a barrier; two standing further
// apart than a kart's length wait for the standing rule.
TEST(CAIDriver, TwoComputerKartsLockedTogetherArePutBackOnTheLine)
{
    for (const float fGap : {1.2f, 3.0f}) {
        OvalRaceOptions o;
        o.iKarts = 3;
        OvalRace r(o);
        r.Load();
        r.Place(0, 150.0f);
        r.Place(1, 40.0f, 1.0f);
        r.Place(2, 40.0f + fGap, 1.0f);
        r.Kart(2).fHeading = PI;
        r.physics->Report(*r.game);
        r.Start(0.0f);
        r.physics->scripted[1] = r.physics->scripted[2] = true;
        r.Kart(1).fSpeed = r.Kart(2).fSpeed = 0.0f;
        r.physics->Report(*r.game);
        const float t = CAIPilot::RECOVERY_SECONDS + CAIPilot::PINNED_RESET_SECONDS + 0.3f;
        const bool bReset = r.RunUntil([&] { return r.Kart(1).iHeldNotifies > 0 || r.Kart(2).iHeldNotifies > 0; }, t);
        EXPECT_EQ(bReset, fGap < r.Line().m_kKartBox.z) << fGap << " m apart";
    }
}

// A computer kart by a barrier at 6 m/s with its wheels slipping (scraping along it in the
// sand there; the test holds it in place) is put back onto the line after
// SCRAPING_RESET_SECONDS; one that slips at 12 m/s, or does not slip, drives on.
TEST(CAIDriver, AComputerKartScrapingSlowlyAlongABarrierWithItsWheelsSlippingIsPutBackOnTheLine)
{
    struct Case {
        float fSpeed;
        bool bSlipping, bReset;
    };
    for (const Case c : {Case{6.0f, true, true}, Case{12.0f, true, false}, Case{6.0f, false, false}}) {
        OvalRaceOptions o;
        o.iKarts = 2;
        OvalRace r(o);
        r.Load();
        const int P = 1;
        r.Place(0, 150.0f);
        r.Place(P, 20.0f, -(r.oval.W - 0.6f));
        r.Kart(P).fSpeed = c.fSpeed;
        r.physics->Report(*r.game);
        r.Start(0.0f);
        // Past the start, when slips begin to count.
        r.RunUntil([] { return false; }, CAIDriver::HARD_CONTACT_AFTER_START + 0.5f);
        ASSERT_EQ(r.Kart(P).iHeldNotifies, 0);
        KartWheelContactRecord kSlip;
        kSlip.fSlip = CAIDriver::HARD_CONTACT_SLIP + 0.2f;
        kSlip.iWheel = 2;
        const std::string kName = std::to_string(int(c.fSpeed)) + " m/s" + (c.bSlipping ? ", slipping" : "");
        auto Reset = [&](float fSeconds) {
            return r.RunUntil([&] {
                if (c.bSlipping)
                    r.ai->OnKartSkid(P, kSlip);
                return r.Kart(P).iHeldNotifies > 0;
            }, fSeconds);
        };
        EXPECT_FALSE(Reset(CAIPilot::SCRAPING_RESET_SECONDS - 0.1f)) << kName;
        EXPECT_EQ(Reset(0.3f), c.bReset) << kName;
    }
}

// A kart creeping at 1.5 m/s (too fast to count as stuck, nothing against its nose) is
// put back onto the line once it has crept for STANDING_RESET_SECONDS, not left to creep.
TEST(CAIDriver, AComputerKartCreepingAlongIsPutBackOnTheLine)
{
    OvalRaceOptions o;
    o.iKarts = 2;
    OvalRace r(o);
    r.Load();
    r.Place(0, 60.0f);
    r.Place(1, 20.0f);
    r.physics->Report(*r.game);
    r.Start(0.0f);
    r.physics->scripted[1] = true;
    r.Kart(1).fSpeed = 1.5f;
    r.physics->Report(*r.game);
    const float t = CAIPilot::STANDING_RESET_SECONDS;
    EXPECT_FALSE(r.RunUntil([&] { return r.Kart(1).iHeldNotifies > 0; }, t - 0.1f));
    EXPECT_TRUE(r.RunUntil([&] { return r.Kart(1).iHeldNotifies > 0; }, 0.3f));
    EXPECT_LT(std::fabs(r.oval.Offset(r.Kart(1).kPosition)), 1.0f);
}

// A computer kart on its side or its roof cannot right itself: it is put back onto the
// line, upright, after ROLLED_RESET_SECONDS, even while it slides on (here at 3 m/s, too
// fast to count as standing). Tilted less than that, it drives on.
TEST(CAIDriver, AComputerKartOnItsSideOrRoofIsPutBackOnTheLine)
{
    struct Case {
        float fRollDegrees;
        bool bReset;
    };
    for (const Case c : {Case{90.0f, true}, Case{180.0f, true}, Case{-100.0f, true}, Case{30.0f, false}}) {
        OvalRaceOptions o;
        o.iKarts = 2;
        OvalRace r(o);
        r.Load();
        r.Place(0, 60.0f);
        r.Place(1, 20.0f, 2.0f);
        r.Start(0.0f);
        r.RunUntil([] { return false; }, 1.0f);
        r.Kart(1).fSpeed = 3.0f;
        r.Kart(1).fRoll = c.fRollDegrees / 57.29578f;
        r.physics->Report(*r.game);
        const float t = CAIPilot::ROLLED_RESET_SECONDS;
        const std::string kName = std::to_string(int(c.fRollDegrees)) + " degrees";
        EXPECT_FALSE(r.RunUntil([&] { return r.Kart(1).iHeldNotifies > 0; }, t - 0.1f)) << kName;
        EXPECT_EQ(r.RunUntil([&] { return r.Kart(1).iHeldNotifies > 0; }, 0.3f), c.bReset) << kName;
        if (c.bReset) {
            EXPECT_LT(std::fabs(r.oval.Offset(r.Kart(1).kPosition)), 1.0f) << kName;
        }
    }
}

// A kart put back onto the line is not placed into another: here the player's kart stands
// on the line where the pinned kart would be put back (the order's kart ahead alone, which
// never names the player, let the two bodies overlap).
TEST(CAIDriver, AKartPutBackOnTheLineIsNotPlacedIntoThePlayersKart)
{
    OvalRaceOptions o;
    o.iKarts = 2;
    OvalRace r(o);
    StartWithKartOnePinnedAtTheWall(r, 20.0f);
    ASSERT_TRUE(r.RunUntil([&] { return r.Kart(1).iHeldNotifies > 0; }, 4.0f));
    const float fGap = (r.Kart(1).kPosition - r.Kart(0).kPosition).Length();
    EXPECT_GT(fGap, r.Line().m_kKartBox.z * 2.0f) << "put back " << fGap << " m from the player's kart";
    EXPECT_LT(std::fabs(r.oval.Offset(r.Kart(1).kPosition)), 1.0f);
}

TEST(CAIDriver, HiddenKartsMoveAlongTheLineWithoutPhysicsAndComeBackWhenSeen)
{
    CrtSrand(3);
    OvalRaceOptions o;
    o.iKarts = 3;
    o.iLaps = 10;
    o.kLevels = {1.0f, 1.0f, 0.5f};
    OvalRace r(o);
    r.Load();
    r.ai->SetPlayerAutopilot(true);
    bool bHidden = true;
    r.sectors.hidden = [&](int) { return bHidden; };
    r.Start();
    r.RunUntil([] { return false; }, 2.0f);
    for (int iSlot : {1, 2}) {
        EXPECT_TRUE(r.Kart(iSlot).IsFrozen()) << iSlot;
        EXPECT_TRUE(r.Line().m_abHidden[size_t(r.game->KartOfSlot(iSlot))]);
    }
    // The ideal speed (the kart's top speed without tables), less the skill handicap of a
    // weaker pilot, as the pilots aim for on the physics; never below 1 m/s.
    const float fSpeed1 = r.ai->FindController(1)->GetPilot().GetFollower().GetHiddenSpeed();
    const float fSpeed2 = r.ai->FindController(2)->GetPilot().GetFollower().GetHiddenSpeed();
    r.RunUntil([] { return false; }, 30.0f);
    EXPECT_NEAR(r.ai->FindController(1)->GetPilot().GetFollower().GetHiddenSpeed(), 20.0f, 0.5f);
    EXPECT_NEAR(r.ai->FindController(2)->GetPilot().GetFollower().GetHiddenSpeed(), 20.0f * 0.8f, 0.5f);
    EXPECT_GE(std::min(fSpeed1, fSpeed2), 1.0f);
    // Hidden karts still count their laps.
    EXPECT_GE(r.Contestant(1)->m_iLapCount, 1);
    const int iNotifies = r.Kart(1).iNotifies;
    bHidden = false;
    r.Frame();
    r.Frame();
    EXPECT_FALSE(r.Kart(1).IsFrozen());
    EXPECT_EQ(r.Kart(1).iNotifies, iNotifies + 1);
    EXPECT_FALSE(r.Line().m_abHidden[size_t(r.game->KartOfSlot(1))]);
}

TEST(CAIDriver, AKartAtTheEdgeOfTheSeenSectorsIsHiddenOnlyOnceOutOfViewForAWhileAndKeepsItsSpeed)
{
    CrtSrand(3);
    OvalRaceOptions o;
    o.iKarts = 2;
    OvalRace r(o);
    r.Load();
    r.ai->SetPlayerAutopilot(true);
    // The camera's sectors flicker: kart 1 is out of view for 0.5 s, then seen for a frame.
    bool bHidden = false;
    r.sectors.hidden = [&](int) { return bHidden; };
    r.Start();
    int iFrozen = 0;
    for (int i = 0; i < 20; ++i) {
        bHidden = true;
        r.RunUntil([&] { iFrozen += r.Kart(1).IsFrozen(); return false; }, 0.5f);
        bHidden = false;
        r.Frame();
    }
    EXPECT_EQ(iFrozen, 0);
    EXPECT_EQ(r.Kart(1).iNotifies, 0);
    // Out of view for good: hidden after 1.5 s, moving on at the speed it had.
    const float fSpeed = KartSpeed(r.Contestant(1)->m_kFrame);
    ASSERT_GT(fSpeed, 10.0f);
    bHidden = true;
    EXPECT_FALSE(r.RunUntil([&] { return r.Kart(1).IsFrozen(); }, 1.4f));
    EXPECT_TRUE(r.RunUntil([&] { return r.Kart(1).IsFrozen(); }, 0.2f));
    EXPECT_NEAR(r.ai->FindController(1)->GetPilot().GetFollower().GetHiddenSpeed(), fSpeed, 1.0f);
}

TEST(CAIDriver, ThePlayersFinishEstimatesTheRestOnceAndRanksByTime)
{
    CrtSrand(11);
    OvalRaceOptions o;
    o.iKarts = 3;
    o.iLaps = 2;
    OvalRace r(o);
    CTrackInfo* pkTrack = GetTrackInfo(0);
    float& fReference = pkTrack->AIRefTime[0][0][3];
    const float fOld = fReference;
    fReference = 30.0f;
    // Kart 2 never leaves the grid (lap -1); kart 1 is 40 % into lap 0.
    r.physics->scripted[2] = true;
    r.Place(1, 0.4f * r.oval.Length());
    r.Place(0, -10.0f);
    r.Load();
    r.Start(0.0f);
    const float L = r.oval.Length();
    Drive(r, 0, -10.0f, 2.0f * L + 5.0f, 20.0f);
    ASSERT_EQ(r.events->iResults, 1);
    const float fClock = r.game->m_fRaceClock;
    const CNetRaceResults& k = r.events->kResults;
    EXPECT_EQ(k.m_aucOrder[0], r.game->KartOfSlot(0));
    for (int iSlot : {1, 2})
        EXPECT_EQ(GetRaceStatus(r.Contestant(iSlot)), RACE_STATUS_FINISHED);
    // A lap estimate lies within 30 × (1.047 .. 1.146) × (1.014 .. 1.122).
    const float fLo = 30.0f * 1.046f * 1.013f, fHi = 30.0f * 1.146f * 1.123f;
    const float t1 = k.m_afRaceTime[r.game->KartOfSlot(1)];
    const float t2 = k.m_afRaceTime[r.game->KartOfSlot(2)];
    // Kart 1: the rest of lap 0 and one more lap; kart 2: a whole lap 0 and one more.
    EXPECT_GT(t1, fClock + 1.55f * fLo);
    EXPECT_LT(t1, fClock + 1.65f * fHi);
    EXPECT_GT(t2, fClock + 2.0f * fLo);
    EXPECT_LT(t2, fClock + 2.0f * fHi);
    // A kart still before the line records its lap as lap 0.
    EXPECT_EQ(r.Line().m_kLapTimes.m_aucBestLapNumber[r.game->KartOfSlot(2)], 0);
    // A second call reports nothing more.
    r.ai->CompleteRaceResults();
    EXPECT_EQ(r.events->iResults, 1);
    fReference = fOld;
}

TEST(CAIDriver, AKartLeavingInTheSecondCircuitsCountdownKeepsOnePlacePerKart)
{
    struct TypeGone {
        ~TypeGone() { ReplaceCurrentGameType(GAME_NONE); }
    } kTypeGone;
    // The host's series: circuit 1 raced karts 7, 6 and 5 and classified them 5, 6, 7 in
    // the start order's bytes. Kart 5's player left after it; circuit 2's draw put 7 and 6
    // on the first two places, and the third kept its 7.
    OvalRaceOptions o;
    o.iKarts = 2;
    o.iGameType = GAME_MULTIPLAYER;
    o.iRole = INetworkLink::ROLE_HOST;
    o.kStartOrder = {7, 6, 7, 0, 0, 0, 0, 0};
    std::unique_ptr<CMenuGame> pkMenu;
    {
        OvalRace r(o);
        r.Load();
        ReplaceCurrentGameType(GAME_MULTIPLAYER);
        CGameDescription& kDescription = *r.game->GetDescription();
        for (int i = 0; i < 2; ++i)
            kDescription.Circuits.push_back(kDescription.Circuits[0]);
        kDescription.CurrentCircuit = 1;
        ASSERT_EQ(r.game->KartOfSlot(0), 7);
        ASSERT_EQ(r.game->KartOfSlot(1), 6);
        // Kart 6's player leaves in the countdown; the host ends the race with it.
        r.game->m_bClockRunning = true;
        r.game->m_fRaceClock = -4.0f;
        while (r.game->m_fRaceClock < -2.0f)
            r.Frame();
        r.game->SetKartLeft(6, true);
        r.events->OnKartRaceEnd(6, 1);
        r.ai->CompleteRaceResults();
        // A host's results go out through the network first.
        ASSERT_EQ(r.network->iResults, 1);
        // The race's classification: each of its karts once, the leaver behind, nobody else.
        const std::uint8_t* pucOrder = r.network->kResults.m_aucOrder;
        EXPECT_EQ(std::vector<int>(pucOrder, pucOrder + MAX_KARTS), (std::vector<int>{7, 6, 255, 255, 255, 255, 255, 255}));
        // The game flow hands them to the game type, and the menus come back without the leaver.
        GetCurrentGameType()->StoreRaceResults(r.network->kResults);
        pkMenu = std::make_unique<CMenuGame>(*r.game);
    }
    ASSERT_EQ(GetCurrentGame(), pkMenu.get());
    ASSERT_EQ(pkMenu->GetRosterSize(), 1);
    GetCurrentGameType()->ProcessRaceResults();
    // The table the host shows: kart 7 in first place only, the leaver after it.
    const std::uint8_t* pucTable = GetCurrentGameType()->m_pkResults->m_aucOrder;
    EXPECT_EQ(std::vector<int>(pucTable, pucTable + MAX_KARTS), (std::vector<int>{7, 6, 255, 255, 255, 255, 255, 255}));
    EXPECT_EQ(pkMenu->GetDescription()->CurrentCircuit, 2);
}

TEST(CAIDriver, CollisionsWithKartsArePenalisedByTheRules)
{
    OvalRaceOptions o;
    o.iKarts = 3;
    OvalRace r(o);
    r.Load();
    r.physics->scripted[0] = r.physics->scripted[1] = r.physics->scripted[2] = true;
    r.Start(0.0f);
    r.game->m_fRaceClock = 10.0f;
    const float V = FakePhysics::MAX_SPEED;
    struct Case {
        const char* pcName;
        int iDirection;
        float fSpeed, fStrength;
        int iOtherKind;
        bool bOwnWrongWay, bOtherWrongWayFast;
        int iExpected;  // penalties out of 200 draws: 0 none, 1 about a quarter, 2 all
    } akCases[] = {
        {"frontal, fast, hard", 0, 0.6f * V, 25.0f, 1, false, false, 1},
        {"wrong way", 0, 0.6f * V, 25.0f, 1, true, false, 2},
        {"other fast the wrong way", 0, 0.6f * V, 25.0f, 2, false, true, 0},
        {"into a wall", 0, 0.6f * V, 25.0f, 0, false, false, 0},
        {"too slow", 0, 0.4f * V, 25.0f, 1, false, false, 0},
        {"too soft", 0, 0.6f * V, 15.0f, 1, false, false, 0},
        {"from the side", 1, 0.6f * V, 25.0f, 1, false, false, 0},
    };
    for (const Case& c : akCases) {
        CrtSrand(5);
        r.Place(1, 40.0f, 0.0f, c.bOwnWrongWay);
        r.Place(2, 60.0f, 0.0f, c.bOtherWrongWayFast);
        r.Kart(1).fSpeed = c.fSpeed;
        r.Kart(2).fSpeed = 0.6f * V;
        r.physics->Report(*r.game);
        r.ai->FindController(1)->GetPilot().GetFollower().CheckWrongWay();
        r.ai->FindController(2)->GetPilot().GetFollower().CheckWrongWay();
        int iPenalties = 0;
        for (int i = 0; i < 200; ++i) {
            r.Contestant(1)->m_ucPenaltyCount = 0;
            r.game->m_fRaceClock += 5.0f;
            KartCollisionRecord k;
            k.iDirection = c.iDirection;
            k.fStrength = c.fStrength;
            k.iOtherKind = c.iOtherKind;
            k.iOtherOwner = 2;
            r.ai->OnKartCollision(1, k);
            iPenalties += r.Contestant(1)->m_ucPenaltyCount;
        }
        if (c.iExpected == 0)
            EXPECT_EQ(iPenalties, 0) << c.pcName;
        else if (c.iExpected == 2)
            EXPECT_EQ(iPenalties, 200) << c.pcName;
        else
            EXPECT_TRUE(iPenalties > 30 && iPenalties < 75) << c.pcName << ": " << iPenalties;
    }
    // Judged once in 5 s; the second penalty disqualifies.
    r.Place(1, 40.0f, 0.0f, true);
    r.physics->Report(*r.game);
    r.ai->FindController(1)->GetPilot().GetFollower().CheckWrongWay();
    r.Contestant(1)->m_ucPenaltyCount = 0;
    KartCollisionRecord k;
    k.fStrength = 25.0f;
    k.iOtherKind = 1;
    k.iOtherOwner = 2;
    r.game->m_fRaceClock += 5.0f;
    r.ai->OnKartCollision(1, k);
    r.game->m_fRaceClock += 4.9f;
    r.ai->OnKartCollision(1, k);
    EXPECT_EQ(r.Contestant(1)->m_ucPenaltyCount, 1);
    r.game->m_fRaceClock += 0.2f;
    r.ai->OnKartCollision(1, k);
    EXPECT_EQ(r.pilots->Count(1, CAIDriver::STATUS_DISQUALIFIED), 1);
    EXPECT_EQ(GetRaceStatus(r.Contestant(1)), RACE_STATUS_DISQUALIFIED);
    // A softer knock of a computer kart makes its pilot insult the other.
    r.pilots->kActions.clear();
    r.game->m_fRaceClock += 5.0f;
    k.iDirection = 2;
    k.fStrength = 12.0f;
    r.ai->OnKartCollision(2, k);
    EXPECT_EQ(r.pilots->kActions, std::vector<int>{2});
}

TEST(CAIDriver, UnattendedGameTypesGiveTheLocalKartAPilot)
{
    struct Case {
        int iGameType;
        int iKarts;
        float afFactors[3][2];
    } akCases[] = {
        {GAME_MAIN_MENU, 4, {{1.0f, 1.0f}, {1.0f, 0.8f}, {0.5f, 0.6f}}},
        {GAME_BATCH, 1, {{0.5f, 0.7f}, {}, {}}},
    };
    for (const Case& c : akCases) {
        CrtSrand(1);
        OvalRaceOptions o;
        o.iGameType = c.iGameType;
        o.iKarts = c.iKarts;
        o.iLaps = 1;
        o.kLevels = {0.7f, 0.7f, 0.7f, 0.7f};
        OvalRace r(o);
        r.Load();
        EXPECT_EQ(r.ai->GetPilotCount(), c.iKarts) << c.iGameType;
        EXPECT_EQ(r.ai->GetPlayerFollower(), nullptr);
        for (int i = 0; i < std::min(c.iKarts, 3); ++i) {
            EXPECT_FLOAT_EQ(r.Contestant(i)->GetKartFactor1(), c.afFactors[i][0]) << c.iGameType << " slot " << i;
            EXPECT_FLOAT_EQ(r.Contestant(i)->GetKartFactor2(), c.afFactors[i][1]) << c.iGameType << " slot " << i;
        }
        r.Start();
        // The race ends when the local kart finishes under its pilot.
        EXPECT_TRUE(r.RunUntil([&] { return r.events->iResults > 0; }, 120.0f)) << c.iGameType;
    }
}

TEST(CAIDriver, OnlyHundredCcComputerKartsUseTheCarburettorInsideItsWindows)
{
    for (int iCategory : {0, 1}) {
        TempFolder kFolder;
        const std::filesystem::path kOld = std::filesystem::current_path();
        std::filesystem::current_path(kFolder.Path());
        kFolder.Write("IACarburator.txt", "Carburator.Germany.Short.On.1 0\nCarburator.Germany.Short.Off.1 30\n");
        std::filesystem::create_directories("Data/scripts");
        std::filesystem::rename("IACarburator.txt", "Data/scripts/IACarburator.txt");
        {
            OvalRaceOptions o;
            o.iKarts = 2;
            o.iCategory = iCategory;
            OvalRace r(o);
            r.Load();
            EXPECT_EQ(r.Line().m_aaiCarburettor[0][0], 0);
            EXPECT_EQ(r.Line().m_aaiCarburettor[0][1], 30);
            r.ai->SetPlayerAutopilot(true);
            r.Start();
            r.RunUntil([] { return false; }, 20.0f);
            const auto& k = r.pilots->kCarburettor;
            if (iCategory == 0) {
                ASSERT_GE(k.size(), 2u);
                EXPECT_EQ(k[0], std::make_pair(1, true));
                EXPECT_EQ(k[1], std::make_pair(1, false));
            } else {
                EXPECT_TRUE(k.empty());
            }
        }
        std::filesystem::current_path(kOld);
    }
}

TEST(CAIDriver, WithoutARacingLineTheRaceRunsWithoutComputerPilots)
{
    DebugCapture kLog;
    OvalRaceOptions o;
    o.bLine = false;
    OvalRace r(o);
    r.Load();
    EXPECT_FALSE(r.ai->HasLine());
    EXPECT_EQ(r.ai->GetPilotCount(), 0);
    EXPECT_NE(kLog.Text().find("LOAD ERROR"), std::string::npos);
    r.Start();
    r.RunUntil([] { return false; }, 1.0f);
    EXPECT_EQ(r.ai->FindClosestNode(NiVec3(1.0f, 0.0f, 1.0f)), 0);
    r.ai->CompleteRaceResults();
    EXPECT_EQ(r.events->iResults, 1);
}

TEST(CAIDriver, ThePlayersKartIsPutBackOnTheLineBehindAKartStandingThere)
{
    OvalRaceOptions o;
    o.iKarts = 2;
    OvalRace r(o);
    r.Load();
    r.physics->scripted[0] = r.physics->scripted[1] = true;
    r.Place(0, 41.0f, 3.0f);
    r.Place(1, 42.0f, 0.0f);
    r.physics->Report(*r.game);
    r.Start(0.0f);
    r.Frame();
    const int iNode = r.ai->GetPlayerFollower()->GetCurrentNode();
    InputEvent e;
    e.action = CAIDriver::ACTION_BACK_ON_LINE;
    e.state = InputEvent::PRESSED;
    r.events->bDialog = true;
    r.ai->OnInputEvent(&e);
    EXPECT_EQ(r.Kart(0).iHeldNotifies, 0);
    r.events->bDialog = false;
    r.ai->OnInputEvent(&e);
    EXPECT_EQ(r.Kart(0).iHeldNotifies, 1);
    // The kart ahead stands within two kart lengths of the node: one node further back.
    const int iAt = r.ai->GetPlayerFollower()->GetCurrentNode();
    EXPECT_LT(iAt, iNode);
    EXPECT_GT((r.Contestant(1)->m_kFrame.m_kPosition - r.Contestant(0)->m_kFrame.m_kPosition).Length(), 3.2f);
    EXPECT_EQ(r.Contestant(0)->m_kFrame.m_fSpeed, 0.0f);
}

// A computer kart closing on a slower one where the line brakes for a bend keeps the line's
// brake while it makes its pass: a pass at full throttle there took karts into the bend far
// above its speed and into the outer barrier.
TEST(CAIDriver, AComputerKartPassingWhereTheLineBrakesKeepsTheBrake)
{
    OvalRaceOptions o;
    o.iKarts = 2;
    OvalRace r(o);
    r.Load();
    for (CRacingLineNode& k : r.Line().m_kNodes) {
        k.m_fThrottle = -0.5f;
        k.m_fIdealSpeed = 10.0f;
    }
    const int P = 1;
    r.Place(0, 14.0f);
    r.Place(P, 5.0f);
    r.Start(0.0f);
    r.physics->scripted.erase(P);
    r.Kart(P).fSpeed = 16.0f;
    r.Kart(0).fSpeed = 10.0f;
    float s = 14.0f, fHighest = -1.0f;
    for (int i = 0; i < 90 && r.Kart(P).fSpeed > 11.0f; ++i) {
        s += 10.0f * OvalRace::DT;
        r.Place(0, s);
        r.Frame();
        if (i > 0) // the pilot's first controls come with the second frame
            fHighest = std::max(fHighest, r.Kart(P).fThrottle);
    }
    EXPECT_LT(fHighest, 0.0f);
    EXPECT_LE(r.Kart(P).fSpeed, 11.0f);
}

// Wheels that slip (the hard-contact flag) make a computer kart lift off at speed (braking
// in the slide spun it round), and pulling away slowly, with its rear wheels spinning, ease
// the throttle to the minimum rule's (braking there, a kart crawled for seconds between brake
// and throttle).
TEST(CAIDriver, AComputerKartWhoseWheelsSlipLiftsOffAtSpeedAndEasesTheThrottlePullingAway)
{
    struct Case {
        float fSpeed;
        bool bLifts;
    };
    for (const Case c : {Case{3.0f, false}, Case{CAIBehaviour::MIN_THROTTLE_SPEED - 1.0f, false},
                         Case{CAIBehaviour::MIN_THROTTLE_SPEED + 4.0f, true}}) {
        OvalRaceOptions o;
        o.iKarts = 2;
        OvalRace r(o);
        r.Load();
        const int P = 1;
        r.Place(0, 150.0f);
        r.Place(P, 20.0f);
        r.Start(0.0f);
        r.Kart(P).fSpeed = c.fSpeed;
        // Past the start, when slips begin to count.
        r.RunUntil([] { return false; }, CAIDriver::HARD_CONTACT_AFTER_START + 0.5f);
        KartWheelContactRecord kSlip;
        kSlip.fSlip = CAIDriver::HARD_CONTACT_SLIP + 0.2f;
        kSlip.iWheel = 2;
        float fLowest = 1.0f, fHighest = -1.0f;
        for (int i = 0; i < 20; ++i) {
            r.ai->OnKartSkid(P, kSlip);
            r.Frame();
            if (i > 0) {
                fLowest = std::min(fLowest, r.Kart(P).fThrottle);
                fHighest = std::max(fHighest, r.Kart(P).fThrottle);
            }
        }
        if (c.bLifts) {
            EXPECT_EQ(fLowest, 0.0f) << c.fSpeed << " m/s";
            EXPECT_EQ(fHighest, 0.0f) << c.fSpeed << " m/s";
        } else {
            EXPECT_GT(fLowest, 0.0f) << c.fSpeed << " m/s";
            EXPECT_LE(fHighest, CAIBehaviour::MIN_THROTTLE) << c.fSpeed << " m/s";
        }
    }
}

// A computer kart along a border, slowed down or at speed, turns back towards the line as
// hard as the line asks: near a border the pilots steer away from it by a little, and that
// little, put in place of the line's steering, held karts scraping along a barrier round a
// whole sweep (at a crawl, or at 20 m/s once the walls no longer stopped them) while the
// line asked for full lock towards it.
TEST(CAIDriver, AComputerKartAlongABorderTurnsBackToTheLineAsHardAsTheLineAsks)
{
    for (const float fSpeed : {8.0f, 0.7f * FakePhysics::MAX_SPEED})
    for (const float u : {4.3f, -4.3f}) {
        OvalRaceOptions o;
        o.iKarts = 2;
        OvalRace r(o);
        r.Load();
        const int P = 1;
        r.Place(0, 60.0f);
        r.Place(P, 10.0f, u);
        // The nose 15 degrees in towards the border.
        r.Kart(P).fHeading = u > 0.0f ? -0.26f : 0.26f;
        r.physics->Report(*r.game);
        r.Start(0.0f);
        r.physics->scripted.erase(P);
        r.Kart(P).fSpeed = fSpeed;
        float fClosest = r.oval.W;
        r.RunUntil([&] {
            fClosest = std::min(fClosest, r.oval.W - std::fabs(r.oval.Offset(r.Kart(P).kPosition)));
            return false;
        }, 1.0f);
        // Turned away at the little alone, it came within 0.20 m of the border (0.17 m at
        // speed).
        EXPECT_GT(fClosest, 0.22f) << u << " at " << fSpeed << " m/s";
        EXPECT_EQ(r.Kart(P).iWallHits, 0) << u << " at " << fSpeed << " m/s";
    }
}

// A computer kart facing back at speed (after a spin) turns round slowly: it brakes down to
// the speed of full steering and turns there. Pushing on at half throttle, it ran the wrong
// way faster and faster, its wheels turning less the faster it went.
TEST(CAIDriver, AComputerKartFacingBackAtSpeedSlowsDownToTurnRound)
{
    OvalRaceOptions o;
    o.iKarts = 2;
    OvalRace r(o);
    r.Load();
    // The karts' full steering up to 25 km/h, as the game's kart files give it.
    const float fTurnSpeed = 7.0f;
    r.Line().m_fKartFullSteeringSpeed = fTurnSpeed;
    const int P = 1;
    r.Place(0, 150.0f);
    r.Place(P, 60.0f, 0.0f, true);
    r.Start(0.0f);
    r.physics->scripted.erase(P);
    const float fStart = 2.5f * fTurnSpeed;
    r.Kart(P).fSpeed = fStart;
    float fFastest = 0.0f;
    int iPushed = 0;
    bool bTurnedRound = false;
    r.RunUntil([&] {
        const FakeKart& k = r.Kart(P);
        fFastest = std::max(fFastest, k.fSpeed);
        // Facing the wrong way faster than it can turn, it never drives on.
        if (k.Heading().z < 0.0f && k.fSpeed > fTurnSpeed && k.fThrottle > 0.0f)
            ++iPushed;
        // Along the first straight (+z), the line's way.
        bTurnedRound = k.Heading().z > 0.7f;
        return bTurnedRound;
    }, 8.0f);
    EXPECT_LE(fFastest, fStart + 0.1f);
    EXPECT_EQ(iPushed, 0);
    EXPECT_TRUE(bTurnedRound);
}

// A computer kart at speed meets karts standing across the road ahead (a pile-up after a
// spin): it must slow down to them, not run into one at more than half the top speed (a
// collision the race judges as its fault). Steering round alone does not get it through.
TEST(CAIDriver, AComputerKartBrakesForKartsStandingInItsPath)
{
    OvalRaceOptions o;
    o.iKarts = 5;
    OvalRace r(o);
    r.Load();
    const int P = 1;
    const std::vector<std::pair<int, float>> kBlockers = {{0, -4.2f}, {2, -1.4f}, {3, 1.4f}, {4, 4.2f}};
    for (const auto& [iSlot, u] : kBlockers)
        r.Place(iSlot, 50.0f, u);
    r.Place(P, 5.0f);
    r.Start(0.0f);
    r.physics->scripted.erase(P);
    r.Kart(P).fSpeed = 0.9f * FakePhysics::MAX_SPEED;
    r.Kart(P).fThrottle = 1.0f;
    const float L = 1.6f, w = 1.0f;
    float fContactSpeed = 0.0f;
    r.RunUntil([&] {
        const FakeKart& k = r.Kart(P);
        const NiVec3 h = k.Heading(), s(h.z, 0.0f, -h.x);
        for (const auto& kBlocker : kBlockers) {
            const NiVec3 d = r.Kart(kBlocker.first).kPosition - k.kPosition;
            if (std::fabs(d.Dot(h)) < L && std::fabs(d.Dot(s)) < w)
                fContactSpeed = std::max(fContactSpeed, k.fSpeed);
        }
        return false;
    }, 5.0f);
    EXPECT_LT(fContactSpeed, 0.5f * FakePhysics::MAX_SPEED);
    // It slowed down near them, not far back.
    EXPECT_GT(r.Kart(P).kPosition.z, 35.0f);
}

// The table's throttle at a pilot's pace: a braking node brakes only a kart faster than its
// pace's speed at the next node; one already slower (a weaker pilot, a kart slowed by a
// knock) catches up instead of braking on into the bend.
TEST(CAIBehaviour, APilotBrakesOnlyWhenFasterThanItsPaceAtTheNextNode)
{
    struct Case {
        const char* pcName;
        float t, v, fNext, fLevel, fOwn, fExpected;
    };
    const float M = 25.0f;
    const Case akCases[] = {
        // Full throttle: scaled by the pace, plus the catch-up share (pace 0.8 at level 0.5).
        {"full level, slow", 1.0f, 20.0f, 20.0f, 1.0f, 10.0f, 1.0f + 10.0f / M},
        {"half level, slow", 1.0f, 20.0f, 20.0f, 0.5f, 10.0f, 0.8f + 6.0f / M},
        {"half level, above its pace", 1.0f, 20.0f, 20.0f, 0.5f, 18.0f, 0.8f},
        // Braking node, faster than the pace's speed at the next node: the table's brake.
        {"full level, on the plan", -0.5f, 20.0f, 15.0f, 1.0f, 20.0f, -0.5f},
        {"full level, between the nodes' speeds", -0.5f, 20.0f, 15.0f, 1.0f, 17.0f, -0.5f + 3.0f / M},
        {"half level, over its pace", -0.5f, 20.0f, 15.0f, 0.5f, 17.0f, -0.5f},
        // Already no faster than the pace's speed at the next node: no brake.
        {"full level, at the next node's speed", -0.5f, 20.0f, 15.0f, 1.0f, 15.0f, 5.0f / M},
        {"half level, under its pace", -0.5f, 20.0f, 15.0f, 0.5f, 12.0f, 4.0f / M},
        {"half level, lift node", 0.0f, 20.0f, 15.0f, 0.5f, 12.0f, 4.0f / M},
        // Far below its pace's speed (under PULL_AWAY_SHARE of it): full throttle.
        {"full level, pulling away at a braking node", -0.5f, 20.0f, 15.0f, 1.0f, 13.0f, 1.0f},
        {"full level, pulling away at a lift node", 0.0f, 20.0f, 15.0f, 1.0f, 6.0f, 1.0f},
        {"half level, pulling away", -0.5f, 20.0f, 15.0f, 0.5f, 8.0f, 1.0f},
    };
    for (const Case& c : akCases)
        EXPECT_NEAR(CAIBehaviour::PaceThrottle(c.t, c.v, c.fNext, c.fLevel, c.fOwn, M), c.fExpected, 1e-5f)
            << c.pcName;
}

TEST(CAIDriver, RandomGridOrderPutsEveryKartOnePlace)
{
    OvalRaceOptions o;
    o.iKarts = 6;
    OvalRace r(o);
    for (unsigned uSeed : {1u, 2u, 3u}) {
        CrtSrand(uSeed);
        r.ai->RandomizeGridOrder();
        std::set<int> kKarts;
        for (int i = 0; i < 6; ++i)
            kKarts.insert(r.game->GetDescription()->Ranking[i]);
        EXPECT_EQ(kKarts, (std::set<int>{2, 3, 4, 5, 6, 7}));
    }
}

TEST(CAIDriver, AHiddenKartPassesAHiddenKartAheadWhateverTheirLevels)
{
    // Levels two apart would make the passing draw divide by zero; far apart, by a negative.
    for (float fLevel : {2.0f, 7.0f}) {
        CrtSrand(9);
        OvalRaceOptions o;
        o.iKarts = 3;
        o.iLaps = 20;
        o.kLevels = {1.0f, 0.0f, fLevel};
        OvalRace r(o);
        r.Load();
        r.ai->SetPlayerAutopilot(true);
        r.sectors.hidden = [](int) { return true; };
        r.Start();
        // The faster kart (slot 2, behind) catches the slower one nose to tail and, after
        // 10 s hidden, passes it.
        auto Gap = [&] {
            return r.ai->GetRaceProgress(r.game->KartOfSlot(2)) - r.ai->GetRaceProgress(r.game->KartOfSlot(1));
        };
        r.RunUntil([] { return false; }, 1.0f);
        EXPECT_LT(Gap(), 0.0f) << fLevel;
        EXPECT_TRUE(r.RunUntil([&] { return Gap() > 0.0f; }, 90.0f)) << fLevel;
    }
}

TEST(CAIDriver, AHiddenKartDrivesPastAKartThatHasFinishedAndStandsOnTheLine)
{
    // A kart that has finished stops beyond the line (and is withdrawn); a hidden kart behind
    // it in the order must not queue there for good: it would never finish.
    CrtSrand(7);
    OvalRaceOptions o;
    o.iKarts = 3;
    o.iLaps = 1;
    OvalRace r(o);
    r.Load();
    r.ai->SetPlayerAutopilot(true);
    r.sectors.hidden = [](int) { return true; };
    // The player's kart is held far back; slot 1 has finished and stands 2 m past the line.
    r.Place(0, -40.0f);
    r.Place(1, 2.0f);
    r.Start();
    SetRaceStatus(r.Contestant(1), RACE_STATUS_FINISHED);
    EXPECT_TRUE(r.RunUntil([&] { return GetRaceStatus(r.Contestant(2)) == RACE_STATUS_FINISHED; }, 120.0f));
    EXPECT_EQ(r.Contestant(2)->m_ucPenaltyCount, 0);
}
