// The player's kart's trace: its CSV, the bounds of a drivable kart, standing still on the
// grid, the return onto the racing line, and the track geometry the rows are measured with.
#include "game/program/tools/KartTrace.h"

#include "game/career/CReplayFrame.h"
#include "game/race/CRacingLine.h"
#include "platform/physkit/KitWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Rows of a kart standing on the grid, 0.1 s apart from the countdown to fEnd; the row
// nearest to fAt changed.
template <typename Change>
KartTrace StandingTrace(float fEnd, float fAt, Change kChange)
{
    KartTrace kTrace;
    for (float t = KartTrace::COUNTDOWN_START; t <= fEnd + 1e-3f; t += KartTrace::INTERVAL) {
        KartTraceRow r;
        r.fTime = t;
        if (std::fabs(t - fAt) < 0.5f * KartTrace::INTERVAL)
            kChange(r);
        kTrace.AddRow(r);
    }
    return kTrace;
}

KartTrace StandingTrace(float fEnd)
{
    return StandingTrace(fEnd, fEnd + 1.0f, [](KartTraceRow&) {});
}

// A square ring on the ground: the outer border 100 m wide, the inner one 80 m, the line
// between them.
CRacingLine& SquareRing(CRacingLine& kLine)
{
    auto Square = [](float h) {
        return std::vector<NiVec3>{{-h, 0.0f, -h}, {h, 0.0f, -h}, {h, 0.0f, h}, {-h, 0.0f, h}};
    };
    kLine.m_kFirstBorder = Square(40.0f);
    kLine.m_kSecondBorder = Square(50.0f);
    kLine.SetNodePositions(Square(45.0f));
    return kLine;
}

TEST(KartTrace, TheCsvHasTheHeaderAndOneLinePerRow)
{
    KartTrace kTrace;
    KartTraceRow r;
    r.fTime = -5.0f;
    kTrace.AddRow(r);
    r = {};
    r.fTime = 12.34f;
    r.fSpeedKmh = 71.26f;
    r.iDialKmh = 92;
    r.fRollDeg = -3.04f;
    r.fPitchDeg = 1.5f;
    r.fHeight = 0.021f;
    r.bOnTrack = false;
    r.bWrongWay = true;
    r.iResets = 2;
    r.iLap = 1;
    kTrace.AddRow(r);
    const std::filesystem::path kPath = std::filesystem::temp_directory_path() / "kart-trace-test.csv";
    std::string kError;
    ASSERT_TRUE(kTrace.Write(kPath.string(), kError)) << kError;
    std::ifstream kFile(kPath);
    std::stringstream kText;
    kText << kFile.rdbuf();
    std::filesystem::remove(kPath);
    EXPECT_EQ("t,speed_kmh,dial_kmh,roll_deg,pitch_deg,height_m,on_track,wrong_way,resets,lap\n"
              "-5.00,0.0,0,0.0,0.0,0.00,1,0,0,0\n"
              "12.34,71.3,92,-3.0,1.5,0.02,0,1,2,1\n",
              kText.str());
    EXPECT_FALSE(kTrace.Write("/nonexistent-folder/trace.csv", kError));
    EXPECT_FALSE(kError.empty());
}

TEST(KartTrace, WithoutTheHudTheDialShowsTheKartsSpeedByClass)
{
    // The frame as the physics writes it, its speed field twice the forward speed; the dial
    // shows the speed in km/h times the class's factor (1.3, 1.35, 1.45), truncated, and a
    // kart driving backwards its absolute value.
    struct Case {
        float fMetresPerSecond;
        int iClass;
        int iShown;
    };
    const Case aCases[] = {{20.0f, 0, 93}, {20.0f, 1, 97}, {20.0f, 2, 104}, {-10.0f, 1, 48}, {0.0f, 2, 0}};
    for (const Case& c : aCases) {
        CReplayFrame f;
        f.m_fSpeed = c.fMetresPerSecond / FRAME_SPEED_TO_MPS;
        EXPECT_EQ(c.iShown, KartTrace::DialWithoutHud(f, c.iClass)) << c.fMetresPerSecond << " m/s, class " << c.iClass;
    }
}

