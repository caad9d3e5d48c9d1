// The arcade single race and championship with their set-up screens, the attract race and
// the batch run.
#include "game/career/CArcadeGameType.h"
#include "game/career/CBatchGameType.h"
#include "game/career/CMainMenuGameType.h"
#include "game/career/tests/GameTypeTestSupport.h"

#include <set>

using namespace career_test;

namespace {

class ArcadeTest : public GameTypeTest {
protected:
    static CArcadeGameType& Arcade() { return static_cast<CArcadeGameType&>(Type()); }
};

TEST_F(ArcadeTest, LapsAndKartsStayInTheirRanges)
{
    NewGame(GAME_ARCADE_SINGLE);
    struct Case {
        int iDelta, iLaps, iKarts;
    };
    // From 3 laps and 4 karts.
    const Case akCases[] = {{1, 4, 5}, {-3, 1, 2}, {-1, 1, 1}, {20, 16, 8}, {1, 16, 8}, {0, 16, 8}};
    for (const Case& kCase : akCases) {
        Arcade().AdjustLaps(kCase.iDelta);
        Arcade().AdjustKartCount(kCase.iDelta);
        EXPECT_EQ(Arcade().GetSettings().Laps, kCase.iLaps);
        EXPECT_EQ(Arcade().NbPlayer, kCase.iKarts);
        EXPECT_EQ(m_kMenus.GetText("arcade_cs_nbrtours"), std::to_string(kCase.iLaps));
        EXPECT_EQ(m_kMenus.GetText("arcade_cs_nbrvoitures"), std::to_string(kCase.iKarts));
    }
}

TEST_F(ArcadeTest, SetupScreensListTheSitesOfTheClassTwice)
{
    NewGame(GAME_ARCADE_SINGLE);
    Arcade().InitScreen();
    EXPECT_EQ(m_kMenus.GetRows("course_simple_liste").size(), 14u);
    EXPECT_EQ(m_kMenus.GetRows("course_simple_liste")[1], "Quarry - long");
    EXPECT_EQ(m_kMenus.GetControl("course_simple_liste")->iSelected, 0);
    EXPECT_TRUE(m_kMenus.GetControl("classe_100cc")->bPressed);
    EXPECT_TRUE(m_kMenus.GetControl("arcade_cs_ensoleillee")->bPressed);
    EXPECT_EQ(Arcade().LastHighlighted, 0);
    EXPECT_EQ(m_kMenus.GetText("arcade_cs_map_preview_text"), "Quarry");
    EXPECT_EQ(m_kMenus.GetControl("arcade_cs_map_preview_button")->kImageFile, "data\\menus\\i_classique_court.nif");
    Arcade().SetClass(2);
    EXPECT_EQ(m_kMenus.GetRows("course_simple_liste"),
              (std::vector<std::string>{"Desert - short", "Desert - long", "Seacoast - short", "Seacoast - long",
                                        "Road - short", "Road - long"}));
    EXPECT_TRUE(m_kMenus.GetControl("classe_250cc")->bPressed);
    EXPECT_FALSE(m_kMenus.GetControl("classe_100cc")->bPressed);
    Arcade().SetWeather(WEATHER_RAINY);
    EXPECT_TRUE(m_kMenus.GetControl("arcade_cs_pluvieux")->bPressed);
    EXPECT_FALSE(m_kMenus.GetControl("arcade_cs_ensoleillee")->bPressed);
    // Picking another row builds the description's one circuit from it.
    m_kMenus.FindList("course_simple_liste")->SelectRow(3);
    Arcade().OnCircuitListChanged(false);
    ASSERT_EQ(Description().CircuitCount(), 1);
    EXPECT_EQ(Description().Circuits[0].TrackIndex, 4);
    EXPECT_EQ(Description().Circuits[0].LongTrack, 1);
    EXPECT_EQ(Description().Circuits[0].KartCategory, 2);
}

TEST_F(ArcadeTest, ChampionshipChoicesGoLowerClassFirst)
{
    NewGame(GAME_ARCADE_CHAMPIONSHIP);
    Arcade().InitScreen();
    // Nothing chosen: the championship cannot be accepted.
    EXPECT_FALSE(m_kMenus.GetControl("arcade_championnat_creer_accepter")->bActivated);
    EXPECT_EQ(m_kMenus.GetText("arcade_nbr_course"), "0");
    IMenuList* pkList = m_kMenus.FindList("arcade_championnat_championnat_liste");
    // 250cc first: two circuits; then 100cc: one.
    Arcade().SetClass(2);
    pkList->SetRowChosen(5, true);
    pkList->SetRowChosen(0, true);
    Arcade().OnCircuitListChanged(false);
    EXPECT_TRUE(m_kMenus.GetControl("arcade_championnat_creer_accepter")->bActivated);
    EXPECT_EQ(m_kMenus.GetText("arcade_nbr_course"), "2");
    Arcade().SetClass(0);
    pkList->SetRowChosen(3, true);
    Arcade().SetClass(2);
    EXPECT_TRUE(pkList->IsRowChosen(5));
    EXPECT_EQ(m_kMenus.GetText("arcade_nbr_course"), "3");
    Arcade().StartChampionship(false);
    std::vector<std::vector<int>> kCircuits;
    for (const CircuitInstance& kCircuit : Description().Circuits)
        kCircuits.push_back({kCircuit.TrackIndex, kCircuit.LongTrack, kCircuit.KartCategory, kCircuit.Qualified});
    EXPECT_EQ(kCircuits, (std::vector<std::vector<int>>{{1, 1, 0, 0}, {2, 0, 2, 0}, {7, 1, 2, 0}}));
    EXPECT_EQ(Menu().GetRosterSize(), 8);
    // No 125cc circuit: the 125cc class would race the 250cc group.
    EXPECT_EQ(Type().m_pkAIPool->m_aiClassToGroup[1], 2);
    Arcade().CircuitsChosen[1][0] = true;
    Arcade().RebuildCircuitList(true);
    EXPECT_EQ(Type().m_pkAIPool->m_aiClassToGroup[1], 1);
}

TEST_F(ArcadeTest, SingleRaceFieldHasDistinctPilotsNumbersAndColours)
{
    // Every pilot with the same number and colour as the player.
    std::string kPilots = "PILOTS\n24\n";
    for (int i = 0; i < 24; ++i)
        kPilots += std::to_string(i) + " 0.5 xp 0.5 ag 1 nb 0 0 0 u 0 c\n";
    WriteFile("data/championnat/pilots.txt", kPilots);
    ASSERT_TRUE(ReadPilotTable());
    for (unsigned uiSeed = 1; uiSeed <= 20; ++uiSeed) {
        CrtSrand(uiSeed);
        NewGame(GAME_ARCADE_SINGLE);
        Arcade().ConfirmSettings();
        Type().StartRun(RUN_RACE, false);
        ASSERT_EQ(Menu().GetRosterSize(), 4);
        std::set<int> kPilotsDrawn;
        std::set<int> kNumbers;
        std::set<int> kColours;
        for (int i = 0; i < 4; ++i) {
            kNumbers.insert(Menu().GetEntry(i).KartNumber);
            kColours.insert(Menu().GetEntry(i).TypeSkin);
            if (i > 0)
                kPilotsDrawn.insert(Record(i).m_iIndexAIPlayer);
        }
        EXPECT_EQ(kPilotsDrawn.size(), 3u);
        EXPECT_EQ(kNumbers.size(), 4u);
        EXPECT_EQ(kColours.size(), 4u);
        EXPECT_EQ(Menu().GetEntry(0).KartNumber, 1);
    }
}

// Without a pilot table (a missing file) the draw of distinct pilots cannot fill the field:
// the race starts with the player alone instead of drawing for ever.
TEST_F(ArcadeTest, SingleRaceWithoutPilotsRacesThePlayerAlone)
{
    FreePilotTable();
    NewGame(GAME_ARCADE_SINGLE);
    Arcade().ConfirmSettings();
    Type().StartRun(RUN_RACE, false);
    EXPECT_EQ(Menu().GetRosterSize(), 1);
    EXPECT_TRUE(Logged(LOADING_REQUEST));
}

TEST_F(ArcadeTest, ChampionshipQualifiesAloneAndRacesWithTheField)
{
    NewGame(GAME_ARCADE_CHAMPIONSHIP);
    Arcade().CircuitsChosen[0][2] = true;
    Arcade().CircuitsChosen[0][4] = true;
    Arcade().StartChampionship(false);
    const std::vector<int> kField = RosterKarts();
    Arcade().ShowChampionshipScreen();
    EXPECT_TRUE(m_kMenus.GetControl("piton_arcade_qualifs")->bActivated);
    EXPECT_EQ(m_kMenus.GetText("text_arcade_nbtours"), "3 laps");
    // Qualifying (request 2013): the player alone, two laps.
    Type().SetRaceStage(STAGE_CHAMPIONSHIP_QUALIFYING);
    Type().StartRun(RUN_QUALIFYING, false);
    EXPECT_EQ(Menu().GetRosterSize(), 1);
    EXPECT_EQ(Description().Circuits[0].Laps, 2);
    PlayRun({{7, ACTIVITY_FINISHED, 30.0f}});
    EXPECT_EQ(RosterKarts(), kField);
    EXPECT_EQ(Description().Circuits[0].Laps, 3);
    EXPECT_TRUE(Description().Circuits[0].Qualified);
    EXPECT_EQ(Type().GetRaceStage(), STAGE_CHAMPIONSHIP_RACE);
    Arcade().ShowChampionshipScreen();
    EXPECT_FALSE(m_kMenus.GetControl("piton_arcade_qualifs")->bActivated);
    // The race (request 2012): the full field on the qualifying grid.
    Type().SetRaceStage(STAGE_CHAMPIONSHIP_RACE);
    Type().StartRun(RUN_RACE, false);
    EXPECT_EQ(Menu().GetRosterSize(), 8);
    EXPECT_EQ(Description().Ranking[0], 7);
    PlayRun({{7}});
    EXPECT_EQ(Record(0).Points, 10);
    EXPECT_EQ(Description().CurrentCircuit, 1);
    EXPECT_EQ(m_kMenus.GetRequestedContainer(), AFTER_RACE_CONTAINER);
    // The second circuit must be qualified first.
    m_kMenus.ClearCalls();
    Type().StartRun(RUN_RACE, false);
    EXPECT_TRUE(Logged("ShowContinueCancelAlert(1005)"));
    EXPECT_FALSE(Logged(LOADING_REQUEST));
}

// The menus start single races with stage 1 (request 2012): each race has its after-race
// screen, and a second race from the same set-up screen runs the circuit set up again.
TEST_F(ArcadeTest, TwoSingleRacesInARowFromOneSetupScreen)
{
    NewGame(GAME_ARCADE_SINGLE);
    Arcade().InitScreen();
    for (int iRace = 0; iRace < 2; ++iRace) {
        Arcade().ConfirmSettings();
        m_kMenus.ClearCalls();
        Type().SetRaceStage(STAGE_CHAMPIONSHIP_RACE);
        Type().StartRun(RUN_RACE, false);
        ASSERT_TRUE(Logged(LOADING_REQUEST)) << iRace;
        EXPECT_EQ(Description().CircuitCount(), 1) << iRace;
        EXPECT_EQ(Description().CurrentCircuit, 0) << iRace;
        EXPECT_EQ(Menu().GetRosterSize(), 4) << iRace;
        PlayRun({{6}, {7}});
        EXPECT_EQ(Description().CurrentCircuit, 1) << iRace;
        EXPECT_EQ(m_kMenus.GetRequestedContainer(), AFTER_RACE_CONTAINER) << iRace;
        Type().FillRaceResultsList();
        ASSERT_EQ(m_kMenus.GetRows(RESULTS_LIST).size(), 4u) << iRace;
        EXPECT_EQ(m_kMenus.GetRows(RESULTS_LIST)[1].substr(0, 9), "2-|Player") << iRace;
        // Back: the menu driver's previous screen.
        m_kMenus.ClearCalls();
        Type().ShowPreviousMenu();
        EXPECT_EQ(m_kMenus.Calls(), (std::vector<std::string>{"RequestPreviousScript()"}));
        Arcade().OnCircuitListChanged(true);
    }
}

TEST_F(ArcadeTest, AttractRaceGrowsItsFieldAndKeepsSitesInTheirClasses)
{
    NewGame(GAME_MAIN_MENU);
    EXPECT_FALSE(Record(0).IsPlayer);
    std::vector<int> kSizes;
    for (int iRun = 0; iRun < 4; ++iRun) {
        m_kMenus.ClearCalls();
        Type().StartRun(RUN_RACE, false);
        EXPECT_TRUE(Logged(LOADING_REQUEST));
        EXPECT_EQ(Type().GetRaceStage(), STAGE_CHAMPIONSHIP_RACE);
        kSizes.push_back(Menu().GetRosterSize());
        EXPECT_EQ(Description().Ranking[0], Menu().KartOfSlot(Menu().GetRosterSize() - 1));
        PlayRun({});
        EXPECT_TRUE(m_kMenus.GetRequestedContainer() != AFTER_RACE_CONTAINER);
    }
    EXPECT_EQ(kSizes, (std::vector<int>{4, 7, 8, 8}));
    auto& kAttract = static_cast<CMainMenuGameType&>(Type());
    for (int iDraw = 0; iDraw < 200; ++iDraw) {
        int iSite = iDraw % TRACK_COUNT;
        kAttract.AddDemoCircuit(iSite);
        const CircuitInstance& kCircuit = Description().Circuits.at(0);
        ASSERT_TRUE(GetTrackInfo(iSite)->InCategory[kCircuit.KartCategory]) << iSite;
        EXPECT_EQ(kCircuit.Laps, ATTRACT_LAPS);
        EXPECT_LT(kCircuit.Weather, WEATHER_VARIABLE);
        if (iSite == 9) {
            EXPECT_EQ(kCircuit.Weather, WEATHER_SUNNY);
        }
    }
}

TEST_F(ArcadeTest, BatchRunsItsListOnce)
{
    NewGame(GAME_BATCH);
    auto& kBatch = static_cast<CBatchGameType&>(Type());
    ASSERT_EQ(Description().CircuitCount(), 4);
    EXPECT_FALSE(Record(0).IsPlayer);
    int iRun = 0;
    int iPasses = 0;
    for (int i = 0; i < 4; ++i) {
        kBatch.GetProgress(iRun, iPasses);
        EXPECT_EQ(iRun, i + 1);
        EXPECT_EQ(iPasses, 0);
        Type().StartRun(RUN_RACE, false);
        EXPECT_FLOAT_EQ(Record(0).RaceLevel, 1.0f);
        EXPECT_EQ(Description().Circuits[i].Laps, 20);
        PlayRun({{7, ACTIVITY_FINISHED, 80.0f}});
    }
    kBatch.GetProgress(iRun, iPasses);
    EXPECT_EQ(iRun, 1);
    EXPECT_EQ(iPasses, 1);
    m_kMenus.ClearCalls();
    Type().StartRun(RUN_RACE, false);
    EXPECT_TRUE(m_kMenus.Calls().empty());
    Type().ShowCareerMenu();
    EXPECT_TRUE(Logged("RequestScript(menu_principal.txt, batch_mode_next_run, fade)"));
}

} // namespace
