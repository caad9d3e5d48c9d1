// The game-type requests and idle handlers over a menu driver and small scripts in a
// scratch folder: the shop range, requests for a game type that is not the current one,
// the runs the start buttons begin, saturating set-up steps, the ending movie, the batch
// screens' counters, the kart-number filter, the save and load lists, the career start and
// the prebuilt-kart ratings.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "game/career/CArcadeGameType.h"
#include "game/career/CBatchGameType.h"
#include "game/career/CCareerGameType.h"
#include "game/career/CGame.h"
#include "game/career/CGameDescription.h"
#include "game/career/CKartPart.h"
#include "game/career/CMainMenuGameType.h"
#include "game/career/CPilotTable.h"
#include "game/career/CPlayerProfile.h"
#include "game/career/CTimeTrialGameType.h"
#include "game/career/CurrentGame.h"
#include "game/gui/CMenuDriver.h"
#include "game/gui/Container.h"
#include "game/gui/FastFont.h"
#include "game/gui/List.h"
#include "game/gui/MenuActions.h"
#include "game/gui/MenuGameHandlers.h"
#include "game/gui/ProgressBar.h"
#include "game/gui/TextBox.h"
#include "game/gui/tests/GuiTestSupport.h"
#include "game/gui/tests/MenuTestSupport.h"
#include "game/shell/CareerLink.h"
#include "game/shell/GlobalScriptManager.h"
#include "game/shell/StringTable.h"

namespace {

using guitest::MenuFixture;

// The runs a game type was asked for: (run kind, race stage at the call).
std::vector<std::pair<int, int>>& Runs()
{
    static std::vector<std::pair<int, int>> s_kRuns;
    return s_kRuns;
}

template <class Base>
class Recording : public Base {
public:
    using Base::Base;
    void StartRun(int iRunKind, bool bKeepStage) override
    {
        EXPECT_FALSE(bKeepStage);
        Runs().emplace_back(iRunKind, this->GetRaceStage());
    }
};

std::unique_ptr<CGameType> MakeRecordingType(int iCode)
{
    switch (iCode) {
    case GAME_TIME_TRIAL: return std::make_unique<Recording<CTimeTrialGameType>>();
    case GAME_ARCADE_SINGLE: return std::make_unique<Recording<CArcadeGameType>>(true);
    case GAME_CAREER: return std::make_unique<Recording<CCareerGameType>>(false);
    case GAME_ARCADE_CHAMPIONSHIP: return std::make_unique<Recording<CArcadeGameType>>(false);
    case GAME_BATCH: return std::make_unique<Recording<CBatchGameType>>(std::vector<BatchRun>{});
    case GAME_MAIN_MENU: return std::make_unique<Recording<CMainMenuGameType>>();
    default: return nullptr;
    }
}

const char* const MAIN = R"(
new Container
{
  name "base_container"
}
new Container
{
  name "container_menu_principal"
}
new Container
{
  name "nada_batch_mode"
  on_idle ActionIdleManager
  {
    current_menu 1103
  }
}
new Container
{
  name "batch_mode_next_run"
  on_idle ActionIdleManager
  {
    current_menu 1104
  }
  new FastFont
  {
    name "stats"
  }
}
new Container
{
  name "container_sauver"
  on_idle ActionIdleManager
  {
    current_menu 1012
  }
  new List
  {
    name "general_charger_sauver_list"
    size_x 0.5
    size_y 0.5
  }
  new MenuButton
  {
    name "general_charger_button"
  }
  new MenuButton
  {
    name "general_effacer_button"
  }
}
new Container
{
  name "container_charger"
  on_idle ActionIdleManager
  {
    current_menu 1023
  }
  new List
  {
    name "charger_list"
    size_x 0.5
    size_y 0.5
  }
  new MenuButton
  {
    name "charger_start"
  }
  new MenuButton
  {
    name "effacer_start"
  }
}
)";

