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

// Every follower starts from node 0 and finds its kart's node by its walk along the line
// in the countdown. A kart on the grid behind the line starts at lap -1, one beyond it at
// lap 0: each then has the race's laps to drive from its first crossing of the line.
TEST(CAIDriver, FollowersStartFromNodeZeroAndWalkToTheirKartsOnTheGrid)
{
    for (float fGridStart : {6.0f, -20.0f}) {
        OvalRaceOptions o;
        o.fGridStart = fGridStart;
        OvalRace r(o);
        r.Load();
        const int iLap = fGridStart > 0.0f ? -1 : 0;
        for (int iSlot = 0; iSlot < o.iKarts; ++iSlot) {
            const CTrackFollower* pk = r.Line().GetKartEntry(iSlot)->pkFollower;
            ASSERT_TRUE(pk);
            EXPECT_EQ(pk->GetCurrentNode(), 0) << fGridStart << " m, slot " << iSlot;
            EXPECT_EQ(r.Contestant(iSlot)->m_iLapCount, iLap) << fGridStart << " m, slot " << iSlot;
        }
        r.Start();
        for (int iSlot = 0; iSlot < o.iKarts; ++iSlot) {
            const CTrackFollower* pk = r.Line().GetKartEntry(iSlot)->pkFollower;
            EXPECT_EQ(pk->GetCurrentNode(), r.Line().FindClosestNode(pk->GetFrontPoint()))
                << fGridStart << " m, slot " << iSlot;
            EXPECT_EQ(r.Contestant(iSlot)->m_iLapCount, iLap) << fGridStart << " m, slot " << iSlot;
        }
    }
}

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

// A computer kart that turning back does not free (its nose against a barrier, creeping
// round at full lock, locked nose to nose with another kart, scraping slowly along a barrier
// with its wheels slipping, creeping along, on its side): it keeps turning back and,
// standing, reports it. The main menu's race puts a kart back onto the line once it has
// stood (0.8 m/s or less: faster, its stuck timer starts again every frame) while that
// timer, counting twice there, passed 5 s. In other races a kart is put back only once
// below 2 m/s for 10 s, stuck for good: turning back frees no kart at a barrier or against
// another on our physics.
TEST(CAIDriver, AStuckComputerKartTurnsBackAndIsPutBackOnTheLineInTheMenusRaceOrOnceStuckForGood)
{
    struct Case {
        const char* pcName;
        float fSpeed;      // held by the test
        float u;           // lateral place 20 m along the first straight
        float fTurn;       // heading from the line's way (radians)
        float fRoll;       // radians about its forward axis
        bool bNoseToNose;  // kart 2 facing it 1.2 m ahead
        bool bSlipping;
        bool bMenuReset;   // put back in the main menu's race
    };
    const Case akCases[] = {
        {"pinned at a barrier", 0.0f, -(5.0f - 0.5f), 0.5f * PI, 0.0f, false, false, true},
        {"creeping round at a barrier", 1.0f, -(5.0f - 0.5f), 0.75f * PI, 0.0f, false, false, false},
        {"locked nose to nose", 0.0f, 1.0f, 0.0f, 0.0f, true, false, true},
        {"scraping along a barrier, slipping", 6.0f, -(5.0f - 0.6f), 0.0f, 0.0f, false, true, false},
        {"creeping along", 1.5f, 0.0f, 0.0f, 0.0f, false, false, false},
        {"sliding on its side", 3.0f, 2.0f, 0.0f, 0.5f * PI, false, false, false},
        {"on its roof, standing", 0.0f, 2.0f, 0.0f, PI, false, false, true},
    };
    const float T = CAIPilot::STUCK_FOR_GOOD_SECONDS;
    for (const Case& c : akCases) {
        for (const int iGameType : {GAME_ARCADE_SINGLE, GAME_MAIN_MENU}) {
            const bool bMenu = iGameType == GAME_MAIN_MENU;
            const std::string kName = std::string(c.pcName) + (bMenu ? ", main menu" : ", single race");
            OvalRaceOptions o;
            o.iKarts = 3;
            o.iGameType = iGameType;
            OvalRace r(o);
            r.Load();
            const int P = 1;
            r.Place(0, 150.0f);
            r.Place(2, c.bNoseToNose ? 21.2f : 100.0f, c.u, c.bNoseToNose);
            r.Place(P, 20.0f, c.u);
            r.Kart(P).fHeading += c.fTurn;
            r.Kart(P).fRoll = c.fRoll;
            r.Kart(P).fSpeed = c.fSpeed;
            r.physics->Report(*r.game);
            r.Start(0.0f);
            // Slips count from the start.
            r.Line().m_fRaceStartTime = -10.0f;
            KartWheelContactRecord kSlip;
            kSlip.fSlip = CAIDriver::HARD_CONTACT_SLIP + 0.2f;
            kSlip.iWheel = 2;
            auto Run = [&](float fSeconds) {
                r.RunUntil([&] {
                    if (c.bSlipping)
                        r.ai->OnKartSkid(P, kSlip);
                    return false;
                }, fSeconds);
            };
            Run(T - 0.2f);
            EXPECT_EQ(r.Kart(P).iHeldNotifies > 0, bMenu && c.bMenuReset) << kName;
            if (!bMenu && c.fSpeed <= CAIPilot::STUCK_SPEED) {
                // Standing: reported, and turning back at full lock with throttle 0.9.
                EXPECT_GT(r.pilots->Count(P, CAIDriver::STATUS_STANDING), 0) << kName;
                const InputEvent& e = r.Kart(P).kEvents.back();
                EXPECT_EQ(std::fabs(e.axisX), 1.0f) << kName;
                EXPECT_FLOAT_EQ(e.axisY, CAIPilot::RECOVERY_THROTTLE) << kName;
            }
            Run(0.5f);
            const bool bStuckForGood = !bMenu && c.fSpeed < CAIPilot::MENU_RESET_SPEED;
            EXPECT_EQ(r.Kart(P).iHeldNotifies > 0, (bMenu && c.bMenuReset) || bStuckForGood) << kName;
            if (bStuckForGood) {
                EXPECT_LT(std::fabs(r.oval.Offset(r.Kart(P).kPosition)), 1.0f) << kName;
            }
        }
    }
}

