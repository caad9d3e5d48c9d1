// The race runner's command line, its time format and its check of a classification.
#include "tools/racerun/RaceRunOptions.h"
#include "game/shell/InputEvent.h"
#include "tools/racerun/RaceRunReport.h"

#include <gtest/gtest.h>

#include <limits>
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

TEST(RaceRunOptions, KartZeroAtTheKeyboardTakesKeysFramesSecondsATraceAndChecks)
{
    RaceRunOptions options;
    std::string error;
    ASSERT_TRUE(Parse({}, options, error));
    EXPECT_FALSE(options.m_bKeys);
    EXPECT_EQ(60, options.m_iFps);
    EXPECT_LT(options.m_fSeconds, 0.0f);
    EXPECT_FALSE(options.IsKartRun());
    ASSERT_TRUE(Parse({"--keys", "up@0-30,left@2.5-3.5,space@12", "--fps", "20", "--seconds", "30.5", "--trace",
                       "t.csv", "--check", "back", "--place", "roof@3"},
                      options, error))
        << error;
    EXPECT_TRUE(options.m_bKeys);
    EXPECT_FALSE(options.m_kKeys.IsPilot());
    EXPECT_EQ(20, options.m_iFps);
    EXPECT_FLOAT_EQ(0.05f, options.GetFrameTime());
    EXPECT_FLOAT_EQ(30.5f, options.m_fSeconds);
    EXPECT_EQ("t.csv", options.m_kTrace);
    EXPECT_EQ("back", options.m_kCheck);
    EXPECT_EQ("roof", options.m_kPlace);
    EXPECT_FLOAT_EQ(3.0f, options.m_fPlaceAt);
    EXPECT_TRUE(options.IsKartRun());
    for (const char* pcPlace : {"outside", "wall", "wall30"}) {
        RaceRunOptions placed;
        ASSERT_TRUE(Parse({"--keys", "up@0-10", "--place", (std::string(pcPlace) + "@2.5").c_str()}, placed, error))
            << error;
        EXPECT_EQ(pcPlace, placed.m_kPlace);
        EXPECT_FLOAT_EQ(2.5f, placed.m_fPlaceAt);
    }

    const std::vector<std::vector<const char*>> bad = {
        {"--keys"}, {"--keys", "jump@1"}, {"--fps", "19"}, {"--fps", "1001"}, {"--fps", "60.5"},
        {"--seconds", "-1"}, {"--seconds", "3601"}, {"--seconds", "x"}, {"--trace", ""}, {"--check", "fast"},
        {"--place", "roof"}, {"--place", "sky@3"}, {"--place", "roof@-1"}, {"--place", "wall45@3"},
        // A kart run is one single race of kart 0 at the keyboard.
        {"--keys", "pilot", "--game", "championship"}, {"--trace", "t.csv", "--menus", "attract"},
        {"--seconds", "10", "--host", "40000"}, {"--place", "roof@3"},
        {"--keys", "up@0-10", "--check", "back"}, {"--keys", "none", "--seconds", "10", "--check", "still"},
    };
    for (const auto& args : bad) {
        RaceRunOptions refused;
        EXPECT_FALSE(Parse(args, refused, error)) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_FALSE(error.empty());
    }
}

TEST(RaceRunOptions, SeeAllMeasuresOnlyASingleRaceOfComputerPilots)
{
    RaceRunOptions options;
    std::string error;
    ASSERT_TRUE(Parse({}, options, error));
    EXPECT_FALSE(options.m_bSeeAll);
    ASSERT_TRUE(Parse({"--see-all", "--track", "stade-long", "--player-level", "0.5", "--draw"}, options, error))
        << error;
    EXPECT_TRUE(options.m_bSeeAll);
    const std::vector<std::vector<const char*>> bad = {
        {"--see-all", "--game", "championship"}, {"--see-all", "--game", "timetrial"},
        {"--see-all", "--game", "calibrate"},    {"--see-all", "--menus", "attract"},
        {"--see-all", "--host", "40000"},        {"--see-all", "--join"},
        {"--see-all", "--keys", "pilot"},        {"--see-all", "--seconds", "10"},
        {"--see-all", "--trace", "t.csv"},       {"--see-all", "--check", "pilot"},
    };
    for (const auto& args : bad) {
        RaceRunOptions refused;
        EXPECT_FALSE(Parse(args, refused, error)) << args[1] << " " << (args.size() > 2 ? args[2] : "");
        EXPECT_NE(std::string::npos, error.find("--see-all")) << error;
    }
}

TEST(RaceRunOptions, PilotLevelSetsTheComputerPilotsOfOneSingleRace)
{
    RaceRunOptions options;
    std::string error;
    ASSERT_TRUE(Parse({}, options, error));
    EXPECT_LT(options.m_fPilotLevel, 0.0f);
    ASSERT_TRUE(Parse({"--see-all", "--pilot-level", "0.88", "--seed", "3"}, options, error)) << error;
    EXPECT_FLOAT_EQ(options.m_fPilotLevel, 0.88f);
    const std::vector<std::vector<const char*>> bad = {
        {"--pilot-level", "1.5"},   {"--pilot-level", "-0.1"}, {"--pilot-level", "x"},
        {"--pilot-level", "0.5", "--game", "championship"}, {"--pilot-level", "0.5", "--menus", "attract"},
        {"--pilot-level", "0.5", "--host", "40000"},
    };
    for (const auto& args : bad) {
        RaceRunOptions refused;
        EXPECT_FALSE(Parse(args, refused, error)) << args[1] << " " << (args.size() > 2 ? args[2] : "");
        EXPECT_NE(std::string::npos, error.find("--pilot-level")) << error;
    }
}

