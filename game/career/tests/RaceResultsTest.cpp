// The results of a run: final order, points and counters, standings, qualifying grid, the
// season-end choice and the auto-win switch.
#include "game/career/tests/GameTypeTestSupport.h"

#include <cmath>
#include <limits>

using namespace career_test;

namespace {

class ResultsType : public CGameType {
public:
    explicit ResultsType(bool bMovesLast) : CGameType(true), m_bMovesLast(bMovesLast) {}
    bool MovesUnfinishedPlayerLast() const override { return m_bMovesLast; }
    void ShowChampionshipWon() override { m_kChosen = "won"; }
    void CheckCategoryChange(bool bFlag) override
    {
        CGameType::CheckCategoryChange(bFlag);
        m_kChosen = "change";
    }
    void StayInCategory() override
    {
        CGameType::StayInCategory();
        m_kChosen = "stay";
    }
    void StayIn250cc() override
    {
        CGameType::StayIn250cc();
        m_kChosen = "stay250";
    }
    bool m_bMovesLast;
    std::string m_kChosen;
};

class RaceResultsTest : public GameTypeTest {
protected:
    void Start(int iKarts, bool bMovesLast = true)
    {
        SetGameTypeFactory([bMovesLast](int) { return std::make_unique<ResultsType>(bMovesLast); });
        NewGame(GAME_ARCADE_SINGLE);
        AddCircuits({{0, 0, 0}, {1, 0, 0}, {2, 0, 2}});
        FillRoster(iKarts);
        Type().SetRaceStage(STAGE_CHAMPIONSHIP_RACE);
    }
    static ResultsType& Results() { return static_cast<ResultsType&>(Type()); }
    static std::vector<int> FinalOrder(int iCount)
    {
        return std::vector<int>(Type().m_pkResults->m_aucOrder, Type().m_pkResults->m_aucOrder + iCount);
    }
};

TEST_F(RaceResultsTest, FinishersFirstTheOthersReversedBehind)
{
    constexpr int OUT = ACTIVITY_OUT;
    constexpr int FIN = ACTIVITY_FINISHED;
    struct Case {
        const char* pcName;
        bool bMovesLast;
        std::vector<KartRun> kKarts;
        std::vector<int> kExpected;
    };
    // Karts 7 (the player), 6, 5, 4.
    const Case akCases[] = {
        {"all finished", true, {{5, FIN}, {7, FIN}, {4, FIN}, {6, FIN}}, {5, 7, 4, 6}},
        {"first across the line but not finished", true, {{6, OUT}, {7, FIN}, {5, OUT}, {4, FIN}}, {7, 4, 5, 6}},
        {"disqualified", true, {{4, ACTIVITY_DISQUALIFIED}, {6, FIN}, {7, FIN}, {5, FIN}}, {6, 7, 5, 4}},
        {"player out, moved last", true, {{4, OUT}, {7, OUT}, {6, FIN}, {5, FIN}}, {6, 5, 4, 7}},
        {"player out, kept in place", false, {{4, OUT}, {7, OUT}, {6, FIN}, {5, FIN}}, {6, 5, 7, 4}},
        // A kart outside the race takes no place: the race's karts keep theirs.
        {"kart outside the roster", true, {{0, FIN}, {7, FIN}, {6, FIN}, {5, FIN}}, {7, 6, 5, 4}},
    };
    for (const Case& kCase : akCases) {
        Start(4, kCase.bMovesLast);
        PlayRun(kCase.kKarts);
        EXPECT_EQ(FinalOrder(4), kCase.kExpected) << kCase.pcName;
    }
}

TEST_F(RaceResultsTest, PointsPlacesAndPoles)
{
    Start(8);
    // Kart 3 holds the pole but does not finish; the player wins.
    for (int i = 0; i < 8; ++i)
        Record(i).QualifPos = Menu().KartOfSlot(i) == 3 ? 0 : 1;
    PlayRun({{7}, {6}, {5}, {4}, {2}, {1}, {0}, {3, ACTIVITY_OUT}});
    const int aiPointsByKart[8] = {2, 3, 4, 0, 5, 6, 8, 10};
    for (int i = 0; i < 8; ++i) {
        int iKart = Menu().KartOfSlot(i);
        EXPECT_EQ(Record(i).Points, aiPointsByKart[iKart]) << iKart;
        EXPECT_EQ(Record(i).NbPole, iKart == 3 ? 1 : 0) << iKart;
    }
    EXPECT_EQ(Record(0).NbFirstPos, 1);
    EXPECT_EQ(Record(1).NbSecondPos, 1);
    EXPECT_EQ(Record(2).NbThirdPos, 1);
    EXPECT_EQ(Description().CurrentCircuit, 1);
}

TEST_F(RaceResultsTest, StandingsRankGreatestFirstTiesByRosterAndOddValuesLast)
{
    Start(6);
    const float fLowest = std::numeric_limits<float>::lowest();
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::vector<float> kValues;
        std::vector<int> kExpected;
    };
    const Case akCases[] = {
        {{1, 5, 3, 5, 0, 2}, {1, 3, 2, 5, 0, 4}},
        {{fNaN, 1, fLowest, -5, fNaN, 0}, {1, 5, 3, 2, 0, 4}},
        {{fLowest, fLowest, fLowest, fLowest, fLowest, fLowest}, {0, 1, 2, 3, 4, 5}},
        {{fNaN, fNaN, fNaN, fNaN, fNaN, fNaN}, {0, 1, 2, 3, 4, 5}},
    };
    for (const Case& kCase : akCases) {
        Type().ComputeStandings(false, kCase.kValues.data());
        EXPECT_EQ(std::vector<int>(Type().Order, Type().Order + 6), kCase.kExpected);
    }
    // A tie-break decides among equal values.
    const float afValues[6] = {4, 4, 4, 1, 1, 0};
    const float afTieBreak[6] = {0, 2, 1, 0, 1, 0};
    Type().ComputeStandings(false, afValues, afTieBreak);
    EXPECT_EQ(std::vector<int>(Type().Order, Type().Order + 6), (std::vector<int>{1, 2, 0, 4, 3, 5}));
    // From points.
    for (int i = 0; i < 6; ++i)
        Record(i).Points = i % 3;
    Type().ComputeStandings(true);
    EXPECT_EQ(std::vector<int>(Type().Order, Type().Order + 6), (std::vector<int>{2, 5, 1, 4, 0, 3}));
}

