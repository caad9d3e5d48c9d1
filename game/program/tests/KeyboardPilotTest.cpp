// The keyboard pilot's decisions on a ring of line nodes: keys only from just before the
// start, the speed held under the ideal speeds' braking envelope, steering toward the line,
// and the back-on-the-track key when the kart stands, lies upset or left the track.
#include "game/program/tools/KeyboardPilot.h"

#include "game/career/CReplayFrame.h"
#include "game/race/CRacingLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr float RADIUS = 60.0f;
constexpr int NODES = 72;  // about 5.2 m apart
constexpr float FRAME = 0.05f;

// A circle of nodes round the origin in racing order, the road 10 m wide round it (or as
// far in and out as given), every ideal speed 30 m/s.
void MakeRing(CRacingLine& kLine, float fIn = 5.0f, float fOut = 5.0f)
{
    std::vector<NiVec3> kPoints, kInner, kOuter;
    for (int i = 0; i < NODES; ++i) {
        const float a = 2.0f * 3.14159265f * static_cast<float>(i) / NODES;
        kPoints.emplace_back(RADIUS * std::cos(a), 0.0f, RADIUS * std::sin(a));
        kInner.emplace_back((RADIUS - fIn) * std::cos(a), 0.0f, (RADIUS - fIn) * std::sin(a));
        kOuter.emplace_back((RADIUS + fOut) * std::cos(a), 0.0f, (RADIUS + fOut) * std::sin(a));
    }
    kLine.SetNodePositions(kPoints);
    kLine.m_kFirstBorder = kInner;
    kLine.m_kSecondBorder = kOuter;
    kLine.ComputeBorderDistances();
    for (CRacingLineNode& k : kLine.m_kNodes)
        k.m_fIdealSpeed = 30.0f;
    kLine.m_fKartMaxSpeed = 30.0f;
}

// A kart at node 0 moving along the ring (toward +z) at that speed, moved sideways by fAside
// (along +x), its forward axis turned by fTurn radians about the vertical.
CReplayFrame Kart(float fSpeed, float fAside = 0.0f, float fTurn = 0.0f, bool bUpsideDown = false)
{
    CReplayFrame f;
    f.m_kPosition = NiVec3(RADIUS + fAside, 0.0f, 0.0f);
    const NiVec3 kForward(std::sin(fTurn), 0.0f, std::cos(fTurn));
    const NiVec3 kUp(0.0f, bUpsideDown ? -1.0f : 1.0f, 0.0f);
    NiMat3 m;
    m.SetColumn(0, kUp.Cross(kForward));
    m.SetColumn(1, kUp);
    m.SetColumn(2, kForward);
    f.m_kRotation.FromRotation(m);
    f.m_kVelocity = kForward * fSpeed;
    f.m_fSpeed = 2.0f * fSpeed;
    return f;
}

TEST(KeyboardPilot, PressesNothingBeforeTheStartIsNear)
{
    CRacingLine kLine;
    MakeRing(kLine);
    KeyboardPilot kPilot;
    EXPECT_EQ(KeyboardPilot::Keys(), kPilot.Decide(Kart(0.0f), kLine, -3.0f, FRAME));
    EXPECT_TRUE(kPilot.Decide(Kart(0.0f), kLine, -0.5f, FRAME).bUp);
    // Without a line it presses nothing either.
    EXPECT_EQ(KeyboardPilot::Keys(), KeyboardPilot().Decide(Kart(0.0f), CRacingLine(), 5.0f, FRAME));
}

TEST(KeyboardPilot, HoldsTheSpeedUnderTheIdealSpeedsItCanStillBrakeTo)
{
    CRacingLine kLine;
    MakeRing(kLine);
    // A slow bend 10 nodes (about 52 m) ahead.
    kLine.m_kNodes[10].m_fIdealSpeed = 5.0f;
    struct Case {
        float fSpeed;
        bool bUp, bDown;
    };
    // Braking at 3.5 m/s² from the bend's 4 m/s over its 52 m allows 19.5 m/s here (the
    // bend lies within the braking horizon from 16 m/s on); down only 1.5 m/s above that.
    const Case aCases[] = {{17.0f, true, false}, {20.0f, false, false}, {21.5f, false, true}};
    for (const Case& c : aCases) {
        KeyboardPilot kPilot;
        const KeyboardPilot::Keys k = kPilot.Decide(Kart(c.fSpeed), kLine, 10.0f, FRAME);
        EXPECT_EQ(c.bUp, k.bUp) << c.fSpeed;
        EXPECT_EQ(c.bDown, k.bDown) << c.fSpeed;
        EXPECT_NEAR(19.5f, kPilot.GetTargetSpeed(), 0.3f) << c.fSpeed;
    }
    // Slow, the bend is beyond the braking horizon.
    EXPECT_TRUE(KeyboardPilot().Decide(Kart(10.0f), kLine, 10.0f, FRAME).bUp);
    // Without the bend the kart speeds up to the ideal speed's share.
    kLine.m_kNodes[10].m_fIdealSpeed = 30.0f;
    KeyboardPilot kPilot;
    EXPECT_TRUE(kPilot.Decide(Kart(23.5f), kLine, 10.0f, FRAME).bUp);
    EXPECT_FALSE(kPilot.Decide(Kart(24.5f), kLine, 10.0f, FRAME).bUp);
}

