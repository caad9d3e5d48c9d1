// The race HUD's other displays: lap announcements with the fading top row and the race
// position, the speedometer, the mini-map's markers, the countdown and the flags on a
// stepped race clock, and the message rows.
#include "game/gui/CInGameInterface.h"

#include <cmath>

#include "engine/core/NiMat3.h"
#include "game/gui/CColumnList.h"
#include "game/gui/FastFont.h"
#include "game/gui/KartList.h"
#include "game/gui/RaceFlags.h"
#include "game/gui/RaceTrack.h"
#include "game/gui/SpeedoMeter.h"
#include "game/gui/tests/HudTestSupport.h"
#include "game/shell/GlobalScriptManager.h"

namespace {

using hudtest::HudFixture;
using V = std::vector<int>;

class HudRaceTest : public HudFixture {};

TEST_F(HudRaceTest, LapAnnouncementsGiveTheLeadersTimeAndTheGapsOfTheOthers)
{
    m_kSource.karts = 3;
    m_kSource.laps = 9;
    CInGameInterface& kHud = Load();
    KartList* pkList = kHud.GetKartList();
    ASSERT_TRUE(pkList);
    auto Row = [&](int iSlot) {
        return pkList->GetRowText(iSlot, KartList::ROW_POSITION) + " " + pkList->GetRowText(iSlot, KartList::ROW_NAME) +
               " " + pkList->GetRowText(iSlot, KartList::ROW_TIME);
    };
    kHud.OnLapCompleted(0, 1, 41.07f);
    kHud.OnLapCompleted(1, 1, 42.57f);
    EXPECT_EQ(Row(0), "1st Ann 00:41:07");
    EXPECT_EQ(Row(1), "2nd Bob + 00:01.50");
    EXPECT_EQ(pkList->GetRowSlot(0), 0);
    EXPECT_EQ(pkList->GetRowSlot(1), 1);
    EXPECT_FLOAT_EQ(KartList::RowY(1), GetCurrentHudLayout().m_fY0 - 0.05f - 0.025f);

    // Only the top row fades, slowly at first; once it is gone the next row moves up.
    kHud.Update(1.0f);
    EXPECT_NEAR(pkList->GetRowAlpha(0), 1.0f - 1.0f / 7.0f, 1e-6);
    EXPECT_FLOAT_EQ(pkList->GetRowAlpha(1), 1.0f);
    for (int i = 0; i < 20; ++i)
        kHud.Update(0.1f);
    EXPECT_EQ(pkList->GetRowSlot(0), 0);  // 3.0 s: still there
    for (int i = 0; i < 4; ++i)
        kHud.Update(0.1f);
    EXPECT_EQ(pkList->GetRowSlot(0), -1);  // 3.4 s: gone
    EXPECT_FLOAT_EQ(pkList->GetRowAlpha(0), 0.0f);
    EXPECT_EQ(pkList->GetRowSlot(1), 0);

    // Karts behind by laps: one lap, then two.
    kHud.OnLapCompleted(0, 2, 40.0f);
    kHud.OnLapCompleted(2, 1, 45.0f);
    EXPECT_EQ(Row(2), "3rd Cid + 1 lap");
    kHud.OnLapCompleted(0, 3, 40.0f);
    kHud.OnLapCompleted(0, 4, 40.0f);
    kHud.OnLapCompleted(2, 2, 45.0f);
    EXPECT_EQ(Row(2), "2nd Cid + 2 laps");  // Bob is a lap further behind

    // The attract race announces nothing.
    m_kSource.gameType = 7;
    CInGameInterface& kAttract = Load();
    kAttract.OnLapCompleted(0, 1, 41.07f);
    EXPECT_EQ(kAttract.GetKartList()->GetRowSlot(0), -1);
}

TEST_F(HudRaceTest, TheRacePositionFollowsTheRaceOrderAndSingleKartRacesHaveNone)
{
    m_kSource.karts = 3;
    const int aiOrder[8] = {2, 0, 1, 3, 4, 5, 6, 7};
    std::copy(aiOrder, aiOrder + 8, m_kSource.order);
    CInGameInterface& kHud = Load();
    kHud.Update(0.02f);
    EXPECT_EQ(Entries(kHud.GetKartList()->GetPositionGlyphs()), (V{2, -1, 3}));
    // Not in the race order: position 0.
    m_kSource.order[1] = 5;
    kHud.Update(0.02f);
    EXPECT_EQ(Entries(kHud.GetKartList()->GetPositionGlyphs()), (V{0, -1, 3}));

    m_kSource.karts = 1;
    CInGameInterface& kAlone = Load();
    kAlone.OnLapCompleted(0, 1, 30.0f);
    EXPECT_EQ(kAlone.GetKartList()->GetPositionDisplay(), nullptr);
    EXPECT_EQ(kAlone.GetKartList()->GetRowSlot(0), -1);
}

TEST_F(HudRaceTest, ShownSpeedByClassAndUnits)
{
    int iImperial = 0;
    GetGlobalScriptManager()->AddProperty("MeasurementSystem", ScriptBinding::BindInt(&iImperial));
    struct Case {
        float speed;
        int kartClass, imperial, shown;
    } kCases[] = {
        {10.0f, 0, 0, 46}, {10.0f, 1, 0, 48}, {10.0f, 2, 0, 52}, {10.0f, 3, 0, 0},  {-10.0f, 0, 0, 46},
        {10.0f, 0, 1, 29}, {0.0f, 0, 0, 0},   {1000.0f, 0, 0, 999}, {NAN, 0, 0, 0},
    };
    for (const Case& c : kCases) {
        iImperial = c.imperial;
        EXPECT_EQ(SpeedoMeter::ShownSpeed(c.speed, c.kartClass), c.shown) << c.speed << " " << c.kartClass;
    }
    GetGlobalScriptManager()->RemoveProperty("MeasurementSystem");
}

TEST_F(HudRaceTest, SpeedoMeterDigitsGearAndANeedleWithinItsImages)
{
    struct Case {
        int needles;
        bool limits;
        float rpm;
        int needle;
    } kCases[] = {
        {10, true, 5000.0f, 4},   // 5000 / 10000 / 1.0 x 9 = 4.5
        {10, true, 30000.0f, 9},  // held to the last mark
        {4, true, 30000.0f, 3},   // fewer needle images: the last one
        {10, false, 5000.0f, 0},  // no engine-speed limits: the needle rests
    };
    for (const Case& c : kCases) {
        std::string kNumbers = hudtest::NumberFile();
        if (!c.limits)
            kNumbers.replace(kNumbers.find("RPMHack"), 7, "Nothing");
        m_kFolder.Write("data/scripts/ig_script2.txt", kNumbers);
        WriteLayout(hudtest::LayoutScript(7, c.needles));
        m_kSource.karts = 2;
        m_kSource.watched = 0;
        // 20 m/s: the physics writes twice the speed into the pose record.
        m_kSource.frames[0].m_fSpeed = 40.0f;
        m_kSource.frames[0].m_fRpm = -c.rpm;
        CInGameInterface& kHud = Load();
        SpeedoMeter* pkSpeedo = kHud.GetSpeedoMeter();
        ASSERT_TRUE(pkSpeedo);
        kHud.Update(0.02f);
        EXPECT_EQ(pkSpeedo->GetNeedleIndex(), c.needle) << c.needles << " " << c.rpm;
        EXPECT_EQ(Entries(pkSpeedo->GetSpeedGlyphs()), (V{0, 9, 3}));  // 93 km/h
        EXPECT_EQ(Entries(std::vector<NiScreenPolygon*>{pkSpeedo->GetGearGlyph()}), (V{1}));         // 100cc: always 1
    }
    // Another kart watched: a dash for the gear; the next frame reads its state.
    m_kSource.watched = 1;
    m_kSource.frames[1].m_fSpeed = 10.0f;
    m_pkHud->Update(0.02f);
    EXPECT_EQ(Entries(std::vector<NiScreenPolygon*>{m_pkHud->GetSpeedoMeter()->GetGearGlyph()}), (V{11}));
    EXPECT_EQ(m_pkHud->GetSpeedoMeter()->GetShownSpeed(), 23);
}

TEST_F(HudRaceTest, MiniMapMarkersPutTheFirstCornerTopLeftAndTheSecondBottomRight)
{
    SetCorners(0.0f, 0.0f, 100.0f, 100.0f);
    m_kSource.karts = 3;
    m_kSource.frames[0].m_kPosition = NiVec3(0.0f, 5.0f, 0.0f);      // on the first corner
    m_kSource.frames[1].m_kPosition = NiVec3(100.0f, 5.0f, 100.0f);  // on the second
    m_kSource.frames[2].m_kPosition = NiVec3(200.0f, 5.0f, -300.0f); // outside: held on the border
    CInGameInterface& kHud = Load();
    RaceTrack* pkMap = kHud.GetRaceTrack();
    ASSERT_TRUE(pkMap);
    float afRect[4];
    pkMap->GetMapRectangle(afRect);
    EXPECT_FLOAT_EQ(afRect[0], 0.05f);
    EXPECT_FLOAT_EQ(afRect[3], 0.2f);
    kHud.Update(0.02f);
    const float w = RaceTrack::MARKER_WIDTH / 2, h = RaceTrack::MARKER_HEIGHT / 2;
    const float afExpected[3][2] = {{0.05f - w, 0.2f - h}, {0.2f - w, 0.05f - h}, {0.2f - w, 0.05f - h}};
    for (int i = 0; i < 3; ++i) {
        float x = 0, y = 0;
        pkMap->GetMarkerPosition(i, x, y);
        EXPECT_NEAR(x, afExpected[i][0], 1e-6) << i;
        EXPECT_NEAR(y, afExpected[i][1], 1e-6) << i;
    }
    // A hidden marker keeps moving, transparent.
    kHud.SetMapMarkerVisible(1, false);
    EXPECT_FALSE(kHud.IsMapMarkerVisible(1));
    EXPECT_TRUE(kHud.IsMapMarkerVisible(0));
    m_kSource.frames[1].m_kPosition = NiVec3(50.0f, 5.0f, 50.0f);
    kHud.Update(0.02f);
    float x = 0, y = 0;
    pkMap->GetMarkerPosition(1, x, y);
    EXPECT_NEAR(x, 0.125f - w, 1e-6);
}

// The map is the track seen from above: whichever way a kart heads, what lies to its right
// (a camera's right, the third column of its rotation, when the first is its direction
// and the second is up) is drawn to the right of its heading on the map.
TEST_F(HudRaceTest, MiniMapShowsTheTrackFromAboveNotMirrored)
{
    SetCorners(-100.0f, -100.0f, 100.0f, 100.0f);
    m_kSource.karts = 3;
    CInGameInterface& kHud = Load();
    RaceTrack* pkMap = kHud.GetRaceTrack();
    ASSERT_TRUE(pkMap);
    for (const float fDegrees : {0.0f, 30.0f, 90.0f, 135.0f, 180.0f, 250.0f, 300.0f}) {
        NiMat3 kFrame;
        kFrame.MakeRotation(fDegrees * 3.14159265f / 180.0f, NiVec3(0.0f, 1.0f, 0.0f));
        const NiVec3 kAt(10.0f, 0.0f, -20.0f);
        m_kSource.frames[0].m_kPosition = kAt;
        m_kSource.frames[1].m_kPosition = kAt + kFrame.GetColumn(0) * 30.0f;  // ahead
        m_kSource.frames[2].m_kPosition = kAt + kFrame.GetColumn(2) * 30.0f;  // to the right
        kHud.Update(0.02f);
        float afX[3], afY[3];
        for (int i = 0; i < 3; ++i)
            pkMap->GetMarkerPosition(i, afX[i], afY[i]);
        const float fAheadX = afX[1] - afX[0], fAheadY = afY[1] - afY[0];
        const float fRightX = afX[2] - afX[0], fRightY = afY[2] - afY[0];
        // Screen y runs upwards: the right of a heading is a quarter turn clockwise from it.
        EXPECT_LT(fAheadX * fRightY - fAheadY * fRightX, 0.0f) << fDegrees;
    }
    // Heading to the map's top edge (the first corner's z), the right is the right of the map.
    m_kSource.frames[0].m_kPosition = NiVec3(0.0f, 0.0f, 0.0f);
    m_kSource.frames[1].m_kPosition = NiVec3(0.0f, 0.0f, -50.0f);
    m_kSource.frames[2].m_kPosition = NiVec3(0.0f, 0.0f, -50.0f).Cross(NiVec3(0.0f, 1.0f, 0.0f));
    kHud.Update(0.02f);
    float afX[3], afY[3];
    for (int i = 0; i < 3; ++i)
        pkMap->GetMarkerPosition(i, afX[i], afY[i]);
    EXPECT_GT(afY[1], afY[0]);
    EXPECT_GT(afX[2], afX[0]);
    EXPECT_NEAR(afY[2], afY[0], 1e-6);
}

TEST_F(HudRaceTest, TheGhostMarkerWaitsForTheFirstLapAndIsNotHeldOnTheMap)
{
    SetCorners(0.0f, 0.0f, 100.0f, 100.0f);
    m_kSource.replayAllowed = true;
    m_kSource.ghost = true;
    m_kSource.ghostX = 50.0f;
    m_kSource.ghostZ = 25.0f;
    CInGameInterface& kHud = Load();
    RaceTrack* pkMap = kHud.GetRaceTrack();
    ASSERT_EQ(pkMap->GetMarkerCount(), 2);
    kHud.Update(0.02f);
    float x = 0, y = 0;
    pkMap->GetMarkerPosition(1, x, y);
    EXPECT_GT(x, 30.0f);  // 222 map widths away, not held on the map
    kHud.OnLapCompleted(0, 1, 30.0f);
    kHud.Update(0.02f);
    pkMap->GetMarkerPosition(1, x, y);
    EXPECT_NEAR(x, 0.05f + 0.15f * 0.5f - RaceTrack::MARKER_WIDTH / 2, 1e-6);
    EXPECT_NEAR(y, 0.05f + 0.15f * 0.75f - RaceTrack::MARKER_HEIGHT / 2, 1e-6);

    // Several karts with a ghost marker: the marker past the karts stays off the map.
    m_kSource.karts = 3;
    CInGameInterface& kField = Load();
    kField.Update(0.02f);
    ASSERT_EQ(kField.GetRaceTrack()->GetMarkerCount(), 4);
    kField.GetRaceTrack()->GetMarkerPosition(3, x, y);
    EXPECT_GT(x, 30.0f);
}

TEST_F(HudRaceTest, NoMarkersWithoutBothCornersOrWithAZeroExtent)
{
    struct Case {
        bool corners;
        float x2, z2;
    } kCases[] = {{false, 100.0f, 100.0f}, {true, 0.0f, 100.0f}, {true, 100.0f, 0.0f}};
    for (const Case& c : kCases) {
        if (c.corners)
            SetCorners(0.0f, 0.0f, c.x2, c.z2);
        m_kSource.karts = 2;
        m_kSource.replayAllowed = true;  // a ghost marker would not be held on the map
        CInGameInterface& kHud = Load();
        kHud.OnLapCompleted(0, 1, 30.0f);
        kHud.Update(0.02f);
        RaceTrack* pkMap = kHud.GetRaceTrack();
        EXPECT_FALSE(pkMap->AreMarkersVisible());
        for (int i = 0; i < pkMap->GetMarkerCount(); ++i)
            for (int v = 0; v < 4; ++v) {
                const NiVec3& p = pkMap->GetMarker(i)->m_pVertex[v];
                EXPECT_TRUE(p.x == 0.0f && p.y == 0.0f && p.z == 0.0f) << c.x2 << " " << c.z2;
            }
    }
}

TEST_F(HudRaceTest, CountdownTimelineOnASteppedRaceClock)
{
    CInGameInterface& kHud = Load();
    CountDown* pkCount = kHud.GetCountDown();
    ASSERT_TRUE(pkCount);
    m_kSource.clock = -5.0f;
    kHud.StartCountDown(true);
    std::vector<std::pair<float, std::string>> kSeen;
    int iGoFrame = -1;
    int iHiddenFrame = -1;
    for (int i = 0; i < 420; ++i) {
        m_kSource.clock = -5.0f + i / 60.0f;
        kHud.Update(1.0f / 60.0f);
        const std::string& kText = pkCount->GetText();
        if (kSeen.empty() || kSeen.back().second != kText)
            kSeen.emplace_back(m_kSource.clock, kText);
        if (kText == "GO!" && iGoFrame < 0)
            iGoFrame = i;
        if (iGoFrame >= 0 && iHiddenFrame < 0 && !pkCount->IsTextShown())
            iHiddenFrame = i;
    }
    ASSERT_EQ(kSeen.size(), 5u);
    const char* apcTexts[5] = {" ", "3", "2", "1", "GO!"};
    const float afFrom[5] = {-5.0f, -4.5f, -3.0f, -1.5f, 0.0f};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(kSeen[size_t(i)].second, apcTexts[i]);
        EXPECT_NEAR(kSeen[size_t(i)].first, afFrom[i], 1.5f / 60.0f) << apcTexts[i];
    }
    // "GO!" fades by 0.02 a frame and goes after about 50 frames.
    EXPECT_GE(iHiddenFrame - iGoFrame, 50);
    EXPECT_LE(iHiddenFrame - iGoFrame, 52);

