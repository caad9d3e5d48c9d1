// The career's screens as the recording menus see them: the earnings statement, the
// sponsor list and announcements, the race entry and the screen chosen by stage.
#include "game/career/tests/CareerGameTestSupport.h"

#include <gtest/gtest.h>

using namespace career_test;

namespace {

using Lines = std::vector<std::string>;

} // namespace

TEST_F(CareerGameTest, EarningsRowsGroupsSeparatorsAndTotal)
{
    NewCareer();
    Career().m_kLastTrackName = "Quarry";
    Career().m_iRaceCategory = 1;
    // One header with one sub-line.
    Player().AddEarning(300, "Acme", "1st");
    Career().ShowRaceEarnings();
    EXPECT_EQ(m_kMenus.GetRows("renumerations_race_career_list"),
              (Lines{"Acme:", "     - 1st|+300 $", " | ", " | ", " | ", " | ", " | ", " | ", "Total|+300 $"}));
    EXPECT_EQ(m_kMenus.GetText("carriere_nom_course"), "Quarry 125cc");
    // A fee, a group of two and a prize: separators before every header after the first.
    Player().ClearEarnings();
    Player().AddEarning(-100, "Entry fee");
    Player().AddEarning(50, "Acme", "Pole position");
    Player().AddEarning(300, "Acme", "1st");
    Player().AddEarning(1000, "1st");
    Career().m_iRaceCategory = CATEGORY_PAST_END;
    Career().ShowRaceEarnings();
    EXPECT_EQ(m_kMenus.GetRows("renumerations_race_career_list"),
              (Lines{"Entry fee|-100 $", " | ", "Acme:", "     - Pole position|+50 $", "     - 1st|+300 $", " | ",
                     "1st|+1000 $", " | ", "Total|+1250 $"}));
    EXPECT_EQ(m_kMenus.GetText("carriere_nom_course"), "Quarry 250cc");
}

TEST_F(CareerGameTest, SponsorListAndAnnouncements)
{
    NewCareer();
    Career().ListPlayerSponsors();
    EXPECT_EQ(m_kMenus.GetRows("mp_comandites_list"), Lines{"Nobody|-|-|-|-"});
    Player().Sponsor[1] = true;
    Player().Sponsor[4] = true;
    Career().ListPlayerSponsors();
    EXPECT_EQ(m_kMenus.GetRows("mp_comandites_list"), Lines{"S861|113|112|111|110"});

    // A queued offer opens its screen from the previous-screen request and shows its pay.
    EXPECT_FALSE(Career().ShowSponsorOffer());
    Career().m_pkSponsors->QueueOffer(2, 0);
    m_kMenus.ClearCalls();
    Career().ShowPreviousMenu();
    EXPECT_TRUE(Logged("RequestScript(menu_carriere_commandite_bourse.txt, container_carriere_offre_commandite, fade)"));
    Career().ShowSponsorChange();
    EXPECT_EQ(m_kMenus.GetText("carriere_offre_commandite_nom"), "S862");
    EXPECT_EQ(m_kMenus.GetText("montant_nouveau_commandite_1iere"), "123 $");
    EXPECT_EQ(m_kMenus.GetText("montant_nouveau_commandite_pole"), "120 $");
    // A withdrawal writes the name alone.
    KartRecord& kPlayer = Player();
    kPlayer.MarketValue = -1.0f;
    kPlayer.Sponsor[0] = true;
    Career().m_pkSponsors->Review(kPlayer, 0, true);
    Career().ShowSponsorChange();
    EXPECT_FALSE(m_kMenus.GetText("carriere_retrait_commandite_nom").empty());
}

