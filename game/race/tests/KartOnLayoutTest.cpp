// Karts on generated layouts, driven as a new player drives them with the keys: standing on
// the grid, full throttle, taps and full lock of the steering, barriers hit head-on and at
// an angle. The kart stays upright on the track and between its barriers.
#include "game/race/tests/LayoutRace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using layout_race::Extremes;
using layout_race::LayoutRace;
using layout_race::Sample;

namespace {

constexpr float KMH = 1.0f / 3.6f;

// The layouts a new player meets first, in the classes they are raced in.
struct Layout {
    int iSite;
    int iCategory;
};
constexpr Layout LAYOUTS[] = {{9, 0}, {9, 1}, {0, 0}, {0, 1}};

std::string Name(const Layout& c)
{
    return std::string(c.iSite == 9 ? "The Stadium" : "Old Quarry") + " short, " +
           (c.iCategory == 0 ? "100cc" : c.iCategory == 1 ? "125cc" : "250cc");
}

// Runs frames until the race clock passes fUntil, calling fn with the last sample before
// each; the extremes of the frames run.
Extremes Drive(LayoutRace& r, float fUntil, const std::function<void(const Sample&)>& fn = {})
{
    Extremes e;
    Sample s = r.Measure();
    const NiVec3 kStart = s.kPosition;
    while (r.Clock() < fUntil) {
        if (fn)
            fn(s);
        s = r.Frame();
        e.Add(s, kStart);
    }
    return e;
}

// The start (arc length) of the layout's longest straight run of road.
float LongestStraight(const LayoutRace& r)
{
    const std::vector<CrossSection>& S = r.Layout().m_kSections;
    const size_t n = S.size();
    size_t iFirst = 0, iBest = 0, iBestRun = 0, iRun = 0;
    for (size_t i = 0; i < 2 * n; ++i) {
        if (std::fabs(S[i % n].k) < 0.004f) {
            if (iRun++ == 0)
                iFirst = i % n;
            if (iRun > iBestRun && iRun <= n) {
                iBestRun = iRun;
                iBest = iFirst;
            }
        } else {
            iRun = 0;
        }
    }
    return S[iBest].s;
}

// Holds a key from one time of the race clock to another.
struct Press {
    uint8_t ucAction;
    float fFrom, fTo;
};

// Presses and releases the keys of a timed list as the clock passes their times.
std::function<void(const Sample&)> Keys(LayoutRace& r, std::vector<Press> kPresses)
{
    auto spDown = std::make_shared<std::vector<int>>(kPresses.size(), 0);
    return [&r, kPresses, spDown](const Sample& s) {
        for (size_t i = 0; i < kPresses.size(); ++i) {
            int& iState = (*spDown)[i];
            if (iState == 0 && s.t >= kPresses[i].fFrom) {
                r.Key(kPresses[i].ucAction, true);
                iState = 1;
            } else if (iState == 1 && s.t >= kPresses[i].fTo) {
                r.Key(kPresses[i].ucAction, false);
                iState = 2;
            }
        }
    };
}

// What a new player's kart must do whatever the keys: stay upright, on the track between
// its barriers and never more than 1 m above it.
void ExpectOnTheTrack(const Extremes& e, const std::string& kWhat)
{
    EXPECT_LT(e.fMaxRoll, 45.0f) << kWhat << ": " << e.Text();
    EXPECT_LT(e.fMaxHeight, 1.0f) << kWhat << ": " << e.Text();
    EXPECT_FALSE(e.bLeftTrack) << kWhat << ": " << e.Text();
}

// Kart 0's body meeting a barrier, as the physics reports its contacts: the track's walls are
// objects of their own kind, apart from kerbs and other karts.
struct BarrierContacts : IPhysicsEventSink {
    bool bMet = false;
    void OnKartCollision(int iSlot, const SKartBodyCollision& r) override
    {
        bMet = bMet || (iSlot == 0 && r.iOtherKind == SURFACE_BORDERS);
    }
    void OnKartSkid(int, const SKartWheelContact&) override {}
    void OnKartBumper(int, const SKartWheelContact&) override {}
    void OnKartWheelEffect(int, float) override {}
};

// Whether a wheel of kart 0 (a ball, standing out beside the body) touches a wall now: a wall
// within its radius and the world's collision tolerance across the ground. The physics makes
// no record of a wheel's contact with a barrier.
bool WheelAtBarrier(LayoutRace& r)
{
    const std::vector<const KitObject*> kWalls(r.Physics().GetTrack().GetWalls().begin(),
                                               r.Physics().GetTrack().GetWalls().end());
    const float fTolerance = r.Physics().GetWorld()->GetDesc().fCollisionTolerance;
    for (int w = 0; w < 4; ++w) {
        const KitObject& kWheel = *r.Kart()->GetWheel(w);
        for (int i = 0; i < 16; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / 16.0f;
            KitRay kRay;
            kRay.kStart = kWheel.GetPose().position;
            kRay.kDirection = {std::cos(a), 0.0f, std::sin(a)};
            kRay.fLength = kWheel.GetShape()->GetSize().x + fTolerance;
            r.Physics().GetWorld()->CastRays(&kRay, 1, kWalls, {});
            if (kRay.bHit)
                return true;
        }
    }
    return false;
}

constexpr uint8_t UP = InputEvent::ACTION_ACCELERATE;
constexpr uint8_t LEFT = InputEvent::ACTION_STEER_PLUS;
constexpr uint8_t RIGHT = InputEvent::ACTION_STEER_MINUS;

} // namespace