    // Stopped, it freezes; started again, it counts from the start.
    m_kSource.clock = -4.0f;
    kHud.StartCountDown(true);
    kHud.Update(0.02f);
    EXPECT_EQ(pkCount->GetText(), "3");
    kHud.StartCountDown(false);
    m_kSource.clock = -2.0f;
    kHud.Update(0.02f);
    EXPECT_EQ(pkCount->GetText(), "3");
}

TEST_F(HudRaceTest, FlagSequencesOnASteppedRaceClock)
{
    struct Step {
        float at;
        int flag;       // shown at that time (0: none)
        int type;       // the flag's type just after
        int state;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } kCases[] = {
        {"standing then penalty alternate, end as standing",
         {{10.0f, 3, 3, 3}, {11.0f, 5, 5, 3}, {11.5f, 0, 5, 3}, {12.5f, 0, 3, 3}, {13.5f, 0, 5, 3},
          {14.5f, 0, 3, 3}, {15.5f, 0, 3, 3}, {16.5f, 0, 0, 0}}},
        {"finished ends the alternation at once", {{10.0f, 3, 3, 3}, {10.5f, 5, 5, 3}, {11.0f, 2, 2, 2}}},
        {"standing holds off other flags", {{10.0f, 3, 3, 3}, {10.5f, 1, 3, 3}, {11.0f, 4, 3, 3}, {12.5f, 1, 1, 1}}},
        {"a flag goes after two seconds", {{10.0f, 6, 6, 6}, {11.9f, 0, 6, 6}, {12.1f, 0, 0, 0}}},
    };
    for (const Case& c : kCases) {
        m_kSource.clock = 0.0f;
        CInGameInterface& kHud = Load();
        Flag* pkFlag = kHud.GetFlag();
        ASSERT_TRUE(pkFlag);
        float fClock = 9.0f;
        for (const Step& s : c.steps) {
            // The clock runs in 0.05 s frames up to the step.
            while (fClock < s.at - 0.001f) {
                fClock += 0.05f;
                m_kSource.clock = fClock;
                kHud.Update(0.05f);
            }
            if (s.flag)
                kHud.ShowFlag(s.flag);
            kHud.Update(0.0f);
            EXPECT_EQ(pkFlag->GetType(), s.type) << c.name << " at " << s.at;
            EXPECT_EQ(kHud.GetFlagState(), s.state) << c.name << " at " << s.at;
            EXPECT_EQ(pkFlag->IsInDrawList(), s.type != 0) << c.name << " at " << s.at;
        }
    }
}

