// The championship screens as the recording menus receive them: standings, the tables after
// a race and after qualifying, the final classification, circuit lists and previews,
// labels, trophies and the screens that follow a run.
#include "game/career/CArcadeGameType.h"
#include "game/career/tests/GameTypeTestSupport.h"

using namespace career_test;

namespace {

class ChampionshipScreensTest : public GameTypeTest {
protected:
    void SetUp() override
    {
        GameTypeTest::SetUp();
        NewGame(GAME_ARCADE_CHAMPIONSHIP);
        AddCircuits({{0, 0, 0}, {2, 1, 2}, {1, 1, 0}});
        FillRoster(4);
        // Karts 7, 6, 5, 4.
        const char* apcNames[4] = {"Player", "Ann", "Bob", "Cy"};
        const int aiNumbers[4] = {1, 7, 23, 5};
        for (int i = 0; i < 4; ++i) {
            Menu().GetEntry(i).Name = apcNames[i];
            Menu().GetEntry(i).KartNumber = static_cast<std::uint8_t>(aiNumbers[i]);
        }
    }
    static CArcadeGameType& Arcade() { return static_cast<CArcadeGameType&>(Type()); }
};

TEST_F(ChampionshipScreensTest, StandingsWithAndWithoutPoles)
{
    const int aaiCounters[4][5] = {{10, 1, 0, 0, 0}, {12, 1, 1, 0, 2}, {10, 0, 1, 1, 1}, {0, 0, 0, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        Record(i).Points = aaiCounters[i][0];
        Record(i).NbFirstPos = aaiCounters[i][1];
        Record(i).NbSecondPos = aaiCounters[i][2];
        Record(i).NbThirdPos = aaiCounters[i][3];
        Record(i).NbPole = aaiCounters[i][4];
    }
    Type().FillStandingsList("arcade_classement_list", false);
    EXPECT_EQ(m_kMenus.GetRows("arcade_classement_list"),
              (std::vector<std::string>{"1|Ann|07|12|1|1|0|2", "2|Player|01|10|1|0|0|0", "3|Bob|23|10|0|1|1|1",
                                        "4|Cy|05|0|0|0|0|0"}));
    EXPECT_EQ(m_kMenus.GetControl("arcade_classement_list")->iSelected, 1);
    Type().FillStandingsList("arcade_classement_list", true);
    EXPECT_EQ(m_kMenus.GetRows("arcade_classement_list"),
              (std::vector<std::string>{"1|Ann|07|12|1|1|0", "2|Player|01|10|1|0|0", "3|Bob|23|10|0|1|1",
                                        "4|Cy|05|0|0|0|0"}));
}

TEST_F(ChampionshipScreensTest, AfterARaceStatusesTimesAndSpeeds)
{
    Type().SetRaceStage(STAGE_CHAMPIONSHIP_RACE);
    PlayRun({{6, ACTIVITY_FINISHED, 30.0f, 62.5f, 20.0f},
             {7, ACTIVITY_FINISHED, 31.0f, 63.25f, 2.0f},
             {5, ACTIVITY_DISQUALIFIED, 32.0f, 0.0f, 0.0f},
             {4, ACTIVITY_OUT, 33.0f, 0.0f, 15.0f}});
    EXPECT_EQ(m_kMenus.GetRequestedContainer(), AFTER_RACE_CONTAINER);
    Type().FillRaceResultsList();
    EXPECT_EQ(m_kMenus.GetRows(RESULTS_LIST),
              (std::vector<std::string>{"1-|Ann|07|01:02.50|93 km/h", "2-|Player|01|01:03.25|-", "-|Cy|05|dnf|70 km/h",
                                        "-|Bob|23|disq|-"}));
    EXPECT_EQ(m_kMenus.GetControl(RESULTS_LIST)->iSelected, 1);
    // A finished kart without a race time, and a network game's status text.
    Type().m_pkResults->m_afRaceTime[6] = 0.0f;
    Description().GameType = GAME_MULTIPLAYER;
    Type().FillRaceResultsList();
    EXPECT_EQ(m_kMenus.GetRows(RESULTS_LIST)[0], "1-|Ann|07|-|93 km/h");
    EXPECT_EQ(m_kMenus.GetRows(RESULTS_LIST)[2], "-|Cy|05|left|70 km/h");
}

TEST_F(ChampionshipScreensTest, AfterQualifyingTimesInGridOrder)
{
    CircuitInstance& kCircuit = Description().Circuits[0];
    const float afTimes[4] = {40.0f, 38.5f, NO_TIME, 41.0f};
    std::copy(afTimes, afTimes + 4, kCircuit.TimeQualif);
    Type().BuildGridFromQualifying();
    Type().m_iPreviousStage = STAGE_CHAMPIONSHIP_QUALIFYING;
    Type().FillRaceResultsList();
    EXPECT_EQ(m_kMenus.GetRows(QUALIFYING_LIST),
              (std::vector<std::string>{"1-|Ann|07|00:38.50", "2-|Player|01|00:40.00", "3-|Cy|05|00:41.00",
                                        "4-|Bob|23|-"}));
    EXPECT_EQ(m_kMenus.GetControl(QUALIFYING_LIST)->iSelected, 1);
    EXPECT_EQ(std::vector<int>(Description().Ranking, Description().Ranking + 4), (std::vector<int>{6, 7, 4, 5}));
    Type().ShowCircuitLabels("caption", "value");
    EXPECT_EQ(m_kMenus.GetText("caption"), "Grid");
    EXPECT_EQ(m_kMenus.GetText("value"), "2nd");
    kCircuit.Qualified = false;
    Type().ShowCircuitLabels("caption", "value");
    EXPECT_EQ(m_kMenus.GetText("caption"), " ");
    EXPECT_EQ(m_kMenus.GetText("value"), " ");
}

TEST_F(ChampionshipScreensTest, FinalClassificationShowsTheFieldThatRaced)
{
    Record(1).Points = 30;
    Record(0).Points = 20;
    Type().m_iRaceCategory = 2;
    for (int i = 0; i < 4; ++i) {
        Type().m_kFinalRecords.push_back(Record(i));
        Type().m_kFinalRoster.push_back(Menu().GetEntry(i));
    }
    // The roster moved on to the next class meanwhile.
    Record(1).Points = 0;
    Menu().GetEntry(1).Name = "Newcomer";
    Type().ShowFinalClassification();
    EXPECT_EQ(m_kMenus.GetText(FINAL_CLASS_TEXT), "250cc");
    EXPECT_EQ(m_kMenus.GetRows(FINAL_LIST)[0], "1|Ann|07|30|0|0|0|0");
    EXPECT_EQ(m_kMenus.GetRows(FINAL_LIST)[1], "2|Player|01|20|0|0|0|0");
    EXPECT_EQ(Record(1).Points, 0);
    EXPECT_EQ(Menu().GetEntry(1).Name, "Newcomer");
    EXPECT_EQ(RosterKarts(), (std::vector<int>{7, 6, 5, 4}));
}

TEST_F(ChampionshipScreensTest, TrophyAndFinalPlaceByStandingsPlace)
{
    const char* apcTrophies[4] = {"data/menus/gold.nif", "data/menus/silver.nif", "data/menus/bronze.nif", ""};
    const char* apcPlaces[4] = {"Place 1st.", "Place 2nd.", "Place 3rd.", "Place 4th."};
    for (int iPlace = 0; iPlace < 4; ++iPlace) {
        for (int i = 1; i < 4; ++i)
            Record(i).Points = i <= iPlace ? 10 : 0;
        Record(0).Points = 5;
        Type().ComputeStandings(true);
        m_kMenus.AddControl("change_trophy", CRecordingMenuServices::KIND_MODEL_VIEW);
        Type().ShowTrophy("change_trophy");
        Type().ShowFinalPosition("position", "unused");
        EXPECT_EQ(m_kMenus.GetControl("change_trophy")->kModelFile, apcTrophies[iPlace]);
        EXPECT_EQ(m_kMenus.GetText("position"), apcPlaces[iPlace]);
    }
}

TEST_F(ChampionshipScreensTest, CircuitListPreviewAndTexts)
{
    Description().CurrentCircuit = 2;
    Description().Circuits[2].Weather = WEATHER_RAINY;
    Arcade().FillCircuitList("arcade_champ_liste", "name", "layout", "image", true);
    EXPECT_EQ(m_kMenus.GetRows("arcade_champ_liste"), (std::vector<std::string>{"1 Quarry - short", "2 Autumn - long"}));
    const CRecordingMenuServices::Control* pkList = m_kMenus.GetControl("arcade_champ_liste");
    EXPECT_TRUE(pkList->kRows[0].bDone);
    EXPECT_FLOAT_EQ(pkList->kRows[0].afColour[1], 0.6f);
    EXPECT_FALSE(pkList->kRows[1].bDone);
    EXPECT_EQ(pkList->iSelected, 1);
    EXPECT_EQ(m_kMenus.GetText("name"), "Autumn");
    EXPECT_EQ(m_kMenus.GetText("layout"), "long");
    EXPECT_EQ(m_kMenus.GetControl("image")->kImageFile, "data\\menus\\i_automne_long.nif");
    EXPECT_EQ(m_kMenus.GetText("carriere_temp"), "rain");
    // No circuit: empty texts and the empty preview.
    Type().ShowCircuitPreview("name", "layout", "image", nullptr);
    EXPECT_EQ(m_kMenus.GetText("name"), "");
    EXPECT_EQ(m_kMenus.GetText("layout"), "");
    EXPECT_EQ(m_kMenus.GetControl("image")->kImageFile, EMPTY_PREVIEW);
    // Class texts: past the last circuit, the last circuit's class.
    Description().CurrentCircuit = 3;
    Type().ShowCategoryText("class");
    EXPECT_EQ(m_kMenus.GetText("class"), "100cc");
    Type().m_iRaceCategory = CATEGORY_PAST_END;
    Type().ShowRaceCategoryText("class");
    EXPECT_EQ(m_kMenus.GetText("class"), "250cc");
}

TEST_F(ChampionshipScreensTest, ScreensThatFollowARun)
{
    struct Case {
        int iStage;
        const char* pcContainer;
    };
    const Case akCases[] = {{0, AFTER_QUALIFYING_CONTAINER}, {3, AFTER_QUALIFYING_CONTAINER}, {1, AFTER_RACE_CONTAINER},
                            {2, AFTER_RACE_CONTAINER},       {4, AFTER_RACE_CONTAINER},       {5, nullptr},
                            {6, nullptr},                    {7, nullptr}};
    for (const Case& kCase : akCases) {
        m_kMenus.ClearCalls();
        Type().m_iPreviousStage = kCase.iStage;
        Type().ShowAfterRaceMenu();
        if (kCase.pcContainer)
            EXPECT_TRUE(Logged(std::string("RequestScript(menu_championnat_apres_course.txt, ") + kCase.pcContainer +
                               ", fade)"))
                << kCase.iStage;
        else
            EXPECT_TRUE(m_kMenus.Calls().empty()) << kCase.iStage;
    }
    // A pending season-end screen opens once, after the championship screen.
    Type().m_bNextScreenPending = true;
    Type().m_kNextScreen = STAY_CATEGORY_CONTAINER;
    m_kMenus.ClearCalls();
    Type().ShowPreviousMenu();
    EXPECT_EQ(m_kMenus.Calls(),
              (std::vector<std::string>{
                  "RequestScript(menu_arcade_championnat.txt, container_arcade_championnat, fade)",
                  "RequestScript(menu_championship_change_category.txt, container_championship_stay_category, fade)"}));
    m_kMenus.ClearCalls();
    Type().ShowPreviousMenu();
    EXPECT_EQ(m_kMenus.Calls().size(), 1u);
    // Once the championship is won, back leads to the winner's screen.
    Type().ShowChampionshipWon();
    EXPECT_TRUE(Arcade().GameOver);
    m_kMenus.ClearCalls();
    Type().ShowPreviousMenu();
    EXPECT_EQ(m_kMenus.Calls(), (std::vector<std::string>{"RequestScript(menu_championship_change_category.txt, "
                                                          "container_championship_win_game, fade)"}));
}

} // namespace