TEST(KartOnLayout, StandsOnTheGridWithoutAKey)
{
    for (const Layout& c : LAYOUTS) {
        LayoutRace r(c.iSite, false, c.iCategory);
        ASSERT_EQ(r.Error(), "") << Name(c);
        r.StartCountdown();
        const Extremes e = Drive(r, 15.0f);
        EXPECT_LT(e.fMaxSpeed, 2.0f * KMH) << Name(c) << ": " << e.Text();
        EXPECT_LT(e.fMaxMove, 0.5f) << Name(c) << ": " << e.Text();
    }
}

// Full throttle from the green light with Left held a second from 2.5 s (into the barrier
// on the layouts' first straight); a 0.4 s tap of Right at 60 km/h on the longest straight;
// full lock for 2 s at top speed there.
TEST(KartOnLayout, ThrottleAndSteeringKeepItUprightOnTheTrack)
{
    for (const Layout& c : LAYOUTS) {
        {
            LayoutRace r(c.iSite, false, c.iCategory);
            ASSERT_EQ(r.Error(), "") << Name(c);
            r.StartCountdown();
            Drive(r, 0.0f);
            const Extremes e = Drive(r, 30.0f, Keys(r, {{UP, 0.0f, 30.0f}, {LEFT, 2.5f, 3.5f}}));
            ExpectOnTheTrack(e, Name(c) + ", throttle with Left from 2.5 s");
        }
        {
            LayoutRace r(c.iSite, false, c.iCategory);
            r.Run0();
            r.PlaceKart(LongestStraight(r), 0.0f, 0.0f, 60.0f * KMH);
            const Extremes e = Drive(r, 6.0f, Keys(r, {{UP, 0.0f, 6.0f}, {RIGHT, 0.0f, 0.4f}}));
            ExpectOnTheTrack(e, Name(c) + ", Right tapped at 60 km/h");
        }
        {
            LayoutRace r(c.iSite, false, c.iCategory);
            r.Run0();
            r.PlaceKart(LongestStraight(r), 0.0f, 0.0f, r.Kart()->GetMaxSpeed());
            const Extremes e = Drive(r, 4.0f, Keys(r, {{UP, 0.0f, 4.0f}, {LEFT, 0.0f, 2.0f}}));
            ExpectOnTheTrack(e, Name(c) + ", full lock at top speed");
        }
    }
}

// Into a barrier at 90% of the class speed with the throttle held, head-on and at 30
// degrees, on either side of the longest straight: the kart reaches the barrier (its body or
// a wheel touches it) and stays upright on the track.
TEST(KartOnLayout, HitsABarrierAndStaysUprightOnTheTrack)
{
    for (const Layout& c : LAYOUTS) {
        for (float fDegrees : {90.0f, -90.0f, 30.0f, -30.0f}) {
            LayoutRace r(c.iSite, false, c.iCategory);
            ASSERT_EQ(r.Error(), "") << Name(c);
            BarrierContacts kContacts;
            r.Physics().SetLinker(&kContacts);
            r.Run0();
            r.PlaceKart(LongestStraight(r), 0.0f, fDegrees / layout_race::DEG,
                        0.9f * r.Kart()->GetMaxSpeed());
            bool bWheelMet = false;
            const auto kKeys = Keys(r, {{UP, 0.0f, 4.0f}});
            const Extremes e = Drive(r, 4.0f, [&](const Sample& s) {
                kKeys(s);
                bWheelMet = bWheelMet || WheelAtBarrier(r);
            });
            const std::string kWhat = Name(c) + ", into the barrier at " + std::to_string(int(fDegrees)) + " degrees";
            EXPECT_TRUE(kContacts.bMet || bWheelMet) << kWhat << ": the barrier was not reached; " << e.Text();
            ExpectOnTheTrack(e, kWhat);
        }
    }
}