TEST(KeyboardPilot, BrakesInShortPressesSoTheRearWheelsDoNotLock)
{
    CRacingLine kLine;
    MakeRing(kLine);
    // Far too fast for the ring's 22.5 m/s: the brake is wanted all along. The drive model
    // locks the rear wheels once the brake has been full for 0.2 s; full takes 0.2 s.
    for (const float fFrame : {1.0f / 60.0f, 1.0f / 20.0f}) {
        KeyboardPilot kPilot;
        std::vector<bool> kDown;
        for (float t = 2.0f; t < 6.0f; t += fFrame)
            kDown.push_back(kPilot.Decide(Kart(35.0f), kLine, t, fFrame).bDown);
        // The runs of frames with the key down and up (an up run between two presses is a rest).
        float fLongestPress = 0.0f, fShortestRest = 1e9f, fDown = 0.0f;
        for (size_t i = 0, j = 0; i < kDown.size(); i = j) {
            while (j < kDown.size() && kDown[j] == kDown[i])
                ++j;
            const float fRun = static_cast<float>(j - i) * fFrame;
            if (kDown[i]) {
                fLongestPress = std::max(fLongestPress, fRun);
                fDown += fRun;
            } else if (i > 0 && j < kDown.size()) {
                fShortestRest = std::min(fShortestRest, fRun);
            }
        }
        EXPECT_LE(fLongestPress, KeyboardPilot::BRAKE_PRESS_SECONDS + fFrame + 1e-3f) << fFrame;
        EXPECT_GE(fShortestRest, KeyboardPilot::BRAKE_REST_SECONDS - 1e-3f) << fFrame;
        // Still braking most of the time.
        EXPECT_GT(fDown, 0.5f * 4.0f) << fFrame;
    }
}

TEST(KeyboardPilot, DoesNotRunIntoASlowerKartAhead)
{
    CRacingLine kLine;
    MakeRing(kLine);
    // The kart at node 0 goes 20 m/s toward +z; the line's kart box is 1 m wide, 1.6 m long,
    // so the path is 1.5 m to either side and the brakes come on when the gap is no more
    // than closing x 0.3 s + closing² / 8 m/s².
    struct Case {
        const char* pcWhat;
        NiVec3 kAt;        // from the kart
        NiVec3 kVelocity;  // of the other kart
        bool bUp, bDown;
    };
    const Case aCases[] = {
        {"far ahead", {0.0f, 0.0f, 40.0f}, {0.0f, 0.0f, 10.0f}, true, false},
        {"closing slowly: throttle let go", {0.0f, 0.0f, 4.0f}, {0.0f, 0.0f, 17.0f}, false, false},
        {"closing fast, 8 m apart", {0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 10.0f}, false, true},
        {"at the path's edge", {1.4f, 0.0f, 10.0f}, {0.0f, 0.0f, 10.0f}, false, true},
        {"crossing the path", {0.0f, 0.0f, 30.0f}, {15.0f, 0.0f, 0.0f}, false, true},
        {"beside the path", {3.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 10.0f}, true, false},
        {"as fast", {0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 20.0f}, true, false},
        {"behind", {0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 0.0f}, true, false},
    };
    for (const Case& c : aCases) {
        KeyboardPilot kPilot;
        const NiVec3 kPosition = NiVec3(RADIUS, 0.0f, 0.0f) + c.kAt;
        const KeyboardPilot::Keys k = kPilot.Decide(Kart(20.0f), kLine, 10.0f, FRAME, {{kPosition, c.kVelocity}});
        EXPECT_EQ(c.bUp, k.bUp) << c.pcWhat;
        EXPECT_EQ(c.bDown, k.bDown) << c.pcWhat;
    }
}

