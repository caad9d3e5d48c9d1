// The multiplayer game type: races on a random grid, results without the karts of players
// who left, the series starting over, the player's kart refitted, the menus by network role.
#include "game/career/CMultiplayerGameType.h"
#include "game/career/tests/GameTypeTestSupport.h"
#include "game/shell/CDriverSet.h"
#include "game/shell/CGameRoot.h"
#include "game/shell/CTaskState.h"
#include "game/shell/SessionLink.h"
#include "game/shell/tests/NetworkDoubles.h"

using namespace career_test;

namespace {

class MultiplayerGameTypeTest : public GameTypeTest {
protected:
    void SetUp() override
    {
        GameTypeTest::SetUp();
        NewGame(GAME_MULTIPLAYER);
        SetSessionLink(&m_kSession);
    }
    void TearDown() override
    {
        SetSessionLink(nullptr);
        GameTypeTest::TearDown();
    }
    // Players of these kart numbers, joined in this order (the first is this machine's).
    static void Join(std::initializer_list<int> kKarts)
    {
        const std::uint8_t aucStats[5] = {};
        for (int iKart : kKarts) {
            CPilotProfile kPlayer;
            kPlayer.PlayerId = static_cast<std::uint8_t>(iKart);
            kPlayer.Name = "P" + std::to_string(iKart);
            Menu().AddNetPlayer(kPlayer, aucStats);
        }
    }
    CRecordingSessionLink m_kSession;
};

TEST_F(MultiplayerGameTypeTest, GameTypeThreeIsTheMultiplayerTypeRacingFromTheStart)
{
    ASSERT_NE(dynamic_cast<CMultiplayerGameType*>(GetCurrentGameType()), nullptr);
    EXPECT_EQ(Type().GetRaceStage(), STAGE_CHAMPIONSHIP_RACE);
    Type().SetRaceStage(STAGE_NO_RUN);
    Type().ResetRaceStage();
    EXPECT_EQ(Type().GetRaceStage(), STAGE_CHAMPIONSHIP_RACE);
    EXPECT_FALSE(Type().MovesUnfinishedPlayerLast());
}

TEST_F(MultiplayerGameTypeTest, TheGridIsARandomPermutationOfTheRosterKartNumbers)
{
    Join({7, 6, 5, 4, 3});
    std::vector<int> kSeen;
    for (int iDraw = 0; iDraw < 20; ++iDraw) {
        Type().SetStartOrder();
        std::vector<int> kGrid(Description().Ranking, Description().Ranking + 5);
        std::vector<int> kSorted = kGrid;
        std::sort(kSorted.begin(), kSorted.end());
        EXPECT_EQ(kSorted, (std::vector<int>{3, 4, 5, 6, 7}));
        kSeen.push_back(kGrid[0]);
    }
    // Chance puts different karts on the pole.
    std::sort(kSeen.begin(), kSeen.end());
    EXPECT_GT(std::unique(kSeen.begin(), kSeen.end()) - kSeen.begin(), 1);
    // The qualifying positions are the type's business no more.
    EXPECT_EQ(Record(1).QualifPos, 0);
}

TEST_F(MultiplayerGameTypeTest, EachRaceRefitsThePlayersKartAndOpensTheLoadingScreen)
{
    Join({7, 6});
    AddCircuits({{1, 0, 1}});
    Record(0).Engine.Damage = 0.7f;
    Record(0).FrontTires.Pressure = 3.0f;
    Record(1).Engine.Damage = 0.7f;
    Type().StartRun(RUN_RACE, false);
    EXPECT_EQ(Record(0).Engine.Damage, 0.0f);
    KartRecord kDefaults;
    kDefaults.FitParts(1, true);
    EXPECT_EQ(Record(0).FrontTires.Pressure, kDefaults.FrontTires.Pressure);
    EXPECT_EQ(Record(1).Engine.Damage, 0.7f); // other players' karts are theirs
    EXPECT_TRUE(Logged(LOADING_REQUEST));
    EXPECT_TRUE(Logged("SetMouseEnabled(0)"));
    EXPECT_EQ(Type().GetRaceStage(), STAGE_CHAMPIONSHIP_RACE);
}

TEST_F(MultiplayerGameTypeTest, ResultsCloseUpOverPlayersWhoLeftAndTheSeriesStartsOver)
{
    Join({7, 6, 5, 4});
    AddCircuits({{1, 0, 0}, {2, 0, 0}});
    // Kart 4 raced and left; kart 6 finished behind it.
    Type().StartRun(RUN_RACE, false);
    PlayRun({{5, ACTIVITY_FINISHED, 60.0f, 100.0f}, {4, ACTIVITY_FINISHED, 61.0f, 101.0f},
             {6, ACTIVITY_FINISHED, 62.0f, 102.0f}, {7, ACTIVITY_FINISHED, 63.0f, 103.0f}},
            true, {4});
    // Each kart of the race holds one place, the one that left after the others, and the
    // places behind them hold nobody.
    const std::uint8_t* pucOrder = Type().m_pkResults->m_aucOrder;
    EXPECT_EQ(std::vector<int>(pucOrder, pucOrder + MAX_KARTS),
              (std::vector<int>{5, 6, 7, 4, NO_KART_IN_PLACE, NO_KART_IN_PLACE, NO_KART_IN_PLACE, NO_KART_IN_PLACE}));
    EXPECT_EQ(Menu().FindEntry(5)->m_pkKartRecord->Points, 10);
    EXPECT_EQ(Menu().FindEntry(6)->m_pkKartRecord->Points, 8);
    EXPECT_EQ(Menu().FindEntry(7)->m_pkKartRecord->Points, 6);
    EXPECT_EQ(Description().CurrentCircuit, 1);

    // After the last circuit the next race is the first one again. Results that name a kart
    // twice, or one outside the race (a peer's), still give each kart of the race one place.
    Type().StartRun(RUN_RACE, false);
    PlayRun({{7, ACTIVITY_FINISHED, 60.0f, 100.0f}, {7, ACTIVITY_FINISHED, 60.0f, 100.0f},
             {3, ACTIVITY_FINISHED, 61.0f, 101.0f}, {6, ACTIVITY_FINISHED, 62.0f, 102.0f}});
    EXPECT_EQ(std::vector<int>(pucOrder, pucOrder + 4), (std::vector<int>{7, 6, 5, NO_KART_IN_PLACE}));
    EXPECT_EQ(Description().CurrentCircuit, 0);
    EXPECT_EQ(Menu().FindEntry(7)->m_pkKartRecord->Points, 16);
}

TEST_F(MultiplayerGameTypeTest, ResultsThatNeverCameAreNotShown)
{
    // Eight players, kart 0 among them; the host goes away before its results come.
    Join({7, 6, 5, 4, 3, 2, 1, 0});
    AddCircuits({{1, 0, 0}});
    Type().StartRun(RUN_RACE, false);
    PlayRun({}, false);
    EXPECT_NE(m_kMenus.GetRequestedContainer(), AFTER_RACE_CONTAINER);
    EXPECT_EQ(Description().CurrentCircuit, 0);
    // The record nobody filled holds no kart in any place, so that the results table made
    // from it is empty (not kart 0 in each of its eight rows).
    EXPECT_FALSE(Type().m_pkResults->ListsAnyKart());
    Type().m_iPreviousStage = STAGE_CHAMPIONSHIP_RACE;
    Type().FillRaceResultsList();
    EXPECT_TRUE(m_kMenus.GetRows(RESULTS_LIST).empty());
}

TEST_F(MultiplayerGameTypeTest, TheGameMenuIsTheLobbyWhileNetworkedAndTheServerListOtherwise)
{
    Type().ShowCareerMenu();
    EXPECT_TRUE(Logged("RequestScript(menu_multijoueur_select_server.txt, container_multijoueur_select_server, fade)"));
    EXPECT_EQ(m_kSession.GetCalls(), (std::vector<std::string>{"SetLocalPlayer"}));

    CDriverSet kDrivers([](int iIndex) -> CDriver* {
        if (iIndex != CDriverSet::NETWORK)
            return nullptr;
        auto* pkNetwork = new RoleNetwork;
        pkNetwork->role = 2;
        return pkNetwork;
    });
    CGameRoot kRoot(&kDrivers, CGameRoot::REQUEST_NONE, nullptr);
    m_kSession.ClearCalls();
    Type().ShowCareerMenu();
    EXPECT_TRUE(Logged("RequestScript(menu_multijoueur_championnat.txt, container_multi_classement, fade)"));
    EXPECT_EQ(m_kSession.GetCalls(), (std::vector<std::string>{"ReturnToLobby"}));

    // Nobody left in the game: the after-race screen is the server list.
    Type().ShowAfterRaceMenu();
    EXPECT_EQ(m_kMenus.Calls().back(),
              "RequestScript(menu_multijoueur_select_server.txt, container_multijoueur_select_server, fade)");
}

} // namespace