// A kart put back onto the line (here by the physics' frame check) is not placed into
// another: the player's kart stands on the line where kart 1 would be put back (the order's
// kart ahead alone, which never names the player, let the two bodies overlap).
TEST(CAIDriver, AKartPutBackOnTheLineIsNotPlacedIntoThePlayersKart)
{
    OvalRaceOptions o;
    o.iKarts = 2;
    OvalRace r(o);
    r.Load();
    r.Place(0, 20.0f);
    r.Place(1, 20.0f, -(r.oval.W - 0.5f));
    r.Kart(1).fHeading = 0.5f * PI;
    r.physics->Report(*r.game);
    r.Start(0.0f);
    r.Frame();
    ASSERT_TRUE(r.ai->FindController(1)->GetPilot().GetFollower().ResetOntoLine());
    ASSERT_EQ(r.Kart(1).iHeldNotifies, 1);
    const float fGap = (r.Kart(1).kPosition - r.Kart(0).kPosition).Length();
    EXPECT_GT(fGap, r.Line().m_kKartBox.z * 2.0f) << "put back " << fGap << " m from the player's kart";
    EXPECT_LT(std::fabs(r.oval.Offset(r.Kart(1).kPosition)), 1.0f);
}

TEST(CAIDriver, HiddenKartsMoveAlongTheLineAtHalfTheirIdealSpeedAndComeBackWhenSeen)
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
    // Half the ideal speed (the kart's top speed without tables), less the skill handicap
    // of a weaker pilot (0.4 x (1 - 0.5)); never below 1 m/s.
    const float fSpeed1 = r.ai->FindController(1)->GetPilot().GetFollower().GetHiddenSpeed();
    const float fSpeed2 = r.ai->FindController(2)->GetPilot().GetFollower().GetHiddenSpeed();
    r.RunUntil([] { return false; }, 30.0f);
    EXPECT_NEAR(r.ai->FindController(1)->GetPilot().GetFollower().GetHiddenSpeed(), 0.5f * 20.0f, 0.3f);
    EXPECT_NEAR(r.ai->FindController(2)->GetPilot().GetFollower().GetHiddenSpeed(), 0.5f * 20.0f * 0.8f, 0.3f);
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

namespace {

// Loads and starts the race with kart 0 on its autopilot and every sector unseen while
// rbHidden is true, and runs it for three seconds.
void StartWithSectorsUnseenWhile(OvalRace& r, bool& rbHidden)
{
    r.Load();
    r.ai->SetPlayerAutopilot(true);
    r.sectors.hidden = [&rbHidden](int) { return rbHidden; };
    r.Start();
    r.RunUntil([] { return false; }, 3.0f);
}

}  // namespace