// Running wide along a barrier at a shallow angle with the throttle held: the kart slides
// along it and keeps at least half its pace; the barrier neither drags it to a stop nor
// turns its nose in.
TEST(KartOnLayout, RubsAlongABarrierWithoutBeingDraggedToAStop)
{
    for (const Layout& c : LAYOUTS) {
        for (const float fSide : {1.0f, -1.0f}) {
            LayoutRace r(c.iSite, false, c.iCategory);
            ASSERT_EQ(r.Error(), "") << Name(c);
            r.Run0();
            const float fStart = 0.6f * r.Kart()->GetMaxSpeed();
            r.PlaceKart(LongestStraight(r), fSide * (r.Barrier() - 1.0f), fSide * 8.0f / layout_race::DEG, fStart);
            float fSlowest = fStart;
            Drive(r, 3.0f, [&](const Sample& s) {
                r.Key(UP, true);
                if (s.t > 0.5f)
                    fSlowest = std::min(fSlowest, s.fSpeed);
            });
            EXPECT_GT(fSlowest, 0.5f * fStart) << Name(c) << (fSide > 0.0f ? ", left" : ", right") << " barrier";
        }
    }
}

// Kart 0 at full throttle into a kart standing on the longest straight, from behind or into
// its side, square or off centre: neither climbs onto the other nor tips over.
TEST(KartOnLayout, RunsIntoAStandingKartWithoutClimbingOrTippingIt)
{
    for (const Layout& c : {LAYOUTS[0], LAYOUTS[3]}) {
        for (const float fYaw : {0.0f, 45.0f, 90.0f}) {
            for (const float fOffset : {0.0f, 0.6f}) {
                LayoutRace r(c.iSite, false, c.iCategory, 2);
                ASSERT_EQ(r.Error(), "") << Name(c);
                r.Run0();
                const float s = LongestStraight(r);
                r.PlaceKart(s + 20.0f, 0.0f, fYaw / layout_race::DEG, 0.0f, 1);
                r.PlaceKart(s, fOffset, 0.0f, 0.7f * r.Kart()->GetMaxSpeed());
                const KitVec3 kStood = r.Kart(1)->GetBody()->GetPose().position;
                float fTilt = 0.0f, fPushed = 0.0f;
                Drive(r, 3.0f, [&](const Sample&) {
                    r.Key(UP, true);
                    for (int i = 0; i < 2; ++i) {
                        const KitVec3 u = r.Kart(i)->GetBody()->ToWorldDirection({0.0f, 1.0f, 0.0f});
                        fTilt = std::max(fTilt, std::acos(std::clamp(u.y, -1.0f, 1.0f)) * layout_race::DEG);
                    }
                    const KitVec3 p = r.Kart(1)->GetBody()->GetPose().position;
                    fPushed = std::max(fPushed, std::hypot(p.x - kStood.x, p.z - kStood.z));
                });
                const std::string kName = Name(c) + ", into a kart turned " + std::to_string(int(fYaw)) +
                                          " degrees, " + std::to_string(fOffset) + " m off centre";
                EXPECT_GT(fPushed, 1.0f) << kName;  // they met
                EXPECT_LT(fTilt, 30.0f) << kName;
            }
        }
    }
}

