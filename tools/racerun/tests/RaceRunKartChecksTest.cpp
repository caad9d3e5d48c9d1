// Kart 0's checks beyond its trace: the pilot check's race bounds, the barrier run's rule
// and its contacts with a barrier told from those with a kerb or a kart.
#include "tools/racerun/RaceRunKartChecks.h"

#include "game/race/SurfaceInfo.h"
#include "platform/physkit/KitWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(RaceRunKartChecks, ThePilotRaceBoundsAndTheSkippedLapBoundNamed)
{
    struct Case {
        const char* pcWhat;
        PilotRaceFigures kFigures;
        bool bPassed;
        const char* pcWhy;   // in the reason when it fails
        bool bNoted;         // the lap bound named as not checked
    };
    const Case aCases[] = {
        {"within both", {30.0f, 25.0f, 141, 141}, true, "", false},
        {"at 1.25 times", {31.25f, 25.0f, 141, 141}, true, "", false},
        {"slower than 1.25 times", {31.3f, 25.0f, 141, 141}, false, "1.25 times", false},
        {"no lap of its own", {0.0f, 25.0f, 141, 141}, false, "1.25 times", false},
        {"top speed 1 km/h apart", {30.0f, 25.0f, 140, 141}, true, "", false},
        {"top speed 2 km/h apart", {30.0f, 25.0f, 143, 141}, false, "within 1 km/h", false},
        {"no computer lap", {30.0f, 0.0f, 141, 141}, true, "", true},
        {"no computer lap, top speed apart", {30.0f, 0.0f, 139, 141}, false, "within 1 km/h", true},
    };
    for (const Case& c : aCases) {
        std::string kWhy, kNote;
        EXPECT_EQ(c.bPassed, CheckPilotRace(c.kFigures, kWhy, kNote)) << c.pcWhat << ": " << kWhy;
        if (!c.bPassed) {
            EXPECT_NE(std::string::npos, kWhy.find(c.pcWhy)) << c.pcWhat << ": " << kWhy;
        }
        EXPECT_EQ(c.bNoted, kNote.find("no computer kart had a timed lap") != std::string::npos)
            << c.pcWhat << ": " << kNote;
    }
}

TEST(RaceRunKartChecks, ABarrierRunPassesOnlyOnABarrierContactAtNinetyPercentOfTopSpeed)
{
    // Frames after the kart is sent at 125 km/h: (body met a barrier, forward speed).
    struct Frame {
        bool bBarrier;
        float fKmh;
    };
    struct Case {
        const char* pcWhat;
        std::vector<Frame> kFrames;
        bool bPassed;
        const char* pcWhy;
    };
    const Case aCases[] = {
        {"met at speed", {{false, 124.0f}, {false, 123.0f}, {true, 120.0f}}, true, ""},
        // The impact's frame may already have slowed it: the frame before counts.
        {"slowed by the impact", {{false, 123.0f}, {true, 40.0f}}, true, ""},
        {"met after slowing", {{false, 124.0f}, {false, 100.0f}, {false, 95.0f}, {true, 90.0f}}, false, "at 95 km/h"},
        // A kerb or another kart leaves no barrier contact, whatever the speed does after it.
        {"a kerb, then half the speed", {{false, 124.0f}, {false, 120.0f}, {false, 55.0f}, {false, 20.0f}}, false,
         "never met"},
        {"never met", {{false, 124.0f}, {false, 124.0f}}, false, "never met"},
        {"met slowly, then fast", {{true, 60.0f}, {false, 60.0f}, {false, 113.0f}, {true, 112.0f}}, true, ""},
    };
    for (const Case& c : aCases) {
        BarrierRun kRun;
        kRun.Start(125.0f);
        for (const Frame& f : c.kFrames)
            kRun.Frame(f.bBarrier, f.fKmh);
        EXPECT_EQ(c.bPassed, kRun.IsHitAtSpeed()) << c.pcWhat;
        if (!c.bPassed) {
            EXPECT_NE(std::string::npos, kRun.Why().find(c.pcWhy)) << c.pcWhat << ": " << kRun.Why();
        }
    }
}