const char* const KART_SETUP = R"(
new Container
{
  name "container_arcade_config_kart"
  on_idle ActionIdleManager
  {
    current_menu 1000
  }
  new TextBox
  {
    name "carriere_kart_number"
    x 0.2
    y 0.5
    size_x 0.3
    size_y 0.075
  }
  new ProgressBar
  {
    name "arcade_cs_pb_acceleration"
  }
  new ProgressBar
  {
    name "arcade_cs_pb_rigidite"
  }
  new FastFont
  {
    name "NumeroConfig"
  }
}
)";

const char* const PREBUILT = R"(
accelere (10,20)
freins (11,21)
vitesse (12,22)
adhere (13,23)
sous_virage (14,24)
sur_virage (15,25)
rigidite (16,26)
)";

class MenuGameRequestsTest : public MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        m_kFolder.Write("data/scripts/menu_principal.txt", MAIN);
        m_kFolder.Write("data/scripts/kart.txt", KART_SETUP);
        SetCareerLink(&m_kCareer);
        SetGameTypeFactory(MakeRecordingType);
        RegisterGameMenuRequests();
        RegisterGameIdleHandlers();
        ResetBatchCounters();
        Runs().clear();
        SwitchToMenuGame();
    }
    void TearDown() override
    {
        SetEndingMoviePlayer(nullptr);
        ReplaceCurrentGameType(GAME_NONE);
        DeleteCurrentGame();
        SetGameTypeFactory(nullptr);
        SetCareerLink(nullptr);
        MenuFixture::TearDown();
    }
    // One frame of the shown screen's idle action.
    void Idle() { m_pkDriver->GetRoot()->RunEvent(BaseGUI::ON_IDLE); }
    void NewGame(int iCode) { GetCurrentMenuGame()->NewGame(iCode); }
    // The screen asked for ("/" when none is).
    std::string Pending() const
    {
        const std::string& kScript = m_pkDriver->GetPendingScript();
        return kScript.empty() ? "/" : kScript + "/" + m_pkDriver->GetPendingContainer();
    }

    CRecordingCareerLink m_kCareer;
};

TEST_F(MenuGameRequestsTest, ShopNumbersReachOnlyTheCareersShop)
{
    int iTable = 0;
    SetMenuRequestHandler(7004, [&](int) { ++iTable; });
    NewGame(GAME_CAREER);
    CCareerGameType* pkCareer = GetCareerGameType();
    ASSERT_NE(pkCareer, nullptr);
    CTirePart kPart(10, 100, 1);
    pkCareer->m_kWorkshopEntries = {CCareerGameType::WorkshopEntry{&kPart, false}};
    pkCareer->m_iWorkshopSelection = 0;
    RunMenuRequest(7004);  // the workshop's sale question
    EXPECT_EQ(m_pkDriver->GetAlertCode(), ALERT_SALE_QUESTION);
    EXPECT_EQ(iTable, 0);
    // Not a career: the shop number does nothing at all.
    m_pkDriver->SetAlertCode(0);
    NewGame(GAME_ARCADE_SINGLE);
    for (int n : {5000, 6000, 7004, 9999})
        RunMenuRequest(n);
    EXPECT_EQ(m_pkDriver->GetAlertCode(), 0);
    EXPECT_EQ(iTable, 0);
    EXPECT_EQ(Pending(), "/");
}