TEST_F(RaceResultsTest, QualifyingGivesTimesAndTheGrid)
{
    Start(4);
    Type().SetRaceStage(STAGE_CHAMPIONSHIP_QUALIFYING);
    // The computer pilots draw their times from reference times by level.
    for (int b = 0; b < AI_BAND_COUNT; ++b)
        GetTrackInfo(0)->AIRefTime[0][0][b] = 50.0f;
    Record(1).Experience = 0.9f;
    Description().Circuits[0].Qualified = false;
    PlayRun({{7, ACTIVITY_FINISHED, 40.0f}});
    const CircuitInstance& kCircuit = Description().Circuits[0];
    EXPECT_TRUE(kCircuit.Qualified);
    EXPECT_FLOAT_EQ(kCircuit.TimeQualif[0], 40.0f);
    for (int i = 1; i < 4; ++i)
        EXPECT_GT(kCircuit.TimeQualif[i], 50.0f) << i;
    // The player is fastest: pole; the rest by time, equal times in roster order.
    EXPECT_EQ(Description().Ranking[0], 7);
    EXPECT_EQ(Record(0).QualifPos, 0);
    for (int g = 1; g < 4; ++g)
        EXPECT_LE(kCircuit.TimeQualif[Menu().SlotOfKart(Description().Ranking[g - 1])],
                  kCircuit.TimeQualif[Menu().SlotOfKart(Description().Ranking[g])]);
    EXPECT_EQ(Type().GetRaceStage(), STAGE_CHAMPIONSHIP_RACE);
    EXPECT_TRUE(Logged("RequestScript(menu_championnat_apres_course.txt, container_championship_apres_qualif, fade)"));
}