TEST(RaceRunKeys, ReadsTimedPressesTapsSpeedsAndThePilot)
{
    RaceRunKeys keys;
    std::string error;
    ASSERT_TRUE(keys.Parse("up@0-30,left@2.5-3.5,space@12,right@60kmh+0.4", error)) << error;
    EXPECT_FALSE(keys.IsPilot());
    ASSERT_EQ(4u, keys.GetPresses().size());
    const int up = InputEvent::ACTION_ACCELERATE, left = InputEvent::ACTION_STEER_PLUS;
    const int right = InputEvent::ACTION_STEER_MINUS, space = InputEvent::ACTION_BACK_ON_LINE;
    struct Case {
        int action;
        float clock;
        bool held;
    };
    const Case cases[] = {
        {up, -0.1f, false}, {up, 0.0f, true},     {up, 29.9f, true},    {up, 30.0f, false},
        {left, 2.4f, false}, {left, 2.5f, true},  {left, 3.5f, false},  {space, 11.99f, false},
        {space, 12.05f, true}, {space, 12.11f, false}, {right, 5.0f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.held, keys.IsHeld(c.action, c.clock)) << c.action << " at " << c.clock;
    // The speed-triggered press starts when the kart reaches its speed after the green light,
    // and then holds its time.
    EXPECT_LT(keys.FirstPress(right), 0.0f);
    EXPECT_FLOAT_EQ(60.0f, keys.GetSpeedNeverReached());
    keys.Trigger(-1.0f, 80.0f);
    keys.Trigger(6.0f, 59.9f);
    EXPECT_FALSE(keys.IsHeld(right, 6.0f));
    keys.Trigger(7.0f, 60.0f);
    keys.Trigger(7.2f, 10.0f);
    EXPECT_FLOAT_EQ(7.0f, keys.FirstPress(right));
    EXPECT_EQ(0.0f, keys.GetSpeedNeverReached());
    EXPECT_TRUE(keys.IsHeld(right, 7.3f));
    EXPECT_FALSE(keys.IsHeld(right, 7.45f));

    ASSERT_TRUE(keys.Parse("pilot", error));
    EXPECT_TRUE(keys.IsPilot());
    EXPECT_TRUE(keys.GetPresses().empty());
    ASSERT_TRUE(keys.Parse("pilot,left@100kmh+2", error)) << error;
    EXPECT_TRUE(keys.IsPilot());
    EXPECT_TRUE(keys.Presses(left));
    ASSERT_TRUE(keys.Parse("none", error));
    EXPECT_FALSE(keys.IsPilot());
    EXPECT_TRUE(keys.GetPresses().empty());

    for (const char* text : {"", "up", "up@", "up@x", "up@3-2", "up@3-3", "up@-1", "up@1e2", "up@1..2", "jump@1",
                             "up@1,", ",up@1", "up@0-3601", "up@0kmh+1", "up@60kmh+0", "up@60kmh", "pilot,",
                             "Up@1"}) {
        EXPECT_FALSE(keys.Parse(text, error)) << text;
        EXPECT_FALSE(error.empty());
    }
}

TEST(RaceRunReport, TimesAreMinutesSecondsAndMilliseconds)
{
    EXPECT_EQ("1:23.457", FormatRaceTime(83.4567f));
    EXPECT_EQ("0:05.000", FormatRaceTime(5.0f));
    EXPECT_EQ("-", FormatRaceTime(0.0f));
    EXPECT_EQ("-", FormatRaceTime(-1.0f));
    EXPECT_EQ("-", FormatRaceTime(std::numeric_limits<float>::max()));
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

TEST(RaceRunReport, AClassificationPassesOnlyWhenEveryKartFinishedOrWasDisqualifiedOnceInRisingTimes)
{
    std::string why;
    EXPECT_TRUE(CheckRaceClassification({Entry(1, 7, 60.0f), Entry(2, 5, 60.0f), Entry(3, 6, 61.5f)}, 3, why));
    EXPECT_TRUE(CheckRaceClassification({Entry(1, 7, 60.0f), Entry(2, 6, 0.0f, 2, true)}, 2, why));
    const std::vector<std::vector<RaceRunEntry>> bad = {
        {Entry(1, 7, 60.0f), Entry(2, 7, 61.0f)},                  // a kart twice
        {Entry(1, 7, 60.0f), Entry(2, 6, 59.0f)},                  // times falling
        {Entry(1, 7, 60.0f), Entry(2, 6, 61.0f, 1)},               // a kart out
        {Entry(1, 7, 60.0f), Entry(2, 6, 61.0f, 3, true)},         // an estimated time
        {Entry(1, 6, 0.0f, 2), Entry(2, 7, 61.0f)},                // a finisher below a disqualified kart
        {Entry(1, 7, 60.0f)},                                      // a kart missing
        {},
    };
    for (const auto& entries : bad) {
        EXPECT_FALSE(CheckRaceClassification(entries, 2, why));
        EXPECT_FALSE(why.empty());
    }
}

}  // namespace
