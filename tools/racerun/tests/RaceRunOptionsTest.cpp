// The race runner's command line, its time format and its check of a classification.
#include "tools/racerun/RaceRunOptions.h"
#include "tools/racerun/RaceRunReport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

bool Parse(std::vector<const char*> args, RaceRunOptions& options, std::string& error)
{
    return ParseRaceRunOptions(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(RaceRunOptions, ReadsEveryOptionAndKeepsTheDefaultsOtherwise)
{
    RaceRunOptions options;
    std::string error;
    ASSERT_TRUE(Parse({}, options, error));
    EXPECT_EQ("typique-court", options.m_kTrack);
    EXPECT_EQ(-1, options.m_iClass);
    EXPECT_EQ(8, options.m_iKarts);
    ASSERT_TRUE(Parse({"--track", "stade-long", "--class", "2", "--laps", "1", "--karts", "3", "--seed",
                       "4294967295", "--draw", "--no-ai-tables"},
                      options, error))
        << error;
    EXPECT_EQ("stade-long", options.m_kTrack);
    EXPECT_EQ(2, options.m_iClass);
    EXPECT_EQ(1, options.m_iLaps);
    EXPECT_EQ(3, options.m_iKarts);
    EXPECT_EQ(4294967295u, options.m_uSeed);
    EXPECT_TRUE(options.m_bDraw);
    EXPECT_FALSE(options.m_bAITables);
    EXPECT_EQ("single", options.m_kGame);
    ASSERT_TRUE(Parse({"--game", "timetrial"}, options, error)) << error;
    EXPECT_EQ("timetrial", options.m_kGame);
    ASSERT_TRUE(Parse({"--game", "single"}, options, error)) << error;
    EXPECT_EQ("single", options.m_kGame);
    EXPECT_TRUE(options.m_kMenuPath.empty());
    for (const char* pcPath : {"championship", "attract", "career"}) {
        ASSERT_TRUE(Parse({"--menus", pcPath}, options, error)) << error;
        EXPECT_EQ(pcPath, options.m_kMenuPath);
    }
}

TEST(RaceRunOptions, RefusesValuesOutOfRangeAndPaths)
{
    const std::vector<std::vector<const char*>> bad = {
        {"--karts", "0"}, {"--karts", "9"}, {"--laps", "0"},      {"--laps", "100"},       {"--class", "3"},
        {"--class", "-1"}, {"--seed", "-1"}, {"--seed", "1e3"},   {"--track", "../x"},     {"--track", "a/b"},
        {"--track", ".."},  {"--laps"},       {"--fast"},          {"--seed", "4294967296"},
        {"--game", "season"}, {"--game"}, {"--save-after", "0"}, {"--save-after", "21"}, {"--load", "-1"},
        {"--save-after", "2", "--load", "0"}, {"--menus", "single"}, {"--menus"},
    };
    for (const auto& args : bad) {
        RaceRunOptions options;
        std::string error;
        EXPECT_FALSE(Parse(args, options, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

TEST(RaceRunOptions, AChampionshipIsSavedAfterARaceOrContinuedFromASlot)
{
    RaceRunOptions options;
    std::string error;
    EXPECT_EQ(options.m_iSaveAfter, 0);
    EXPECT_EQ(options.m_iLoadSlot, -1);
    ASSERT_TRUE(Parse({"--game", "championship", "--save-after", "2"}, options, error)) << error;
    EXPECT_EQ(options.m_iSaveAfter, 2);
    RaceRunOptions loaded;
    ASSERT_TRUE(Parse({"--game", "championship", "--load", "0", "--races-played", "2"}, loaded, error)) << error;
    EXPECT_EQ(loaded.m_iLoadSlot, 0);
    EXPECT_EQ(loaded.m_iRacesPlayed, 2);
}

TEST(RaceRunOptions, LanPlayHostsOrJoinsByAddressOrBySearchOnLoopbackOnly)
{
    RaceRunOptions options;
    std::string error;
    ASSERT_TRUE(Parse({"--host", "40000", "--players", "3", "--circuits", "2", "--silence-limit", "15"}, options, error))
        << error;
    EXPECT_TRUE(options.IsNetworked());
    EXPECT_EQ(40000, options.m_iHostPort);
    EXPECT_EQ(3, options.m_iPlayers);
    EXPECT_EQ(2, options.m_iCircuits);
    EXPECT_EQ(15, options.m_iSilenceLimit);
    EXPECT_EQ(0, options.m_iGoSilent);

    // --join takes an address only when one follows; otherwise it searches.
    options = {};
    ASSERT_TRUE(Parse({"--join", "--search-port", "40000"}, options, error)) << error;
    EXPECT_TRUE(options.m_bJoin);
    EXPECT_TRUE(options.m_kJoinAddress.empty());
    EXPECT_EQ(40000, options.m_iSearchPort);
    options = {};
    ASSERT_TRUE(Parse({"--join", "127.0.0.1:40000", "--laps", "1", "--go-silent", "40"}, options, error)) << error;
    EXPECT_EQ("127.0.0.1:40000", options.m_kJoinAddress);
    EXPECT_EQ(1, options.m_iLaps);
    EXPECT_EQ(40, options.m_iGoSilent);

    const std::vector<std::vector<const char*>> bad = {
        {"--join", "192.168.1.2:40000"}, {"--join", "example.org"}, {"--host", "80"},
        {"--host", "65536"},             {"--players", "9"},        {"--circuits", "0"},
        {"--host", "40000", "--join"},   {"--silence-limit", "0"},  {"--host", "40000", "--go-silent", "5"},
    };
    for (const auto& args : bad) {
        RaceRunOptions refused;
        EXPECT_FALSE(Parse(args, refused, error)) << args[0] << " " << args[1];
        EXPECT_FALSE(error.empty());
    }
}

TEST(RaceRunReport, TimesAreMinutesSecondsAndMilliseconds)
{
    EXPECT_EQ("1:23.457", FormatRaceTime(83.4567f));
    EXPECT_EQ("0:05.000", FormatRaceTime(5.0f));
    EXPECT_EQ("-", FormatRaceTime(0.0f));
    EXPECT_EQ("-", FormatRaceTime(-1.0f));
}

RaceRunEntry Entry(int place, int kart, float time, int status = 3, bool estimated = false)
{
    RaceRunEntry e;
    e.iPlace = place;
    e.iKartNumber = kart;
    e.fTime = time;
    e.iStatus = status;
    e.bEstimated = estimated;
    return e;
}

TEST(RaceRunReport, AClassificationPassesOnlyWhenEveryKartFinishedOnceInRisingTimes)
{
    std::string why;
    EXPECT_TRUE(CheckRaceClassification({Entry(1, 7, 60.0f), Entry(2, 5, 60.0f), Entry(3, 6, 61.5f)}, 3, why));
    const std::vector<std::vector<RaceRunEntry>> bad = {
        {Entry(1, 7, 60.0f), Entry(2, 7, 61.0f)},                  // a kart twice
        {Entry(1, 7, 60.0f), Entry(2, 6, 59.0f)},                  // times falling
        {Entry(1, 7, 60.0f), Entry(2, 6, 61.0f, 1)},               // a kart out
        {Entry(1, 7, 60.0f), Entry(2, 6, 61.0f, 3, true)},         // an estimated time
        {Entry(1, 7, 60.0f)},                                      // a kart missing
        {},
    };
    for (const auto& entries : bad) {
        EXPECT_FALSE(CheckRaceClassification(entries, 2, why));
        EXPECT_FALSE(why.empty());
    }
}

}  // namespace
