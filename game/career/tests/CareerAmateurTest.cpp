// Amateur events: the offers drawn, the prize file, and an event entered, qualified, raced
// and settled through the amateur screen.
#include "game/career/tests/CareerGameTestSupport.h"

#include "game/career/CPilotTable.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

using namespace career_test;

TEST_F(CareerGameTest, AmateurOffersOverManySeeds)
{
    ASSERT_TRUE(ReadCareerTables());
    CAmateurEventGenerator kGenerator;
    for (int iClass = 0; iClass < 3; ++iClass)
        for (unsigned uiSeed = 1; uiSeed <= 300; ++uiSeed) {
            CrtSrand(uiSeed);
            CAmateurOffer kOffer;
            kGenerator.Generate(kOffer, iClass);
            ASSERT_GE(kOffer.Count, 2);
            ASSERT_LE(kOffer.Count, 6);
            EXPECT_EQ(kOffer.Events[0].Difficulty, 0);
            std::set<std::tuple<int, int, int, int>> kSeen;
            for (int e = 0; e < kOffer.Count; ++e) {
                const CAmateurEvent& kEvent = kOffer.Events[e];
                const CAmateurTrack& kTrack = kOffer.Tracks[e];
                if (e > 0)
                {
                    EXPECT_GE(kEvent.Difficulty, kOffer.Events[e - 1].Difficulty);
                }
                EXPECT_LT(kEvent.Weather, WEATHER_VARIABLE);
                EXPECT_EQ(kTrack.Laps, 2);
                EXPECT_EQ(kEvent.Prize[0], kGenerator.GetEventRecord(iClass, kEvent.Difficulty).Prize[0]);
                if (iClass == 0)
                {
                    EXPECT_EQ(kTrack.ShortLayout, 1);
                }
                if (iClass == 2)
                {
                    EXPECT_TRUE(kTrack.Track == 7 || kTrack.Track == 2 || kTrack.Track == 4) << kTrack.Track;
                }
                // The same event on the same track and layout only with another weather.
                EXPECT_TRUE(kSeen.insert({kEvent.Difficulty, kTrack.Track, kTrack.ShortLayout, kEvent.Weather}).second);
            }
        }
}

TEST_F(CareerGameTest, AmateurPrizeFileRows)
{
    CAmateurEventGenerator kRead;
    EXPECT_EQ(kRead.GetEventRecord(0, 4).Prize[0], 500);
    EXPECT_EQ(kRead.GetEventRecord(0, 4).Cost, 50);
    EXPECT_EQ(kRead.GetEventRecord(2, 0).Prize[0], 210);
    EXPECT_EQ(kRead.GetEventRecord(1, 3).Difficulty, 3);
    // Empty or cut files: the rows not given are free and pay nothing; money stays 0-32767.
    for (const char* pcText : {"", "A B C D\n-5 99999 7 -1\n1 2"}) {
        WriteFile(AMATEURS_PATH, pcText);
        CAmateurEventGenerator kGenerator;
        EXPECT_EQ(kGenerator.GetEventRecord(0, 0).Prize[0], 0);
        EXPECT_EQ(kGenerator.GetEventRecord(0, 0).Prize[1], *pcText ? 32767 : 0);
        EXPECT_EQ(kGenerator.GetEventRecord(0, 0).Cost, 0);
        CAmateurOffer kOffer;
        kGenerator.Generate(kOffer, 1);
        for (int e = 0; e < kOffer.Count; ++e) {
            EXPECT_EQ(kOffer.Events[e].Cost, 0);
            EXPECT_EQ(kOffer.Events[e].Prize[0], 0);
        }
    }
}