TEST(KartTrace, TheBoundsHoldOnEveryRowUntilTheKartsRaceEnded)
{
    struct Case {
        const char* pcWhat;
        KartTraceRow kRow;
        bool bKept;
    };
    auto Row = [](auto kChange) {
        KartTraceRow r;
        r.fTime = 3.0f;
        kChange(r);
        return r;
    };
    const Case aCases[] = {
        {"level", Row([](KartTraceRow&) {}), true},
        {"rolled 59", Row([](KartTraceRow& r) { r.fRollDeg = -59.0f; }), true},
        {"rolled 61", Row([](KartTraceRow& r) { r.fRollDeg = 61.0f; }), false},
        {"on its roof", Row([](KartTraceRow& r) { r.fRollDeg = 180.0f; }), false},
        {"nose down", Row([](KartTraceRow& r) { r.fPitchDeg = -60.0f; }), false},
        {"a metre up", Row([](KartTraceRow& r) { r.fHeight = 1.0f; }), true},
        {"in the air", Row([](KartTraceRow& r) { r.fHeight = 1.01f; }), false},
        {"nothing below", Row([](KartTraceRow& r) { r.fHeight = KartTrace::NO_GROUND; }), false},
        {"off the track", Row([](KartTraceRow& r) { r.bOnTrack = false; }), false},
        {"two resets", Row([](KartTraceRow& r) { r.iResets = 2; }), true},
        {"three resets", Row([](KartTraceRow& r) { r.iResets = 3; }), false},
        {"not a number", Row([](KartTraceRow& r) { r.fRollDeg = std::nanf(""); }), false},
        {"after the finish", Row([](KartTraceRow& r) { r.bRacing = false; r.fRollDeg = 180.0f; }), true},
    };
    for (const Case& c : aCases) {
        KartTrace kTrace = StandingTrace(2.0f);
        kTrace.AddRow(c.kRow);
        std::string kWhy;
        EXPECT_EQ(c.bKept, kTrace.CheckBounds(KartTrace::Bounds(), kWhy)) << c.pcWhat << ": " << kWhy;
        if (!c.bKept) {
            EXPECT_NE(std::string::npos, kWhy.find("3.00 s")) << c.pcWhat << ": " << kWhy;
        }
    }
    // Upright: roll and pitch under 45 degrees, no wheel more than 0.1 m under the track.
    struct UprightCase {
        const char* pcWhat;
        KartTraceRow kRow;
        bool bKept;
        const char* pcWhy;
    };
    const UprightCase aUpright[] = {
        {"rolled 44", Row([](KartTraceRow& r) { r.fRollDeg = -44.0f; }), true, ""},
        {"rolled 45", Row([](KartTraceRow& r) { r.fRollDeg = 45.0f; }), false, "roll"},
        {"nose up 44", Row([](KartTraceRow& r) { r.fPitchDeg = 44.0f; }), true, ""},
        {"nose down 46", Row([](KartTraceRow& r) { r.fPitchDeg = -46.0f; }), false, "pitch"},
        {"a wheel 0.1 m under", Row([](KartTraceRow& r) { r.fHeight = -0.1f; }), true, ""},
        {"a wheel 0.11 m under", Row([](KartTraceRow& r) { r.fHeight = -0.11f; }), false, "0.11 m under"},
        {"a wheel 0.6 m under", Row([](KartTraceRow& r) { r.fHeight = -0.6f; }), false, "0.60 m under"},
        {"a metre up", Row([](KartTraceRow& r) { r.fHeight = 1.01f; }), false, "above"},
        {"off the track", Row([](KartTraceRow& r) { r.bOnTrack = false; }), false, "off the track"},
        {"nine resets", Row([](KartTraceRow& r) { r.iResets = 9; }), true, ""},
    };
    for (const UprightCase& c : aUpright) {
        KartTrace kTrace = StandingTrace(2.0f);
        kTrace.AddRow(c.kRow);
        std::string kWhy;
        EXPECT_EQ(c.bKept, kTrace.CheckBounds(KartTrace::UprightBounds(), kWhy)) << c.pcWhat << ": " << kWhy;
        EXPECT_NE(std::string::npos, kWhy.find(c.pcWhy)) << c.pcWhat << ": " << kWhy;
    }
    // A negative bound is not checked; tighter bounds are.
    KartTrace kTrace = StandingTrace(2.0f);
    kTrace.AddRow(Row([](KartTraceRow& r) { r.fRollDeg = 50.0f; r.fPitchDeg = 80.0f; r.iResets = 9; }));
    KartTrace::Bounds kUpright;
    kUpright.fRollDeg = 45.0f;
    kUpright.fPitchDeg = -1.0f;
    kUpright.iResets = -1;
    std::string kWhy;
    EXPECT_FALSE(kTrace.CheckBounds(kUpright, kWhy));
    kUpright.fRollDeg = -1.0f;
    EXPECT_TRUE(kTrace.CheckBounds(kUpright, kWhy)) << kWhy;
    EXPECT_FALSE(KartTrace().CheckBounds(KartTrace::Bounds(), kWhy));
}