TEST_F(RaceResultsTest, TheSeasonEndFollowsThePlayersPlace)
{
    struct Case {
        int iCircuit;
        int iPlayerPlace;
        const char* pcChosen;
        const char* pcScreen;
        int iStayFlag;
    };
    // Circuits: two of 100cc, then one of 250cc (the last).
    const Case akCases[] = {
        {1, 0, "change", CHANGE_CATEGORY_CONTAINER, -1},
        {1, 2, "change", CHANGE_CATEGORY_CONTAINER, -1},
        {1, 3, "stay", STAY_CATEGORY_CONTAINER, 0},
        {2, 0, "won", "", -1},
        {2, 1, "stay250", STAY_250CC_CONTAINER, 1},
        {2, 2, "stay250", STAY_250CC_CONTAINER, 1},
        {2, 3, "stay", STAY_CATEGORY_CONTAINER, 0},
        {0, 0, "", "", -1},
    };
    for (const Case& kCase : akCases) {
        Start(8);
        Description().CurrentCircuit = kCase.iCircuit;
        // Nobody scores in this race; the others hold 19, 18, ... points and the player,
        // first among equals, as many as its place needs.
        for (int i = 1; i < 8; ++i)
            Record(i).Points = 20 - i;
        Record(0).Points = 19 - kCase.iPlayerPlace;
        std::vector<KartRun> kNobodyFinished;
        for (int iKart = 7; iKart >= 0; --iKart)
            kNobodyFinished.push_back({iKart, ACTIVITY_OUT});
        PlayRun(kNobodyFinished);
        SCOPED_TRACE(kCase.iCircuit * 10 + kCase.iPlayerPlace);
        EXPECT_EQ(Results().m_kChosen, kCase.pcChosen);
        EXPECT_EQ(Type().m_bNextScreenPending, *kCase.pcScreen != '\0');
        EXPECT_EQ(Type().m_kNextScreen, kCase.pcScreen);
        if (kCase.iStayFlag >= 0) {
            EXPECT_EQ(GetStayFlag(), kCase.iStayFlag);
        }
        // The records of the field that raced are kept for the final screens.
        EXPECT_EQ(Type().m_kFinalRecords.size(), *kCase.pcChosen ? 8u : 0u);
    }
}

TEST_F(RaceResultsTest, AutoWinCountsAQuitRunAsWon)
{
    Start(4);
    SetAutoWin(true);
    // The player quit: no results were stored at all.
    PlayRun({{7, ACTIVITY_OUT}}, false);
    EXPECT_EQ(FinalOrder(4)[0], 7);
    EXPECT_EQ(Record(0).Points, 10);
    EXPECT_EQ(Record(0).NbFirstPos, 1);
    EXPECT_FLOAT_EQ(Type().m_pkResults->m_afBestLap[7], 1.0f);
    EXPECT_FLOAT_EQ(Type().m_pkResults->m_afRaceTime[7], 1.0f);
    // With results, the winner gives its place to the player and takes the player's.
    Start(4);
    PlayRun({{5}, {6}, {7}, {4}});
    SetAutoWin(true);
    Type().EndRaceNormaly = false;
    Type().m_pkResults->m_aucOrder[0] = 5;
    Type().m_pkResults->m_aucOrder[2] = 7;
    Type().SetRaceStage(STAGE_CHAMPIONSHIP_RACE);
    Type().ProcessRaceResults();
    EXPECT_EQ(FinalOrder(4), (std::vector<int>{7, 6, 5, 4}));
}

} // namespace