// While the flag forbids passing (a pass is penalised, two disqualify), a moving kart
// anywhere across the road ahead is followed, and one drawn level with falls back; a kart
// standing or crawling is still passed, and without the flag the path is as narrow as before.
TEST(KeyboardPilot, UnderTheFlagFollowsMovingKartsAcrossTheRoadAndFallsBackFromOneAlongside)
{
    CRacingLine kLine;
    MakeRing(kLine);
    struct Case {
        const char* pcWhat;
        NiVec3 kAt;        // from the kart, which goes 20 m/s toward +z
        NiVec3 kVelocity;  // of the other kart
        bool bFlag;
        bool bUp, bDown;
    };
    const Case aCases[] = {
        {"ahead beside the path", {3.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 10.0f}, true, false, true},
        {"ahead beside the path, no flag", {3.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 10.0f}, false, true, false},
        {"alongside", {2.0f, 0.0f, 0.5f}, {0.0f, 0.0f, 19.5f}, true, false, true},
        {"alongside, no flag", {2.0f, 0.0f, 0.5f}, {0.0f, 0.0f, 19.5f}, false, true, false},
        {"crawling beside the path", {3.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 3.0f}, true, true, false},
        {"across the road", {6.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 10.0f}, true, true, false},
    };
    for (const Case& c : aCases) {
        KeyboardPilot kPilot;
        const NiVec3 kPosition = NiVec3(RADIUS, 0.0f, 0.0f) + c.kAt;
        const KeyboardPilot::Keys k =
            kPilot.Decide(Kart(20.0f), kLine, 10.0f, FRAME, {{kPosition, c.kVelocity}}, c.bFlag);
        EXPECT_EQ(c.bUp, k.bUp) << c.pcWhat;
        EXPECT_EQ(c.bDown, k.bDown) << c.pcWhat;
    }
}

TEST(KeyboardPilot, SteersRoundAKartStandingInItsWayWhereTheTrackLeavesRoom)
{
    // The kart at node 0 goes 10 m/s toward +z; the ring turns toward -x, so the way to its
    // aim ahead cuts inside and the right key is down. Another kart stands 12 m ahead, 1.5 m
    // inside the line: right of that way. It is passed on its left (+x, toward the outer
    // border, with the left key) when the road leaves room there, else on its right.
    struct Case {
        const char* pcWhat;
        float fIn, fOut;  // the road's borders from the line (m)
        float fSpeed;     // of the other kart along the road (m/s)
        bool bLeft;       // the left key pressed (else the right one)
    };
    const Case aCases[] = {
        {"standing: passed on its left", 5.0f, 5.0f, 0.0f, true},
        {"crawling: passed on its left", 5.0f, 5.0f, 3.0f, true},
        {"no room on its left: on its right", 5.0f, 1.2f, 0.0f, false},
        {"moving: followed", 5.0f, 5.0f, 8.0f, false},
        {"no room either side: on along the line", 2.2f, 1.2f, 0.0f, false},
    };
    for (const Case& c : aCases) {
        CRacingLine kLine;
        MakeRing(kLine, c.fIn, c.fOut);
        KeyboardPilot kPilot;
        const KeyboardPilot::Other kOther{NiVec3(RADIUS - 1.5f, 0.0f, 12.0f), NiVec3(0.0f, 0.0f, c.fSpeed)};
        const KeyboardPilot::Keys k = kPilot.Decide(Kart(10.0f), kLine, 10.0f, FRAME, {kOther});
        EXPECT_EQ(c.bLeft, k.bLeft) << c.pcWhat;
        EXPECT_NE(c.bLeft, k.bRight) << c.pcWhat;
    }
}

TEST(KeyboardPilot, SteersBackTowardTheLineWithOneKeyAtATime)
{
    CRacingLine kLine;
    MakeRing(kLine);
    // On the line the ring turns toward -x: one steering key. Off the line to either side the
    // keys are opposite, and a kart already turning the right way keeps its steering.
    const KeyboardPilot::Keys kOnLine = KeyboardPilot().Decide(Kart(15.0f), kLine, 10.0f, FRAME);
    EXPECT_NE(kOnLine.bLeft, kOnLine.bRight);
    const KeyboardPilot::Keys kOutside = KeyboardPilot().Decide(Kart(15.0f, 3.0f), kLine, 10.0f, FRAME);
    const KeyboardPilot::Keys kInside = KeyboardPilot().Decide(Kart(15.0f, -3.0f, -0.6f), kLine, 10.0f, FRAME);
    EXPECT_NE(kOutside.bLeft, kOutside.bRight);
    EXPECT_NE(kInside.bLeft, kInside.bRight);
    EXPECT_NE(kOutside.bLeft, kInside.bLeft);
    CReplayFrame kTurning = Kart(15.0f, 3.0f);
    kTurning.m_fSteering = kOutside.bLeft ? 1.0f : -1.0f;
    const KeyboardPilot::Keys kKept = KeyboardPilot().Decide(kTurning, kLine, 10.0f, FRAME);
    EXPECT_FALSE(kKept.bLeft || kKept.bRight);
}