// Out of sight a kart moves at its hidden speed, while its frame keeps the speed it was
// hidden with (half its frame value): the other karts perceive that speed, and the kart
// seen again gets it back from the physics, whatever its hidden speed has become.
TEST(CAIDriver, AHiddenKartsFrameKeepsTheSpeedItWasHiddenWith)
{
    CrtSrand(3);
    OvalRaceOptions o;
    o.iKarts = 2;
    OvalRace r(o);
    bool bHidden = false;
    StartWithSectorsUnseenWhile(r, bHidden);
    const float fFrameSpeed = r.Contestant(1)->m_kFrame.m_fSpeed;
    ASSERT_GT(KartSpeed(r.Contestant(1)->m_kFrame), 10.0f);
    bHidden = true;
    r.Frame();
    ASSERT_TRUE(r.Kart(1).IsFrozen());
    const CTrackFollower& kFollower = r.ai->FindController(1)->GetPilot().GetFollower();
    const float fHiddenWith = kFollower.GetHiddenSpeed();
    EXPECT_FLOAT_EQ(r.Contestant(1)->m_kFrame.m_fSpeed, 0.5f * fFrameSpeed);
    r.RunUntil([] { return false; }, 5.0f);
    ASSERT_GT(std::fabs(kFollower.GetHiddenSpeed() - fHiddenWith), 0.5f);
    EXPECT_FLOAT_EQ(r.Contestant(1)->m_kFrame.m_fSpeed, 0.5f * fFrameSpeed);
    // Seen again, placed on the physics at that speed (then one frame of the plain
    // physics, which changes a speed by at most 15 m/s²).
    bHidden = false;
    r.Frame();
    ASSERT_FALSE(r.Kart(1).IsFrozen());
    EXPECT_NEAR(r.Kart(1).fSpeed, 0.25f * fFrameSpeed, 15.0f * OvalRace::DT + 1e-3f);
}