TEST_F(MenuGameRequestsTest, RequestsForAnotherGameTypeOrNoneDoNothing)
{
    struct Case {
        int iGameType;  // GAME_NONE: no game type at all
        int iRequest;
    };
    const Case CASES[] = {
        {GAME_NONE, 1014},         {GAME_NONE, 2000},         {GAME_NONE, 2012},
        {GAME_NONE, 3006},         {GAME_NONE, 1003},         {GAME_NONE, 2016},
        {GAME_ARCADE_SINGLE, 1014}, {GAME_ARCADE_SINGLE, 1020}, {GAME_ARCADE_SINGLE, 1012},
        {GAME_ARCADE_SINGLE, 3007}, {GAME_ARCADE_SINGLE, 1002}, {GAME_CAREER, 2000},
        {GAME_CAREER, 2018},       {GAME_CAREER, 3001},       {GAME_CAREER, 1210},
    };
    for (const Case& k : CASES) {
        Runs().clear();
        if (k.iGameType == GAME_NONE)
            ReplaceCurrentGameType(GAME_NONE);
        else
            NewGame(k.iGameType);
        CGameType* pkType = GetCurrentGameType();
        const int iCash = CCareerGameType::GetPlayerRecord() ? CCareerGameType::GetPlayerRecord()->Cash : 0;
        CArcadeGameType* pkArcade = dynamic_cast<CArcadeGameType*>(pkType);
        const int iLaps = pkArcade ? pkArcade->GetSettings().Laps : 0;
        RunMenuRequest(k.iRequest);
        EXPECT_EQ(GetCurrentGameType(), pkType) << k.iRequest;
        EXPECT_TRUE(Runs().empty()) << k.iRequest;
        EXPECT_FALSE(IsAutoWinOn()) << k.iRequest;
        EXPECT_EQ(Pending(), "/") << k.iGameType << " " << k.iRequest;
        if (CCareerGameType::GetPlayerRecord())
        {
            EXPECT_EQ(CCareerGameType::GetPlayerRecord()->Cash, iCash) << k.iRequest;
        }
        if (pkArcade)
        {
            EXPECT_EQ(pkArcade->GetSettings().Laps, iLaps) << k.iRequest;
        }
    }
    // The same kinds of request on their own game type do act.
    NewGame(GAME_TIME_TRIAL);
    RunMenuRequest(3007);
    EXPECT_FALSE(dynamic_cast<CTimeTrialGameType*>(GetCurrentGameType())->GhostKart);
    RunMenuRequest(3006);
    EXPECT_TRUE(dynamic_cast<CTimeTrialGameType*>(GetCurrentGameType())->GhostKart);
    NewGame(GAME_CAREER);
    RunMenuRequest(1020);
    EXPECT_TRUE(IsAutoWinOn());
    RunMenuRequest(1020);
    EXPECT_FALSE(IsAutoWinOn());
}

TEST_F(MenuGameRequestsTest, StartButtonsBeginTheirRunsInTheirStages)
{
    struct Case {
        int iGameType;
        int iRequest;
        int iRunKind;
        int iStage;
    };
    // The single race's and the time trial's start (2012) is a race of the race stage:
    // with countdown, recording and after-race screen.
    const Case CASES[] = {
        {GAME_ARCADE_SINGLE, 2012, RUN_RACE, STAGE_CHAMPIONSHIP_RACE},
        {GAME_TIME_TRIAL, 2012, RUN_RACE, STAGE_CHAMPIONSHIP_RACE},
        {GAME_ARCADE_CHAMPIONSHIP, 2013, RUN_QUALIFYING, STAGE_CHAMPIONSHIP_QUALIFYING},
        {GAME_ARCADE_CHAMPIONSHIP, 2015, RUN_PRACTICE, STAGE_CHAMPIONSHIP_PRACTICE},
        {GAME_CAREER, 1005, RUN_PRACTICE, STAGE_NO_RUN},
        {GAME_CAREER, 1006, RUN_QUALIFYING, STAGE_NO_RUN},
        {GAME_CAREER, 1007, RUN_RACE, STAGE_NO_RUN},
    };
    for (const Case& k : CASES) {
        NewGame(k.iGameType);
        Runs().clear();
        RunMenuRequest(k.iRequest);
        ASSERT_EQ(Runs().size(), 1u) << k.iRequest;
        EXPECT_EQ(Runs()[0], std::make_pair(k.iRunKind, k.iStage)) << k.iRequest;
    }
    // The attract race behind the credits: a new main-menu game type races at once.
    Runs().clear();
    RunMenuRequest(4999);
    EXPECT_NE(dynamic_cast<CMainMenuGameType*>(GetCurrentGameType()), nullptr);
    EXPECT_EQ(Runs(), (std::vector<std::pair<int, int>>{{RUN_RACE, STAGE_NO_RUN}}));
}