TEST(KartTrace, StandingStillMeansSlowAndWithinHalfAMetreUntilTheTimeGiven)
{
    std::string kWhy;
    EXPECT_TRUE(StandingTrace(15.0f).CheckStandingStill(15.0f, kWhy)) << kWhy;
    EXPECT_FALSE(StandingTrace(10.0f).CheckStandingStill(15.0f, kWhy));
    struct Case {
        const char* pcWhat;
        float fSpeedKmh;
        NiVec3 kMoved;
        bool bStill;
    };
    const Case aCases[] = {
        {"creeping 1.9 km/h", 1.9f, {}, true},
        {"rolling 2 km/h", 2.0f, {}, false},
        {"backwards 2.5 km/h", -2.5f, {}, false},
        {"0.4 m along", 0.0f, {0.0f, 0.0f, 0.4f}, true},
        {"0.5 m along", 0.0f, {0.0f, 0.0f, 0.5f}, false},
        {"0.6 m down", 0.0f, {0.0f, -0.6f, 0.0f}, false},
    };
    for (const Case& c : aCases) {
        const KartTrace kTrace = StandingTrace(15.0f, 14.0f, [&c](KartTraceRow& r) {
            r.fSpeedKmh = c.fSpeedKmh;
            r.kPosition = c.kMoved;
        });
        EXPECT_EQ(c.bStill, kTrace.CheckStandingStill(15.0f, kWhy)) << c.pcWhat << ": " << kWhy;
    }
    // Moving after the time checked does not count.
    KartTrace kTrace = StandingTrace(15.0f);
    KartTraceRow r;
    r.fTime = 15.5f;
    r.fSpeedKmh = 30.0f;
    kTrace.AddRow(r);
    EXPECT_TRUE(kTrace.CheckStandingStill(15.0f, kWhy)) << kWhy;
}

TEST(KartTrace, BackOnTheTrackNeedsTheStandingFlagThenTheLineWithinASecond)
{
    // The kart on its roof off the line until the key at 10 s, with the HUD flag of a kart
    // standing still; then (from fBackAt) reset onto the line.
    auto Trace = [](int iFlag, float fBackAt, float fLineDistance) {
        KartTrace kTrace;
        for (float t = 0.0f; t < 12.0f; t += KartTrace::INTERVAL) {
            KartTraceRow r;
            r.fTime = t;
            const bool bBack = t >= fBackAt;
            r.fRollDeg = bBack ? 2.0f : 178.0f;
            r.iResets = bBack ? 1 : 0;
            r.fLineDistance = bBack ? fLineDistance : 4.0f;
            r.iFlag = t > 8.0f && t < 10.0f ? iFlag : 0;
            kTrace.AddRow(r);
        }
        return kTrace;
    };
    std::string kWhy;
    EXPECT_TRUE(Trace(3, 10.2f, 0.3f).CheckBackOnTrack(10.0f, kWhy)) << kWhy;
    EXPECT_TRUE(Trace(3, 10.95f, 0.3f).CheckBackOnTrack(10.0f, kWhy)) << kWhy;
    EXPECT_FALSE(Trace(0, 10.2f, 0.3f).CheckBackOnTrack(10.0f, kWhy));
    EXPECT_NE(std::string::npos, kWhy.find("flag")) << kWhy;
    EXPECT_FALSE(Trace(3, 11.2f, 0.3f).CheckBackOnTrack(10.0f, kWhy));
    EXPECT_FALSE(Trace(3, 10.2f, 1.5f).CheckBackOnTrack(10.0f, kWhy));
    EXPECT_FALSE(Trace(3, 10.2f, 0.3f).CheckBackOnTrack(0.0f, kWhy));
    // A kart that had not stood still long enough for the report needs no flag: moving until
    // 6 s, or the key before 5.5 s of race.
    KartTrace kMoving = Trace(0, 10.2f, 0.3f);
    KartTrace kMoved;
    for (KartTraceRow r : kMoving.GetRows()) {
        r.fSpeedKmh = r.fTime < 6.0f ? 10.0f : 0.0f;
        kMoved.AddRow(r);
    }
    EXPECT_TRUE(kMoved.CheckBackOnTrack(10.0f, kWhy)) << kWhy;
    EXPECT_TRUE(Trace(0, 5.2f, 0.3f).CheckBackOnTrack(5.0f, kWhy)) << kWhy;
}