// A computer kart is hidden in the frame its sector leaves the camera's view, starting at
// the speed it had; seen again, it is placed back on the physics at once, and hidden again
// the next time its sector is unseen, however briefly.
TEST(CAIDriver, AKartIsHiddenAsSoonAsItsSectorIsUnseenAndKeepsItsSpeed)
{
    CrtSrand(3);
    OvalRaceOptions o;
    o.iKarts = 2;
    OvalRace r(o);
    bool bHidden = false;
    StartWithSectorsUnseenWhile(r, bHidden);
    EXPECT_EQ(r.Kart(1).iNotifies, 0);
    const float fSpeed = KartSpeed(r.Contestant(1)->m_kFrame);
    ASSERT_GT(fSpeed, 10.0f);
    bHidden = true;
    r.Frame();
    EXPECT_TRUE(r.Kart(1).IsFrozen());
    EXPECT_NEAR(r.ai->FindController(1)->GetPilot().GetFollower().GetHiddenSpeed(), fSpeed, 0.5f);
    // Seen again: back on the physics at once; unseen again, hidden once its pilot has
    // looked round again (the frame after it chose its behaviour anew).
    for (int i = 0; i < 3; ++i) {
        bHidden = false;
        r.Frame();
        EXPECT_FALSE(r.Kart(1).IsFrozen()) << i;
        EXPECT_EQ(r.Kart(1).iNotifies, i + 1);
        bHidden = true;
        EXPECT_TRUE(r.RunUntil([&] { return r.Kart(1).IsFrozen(); }, 3.0f * OvalRace::DT)) << i;
    }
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

namespace {

// One situation of a computer kart (slot 1) for its line-following behaviour's first step,
// on the oval of 20 m/s karts (box 1 x 1.6 m): its place, heading, held speed and flags, the
// nodes' tables, and another kart (slot 2) held ahead or behind.
struct Situation {
    const char* pcName;
    float s = 30.0f;           // along the line (the first straight runs from 0 to 80 m)
    float u = 0.0f;            // to the side (the oval's road is 10 m wide)
    float fTurn = 0.0f;        // heading from the line's way (radians)
    float fSpeed = 12.0f;
    float fThrottle = 0.5f;    // every node's table
    float fIdeal = 16.0f;
    float fLevel = 1.0f;       // KartFactor2
    bool bHardContact = false;
    bool bBend = false;        // every node classed as a medium bend
    float fOther = -1.0f;      // the other kart this far ahead along the line (< 0: none)
    float fOtherSpeed = 0.0f;
};

// The controls of the kart's first step (steering, throttle), and its heading sines, border
// distances and node classes when it took them.
struct FirstStep {
    float fSteering = 0.0f, fThrottle = 0.0f;
    float fLine = 0.0f, fLook = 0.0f, d1 = 0.0f, d2 = 0.0f;
};

FirstStep TakeFirstStep(const Situation& c)
{
    OvalRaceOptions o;
    o.iKarts = 3;
    o.kLevels = {1.0f, c.fLevel, 1.0f};
    OvalRace r(o);
    r.Load();
    for (CRacingLineNode& k : r.Line().m_kNodes) {
        k.m_fThrottle = c.fThrottle;
        k.m_fIdealSpeed = c.fIdeal;
        if (c.bBend)
            k.m_aiCurveClass[0] = k.m_aiCurveClass[1] = k.m_aiCurveClass[2] = 2;
    }
    const int P = 1;
    r.Place(0, 150.0f);
    r.Place(2, c.fOther >= 0.0f ? c.s + c.fOther : 100.0f);
    r.Kart(2).fSpeed = c.fOtherSpeed;
    r.Place(P, c.s, c.u);
    r.Kart(P).fHeading += c.fTurn;
    r.Kart(P).fSpeed = c.fSpeed;
    r.physics->Report(*r.game);
    r.Start(0.0f);
    // The start signal's frame sets the pilot on its line; the next one steps it.
    r.Frame();
    if (c.bHardContact) {
        r.Line().m_fRaceStartTime = -10.0f;
        KartWheelContactRecord kSlip;
        kSlip.fSlip = CAIDriver::HARD_CONTACT_SLIP + 0.2f;
        r.ai->OnKartSkid(P, kSlip);
    }
    r.Frame();
    FirstStep k;
    const InputEvent& e = r.Kart(P).kEvents.back();
    k.fSteering = e.axisX;
    k.fThrottle = e.axisY;
    CTrackFollower& f = r.ai->FindController(P)->GetPilot().GetFollower();
    f.GetHeadingSines(k.fLine, k.fLook, 2);
    k.d1 = f.GetFirstBorderDistance();
    k.d2 = f.GetSecondBorderDistance();
    return k;
}

}  // namespace

// The line-following behaviour's throttle and steering, from the first step of a kart in
// each situation (the previous steering 0): the tables' throttle at the pilot's level with
// the catch-up share (a braking node kept as it is, also for a kart below its pace), the
// minimum throttle below 8 m/s, the wrong way, a sliding wheel, a border, and passing.
TEST(CAIBehaviour, TheLineFollowingStepDrivesByTheKartsSituation)
{
    // Steering expected from the kart's own terms, or a number.
    enum Steer { ANY, HALF_LINE, HALF_LINE_LOOK, AWAY_FROM_BORDER, FULL_TURN };
    struct Case {
        Situation c;
        float fThrottle;
        Steer eSteer;
    };
    const float M = FakePhysics::MAX_SPEED;
    auto S = [](const char* pcName) {
        Situation c;
        c.pcName = pcName;
        return c;
    };
    std::vector<Case> akCases;
    {
        // The table's throttle less the level's share, plus the share of the top speed the
        // kart lies below the level's ideal speed.
        Situation c = S("on the pace's speed, full level");
        c.fSpeed = 16.0f;
        akCases.push_back({c, 0.5f, HALF_LINE_LOOK});
        c = S("below the pace's speed");
        akCases.push_back({c, 0.5f + 4.0f / M, HALF_LINE_LOOK});
        c = S("half level");
        c.fLevel = 0.5f;
        akCases.push_back({c, 0.4f + (12.8f - 12.0f) / M, ANY});
        c = S("half level, above its pace's speed");
        c.fLevel = 0.5f;
        c.fSpeed = 14.0f;
        akCases.push_back({c, 0.4f, ANY});
        // A braking node brakes whatever the speed; below the ideal speed less so.
        c = S("braking node, on its speed");
        c.fThrottle = -0.5f;
        c.fSpeed = 16.0f;
        akCases.push_back({c, -0.5f, ANY});
        c = S("braking node, below its speed");
        c.fThrottle = -0.5f;
        akCases.push_back({c, -0.5f + 4.0f / M, ANY});
        // Far below the pace's speed: the same rule, no full throttle to pull away.
        c = S("far below the pace's speed");
        c.fThrottle = 0.2f;
        c.fSpeed = 9.0f;
        akCases.push_back({c, 0.2f + 7.0f / M, ANY});
        // Under 0.5 below 8 m/s, without braking: 0.5.
        c = S("braking node, slow");
        c.fThrottle = -0.5f;
        c.fSpeed = 6.0f;
        akCases.push_back({c, CAIBehaviour::MIN_THROTTLE, ANY});
        // The wrong way: half throttle at any speed, turning at full demand.
        c = S("the wrong way at speed");
        c.fTurn = PI + 0.3f;
        c.fSpeed = 15.0f;
        akCases.push_back({c, 0.5f, FULL_TURN});
        c = S("the wrong way, slow");
        c.fTurn = PI - 0.3f;
        c.fSpeed = 3.0f;
        akCases.push_back({c, 0.5f, FULL_TURN});
        // A sliding wheel: the light brake (also slow: braking lifts the minimum throttle),
        // steering by the line.
        c = S("sliding at speed");
        c.bHardContact = true;
        c.fTurn = 0.2f;
        akCases.push_back({c, CAIBehaviour::BRAKE, HALF_LINE});
        c = S("sliding, slow");
        c.bHardContact = true;
        c.fTurn = -0.2f;
        c.fSpeed = 4.0f;
        akCases.push_back({c, CAIBehaviour::BRAKE, HALF_LINE});
        // Within a kart's width of a border: away from it by (prev -/+ 0.3) / 2, whatever the
        // line asks (here more, towards the line; and towards the border).
        for (const float u : {4.4f, -4.4f}) {
            c = S(u > 0.0f ? "by one border" : "by the other border");
            c.u = u;
            akCases.push_back({c, 0.5f + 4.0f / M, AWAY_FROM_BORDER});
            c.pcName = u > 0.0f ? "by one border, heading away from it" : "by the other border, heading away from it";
            c.fTurn = u > 0.0f ? 0.4f : -0.4f;
            akCases.push_back({c, 0.5f + 4.0f / M, AWAY_FROM_BORDER});
        }
        // Closing on a slower kart on a straight: the pass at full throttle, also where the
        // line brakes; the light brake only when the kart ahead is near and a third of the
        // top speed slower.
        c = S("passing");
        c.fSpeed = 15.0f;
        c.fOther = 8.0f;
        c.fOtherSpeed = 5.0f;
        akCases.push_back({c, 1.0f, ANY});
        c.pcName = "passing where the line brakes";
        c.fThrottle = -0.5f;
        akCases.push_back({c, 1.0f, ANY});
        c = S("passing near");
        c.fSpeed = 15.0f;
        c.fOther = 4.0f;
        c.fOtherSpeed = 5.0f;
        akCases.push_back({c, CAIBehaviour::BRAKE, ANY});
        c = S("near a kart standing across the road");
        c.fSpeed = 18.0f;
        c.fOther = 4.0f;
        akCases.push_back({c, CAIBehaviour::BRAKE, ANY});
        c = S("near, less than a third of the top speed faster");
        c.fSpeed = 15.0f;
        c.fOther = 4.0f;
        c.fOtherSpeed = 10.0f;
        akCases.push_back({c, 1.0f, ANY});
        // In a bend only a kart nearly stopped ahead is passed; a slower one is followed.
        c = S("in a bend behind a slower kart");
        c.bBend = true;
        c.fSpeed = 15.0f;
        c.fOther = 8.0f;
        c.fOtherSpeed = 10.0f;
        akCases.push_back({c, 0.5f + 1.0f / M, ANY});
        c.pcName = "in a bend behind a kart nearly stopped";
        c.fOtherSpeed = 3.0f;
        akCases.push_back({c, 1.0f, ANY});
    }
    for (const Case& k : akCases) {
        const FirstStep f = TakeFirstStep(k.c);
        EXPECT_NEAR(f.fThrottle, k.fThrottle, 1e-4f) << k.c.pcName;
        switch (k.eSteer) {
        case HALF_LINE:
            EXPECT_NEAR(f.fSteering, 0.5f * f.fLine, 1e-4f) << k.c.pcName;
            EXPECT_GT(std::fabs(f.fLine), 0.1f) << k.c.pcName;
            break;
        case HALF_LINE_LOOK:
            EXPECT_NEAR(f.fSteering, 0.5f * (f.fLine + f.fLook), 1e-4f) << k.c.pcName;
            break;
        case AWAY_FROM_BORDER:
            ASSERT_TRUE(f.d1 < 1.0f || f.d2 < 1.0f) << k.c.pcName;
            EXPECT_NEAR(f.fSteering, f.d2 < 1.0f ? -0.15f : 0.15f, 1e-4f) << k.c.pcName;
            break;
        case FULL_TURN:
            EXPECT_NEAR(std::fabs(f.fSteering), 0.5f, 1e-4f) << k.c.pcName;
            break;
        case ANY:
            break;
        }
    }
}

// The pilots' choice of behaviour: a timid pilot with a kart 4 m behind it at a similar
// speed makes room at random or follows its line, one with a kart 6 m behind always follows
// its line; any pilot with a kart a lap ahead 5 m behind coasts and moves aside (at 0.5 when
// slower than 8 m/s); a kart out of the race pulls over until it stops, or for 8 s at most.
TEST(CAIBehaviour, PilotsMakeRoomYieldToLappersAndPullOverByTheirRules)
{
    struct Case {
        const char* pcName;
        float fBehind;      // the other kart this far behind on the line
        float fOwnSpeed, fOtherSpeed;
        float fMood;        // KartFactor1 (the oval's pilots have 0.5)
        bool bLapAhead;     // the other kart a lap ahead
        std::set<int> kIds;  // behaviours chosen over 40 s
        float fThrottle;    // the last throttle (< -1: any)
    };
    const Case akCases[] = {
        {"timid, a kart 4 m behind", 4.0f, 12.0f, 13.0f, 0.1f, false,
         {CAIBehaviour::ID_FOLLOW_LINE, CAIBehaviour::ID_MAKE_ROOM}, -2.0f},
        {"timid, a kart 6 m behind", 6.0f, 12.0f, 13.0f, 0.1f, false, {CAIBehaviour::ID_FOLLOW_LINE}, -2.0f},
        {"bold, a kart 4 m behind", 4.0f, 12.0f, 13.0f, 0.9f, false, {CAIBehaviour::ID_FOLLOW_LINE}, -2.0f},
        {"a lapper 5 m behind", 5.0f, 12.0f, 15.0f, 0.9f, true,
         {CAIBehaviour::ID_FOLLOW_LINE, CAIBehaviour::ID_YIELD}, 0.0f},
        {"a lapper 5 m behind, slow", 5.0f, 6.0f, 9.0f, 0.9f, true,
         {CAIBehaviour::ID_FOLLOW_LINE, CAIBehaviour::ID_YIELD}, CAIBehaviour::MIN_THROTTLE},
    };
    for (const Case& c : akCases) {
        CrtSrand(5);
        OvalRaceOptions o;
        o.iKarts = 3;
        OvalRace r(o);
        r.Load();
        const int P = 1;
        r.Place(0, 150.0f);
        r.Place(2, 30.0f - c.fBehind);
        r.Place(P, 30.0f);
        r.Kart(P).fSpeed = c.fOwnSpeed;
        r.Kart(2).fSpeed = c.fOtherSpeed;
        r.Contestant(P)->SetKartFactor1(c.fMood);
        if (c.bLapAhead)
            r.Contestant(2)->m_iLapCount = r.Contestant(P)->m_iLapCount + 1;
        r.physics->Report(*r.game);
        r.Start(0.0f);
        std::set<int> kIds;
        CAIPilot& kPilot = r.ai->FindController(P)->GetPilot();
        r.RunUntil([&] {
            if (kPilot.GetCurrent())
                kIds.insert(kPilot.GetCurrentId());
            return false;
        }, 40.0f);
        EXPECT_EQ(kIds, c.kIds) << c.pcName;
        if (c.fThrottle >= -1.0f) {
            ASSERT_EQ(kPilot.GetCurrentId(), CAIBehaviour::ID_YIELD) << c.pcName;
            EXPECT_FLOAT_EQ(r.Kart(P).kEvents.back().axisY, c.fThrottle) << c.pcName;
        }
    }
    // Out of the race: pulled over until it stops; held at speed, for 8 s.
    for (const bool bHeld : {false, true}) {
        OvalRaceOptions o;
        o.iKarts = 2;
        OvalRace r(o);
        r.Load();
        const int P = 1;
        r.Place(0, 150.0f);
        r.Place(P, 20.0f);
        r.Kart(P).fSpeed = 12.0f;
        r.physics->Report(*r.game);
        r.Start(0.0f);
        if (!bHeld)
            r.physics->scripted.erase(P);
        r.Frame();
        SetRaceStatus(r.Contestant(P), RACE_STATUS_DISQUALIFIED);
        float fDone = -1.0f, t = 0.0f;
        r.RunUntil([&] {
            t += OvalRace::DT;
            if (fDone < 0.0f && r.ai->FindController(P)->GetState() == CAIKartController::STATE_DONE)
                fDone = t;
            return fDone >= 0.0f;
        }, 10.0f);
        if (bHeld) {
            EXPECT_NEAR(fDone, CAIPullOver::GIVE_UP_SECONDS, 0.1f);
        } else {
            EXPECT_GT(fDone, 0.0f);
            EXPECT_LT(fDone, CAIPullOver::GIVE_UP_SECONDS);
            EXPECT_LT(r.Kart(P).fSpeed, CAIPullOver::STOPPED_SPEED);
        }
    }
}

// The collision judgement's draw and the estimates of the results draw from the game's
// generator: a seed set just before gives the draws it gives anywhere.
TEST(CAIDriver, TheCollisionAndResultDrawsComeFromTheGamesGenerator)
{
    OvalRaceOptions o;
    o.iKarts = 3;
    o.iLaps = 1;
    OvalRace r(o);
    CTrackInfo* pkTrack = GetTrackInfo(0);
    float& fReference = pkTrack->AIRefTime[0][0][3];
    const float fOld = fReference;
    fReference = 30.0f;
    r.Load();
    r.physics->scripted[0] = r.physics->scripted[1] = r.physics->scripted[2] = true;
    r.Start(0.0f);
    r.game->m_fRaceClock = 10.0f;
    const float V = FakePhysics::MAX_SPEED;
    r.Place(1, 40.0f);
    r.Place(2, 60.0f);
    r.Kart(1).fSpeed = r.Kart(2).fSpeed = 0.6f * V;
    r.physics->Report(*r.game);
    int iPenalised = 0;
    for (unsigned uSeed = 1; uSeed <= 24; ++uSeed) {
        CrtSrand(uSeed);
        const bool bExpected = CrtRand() % 4 == 0;
        iPenalised += bExpected;
        r.Contestant(1)->m_ucPenaltyCount = 0;
        r.game->m_fRaceClock += 5.0f;
        KartCollisionRecord k;
        k.fStrength = 25.0f;
        k.iOtherKind = 1;
        k.iOtherOwner = 2;
        CrtSrand(uSeed);
        r.ai->OnKartCollision(1, k);
        EXPECT_EQ(r.Contestant(1)->m_ucPenaltyCount, bExpected ? 1 : 0) << "seed " << uSeed;
    }
    ASSERT_GT(iPenalised, 0);
    // The two computer karts stand on the grid: each a whole lap estimated (the reference
    // time with its own draw, then the estimate's), then its top speed, in slot order.
    CrtSrand(17);
    const float F = (1.05f - 0.5f) * 0.25f;
    float afLap[3] = {}, afTop[3] = {};
    for (int iSlot : {1, 2}) {
        const float fLap = r.game->GetCurrentCircuit()->ComputeAIQualifTime(1.0f);
        afLap[iSlot] = fLap * (1.0f + (0.1f + 0.01f * static_cast<float>(CrtRand() % 80)) * F);
        afTop[iSlot] = static_cast<float>(CrtRand() % 100 - 50) * 0.020408163f * 0.7f + V;
    }
    const float fClock = r.game->m_fRaceClock;
    CrtSrand(17);
    r.ai->CompleteRaceResults();
    for (int iSlot : {1, 2}) {
        const int iKart = r.game->KartOfSlot(iSlot);
        EXPECT_NEAR(r.Line().GetFinishTime(iKart), fClock + afLap[iSlot], 1e-3f) << iSlot;
        EXPECT_NEAR(r.Line().m_kLapTimes.m_afTopSpeed[iKart], afTop[iSlot], 1e-4f) << iSlot;
    }
    fReference = fOld;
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
