// The game-type base: race stages, the start of a run by stage, the end of a run with and
// without results, and the factory.
#include "game/career/CArcadeGameType.h"
#include "game/career/tests/GameTypeTestSupport.h"

using namespace career_test;

namespace {

class GameTypeBaseTest : public GameTypeTest {
protected:
    void SetUp() override
    {
        GameTypeTest::SetUp();
        SetGameTypeFactory([](int) { return std::make_unique<CGameType>(true); });
        NewGame(GAME_ARCADE_SINGLE);
    }
};

TEST_F(GameTypeBaseTest, StagesAdvanceByRunKindAndAnswerTheirSeriesKind)
{
    // Stage after a run of kind 0, 1, 2 from stages 0-7.
    const int aaiExpected[3][8] = {{6, 6, 5, 3, 6, 5, 6, 7}, {0, 0, 3, 3, 4, 5, 6, 7}, {1, 1, 4, 3, 4, 5, 6, 7}};
    const int aiSeriesKind[8] = {1, 2, 0, 1, 2, 0, 0, 0};
    for (int iKind = 0; iKind < 3; ++iKind)
        for (int iStage = 0; iStage < 8; ++iStage) {
            Type().SetRaceStage(iStage);
            EXPECT_EQ(Type().GetSeriesKind(), aiSeriesKind[iStage]) << iStage;
            Type().AdvanceRaceStage(iKind);
            EXPECT_EQ(Type().GetRaceStage(), aaiExpected[iKind][iStage]) << iKind << " from " << iStage;
        }
}

TEST_F(GameTypeBaseTest, StartRunPreparesEachStage)
{
    struct Case {
        int iStage, iKind;
        bool bKeep, bQualified;
        int iStageAfter, iLaps;
        bool bLoading, bAlert;
        int iPole;
    };
    // Four karts 7, 6, 5, 4; the default qualifying times put the last entry on the pole,
    // the roster order (no AI driver) puts the player there.
    const Case akCases[] = {
        {1, RUN_QUALIFYING, false, false, 0, 2, true, false, 7},
        {2, RUN_QUALIFYING, false, true, 3, 2, true, false, 7},
        {1, RUN_RACE, false, true, 1, 3, true, false, 4},
        {1, RUN_RACE, false, false, 1, 3, false, true, 7},
        {2, RUN_PRACTICE, false, true, 5, PRACTICE_LAPS, true, false, 7},
        {4, RUN_PRACTICE, false, true, 6, PRACTICE_LAPS, true, false, 7},
        {7, RUN_RACE, false, true, 7, 3, true, false, 7},
        {0, RUN_RACE, true, true, 0, 2, true, false, 7},
    };
    for (const Case& kCase : akCases) {
        NewGame(GAME_ARCADE_SINGLE);
        AddCircuits({{0, 0, 0}}, kCase.bQualified);
        FillRoster(4);
        Description().Ranking[0] = 2;
        m_kMenus.ClearCalls();
        Type().Unsaved = false;
        Type().SetRaceStage(kCase.iStage);
        Type().StartRun(kCase.iKind, kCase.bKeep);
        SCOPED_TRACE(kCase.iStage * 10 + kCase.iKind);
        EXPECT_EQ(Type().GetRaceStage(), kCase.iStageAfter);
        EXPECT_EQ(Description().Circuits[0].Laps, kCase.iLaps);
        EXPECT_EQ(Type().m_iConfiguredLaps, kCase.bAlert ? -1 : 3);
        EXPECT_EQ(Logged(LOADING_REQUEST), kCase.bLoading);
        EXPECT_EQ(Logged("SetMouseEnabled(0)"), kCase.bLoading);
        EXPECT_EQ(Logged("ShowContinueCancelAlert(0)"), kCase.bAlert);
        EXPECT_TRUE(Type().Unsaved);
        EXPECT_EQ(Description().Ranking[0], kCase.iPole);
        // Every kart's grid place matches the start order.
        if (kCase.iStageAfter != 5 && kCase.iStageAfter != 6) {
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(Description().Ranking[Record(i).QualifPos], Menu().KartOfSlot(i));
        }
    }
}

TEST_F(GameTypeBaseTest, StoredResultsPutTheLapsBackAndArePlayedOnce)
{
    AddCircuits({{0, 0, 0}});
    FillRoster(2);
    Type().SetRaceStage(2);
    Type().StartRun(RUN_QUALIFYING, false);
    ASSERT_EQ(Description().Circuits[0].Laps, 2);
    PlayRun({{7, ACTIVITY_FINISHED, 41.5f}});
    EXPECT_EQ(Description().Circuits[0].Laps, 3);
    EXPECT_FLOAT_EQ(Description().Circuits[0].TimeQualif[0], 41.5f);
    EXPECT_EQ(Type().GetRaceStage(), STAGE_SINGLE_BETWEEN_RUNS);
    EXPECT_FALSE(Type().EndRaceNormaly);
    // Processing again without new results changes nothing and opens nothing.
    Description().Circuits[0].TimeQualif[0] = 99.0f;
    m_kMenus.ClearCalls();
    Type().ProcessRaceResults();
    EXPECT_FLOAT_EQ(Description().Circuits[0].TimeQualif[0], 99.0f);
    EXPECT_TRUE(m_kMenus.Calls().empty());
}

TEST_F(GameTypeBaseTest, FinishRaceStartsTheRaceOrStepsBack)
{
    struct Case {
        int iStage;
        bool bCompleted;
        int iStageAfter;
    };
    const Case akCases[] = {{1, false, 7}, {0, false, 2}, {4, false, 2}, {0, true, 1}};
    for (const Case& kCase : akCases) {
        NewGame(GAME_ARCADE_SINGLE);
        AddCircuits({{0, 0, 0}}, false);
        m_kMenus.ClearCalls();
        Type().SetRaceStage(kCase.iStage);
        Type().FinishRace(kCase.bCompleted);
        EXPECT_EQ(Type().GetRaceStage(), kCase.iStageAfter) << kCase.iStage;
        EXPECT_EQ(Description().Circuits[0].Qualified, kCase.bCompleted) << kCase.iStage;
        EXPECT_EQ(Logged(LOADING_REQUEST), kCase.bCompleted) << kCase.iStage;
    }
}

TEST_F(GameTypeBaseTest, CurrentCategoryPastTheLastCircuitIsThree)
{
    AddCircuits({{0, 0, 1}});
    EXPECT_EQ(CGameType::GetCurrentCategory(), 1);
    Description().CurrentCircuit = 1;
    EXPECT_EQ(CGameType::GetCurrentCategory(), CATEGORY_PAST_END);
    EXPECT_EQ(CGameType::GetCurrentCircuit(), &Description().Circuits[0]);
}

// A championship qualifying or practice that ends without results (the player quit, the
// race failed to load) gives back the laps, the pole and the field it changed.
TEST_F(GameTypeTest, RunsEndingWithoutResultsRestoreLapsPoleAndRoster)
{
    NewGame(GAME_ARCADE_CHAMPIONSHIP);
    AddCircuits({{0, 0, 0}, {1, 0, 0}}, false);
    FillRoster(8);
    const std::vector<int> kField = RosterKarts();
    struct Case {
        int iStage, iKind;
    };
    for (const Case& kCase : {Case{0, RUN_QUALIFYING}, Case{1, RUN_PRACTICE}}) {
        Description().Ranking[0] = 3;
        Type().SetRaceStage(kCase.iStage);
        Type().StartRun(kCase.iKind, false);
        ASSERT_EQ(Menu().GetRosterSize(), 1) << kCase.iKind;
        ASSERT_NE(Description().Circuits[0].Laps, 3) << kCase.iKind;
        PlayRun({}, false);
        EXPECT_EQ(Description().Circuits[0].Laps, 3) << kCase.iKind;
        EXPECT_EQ(RosterKarts(), kField) << kCase.iKind;
        // The practice gives back the pole it lent the player.
        if (kCase.iKind == RUN_PRACTICE) {
            EXPECT_EQ(Description().Ranking[0], 3);
        }
        EXPECT_EQ(RosterCount, 8);
    }
    // The race asked for next runs its own laps, not the practice's.
    Description().Circuits[0].Qualified = true;
    Type().SetRaceStage(1);
    Type().StartRun(RUN_RACE, false);
    EXPECT_EQ(Type().m_iConfiguredLaps, 3);
    EXPECT_EQ(Description().Circuits[0].Laps, 3);
}

TEST_F(GameTypeTest, TheGameMakesItsOwnTypes)
{
    struct Case {
        int iCode;
        bool bType;
    };
    for (const Case& kCase : {Case{1, true}, Case{5, true}, Case{6, true}, Case{7, true}, Case{4, false}}) {
        NewGame(kCase.iCode);
        EXPECT_EQ(GetCurrentGameType() != nullptr, kCase.bType) << kCase.iCode;
    }
    NewGame(GAME_ARCADE_CHAMPIONSHIP);
    auto* pkArcade = dynamic_cast<CArcadeGameType*>(GetCurrentGameType());
    ASSERT_NE(pkArcade, nullptr);
    EXPECT_FALSE(pkArcade->IsSingle());
    EXPECT_EQ(pkArcade->NbPlayer, 8);
    EXPECT_EQ(Type().GetRaceStage(), STAGE_NO_RUN);
}

TEST(SpeedDisplayFactor, ByClass)
{
    const float afExpected[] = {0.0f, 1.3f, 1.35f, 1.45f, 0.0f};
    for (int iClass = -1; iClass <= 3; ++iClass)
        EXPECT_FLOAT_EQ(GetSpeedDisplayFactor(iClass), afExpected[iClass + 1]) << iClass;
}

} // namespace