TEST(RaceRunKartChecks, KartZerosBodyMeetingABarrierIsToldFromOtherContacts)
{
    struct Case {
        const char* pcWhat;
        int iSlot;
        int32_t iKind;
        bool bBarrier;
    };
    const Case aCases[] = {
        {"kart 0 and a barrier", 0, SURFACE_BORDERS, true},
        {"kart 0 and another kart's body", 0, SURFACE_BODY, false},
        {"kart 0 and another kart's wheel", 0, SURFACE_WHEEL, false},
        {"kart 0 and a kerb", 0, SURFACE_BUMPERS, false},
        {"kart 3 and a barrier", 3, SURFACE_BORDERS, false},
    };
    for (const Case& c : aCases) {
        BarrierContacts kContacts;
        KartCollisionRecord kRecord;
        kRecord.iOtherKind = c.iKind;
        kContacts.OnKartCollision(c.iSlot, kRecord);
        kContacts.OnKartBumper(0, {});
        EXPECT_EQ(c.bBarrier, kContacts.TakeBodyContact()) << c.pcWhat;
        EXPECT_FALSE(kContacts.TakeBodyContact()) << c.pcWhat << ": taken once";
    }
}

TEST(RaceRunKartChecks, AWheelTouchesABarrierWithinItsRadiusAndTheWorldsTolerance)
{
    // An upright wall along z at x = 0, a metre high, as the track's walls stand; a wheel of
    // radius 0.13 beside it, the world counting objects within 0.01 m as touching.
    KitWorldDesc kDesc;
    kDesc.fCollisionTolerance = 0.01f;
    KitWorld kWorld(kDesc);
    KitSurfaceBuilder kBuilder;
    kBuilder.AddTriangle({0.0f, 0.0f, -5.0f}, {0.0f, 1.0f, -5.0f}, {0.0f, 1.0f, 5.0f});
    kBuilder.AddTriangle({0.0f, 0.0f, -5.0f}, {0.0f, 1.0f, 5.0f}, {0.0f, 0.0f, 5.0f});
    KitMaterial kWall("borders", 0.5f, 0.0f);
    KitObject* pkWall = kWorld.CreateFixedObject("borders", kBuilder.Compile(), {}, &kWall);
    ASSERT_NE(nullptr, pkWall);
    const std::vector<KitObject*> kWalls{pkWall};
    KitBallTemplate kBall;
    kBall.kName = "wheel";
    kBall.fRadius = 0.13f;
    kBall.fMass = 5.0f;
    struct Case {
        const char* pcWhat;
        KitVec3 kCentre;
        bool bTouching;
    };
    const Case aCases[] = {
        {"pressed into it", {-0.10f, 0.3f, 0.0f}, true},
        {"within the tolerance", {-0.135f, 0.3f, 0.0f}, true},
        {"on the far side", {0.12f, 0.3f, 2.0f}, true},
        {"beyond the tolerance", {-0.15f, 0.3f, 0.0f}, false},
        {"past the wall's end", {-0.10f, 0.3f, 5.2f}, false},
        {"over the wall's top", {-0.10f, 1.2f, 0.0f}, false},
    };
    for (const Case& c : aCases) {
        KitObject* pkWheel = kWorld.CreateBall(kBall, c.kCentre);
        ASSERT_NE(nullptr, pkWheel);
        EXPECT_EQ(c.bTouching, BarrierContacts::IsWheelAtBarrier(kWorld, kWalls, *pkWheel)) << c.pcWhat;
        EXPECT_FALSE(BarrierContacts::IsWheelAtBarrier(kWorld, {}, *pkWheel)) << c.pcWhat << ": no walls";
        kWorld.DeleteObject(pkWheel);
    }
}

}  // namespace
