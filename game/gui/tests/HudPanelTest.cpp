// The race HUD's time panel and its load: the time encoding and the digit lookup, the
// number sections, the panel of the small screen, missing scripts and controls, the lap
// and best times of the watched kart with their blinking, the lap counter and the
// finishing animations.
#include "game/gui/CInGameInterface.h"

#include <cmath>

#include "game/gui/BMPFont.h"
#include "game/gui/KartList.h"
#include "game/gui/LapDisplays.h"
#include "game/gui/tests/HudTestSupport.h"
#include "game/shell/GlobalScriptManager.h"

namespace {

using hudtest::HudFixture;
using V = std::vector<int>;

TEST(HudTimeTest, TimesAreSixCharactersAndUnknownCharactersDrawADash)
{
    struct Case {
        float t;
        const char* text;
    } kCases[] = {{61.37f, "010137"}, {41.07f, "004107"}, {1.5f, "000150"}, {0.0f, "000000"},
                  {5999.99f, "995999"},
                  // From 100 minutes on the text has seven characters or more: the first six.
                  {6000.0f, "100000"}, {6005.5f, "100055"}, {60125.0f, "100205"},
                  // Times past the int conversions' reach are held there; none reads as 0.
                  {1.0e9f, "166666"}, {-5.0f, "000000"}, {NAN, "000000"}, {INFINITY, "000000"}};
    for (const Case& c : kCases) {
        char acText[7];
        hud::EncodeTime(c.t, acText);
        EXPECT_STREQ(acText, c.text) << c.t;
    }
    struct Digit {
        char c;
        int entry;
    } kDigits[] = {{'0', 0}, {'9', 9}, {':', 10}, {';', 11}, {'-', 11}, {'A', 11}, {'\0', 11}, {'\xff', 11}};
    for (const Digit& d : kDigits)
        EXPECT_EQ(hud::DigitIndex(d.c), d.entry) << int(d.c);
}

TEST(HudSectionTest, SectionsAreFoundByTheirWholeTitleAndStopAtTheEndOfTheFile)
{
    guitest::ScratchFolder kFolder;
    const std::string kPath = kFolder.Write(
        "n.txt", "CInGameInterface::Panel a 1 b 2\nCInGameInterface::Panel640x480 a 5 b 6 c x d 8\nlonely v 9\n");
    struct Case {
        const char* title;
        int count;
        int read;
        float values[3];
    } kCases[] = {
        {"CInGameInterface::Panel", 2, 2, {1, 2, -1}},
        // The longer title is not the shorter one; a value that is not a number ends it.
        {"CInGameInterface::Panel640x480", 3, 2, {5, 6, -1}},
        // A missing title leaves every value as it was.
        {"RPMHack", 3, 0, {-1, -1, -1}},
        // The last section ends with the file.
        {"lonely", 3, 1, {9, -1, -1}},
    };
    for (const Case& c : kCases) {
        float afValues[3] = {-1, -1, -1};
        EXPECT_EQ(hud::ReadSection(kPath.c_str(), c.title, afValues, c.count), c.read) << c.title;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(afValues[i], c.values[i]) << c.title << " " << i;
    }
    float fValue = -1;
    EXPECT_EQ(hud::ReadSection(kFolder.Path("none.txt").c_str(), "lonely", &fValue, 1), 0);
    EXPECT_EQ(fValue, -1);
}

class HudPanelTest : public HudFixture {};

TEST_F(HudPanelTest, TheSmallScreenHasAPanelOfItsOwn)
{
    int iWidth = 0;
    GetGlobalScriptManager()->AddProperty("Render.Width", ScriptBinding::BindInt(&iWidth));
    for (int w : {640, 800, 1024}) {
        iWidth = w;
        const HudPanelLayout& kLayout = Load().GetLayout();
        EXPECT_FLOAT_EQ(kLayout.m_fX0, w == 640 ? 0.02f : 0.0f) << w;
        EXPECT_FLOAT_EQ(kLayout.m_fX1, w == 640 ? 0.4f : 0.3f) << w;
        // Row 1's value at y0 + (0.25 + 0.2) x (y1 - y0).
        EXPECT_FLOAT_EQ(kLayout.ValueY(1), kLayout.m_fY0 + 0.45f * (0.98f - kLayout.m_fY0)) << w;
    }
    GetGlobalScriptManager()->RemoveProperty("Render.Width");
}

TEST_F(HudPanelTest, MissingScriptsRootsAndControlsLoadAndRunWithoutThem)
{
    const std::string kCases[] = {
        "",                                              // no layout script
        "new Container\n{\n  name \"other\"\n}\n",       // no base_container
        "new Container\n{\n  name \"base_container\"\n  new CountDown\n  {\n  }\n}\n",  // one control
        "new Container\n{\n  name \"base_container\"\n  new KartList\n  {\n  }\n  new LapTime\n  {\n  }\n}\n",
    };
    m_kSource.karts = 3;
    for (const std::string& kScript : kCases) {
        if (kScript.empty())
            std::filesystem::remove("data/scripts/ig_script.txt");
        else
            WriteLayout(kScript);
        CInGameInterface& kHud = Load();
        kHud.Update(0.02f);
        kHud.OnLapCompleted(0, 1, 40.0f);
        kHud.OnLapCompleted(1, 3, 40.0f);
        kHud.OnWatchedKartChanged(1);
        kHud.ShowFlag(3);
        EXPECT_EQ(kHud.GetFlagState(), 0);
        kHud.StartCountDown(true);
        kHud.AddMessage("A|B", 0, 1);
        kHud.ClearMessages();
        kHud.SetVisible(false);
        kHud.SetVisible(true);
        kHud.EnterReplayView();
        kHud.RefreshLapTime();
        kHud.ResetLapTime();
        kHud.SetMapMarkerVisible(0, false);
        EXPECT_FALSE(kHud.IsMapMarkerVisible(0));
        kHud.Update(0.02f);
        kHud.Hide();
    }
}

TEST_F(HudPanelTest, LapEventsOfTheWatchedKartFillTheLastLapAndBestTimeRows)
{
    m_kSource.karts = 2;
    m_kSource.clock = 100.0f;
    CInGameInterface& kHud = Load();
    LapTime* pkLap = kHud.GetLapTime();
    BestTime* pkBest = kHud.GetBestTime();
    ASSERT_TRUE(pkLap && pkBest);
    // No best time: dashes, with colons in both separator places.
    pkBest->ShowTime();
    EXPECT_EQ(Entries(pkBest->GetGlyphs()), (V{11, 11, 10, 11, 11, 10, 11, 11}));

    m_kSource.last[0] = m_kSource.best[0] = 61.37f;
    kHud.OnLapCompleted(0, 1, 61.37f);
    EXPECT_EQ(Entries(pkLap->GetGlyphs(LapTime::LAST_LAP)), (V{0, 1, -1, 0, 1, -1, 3, 7}));
    EXPECT_EQ(Entries(pkBest->GetGlyphs()), (V{0, 1, 10, 0, 1, 10, 3, 7}));
    EXPECT_TRUE(pkBest->IsFlashing());

    // Another kart's lap never touches the best time; a negative lap changes nothing.
    m_kSource.best[1] = 50.0f;
    kHud.OnLapCompleted(1, 1, 50.0f);
    kHud.OnLapCompleted(0, -1, 5.0f);
    EXPECT_FLOAT_EQ(pkBest->GetTime(), 61.37f);
    EXPECT_EQ(kHud.GetLapCount(0), 1);

    // Watching kart 1: its best time, no blinking, dashes for its last lap.
    m_kSource.watched = 1;
    kHud.OnWatchedKartChanged(1);
    kHud.RefreshLapTime();
    EXPECT_FLOAT_EQ(pkBest->GetTime(), 50.0f);
    EXPECT_FALSE(pkBest->IsFlashing());
    EXPECT_STREQ(pkLap->GetRowText(LapTime::LAST_LAP), ";;;;;;");
}

TEST_F(HudPanelTest, TheRunningRowShowsTheLapTimeOrTheRaceClockAndTheFinishTime)
{
    struct Case {
        int series, gameType, endStatus;
        const char* text;
    } kCases[] = {
        {1, 1, 0, "001050"},  // running-time mode: 10.5 s since the last lap began
        {2, 0, 0, "001050"},  // the time trial's too
        {2, 1, 0, "015050"},  // a race: the race clock, 110.5 s
        {2, 1, 3, "013525"},  // a finished kart: its finish time, 95.25 s
        {1, 1, 3, ""},        // running-time mode keeps what it showed (nothing yet)
    };
    for (const Case& c : kCases) {
        m_kSource.series = c.series;
        m_kSource.gameType = c.gameType;
        m_kSource.endStatus[0] = 0;
        m_kSource.clock = 100.0f;
        m_kSource.finish[0] = 95.25f;
        CInGameInterface& kHud = Load();
        kHud.OnLapCompleted(0, 1, 30.0f);
        m_kSource.endStatus[0] = c.endStatus;
        m_kSource.clock = 110.5f;
        kHud.Update(0.02f);
        EXPECT_STREQ(kHud.GetLapTime()->GetRowText(LapTime::RUNNING), c.text)
            << c.series << " " << c.gameType << " " << c.endStatus;
    }
}

TEST_F(HudPanelTest, BlinkingStopsInItsSecondOfTheMinute)
{
    CInGameInterface& kHud = Load();
    LapTime* pkLap = kHud.GetLapTime();
    BestTime* pkBest = kHud.GetBestTime();
    m_kSource.clock = 20.0f;
    kHud.FlashLapTime(5);
    kHud.FlashBestTime(10);
    // Every 10 frames the best time's digits change (hidden below the screen).
    for (int i = 0; i < 10; ++i) {
        m_kSource.clock += 1.0f / 60.0f;
        kHud.Update(1.0f / 60.0f);
    }
    const float fStart = 20.0f + 1.0f / 60.0f;
    EXPECT_FALSE(pkBest->AreDigitsShown());
    EXPECT_FLOAT_EQ(pkBest->GetDigitText()->GetY(), BestTime::HIDDEN_Y);
    // While paused the best time stays shown with its counter at 0.
    m_kSource.paused = true;
    kHud.Update(0.0f);
    EXPECT_TRUE(pkBest->AreDigitsShown());
    EXPECT_EQ(pkBest->GetCounter(), 0);
    EXPECT_TRUE(pkBest->IsFlashing());
    m_kSource.paused = false;
    // A frame of 15 s jumps over the tenth second: the best time stops (4 s or more of the
    // minute), the lap time blinks on until its tenth second of a minute comes.
    m_kSource.clock = fStart + 15.5f;
    kHud.Update(15.0f);
    EXPECT_FALSE(pkBest->IsFlashing());
    EXPECT_TRUE(pkBest->AreDigitsShown());
    EXPECT_FLOAT_EQ(pkBest->GetDigitText()->GetY(), GetCurrentHudLayout().ValueY(1));
    EXPECT_TRUE(pkLap->IsFlashing());
    for (float fSince : {59.5f, 69.9f}) {
        m_kSource.clock = fStart + fSince;
        kHud.Update(0.02f);
        EXPECT_TRUE(pkLap->IsFlashing()) << fSince;
    }
    m_kSource.clock = fStart + 70.5f;
    kHud.Update(0.02f);
    EXPECT_FALSE(pkLap->IsFlashing());
    EXPECT_TRUE(pkLap->AreDigitsShown());

    // Frame by frame the lap time stops in its tenth second; a best time whose clock jumps
    // to a whole minute (0 s of the minute) blinks on.
    kHud.FlashLapTime(5);
    kHud.FlashBestTime(10);
    m_kSource.clock = 100.0f;
    kHud.Update(0.02f);
    for (float fSince : {9.9f, 10.2f}) {
        m_kSource.clock = 100.0f + fSince;
        kHud.Update(0.02f);
    }
    EXPECT_FALSE(pkLap->IsFlashing());
    kHud.FlashBestTime(10);
    m_kSource.clock = 200.0f;
    kHud.Update(0.02f);
    m_kSource.clock = 260.5f;
    kHud.Update(0.02f);
    EXPECT_TRUE(pkBest->IsFlashing());
    m_kSource.clock = 264.5f;
    kHud.Update(0.02f);
    EXPECT_FALSE(pkBest->IsFlashing());
}

TEST_F(HudPanelTest, TheLapCounterShowsTheNextLapNeverPastTheTotal)
{
    struct Case {
        int laps;
        std::vector<std::pair<int, V>> steps;  // lap event, glyphs after it
    } kCases[] = {
        {3, {{-1, {1, -1, 3}}, {1, {2, -1, 3}}, {3, {3, -1, 3}}, {5, {3, -1, 3}}}},
        {12, {{-1, {0, 1, -1, 1, 2}}, {9, {1, 0, -1, 1, 2}}, {11, {1, 2, -1, 1, 2}}, {12, {1, 2, -1, 1, 2}}}},
    };
    for (const Case& c : kCases) {
        m_kSource.laps = c.laps;
        CInGameInterface& kHud = Load();
        for (const auto& [iLap, kGlyphs] : c.steps) {
            if (iLap >= 0)
                kHud.OnLapCompleted(0, iLap, 30.0f);
            std::vector<NiScreenPolygon*> kCounter = kHud.GetKartList()->GetCounterGlyphs();
            kCounter.resize(kGlyphs.size());
            EXPECT_EQ(Entries(kCounter), kGlyphs) << c.laps << " lap " << iLap;
        }
    }
}

TEST_F(HudPanelTest, FinishingKartsAnimateByTheirPlaceInTheRaceOrder)
{
    m_kSource.karts = 4;
    m_kSource.laps = 3;
    // Race order by kart number; slot i is kart i.
    const int aiOrder[8] = {3, 1, 0, 2, 4, 5, 6, 7};
    std::copy(aiOrder, aiOrder + 8, m_kSource.order);
    CInGameInterface& kHud = Load();
    kHud.OnLapCompleted(0, 2, 30.0f);  // not the last lap: no animation
    for (int iSlot : {3, 1, 0, 2})
        kHud.OnLapCompleted(iSlot, 3, 30.0f);
    EXPECT_EQ(m_kSource.finishes, (std::vector<std::pair<int, int>>{{3, 0}, {1, 1}, {0, 2}, {2, 3}}));
}

}  // namespace