TEST_F(CareerGameTest, AmateurEventEnteredRacedAndSettled)
{
    NewCareer();
    // The first opening of the screen draws an offer.
    CrtSrand(3);
    Career().FillAmateurEventList();
    const CAmateurOffer kOffer = Career().m_kAmateurOffer;
    ASSERT_GE(kOffer.Count, 2);
    EXPECT_EQ(m_kMenus.GetRows("carriere_course_amateur_champ_liste").size(), static_cast<std::size_t>(kOffer.Count));
    EXPECT_EQ(Description().CircuitCount(), 5);
    EXPECT_EQ(m_kMenus.GetText("montant_cout_amateur"), std::to_string(kOffer.Events[0].Cost) + " $");
    // Opening it again keeps the offer.
    Career().FillAmateurEventList();
    EXPECT_EQ(Career().m_kAmateurOffer.Tracks[1].Track, kOffer.Tracks[1].Track);

    // Not enough cash: nothing changes.
    Player().Cash = kOffer.Events[0].Cost - 1;
    EXPECT_FALSE(Career().JoinAmateurEvent());
    EXPECT_EQ(Career().GetRaceStage(), STAGE_NO_RUN);
    Player().Cash = 1000;
    int iSounds = GetCashRegisterCount();
    ASSERT_TRUE(Career().JoinAmateurEvent());
    EXPECT_EQ(GetCashRegisterCount(), iSounds + (kOffer.Events[0].Cost != 0 ? 1 : 0));
    EXPECT_EQ(Player().Cash, 1000 - kOffer.Events[0].Cost);
    EXPECT_EQ(Player().EarningTexts, std::vector<std::string>{"Amateur fee"});
    EXPECT_EQ(Career().GetRaceStage(), STAGE_SINGLE_BETWEEN_RUNS);
    ASSERT_EQ(Description().CircuitCount(), 6);
    EXPECT_EQ(CGameType::GetCurrentCircuit()->TrackIndex, kOffer.Tracks[0].Track);
    EXPECT_FALSE(CGameType::GetCurrentCircuit()->Qualified);
    EXPECT_TRUE(Description().Circuits[1].Amateur);
    EXPECT_EQ(Description().Reward1st, kOffer.Events[0].Prize[0]);
    // The list is greyed and locked, the event's buttons open.
    EXPECT_FALSE(m_kMenus.GetControl("carriere_course_amateur_champ_liste")->bActivated);
    EXPECT_FLOAT_EQ(m_kMenus.GetControl("carriere_course_amateur_champ_liste")->kRows[0].afColour[0], 0.6f);
    EXPECT_TRUE(m_kMenus.GetControl("piton_qualification_career_amateur")->bActivated);
    EXPECT_FALSE(m_kMenus.GetControl("carriere_amateur_participer")->bActivated);
    EXPECT_FALSE(m_kMenus.GetControl("piton_championnat_career_amateur")->bActivated);
    // Seven distinct opponents from the empty band of the easy difficulty.
    std::set<int> kPilots(Career().ChosenAmateur, Career().ChosenAmateur + 7);
    EXPECT_EQ(kPilots.size(), 7u);
    for (int iPilot : kPilots)
        EXPECT_TRUE(iPilot >= 0 && iPilot < GetPilotCount());

    // Qualifying alone; the amateur field takes the grid for a moment.
    std::string kChampionshipPilot = Menu().GetEntry(1).Name;
    Career().StartRun(RUN_QUALIFYING, false);
    EXPECT_EQ(Career().GetRaceStage(), STAGE_SINGLE_QUALIFYING);
    PlayRun({{LOCAL_KART_NUMBER, ACTIVITY_FINISHED, 40.0f}});
    EXPECT_EQ(Career().GetRaceStage(), STAGE_SINGLE_BETWEEN_RUNS);
    EXPECT_EQ(Menu().GetEntry(1).Name, kChampionshipPilot);
    EXPECT_EQ(Career().m_kFinalRoster[1].Name, GetPilot(Career().ChosenAmateur[0])->Name);
    // No pole bonus in an amateur qualifying.
    EXPECT_EQ(Player().EarningTexts.size(), 1u);

    // The race with the amateur field; second place pays the second prize.
    Career().StartRun(RUN_RACE, false);
    EXPECT_EQ(Career().GetRaceStage(), STAGE_SINGLE_RACE);
    EXPECT_EQ(Menu().GetEntry(1).Name, GetPilot(Career().ChosenAmateur[0])->Name);
    int iBefore = Player().Cash;
    PlayRun({{Menu().KartOfSlot(1)}, {LOCAL_KART_NUMBER}});
    EXPECT_EQ(Player().Cash, iBefore + kOffer.Events[0].Prize[1]);
    EXPECT_EQ(Description().CircuitCount(), 5);
    EXPECT_EQ(Description().CurrentCircuit, 0);
    EXPECT_EQ(Menu().GetEntry(1).Name, kChampionshipPilot);
    EXPECT_EQ(Career().GetRaceStage(), STAGE_SINGLE_RACE);
    EXPECT_FALSE(Career().m_bOfferDrawn);
    EXPECT_EQ(Career().m_iSelectedAmateur, 0);
    // The standings screen leads back to the amateur screen.
    m_kMenus.ClearCalls();
    Career().ReturnAfterStandings();
    EXPECT_TRUE(Logged("RequestScript(menu_carriere_course_amateur.txt, container_carriere_course_amateur, fade)"));
}

TEST_F(CareerGameTest, LeavingAnAmateurEventDropsOnlyItsCircuit)
{
    NewCareer();
    Career().FillAmateurEventList();
    Player().Cash = 1000;
    ASSERT_TRUE(Career().JoinAmateurEvent());
    Career().LeaveAmateurEvent();
    EXPECT_EQ(Description().CircuitCount(), 5);
    EXPECT_EQ(Career().GetRaceStage(), STAGE_NO_RUN);
    EXPECT_EQ(CGameType::GetCurrentCircuit()->TrackIndex, 0);
    EXPECT_TRUE(m_kMenus.GetControl("carriere_amateur_participer")->bActivated);
    // Leaving again finds no amateur circuit and keeps the championship.
    Career().LeaveAmateurEvent();
    EXPECT_EQ(Description().CircuitCount(), 5);
}

TEST_F(CareerGameTest, CircuitRowsOfALoadedCareerKnowTheAmateurCircuit)
{
    NewCareer();
    Career().FillAmateurEventList();
    Player().Cash = 1000;
    ASSERT_TRUE(Career().JoinAmateurEvent());
    const std::vector<std::int16_t> kRows = Career().m_kCircuitRows;
    ASSERT_EQ(kRows.size(), 6u);
    EXPECT_EQ(kRows[0], -1);
    // A career made for loading, then the saved circuits: the same rows.
    std::vector<CircuitInstance> kSaved = Description().Circuits;
    ReplaceCurrentGameType(GAME_NONE);
    SetGameTypeFactory([](int) { return std::make_unique<CCareerGameType>(false); });
    ReplaceCurrentGameType(GAME_CAREER);
    SetGameTypeFactory(nullptr);
    Description().Circuits = kSaved;
    Career().RebuildCircuitRows();
    EXPECT_EQ(Career().m_kCircuitRows, kRows);
    Description().CurrentCircuit = 1;
    ASSERT_NE(Career().GetCurrentRaceRow(), nullptr);
    EXPECT_EQ(Career().GetCurrentRaceRow()->Track, 0);
}