TEST_F(HudRaceTest, FlagsWithoutTheirImageOrDisabledAreNotShown)
{
    WriteLayout(hudtest::LayoutScript(3, 10));
    CInGameInterface& kHud = Load();
    Flag* pkFlag = kHud.GetFlag();
    m_kSource.clock = 10.0f;
    kHud.ShowFlag(6);
    kHud.Update(0.02f);
    EXPECT_EQ(pkFlag->GetType(), 6);
    EXPECT_FALSE(pkFlag->IsInDrawList());
    kHud.ShowFlag(2);
    kHud.Update(0.02f);
    EXPECT_TRUE(pkFlag->IsInDrawList());
    // Disabled: the logic runs, nothing shows.
    kHud.SetVisible(false);
    EXPECT_FALSE(pkFlag->IsInDrawList());
    m_kSource.clock = 13.0f;
    kHud.Update(0.02f);
    kHud.ShowFlag(1);
    kHud.Update(0.02f);
    EXPECT_EQ(pkFlag->GetType(), 1);
    EXPECT_FALSE(pkFlag->IsInDrawList());
}

TEST_F(HudRaceTest, MessageRowsStackAndComeBack)
{
    CInGameInterface& kHud = Load();
    CColumnList* pkList = kHud.GetMessageList();
    auto Rows = [&]() {
        std::vector<std::string> k;
        for (const auto& pkRow : pkList->GetRows())
            k.push_back(pkRow->GetText() + "@" + std::to_string(std::lround(pkRow->GetY() * 1000)));
        return k;
    };
    using S = std::vector<std::string>;
    kHud.AddMessage("A|B|C", 0, 0);
    EXPECT_EQ(Rows(), (S{"A@585", "B@500", "C@415"}));
    kHud.AddMessage("D|E", 0, 1);
    EXPECT_EQ(Rows(), (S{"D@585", "E@500"}));
    kHud.AddMessage("", 0, 0);
    EXPECT_EQ(Rows(), (S{"@500"}));
    kHud.RemoveFirstMessage();
    EXPECT_EQ(Rows(), (S{"D@585", "E@500"}));
    // The timer removes the newest timed message; with only untimed ones nothing goes.
    kHud.ClearMessages();
    EXPECT_EQ(Rows(), (S{"A@585", "B@500", "C@415"}));
    kHud.ClearMessages();
    EXPECT_EQ(pkList->GetMessages().size(), 1u);
    // Removing by text takes every copy; long texts are compared whole.
    const std::string kLong(300, 'x');
    kHud.AddMessage(kLong + "1", 0, 0);
    kHud.AddMessage("A|B|C", 0, 1);
    kHud.AddMessage(kLong + "2", 0, 0);
    kHud.RemoveMessage("A|B|C");
    ASSERT_EQ(pkList->GetMessages().size(), 2u);
    kHud.RemoveMessage(kLong + "2");
    ASSERT_EQ(pkList->GetMessages().size(), 1u);
    EXPECT_EQ(pkList->GetMessages()[0].m_kText, kLong + "1|");
    // Alignment: right-aligned rows end at the right edge.
    kHud.AddMessage("R", 2, 0);
    EXPECT_NEAR(pkList->GetRows()[0]->GetX() + pkList->GetRows()[0]->GetTextWidth(), 1.0f, 0.002f);
}

}  // namespace
