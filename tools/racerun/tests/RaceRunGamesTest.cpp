// The game-type runs of racerun: their options, the championship's choice of circuits and
// the calibration's list of runs.
#include "game/career/CBatchGameType.h"
#include "game/career/CGameDescription.h"
#include "game/career/CTrackInfo.h"
#include "tools/racerun/RaceRunGames.h"
#include "tools/racerun/RaceRunOptions.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

TEST(RaceRunGames, OptionsOfTheGameRuns)
{
    RaceRunOptions options;
    std::string error;
    const char* const args[] = {"--game", "championship", "--circuits", "20", "--gen", "g.txt",
                                "--aiqualifs", "a.txt", "--player-level", "0.75", "--laps", "2"};
    ASSERT_TRUE(ParseRaceRunOptions(12, args, options, error)) << error;
    EXPECT_EQ(options.m_kGame, "championship");
    EXPECT_EQ(options.m_iCircuits, 20);
    EXPECT_EQ(options.m_kGeneralSettings, "g.txt");
    EXPECT_EQ(options.m_kReferenceTimes, "a.txt");
    EXPECT_FLOAT_EQ(options.m_fPlayerLevel, 0.75f);
    EXPECT_TRUE(options.m_bLapsGiven);
    const char* const career[] = {"--game", "career", "--career", "c.txt", "--auto-win"};
    RaceRunOptions kCareer;
    ASSERT_TRUE(ParseRaceRunOptions(5, career, kCareer, error)) << error;
    EXPECT_EQ(kCareer.m_kCareerTables, "c.txt");
    EXPECT_TRUE(kCareer.m_bAutoWin);
    const std::vector<std::vector<const char*>> bad = {{"--game", "carreer"}, {"--career", ""}, {"--circuits", "0"}, {"--circuits", "21"},
                                                       {"--player-level", "1.5"}, {"--player-level", "x"}, {"--gen", ""}};
    for (const auto& kArgs : bad) {
        RaceRunOptions kBad;
        EXPECT_FALSE(ParseRaceRunOptions(static_cast<int>(kArgs.size()), kArgs.data(), kBad, error)) << kArgs[0];
    }
}

TEST(RaceRunGames, ChampionshipChoosesDistinctRowsLowerClassFirst)
{
    EXPECT_EQ(CRaceRunGames::ChampionshipChoice(3), (std::vector<std::pair<int, int>>{{0, 0}, {0, 3}, {2, 0}}));
    for (int iCircuits = 1; iCircuits <= 20; ++iCircuits) {
        const auto kChoice = CRaceRunGames::ChampionshipChoice(iCircuits);
        ASSERT_EQ(static_cast<int>(kChoice.size()), iCircuits);
        std::set<std::pair<int, int>> kDistinct(kChoice.begin(), kChoice.end());
        EXPECT_EQ(kDistinct.size(), kChoice.size());
        for (const auto& [iClass, iRow] : kChoice)
            EXPECT_LT(iRow, iClass == 2 ? 6 : 14);
    }
}

TEST(RaceRunGames, CalibrationMeasuresEveryClassSiteLayoutAndBand)
{
    InitTrackTable();
    const std::vector<BatchRun> kList = CRaceRunGames::CalibrationList(2);
    ASSERT_EQ(kList.size(), 137u);
    EXPECT_FLOAT_EQ(kList.back().fLevel, -1.0f);
    std::set<std::tuple<int, int, int, int>> kSlots;
    for (std::size_t i = 0; i + 1 < kList.size(); ++i) {
        const BatchRun& kRun = kList[i];
        EXPECT_TRUE(GetTrackInfo(kRun.iSite)->InCategory[kRun.iCategory]);
        EXPECT_EQ(kRun.iLaps, 2);
        kSlots.insert({kRun.iCategory, kRun.iSite, kRun.iLong, GetAIQualifBand(kRun.fLevel)});
    }
    EXPECT_EQ(kSlots.size(), 136u);
    // The further levels of the calibration measure the same slots at another level of
    // each band; the retry after them runs only the slots still without a time.
    for (int iRound = 1; iRound <= 2; ++iRound) {
        const std::vector<BatchRun> kAgain = CRaceRunGames::RetryList(2, iRound, true);
        ASSERT_EQ(kAgain.size(), kList.size());
        for (std::size_t i = 0; i + 1 < kList.size(); ++i) {
            EXPECT_EQ(GetAIQualifBand(kAgain[i].fLevel), GetAIQualifBand(kList[i].fLevel)) << i;
            EXPECT_NE(kAgain[i].fLevel, kList[i].fLevel) << i;
            EXPECT_EQ(kAgain[i].iSite, kList[i].iSite);
        }
    }
    GetTrackInfo(kList[0].iSite)->AIRefTime[kList[0].iCategory][kList[0].iLong][0] = 60.0f;
    EXPECT_EQ(CRaceRunGames::RetryList(2, 1).size(), 136u);
}

} // namespace