TEST(KeyboardPilot, SteersForWhereTheSwingTakesTheNoseSoItDoesNotTurnPastTheAim)
{
    CRacingLine kLine;
    MakeRing(kLine);
    // 3 m outside the line at 15 m/s, the aim about 0.34 rad to its right: turned 0.15 rad
    // toward it with the steering at a third of right lock. Swinging toward the aim at 1 rad/s
    // (0.10 rad the frame before), the nose reaches it within the lead: the right key is let
    // go and the left one pressed to catch the swing. Turning no faster, it keeps turning
    // right; swinging away from the aim it turns right harder.
    struct Case {
        const char* pcWhat;
        float fTurnBefore;
        bool bLeft, bRight;
    };
    const Case aCases[] = {
        {"swinging toward the aim", -0.10f, true, false},
        {"not swinging", -0.15f, false, true},
        {"swinging away from the aim", -0.20f, false, true},
    };
    for (const Case& c : aCases) {
        KeyboardPilot kPilot;
        CReplayFrame kBefore = Kart(15.0f, 3.0f, c.fTurnBefore);
        kBefore.m_fSteering = -0.3f;
        kPilot.Decide(kBefore, kLine, 10.0f, FRAME);
        CReplayFrame kNow = Kart(15.0f, 3.0f, -0.15f);
        kNow.m_fSteering = -0.3f;
        const KeyboardPilot::Keys k = kPilot.Decide(kNow, kLine, 10.0f + FRAME, FRAME);
        EXPECT_EQ(c.bLeft, k.bLeft) << c.pcWhat;
        EXPECT_EQ(c.bRight, k.bRight) << c.pcWhat;
    }
}

TEST(KeyboardPilot, AsksToBePutBackWhenStuckUpsetOrOffTheTrackOnceAtATime)
{
    CRacingLine kLine;
    MakeRing(kLine);
    // Another kart 3 m ahead (centre to centre) on the kart's path crawling along it or
    // standing, or crawling beside the path.
    const NiVec3 kCrawl(0.0f, 0.0f, 1.0f);
    const std::vector<KeyboardPilot::Other> kCrawling{{NiVec3(RADIUS, 0.0f, 3.0f), kCrawl}};
    const std::vector<KeyboardPilot::Other> kStanding{{NiVec3(RADIUS, 0.0f, 3.0f), NiVec3()}};
    const std::vector<KeyboardPilot::Other> kBeside{{NiVec3(RADIUS + 3.0f, 0.0f, 3.0f), kCrawl}};
    struct Case {
        const char* pcWhat;
        CReplayFrame kFrame;
        std::vector<KeyboardPilot::Other> kOthers;
        float fFirstBack;  // seconds after 2 s of race clock
    };
    const Case aCases[] = {
        {"standing", Kart(0.0f), {}, KeyboardPilot::STUCK_SECONDS},
        {"on its roof", Kart(5.0f, 0.0f, 0.0f, true), {}, KeyboardPilot::UPSET_SECONDS},
        {"beyond the border", Kart(5.0f, 8.0f), {}, KeyboardPilot::UPSET_SECONDS},
        // Waiting for a kart crawling in the way is not being stuck, until it has had time
        // to go or to be put back itself.
        {"behind a crawling kart", Kart(0.0f), kCrawling, KeyboardPilot::WAIT_SECONDS + KeyboardPilot::STUCK_SECONDS},
        {"behind a standing kart", Kart(0.0f), kStanding, KeyboardPilot::STUCK_SECONDS},
        {"beside a crawling kart", Kart(0.0f), kBeside, KeyboardPilot::STUCK_SECONDS},
    };
    for (const Case& c : aCases) {
        KeyboardPilot kPilot;
        std::vector<float> kBacks;
        for (float t = 2.0f; t < 34.0f; t += FRAME)
            if (kPilot.Decide(c.kFrame, kLine, t, FRAME, c.kOthers).bBack)
                kBacks.push_back(t - 2.0f);
        // The key goes down for one frame, and again only after the kart had time to be
        // held and released.
        ASSERT_GE(kBacks.size(), 2u) << c.pcWhat;
        EXPECT_NEAR(c.fFirstBack, kBacks[0], 2.0f * FRAME) << c.pcWhat;
        EXPECT_GE(kBacks[1] - kBacks[0], KeyboardPilot::BACK_AGAIN_SECONDS - 1e-3f) << c.pcWhat;
    }
    // Driving on the line, never.
    KeyboardPilot kPilot;
    for (float t = 2.0f; t < 8.0f; t += FRAME)
        EXPECT_FALSE(kPilot.Decide(Kart(15.0f), kLine, t, FRAME).bBack);
}

}  // namespace