// A computer kart put back onto the line is held 0.3 m up for 1.5 s, passing through other
// karts meanwhile; a kart standing (or arriving) where it is held must not end up under it
// when the hold lets go: the two drive off on the road, neither one on top of the other.
TEST(KartOnLayout, AKartHeldAfterAResetOverAnotherDoesNotLandOnIt)
{
    const Layout c = LAYOUTS[0];
    for (const float fArrival : {0.0f, 8.0f}) {
        LayoutRace r(c.iSite, false, c.iCategory, 2);
        ASSERT_EQ(r.Error(), "") << Name(c);
        r.Run0();
        const float s = LongestStraight(r);
        // Kart 0 stands (or runs in at fArrival m/s to be there) where kart 1 is held.
        r.PlaceKart(s + 15.0f - fArrival * CKartPhysics::HOLD_AFTER_RESET, 0.0f, 0.0f, fArrival);
        r.PlaceKart(s + 15.5f, 0.0f, 0.0f, 0.0f, 1);
        CReplayFrame kFrame;
        const KitPose kPose = r.Kart(1)->GetBody()->GetPose();
        kFrame.m_kPosition = {kPose.position.x, kPose.position.y - 0.3f, kPose.position.z};
        kFrame.m_kRotation = NiQuat(kPose.rotation.w, kPose.rotation.x, kPose.rotation.y, kPose.rotation.z);
        r.Kart(1)->Reset(kFrame, true);
        const KitVec3 kHeld = r.Kart(1)->GetBody()->GetPose().position;
        float fHighest = -1e9f;
        Drive(r, 5.0f, [&](const Sample&) {
            // Kart 0 drives on once kart 1 has been let go.
            if (r.Clock() > CKartPhysics::HOLD_AFTER_RESET + 0.2f)
                r.Key(UP, true);
            const InputEvent e = JoystickDirection(InputEvent::ACTION_ACCELERATE, 0, 1, 1.0f);
            r.Kart(1)->OnInputEvent(&e);
            if (r.Clock() < CKartPhysics::HOLD_AFTER_RESET + 0.3f)
                return;
            const KitVec3 a = r.Kart(0)->GetBody()->GetPose().position;
            const KitVec3 b = r.Kart(1)->GetBody()->GetPose().position;
            if (std::hypot(a.x - b.x, a.z - b.z) < 2.0f)
                fHighest = std::max(fHighest, std::fabs(a.y - b.y));
        });
        const KitVec3 b = r.Kart(1)->GetBody()->GetPose().position;
        const std::string kName = fArrival > 0.0f ? "a kart arriving" : "a kart standing";
        EXPECT_LT(fHighest, 0.15f) << kName << ": one body stood that far above the other";
        EXPECT_GT(std::hypot(b.x - kHeld.x, b.z - kHeld.z), 10.0f) << kName << ": the held kart did not drive off";
    }
}

// Back from the verge onto the road across a corner's kerb, inside or outside the corner,
// at the throttle: the wheels roll over the kerb; it does not stop the kart dead (with an
// outer edge 6 cm over the verge it did at 60 degrees, or threw the kart back).
TEST(KartOnLayout, AKartComingBackFromTheVergeRollsOverTheKerb)
{
    for (const Layout& c : {LAYOUTS[0], LAYOUTS[3]}) {
        for (const float fSide : {1.0f, -1.0f}) {
            for (const float fDegrees : {35.0f, 60.0f}) {
                for (const float fStart : {3.0f, 8.0f}) {
                    LayoutRace r(c.iSite, false, c.iCategory);
                    ASSERT_EQ(r.Error(), "") << Name(c);
                    r.Run0();
                    // The middle of the first kerbed corner.
                    const std::vector<CrossSection>& S = r.Layout().m_kSections;
                    const float fKerb = r.Params().m_fKerbCurvature;
                    size_t iFirst = 0;
                    while (iFirst < S.size() && std::fabs(S[iFirst].k) >= fKerb)
                        ++iFirst;
                    while (iFirst < S.size() && std::fabs(S[iFirst].k) < fKerb)
                        ++iFirst;
                    ASSERT_LT(iFirst, S.size()) << Name(c);
                    size_t iLast = iFirst;
                    while (iLast + 1 < S.size() && std::fabs(S[iLast + 1].k) >= fKerb)
                        ++iLast;
                    const float W = r.Params().m_fWidth * 0.5f;
                    // On the verge 3 m beyond the road's edge, turned towards the road.
                    r.PlaceKart(S[(iFirst + iLast) / 2].s, fSide * (W + 3.0f), -fSide * fDegrees / layout_race::DEG,
                                fStart);
                    float fSlowest = 1e9f;
                    bool bOnRoad = false;
                    Drive(r, 4.0f, [&](const Sample& s) {
                        r.Key(UP, true);
                        if (s.t > 0.2f && !bOnRoad)
                            fSlowest = std::min(fSlowest, s.fSpeed);
                        bOnRoad = bOnRoad || std::fabs(s.fOffset) < W - 1.0f;
                    });
                    const std::string kName = Name(c) + (fSide > 0.0f ? ", +n side, " : ", -n side, ") +
                                              std::to_string(int(fDegrees)) + " degrees at " +
                                              std::to_string(int(fStart)) + " m/s";
                    EXPECT_TRUE(bOnRoad) << kName;
                    EXPECT_GT(fSlowest, 0.8f * fStart) << kName;
                }
            }
        }
    }
}