TEST(KartTrace, TheTrackIsMeasuredStraightDownAndAWheelUnderItReadsNegative)
{
    // The track's mesh 10 m wide along z; a strip beside it out to the barrier at x = 8, 5 cm
    // lower; a kerb over the strip from x = 5 to 6, 4 cm over the road.
    KitWorld kWorld;
    KitMaterial kMaterial("ground", 1.0f, 0.0f);
    auto Quad = [&](float x0, float x1, float y) {
        KitSurfaceBuilder kBuilder;
        kBuilder.AddTriangle({x0, y, -50.0f}, {x0, y, 50.0f}, {x1, y, 50.0f});
        kBuilder.AddTriangle({x0, y, -50.0f}, {x1, y, 50.0f}, {x1, y, -50.0f});
        return static_cast<const KitObject*>(kWorld.CreateFixedObject("quad", kBuilder.Compile(), {}, &kMaterial));
    };
    const std::vector<const KitObject*> kTrack{Quad(-5.0f, 5.0f, 0.0f)};
    const std::vector<const KitObject*> kOther{Quad(5.0f, 8.0f, -0.05f), Quad(5.0f, 6.0f, 0.04f)};
    struct Case {
        const char* pcWhat;
        NiVec3 kPoint;
        bool bFound;
        float fDistance;
    };
    const Case aCases[] = {
        {"over the road", {0.0f, 0.3f, 0.0f}, true, 0.3f},
        {"in the road", {0.0f, -0.05f, 0.0f}, true, -0.05f},
        {"a metre under the road", {0.0f, -1.0f, 0.0f}, true, -1.0f},
        {"over the kerb", {5.5f, 0.1f, 0.0f}, true, 0.06f},
        {"under the kerb", {5.5f, -0.5f, 0.0f}, true, -0.54f},
        {"over the strip", {7.0f, 0.2f, 0.0f}, true, 0.25f},
        {"under the strip", {7.0f, -0.75f, 0.0f}, true, -0.7f},
        {"beyond the barrier", {9.0f, 0.2f, 0.0f}, false, 0.0f},
        {"far under the road", {0.0f, -3.0f, 0.0f}, false, 0.0f},
    };
    for (const Case& c : aCases) {
        float fDistance = 0.0f;
        NiVec3 kNormal;
        EXPECT_EQ(c.bFound, KartTrace::DistanceToTrack(kWorld, kTrack, kOther, c.kPoint, fDistance, &kNormal))
            << c.pcWhat;
        if (c.bFound) {
            EXPECT_NEAR(c.fDistance, fDistance, 1e-3f) << c.pcWhat;
            EXPECT_NEAR(1.0f, std::fabs(kNormal.y), 1e-3f) << c.pcWhat;
        }
    }
}

TEST(KartTrace, OnTheTrackIsBetweenTheBordersAndTheLineIsMeasuredOnTheGround)
{
    CRacingLine kLine;
    SquareRing(kLine);
    struct Case {
        NiVec3 kPoint;
        bool bOnTrack;
        float fLineDistance;
    };
    const Case aCases[] = {
        {{45.0f, 0.0f, 0.0f}, true, 0.0f},   {{42.0f, 3.0f, 10.0f}, true, 3.0f},
        {{0.0f, 0.0f, -49.0f}, true, 4.0f},  {{0.0f, 0.0f, 0.0f}, false, 45.0f},
        {{39.0f, 0.0f, 0.0f}, false, 6.0f},  {{51.0f, -2.0f, 0.0f}, false, 6.0f},
        {{60.0f, 0.0f, 60.0f}, false, std::sqrt(2.0f * 15.0f * 15.0f)},
    };
    for (const Case& c : aCases) {
        EXPECT_EQ(c.bOnTrack, IsBetweenBorders(kLine, c.kPoint)) << c.kPoint.x << " " << c.kPoint.z;
        EXPECT_NEAR(c.fLineDistance, DistanceToRacingLine(kLine, c.kPoint), 1e-3f) << c.kPoint.x << " " << c.kPoint.z;
    }
    // Without borders nothing is off the track.
    kLine.m_kSecondBorder.clear();
    EXPECT_TRUE(IsBetweenBorders(kLine, NiVec3(0.0f, 0.0f, 0.0f)));
}

}  // namespace