TEST_F(CareerGameTest, RaceEntryScreenOfTheCurrentRow)
{
    NewCareer();
    Career().ShowRaceEntryScreen();
    EXPECT_EQ(m_kMenus.GetText("montant_cout_career"), "100 $");
    EXPECT_EQ(m_kMenus.GetText("montant_career_bourse_1"), "1000 $");
    EXPECT_EQ(m_kMenus.GetText("montant_career_bourse_4"), "100 $");
    EXPECT_EQ(m_kMenus.GetText("nom_sponsor"), " ");
    EXPECT_EQ(m_kMenus.GetText("text_sponsor"), " ");
    EXPECT_EQ(m_kMenus.GetText("text_carriere_nbtours"), "3 laps");
    Description().CurrentCircuit = 1;
    Career().ShowRaceEntryScreen();
    EXPECT_EQ(m_kMenus.GetText("nom_sponsor"), "S860");
    EXPECT_EQ(m_kMenus.GetText("text_sponsor"), "Sponsor");
    // The cash on its button, the stage tabs by qualification.
    Career().ShowCashOnButton("carriere_montant_argent");
    EXPECT_EQ(m_kMenus.GetText("carriere_montant_argent#label0"), "1000 $");
    Description().Circuits[1].Qualified = true;
    Career().ShowStageTabs("piton_carriere_championnat", "piton_carriere_amateurs");
    EXPECT_TRUE(m_kMenus.GetControl("piton_carriere_championnat")->bActivated);
    EXPECT_FALSE(m_kMenus.GetControl("piton_carriere_amateurs")->bActivated);
}

TEST_F(CareerGameTest, ScreenChosenByStage)
{
    NewCareer();
    struct Case {
        int iStage;
        const char* pcScreen;
    };
    const Case akCases[] = {
        {STAGE_CHAMPIONSHIP_QUALIFYING, "menu_carriere.txt, container_carriere_championnat"},
        {STAGE_CHAMPIONSHIP_PRACTICE, "menu_carriere.txt, container_carriere_championnat"},
        {STAGE_CHAMPIONSHIP_RACE, "menu_carriere_commandite_bourse.txt, container_carriere_bourses"},
        {STAGE_SINGLE_RACE, "menu_carriere_commandite_bourse.txt, container_carriere_bourses"},
        {STAGE_SINGLE_BETWEEN_RUNS, "menu_carriere_course_amateur.txt, container_carriere_course_amateur"},
        {STAGE_SINGLE_QUALIFYING, "menu_carriere_course_amateur.txt, container_carriere_course_amateur"},
        {STAGE_SINGLE_PRACTICE, "menu_carriere_course_amateur.txt, container_carriere_course_amateur"},
        {STAGE_NO_RUN, "menu_carriere.txt, container_carriere_championnat"}};
    for (const Case& kCase : akCases) {
        Career().SetRaceStage(kCase.iStage);
        m_kMenus.ClearCalls();
        Career().ShowCareerMenu();
        EXPECT_EQ(m_kMenus.Calls(), Lines{std::string("RequestScript(") + kCase.pcScreen + ", fade)"}) << kCase.iStage;
    }
    // After the standings: stage 1 back to the championship, stage 0 nowhere.
    Career().SetRaceStage(STAGE_CHAMPIONSHIP_RACE);
    m_kMenus.ClearCalls();
    Career().ReturnAfterStandings();
    EXPECT_EQ(m_kMenus.Calls(), Lines{"RequestScript(menu_carriere.txt, container_carriere_championnat, fade)"});
    Career().SetRaceStage(STAGE_CHAMPIONSHIP_QUALIFYING);
    m_kMenus.ClearCalls();
    Career().ReturnAfterStandings();
    EXPECT_TRUE(m_kMenus.Calls().empty());
}

TEST_F(CareerGameTest, AmateurSponsorAndStandingsScreensNameTheClass)
{
    NewCareer();
    struct Case {
        int iCircuit; // -1: past the last circuit
        const char* pcClass;
    };
    for (const Case& kCase : {Case{0, "100cc"}, Case{3, "125cc"}, Case{-1, "250cc"}}) {
        Description().CurrentCircuit = kCase.iCircuit < 0 ? Description().CircuitCount() : kCase.iCircuit;
        Career().FillAmateurEventList();
        Career().ListPlayerSponsors();
        Career().ShowCareerStandings();
        EXPECT_EQ(m_kMenus.GetText("font_class_config_initial"), kCase.pcClass) << kCase.iCircuit;
        EXPECT_EQ(m_kMenus.GetText("carriere_commanditaire_classe"), kCase.pcClass) << kCase.iCircuit;
        EXPECT_EQ(m_kMenus.GetText("carriere_classement_classe"), kCase.pcClass) << kCase.iCircuit;
    }
    // The standings screen's other parts: cash, one row per kart, the tabs.
    EXPECT_EQ(m_kMenus.GetText("carriere_classement_montant_argent#label0"), "1000 $");
    EXPECT_EQ(m_kMenus.GetRows("career_classement_list").size(), 8u);
    EXPECT_TRUE(m_kMenus.GetControl("piton_carriere_classement_amateurs")->bActivated);
}