TEST_F(MenuGameRequestsTest, ArcadeStepsSaturateAndScreensFollowTheirRequests)
{
    NewGame(GAME_ARCADE_SINGLE);
    auto* pkArcade = dynamic_cast<CArcadeGameType*>(GetCurrentGameType());
    CircuitInstance& rkSettings = pkArcade->GetSettings();
    rkSettings.Laps = 16;
    RunMenuRequest(2000);
    EXPECT_EQ(rkSettings.Laps, 16);
    rkSettings.Laps = 1;
    RunMenuRequest(2001);
    EXPECT_EQ(rkSettings.Laps, 1);
    pkArcade->NbPlayer = 8;
    RunMenuRequest(2003);
    EXPECT_EQ(pkArcade->NbPlayer, 8);
    pkArcade->NbPlayer = 1;
    RunMenuRequest(2002);
    EXPECT_EQ(pkArcade->NbPlayer, 1);

    RunMenuRequest(2014);
    EXPECT_EQ(Pending(), "menu_arcade.txt/container_arcade_championnat_selection");
    EXPECT_TRUE(m_pkDriver->IsPendingNoFade());
    RunMenuRequest(2008);
    EXPECT_EQ(Pending(), "menu_arcade.txt/container_arcade_course_simple");
    EXPECT_FALSE(m_pkDriver->IsPendingNoFade());
    // Leaving a game that keeps saved games with unsaved progress asks first; without, or
    // from a game that has no saves (single race, time trial), the main menu follows.
    const struct {
        int iGameType;
        bool bAsks;
    } kLeaving[] = {{GAME_ARCADE_CHAMPIONSHIP, true}, {GAME_CAREER, true}, {GAME_ARCADE_SINGLE, false},
                    {GAME_TIME_TRIAL, false}};
    for (const auto& k : kLeaving)
        for (int n : {1200, 1209}) {
            SCOPED_TRACE(testing::Message() << "game type " << k.iGameType << ", request " << n);
            NewGame(k.iGameType);
            ASSERT_TRUE(GetCurrentGameType()->Unsaved);
            m_pkDriver->SetAlertCode(0);
            Show("menu_principal.txt", "container_charger");
            RunMenuRequest(n);
            EXPECT_EQ(m_pkDriver->GetAlertCode(), k.bAsks ? 1200 : 0);
            EXPECT_EQ(Pending(), k.bAsks ? "/" : "menu_principal.txt/container_menu_principal");
            GetCurrentGameType()->Unsaved = false;
            m_pkDriver->SetAlertCode(0);
            RunMenuRequest(n);
            EXPECT_EQ(m_pkDriver->GetAlertCode(), 0);
            EXPECT_EQ(Pending(), "menu_principal.txt/container_menu_principal");
        }
    NewGame(GAME_CAREER);
    RunMenuRequest(1012);  // no sponsor offer waits
    EXPECT_EQ(Pending(), "menu_carriere_commandite_bourse.txt/container_carriere_bourses");
}

