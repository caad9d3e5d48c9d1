// The time trial: a run started as the menus start it, its best lap kept as the best time
// of its site, layout and class; the best-times list and the set-up screen's best time.
#include "game/career/CTimeTrialGameType.h"
#include "game/career/tests/GameTypeTestSupport.h"

#include <climits>

using namespace career_test;

namespace {

class TimeTrialTest : public GameTypeTest {
protected:
    void SetUp() override
    {
        GameTypeTest::SetUp();
        LoadStrings(GameTypeStrings() + "7,Nobody\n");
    }
    static CTimeTrialGameType& Trial() { return dynamic_cast<CTimeTrialGameType&>(Type()); }
    // A run from the start button (request 2012) on a row of the class's list; the player
    // quits after laps whose best is fBestLap.
    void Run(int iClass, int iRow, float fBestLap)
    {
        Trial().SetClass(iClass);
        Trial().InitScreen();
        m_kMenus.FindList("course_liste")->SelectRow(iRow);
        Trial().OnCircuitListChanged(false);
        Trial().ConfirmSettings();
        m_kMenus.ClearCalls();
        Type().SetRaceStage(STAGE_CHAMPIONSHIP_RACE);
        Type().StartRun(RUN_RACE, false);
        ASSERT_TRUE(Logged(LOADING_REQUEST));
        // The run counts down, is recorded and may have its ghost.
        EXPECT_EQ(Type().GetSeriesKind(), RUN_RACE);
        EXPECT_EQ(Menu().GetRosterSize(), 1);
        EXPECT_EQ(Description().CircuitCount(), 1);
        EXPECT_EQ(Description().Circuits[0].Laps, CTimeTrialGameType::UNLIMITED_LAPS);
        PlayRun({{Menu().KartOfSlot(0), ACTIVITY_OUT, fBestLap}});
    }
    // Sites raced in a class, in site order.
    static std::vector<int> Sites(int iClass)
    {
        std::vector<int> kSites;
        for (int s = 0; s < TRACK_COUNT; ++s)
            if (GetTrackInfo(s)->InCategory[iClass])
                kSites.push_back(s);
        return kSites;
    }
};

TEST_F(TimeTrialTest, ANewTimeTrialIsThePlayerAloneWithoutLapLimitAndWithTheGhost)
{
    NewGame(GAME_TIME_TRIAL);
    EXPECT_EQ(Type().GetRaceStage(), STAGE_NO_RUN);
    EXPECT_EQ(Trial().NbPlayer, 1);
    EXPECT_TRUE(Trial().GhostKart);
    EXPECT_EQ(Trial().GetSettings().Laps, INT_MAX);
    Trial().AdjustLaps(1);
    Trial().AdjustKartCount(1);
    EXPECT_EQ(Trial().GetSettings().Laps, INT_MAX);
    EXPECT_EQ(Trial().NbPlayer, 1);
    Type().ShowCareerMenu();
    EXPECT_EQ(m_kMenus.GetRequestedScript(), "menu_course_montre.txt");
    EXPECT_EQ(m_kMenus.GetRequestedContainer(), "container_course_montre_menu_principal");
    const struct {
        int iRow;
        const char* pcName;
    } kNames[] = {{0, "course_contre_montre_100cc_button"}, {3, "course_liste"}, {4, "N/A"},
                  {10, "check_temperature"}, {17, "check_category"}, {19, "course_best_125cc_button"},
                  {20, "N/A"}, {-1, "N/A"}};
    for (const auto& k : kNames) {
        EXPECT_STREQ(Trial().GetControlName(k.iRow, true), k.pcName);
        EXPECT_STREQ(Trial().GetControlName(k.iRow, false), k.pcName);
    }
}

TEST_F(TimeTrialTest, TheRunsBestLapBecomesTheBestTimeOfItsSiteLayoutAndClass)
{
    std::filesystem::remove_all("Save");
    GetCurrentProfile().UserName = "Ann";
    NewGame(GAME_TIME_TRIAL);
    Menu().GetEntry(0).Name = "Ann";
    const int iSite = Sites(2)[1];
    Run(2, 3, 75.5f);  // row 3: the long layout of the class's second site
    const int iEntry = CBestTimes::EntryIndex(iSite, 1, 2);
    EXPECT_EQ(Trial().GetBestTimes().GetTime(iEntry), 75.5f);
    EXPECT_EQ(Trial().GetBestTimes().GetHolder(iEntry), "Ann");
    EXPECT_EQ(ReadBytes("save/best.sav").size(), 5040u);
    // No screen of its own after the run.
    EXPECT_NE(m_kMenus.GetRequestedContainer(), AFTER_RACE_CONTAINER);
    // A slower run, an equal one and a run without a lap leave it; a faster one replaces it.
    const float kRuns[] = {80.0f, 75.5f, NO_TIME, 74.0f};
    for (float f : kRuns)
        Run(2, 3, f);
    EXPECT_EQ(Trial().GetBestTimes().GetTime(iEntry), 74.0f);
    // A new time trial reads it back.
    NewGame(GAME_TIME_TRIAL);
    EXPECT_EQ(Trial().GetBestTimes().GetTime(iEntry), 74.0f);
    // Results processed again (a later visit to the menus) record nothing.
    Trial().ProcessRaceResults();
    EXPECT_EQ(Trial().GetBestTimes().GetTime(iEntry), 74.0f);
}

TEST_F(TimeTrialTest, BestTimesListShowsEachSiteOfTheClassByHolder)
{
    NewGame(GAME_TIME_TRIAL);
    const std::vector<int> kSites = Sites(1);
    ASSERT_GE(kSites.size(), 2u);
    auto Name = [](int s) { return std::string(GetTrackInfo(s)->GetDisplayName()); };
    // Without a file every site shows the default holder and no times.
    Trial().FillBestTimesList(1);
    EXPECT_EQ(Trial().CurrentClass, 1);
    std::vector<std::string> kExpected;
    for (int s : kSites)
        kExpected.push_back(Name(s) + "|Nobody|-|-");
    EXPECT_EQ(m_kMenus.GetRows("liste"), kExpected);
    for (const auto& kRow : m_kMenus.GetControl("liste")->kRows)
        EXPECT_EQ(kRow.iColourKind, ROW_BLUE);

    // One holder on both layouts of the first site, two holders on the second.
    Menu().GetEntry(0).Name = "Ann";
    Run(1, 0, 61.5f);
    Run(1, 1, 125.5f);
    Menu().GetEntry(0).Name = "Bob";
    Run(1, 2, 59.0f);
    Menu().GetEntry(0).Name = "Cleo";
    Run(1, 3, 90.0f);
    Trial().FillBestTimesList(1);
    kExpected[0] = Name(kSites[0]) + "|Ann|01:01.50|02:05.50";
    kExpected[1] = Name(kSites[1]) + "|Bob|00:59.00|-";
    kExpected.insert(kExpected.begin() + 2, "|Cleo|-|01:30.00");
    EXPECT_EQ(m_kMenus.GetRows("liste"), kExpected);
    // The list starts again for another class.
    Trial().FillBestTimesList(0);
    EXPECT_EQ(m_kMenus.GetRows("liste").size(), Sites(0).size());
}

TEST_F(TimeTrialTest, SetupScreenShowsTheBestTimeOfTheHighlightedRow)
{
    NewGame(GAME_TIME_TRIAL);
    Menu().GetEntry(0).Name = "Ann";
    Run(0, 1, 65.25f);
    Trial().InitScreen();
    // Row 0 (the short layout) has no time yet.
    EXPECT_EQ(m_kMenus.GetText("owner_best"), "Nobody");
    EXPECT_EQ(m_kMenus.GetText("time_best"), "-");
    Trial().ShowBestTime(1);
    EXPECT_EQ(m_kMenus.GetText("owner_best"), "Ann");
    EXPECT_EQ(m_kMenus.GetText("time_best"), "01:05.25");
    // Rows past the list show nothing new.
    Trial().ShowBestTime(99);
    Trial().ShowBestTime(-1);
    EXPECT_EQ(m_kMenus.GetText("time_best"), "01:05.25");
}

} // namespace