TEST_F(MenuGameRequestsTest, EndingMoviePlaysInACareerOnly)
{
    std::vector<std::string> kPlayed;
    SetEndingMoviePlayer([&](const std::string& kPath) { kPlayed.push_back(kPath); });
    Show("menu_principal.txt", "container_charger");
    NewGame(GAME_ARCADE_SINGLE);
    RunMenuRequest(4000);
    EXPECT_TRUE(kPlayed.empty());
    EXPECT_EQ(Pending(), "menu_principal.txt/container_menu_principal");
    EXPECT_FALSE(m_pkDriver->IsPendingNoFade());

    Show("menu_principal.txt", "container_charger");
    NewGame(GAME_CAREER);
    RunMenuRequest(4000);
    ASSERT_EQ(kPlayed.size(), 1u);
    EXPECT_NE(kPlayed[0].find(ENDING_MOVIE), std::string::npos);
    EXPECT_EQ(Pending(), "menu_principal.txt/container_menu_principal");
    EXPECT_TRUE(m_pkDriver->IsPendingNoFade());
    // No player (a missing movie): the main menu follows at once all the same.
    SetEndingMoviePlayer(nullptr);
    Show("menu_principal.txt", "container_charger");
    RunMenuRequest(4000);
    EXPECT_EQ(Pending(), "menu_principal.txt/container_menu_principal");
}

TEST_F(MenuGameRequestsTest, BatchScreensCountTheirFrames)
{
    ReplaceCurrentGameType(GAME_NONE);
    Show("menu_principal.txt", "nada_batch_mode");
    ResetBatchCounters();  // count the frames from here
    for (int i = 0; i < 24; ++i)
        Idle();
    EXPECT_EQ(GetCurrentGameType(), nullptr);
    Idle();  // the 25th frame makes the batch game
    EXPECT_NE(dynamic_cast<CBatchGameType*>(GetCurrentGameType()), nullptr);
    EXPECT_EQ(Pending(), "/");
    Idle();  // then its next run's screen opens
    EXPECT_EQ(Pending(), "menu_principal.txt/batch_mode_next_run");
    EXPECT_EQ(GetBatchStartCounter(), 0);

    Show("menu_principal.txt", "batch_mode_next_run");
    EXPECT_NE(FindMenuControl<FastFont>("stats")->GetText().find("Current: # "), std::string::npos);
    ResetBatchCounters();
    for (int i = 0; i < 349; ++i)
        Idle();
    EXPECT_TRUE(Runs().empty());
    Idle();  // the 350th frame
    EXPECT_EQ(Runs(), (std::vector<std::pair<int, int>>{{RUN_RACE, STAGE_NO_RUN}}));
    EXPECT_EQ(GetBatchStatsCounter(), 0);
}

TEST_F(MenuGameRequestsTest, KartNumberFilterKeepsTwoDigits)
{
    NewGame(GAME_ARCADE_SINGLE);
    CPilotProfile* pkPlayer = GetCurrentGame()->LocalPlayerEntry();
    ASSERT_NE(pkPlayer, nullptr);
    pkPlayer->KartNumber = 5;
    Show("kart.txt", "container_arcade_config_kart");
    auto* pkBox = FindMenuControl<TextBox>("carriere_kart_number");
    ASSERT_NE(pkBox, nullptr);
    EXPECT_EQ(pkBox->GetText(), "5");
    EXPECT_NE(GetKartNumberFilterOwner(), nullptr);
    struct Case {
        const char* pcTyped;
        const char* pcKept;
        int iNumber;
    };
    for (const Case& k : {Case{"7a3", "73", 73}, Case{"123", "12", 12}, Case{"x", "", 12}}) {
        pkBox->AssignText(k.pcTyped);
        EXPECT_EQ(pkBox->GetText(), k.pcKept) << k.pcTyped;
        EXPECT_EQ(pkPlayer->KartNumber, k.iNumber) << k.pcTyped;
    }
}

TEST_F(MenuGameRequestsTest, PrebuiltKartRatingsFollowTheLastCircuitsClass)
{
    m_kFolder.Write("prebuilt.txt", PREBUILT);
    ASSERT_EQ(ReadPrebuiltKarts("prebuilt.txt"), 0);
    NewGame(GAME_ARCADE_CHAMPIONSHIP);
    CGameDescription* pkDescription = GetCurrentGame()->GetDescription();
    CircuitInstance kCircuit;
    kCircuit.KartCategory = 0;
    pkDescription->AddCircuit(kCircuit);
    kCircuit.KartCategory = 2;
    pkDescription->AddCircuit(kCircuit);
    pkDescription->CurrentCircuit = 2;  // past the last circuit: its class (250cc) counts
    GetCurrentProfile().PreferredPrebuiltKart[2] = 1;
    Show("kart.txt", "container_arcade_config_kart");  // the set-up shows the ratings
    EXPECT_FLOAT_EQ(FindMenuControl<ProgressBar>("arcade_cs_pb_acceleration")->GetValue(), 0.20f);
    EXPECT_FLOAT_EQ(FindMenuControl<ProgressBar>("arcade_cs_pb_rigidite")->GetValue(), 0.26f);
    EXPECT_NE(FindMenuControl<FastFont>("NumeroConfig")->GetText().find(" 2"), std::string::npos);
    GetCurrentProfile().PreferredPrebuiltKart[2] = 0;
    m_pkDriver->ShowPrebuiltKart();
    EXPECT_FLOAT_EQ(FindMenuControl<ProgressBar>("arcade_cs_pb_acceleration")->GetValue(), 0.10f);
    EXPECT_NE(FindMenuControl<FastFont>("NumeroConfig")->GetText().find(" 1"), std::string::npos);
}

TEST_F(MenuGameRequestsTest, CareerStartOpensTheCareerWithNumbersOfTheirOwn)
{
    RunMenuRequest(1011);
    ASSERT_NE(GetCareerGameType(), nullptr);
    CMenuGame* pkGame = GetCurrentMenuGame();
    GetCurrentProfile().UserName = "Ada";
    pkGame->LocalPlayerEntry()->Name = "Ada";
    pkGame->LocalPlayerEntry()->KartNumber = 42;
    RunMenuRequest(1002);
    EXPECT_EQ(Pending(), "menu_carriere.txt/container_carriere_championnat");
    EXPECT_EQ(GetCurrentProfile().KartNumber, 42);
    std::vector<int> kNumbers;
    for (const CPilotProfile& kEntry : pkGame->GetRoster())
        kNumbers.push_back(kEntry.KartNumber);
    std::sort(kNumbers.begin(), kNumbers.end());
    EXPECT_EQ(std::adjacent_find(kNumbers.begin(), kNumbers.end()), kNumbers.end());
}

TEST_F(MenuGameRequestsTest, SaveAndLoadListsOfferTheirRows)
{
    m_kCareer.m_akSaves[ICareerLink::SAVE_CHAMPIONSHIP] = {"one", "two"};
    NewGame(GAME_CAREER);
    Show("menu_principal.txt", "container_sauver");
    auto* pkSaves = FindMenuControl<List>("general_charger_sauver_list");
    EXPECT_EQ(pkSaves->GetRowCount(), 3);
    EXPECT_EQ(pkSaves->GetSelectedIndex(), 2);  // the new save
    EXPECT_FALSE(FindMenuControl<BaseGUI>("general_charger_button")->IsActivated());
    pkSaves->SelectRow(0);
    Idle();
    EXPECT_TRUE(FindMenuControl<BaseGUI>("general_effacer_button")->IsActivated());

    Show("menu_principal.txt", "container_charger");
    EXPECT_EQ(FindMenuControl<List>("charger_list")->GetSelectedIndex(), 1);
    EXPECT_TRUE(FindMenuControl<BaseGUI>("charger_start")->IsActivated());
    // Without saved games nothing is selected and both buttons stay off.
    m_kCareer.m_akSaves[ICareerLink::SAVE_CHAMPIONSHIP].clear();
    Show("menu_principal.txt", "container_charger");
    EXPECT_EQ(FindMenuControl<List>("charger_list")->GetSelectedIndex(), -1);
    EXPECT_FALSE(FindMenuControl<BaseGUI>("charger_start")->IsActivated());
    EXPECT_FALSE(FindMenuControl<BaseGUI>("effacer_start")->IsActivated());
}

}  // namespace
