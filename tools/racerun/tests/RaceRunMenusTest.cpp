// The menu runs' check of what the data lacks: every name or text number looked up in vain
// while a run goes ends it, each named once.
#include "game/gui/CMenuDriver.h"
#include "game/shell/StringTable.h"
#include "tools/racerun/RaceRunMenus.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RaceRunMenus, ALookupInVainFailsTheRunNamingEachMissOnce)
{
    std::string error;
    {
        MenuRunOptions options;
        options.kPath = "none";
        CRaceRunMenus run(options, stdout, [] { return true; }, [](std::string&) { return true; });
        EXPECT_EQ(nullptr, FindMenuObject("no_such_control"));
        EXPECT_EQ(nullptr, FindMenuObject("no_such_control"));
        EXPECT_TRUE(GetLocalString(65000).empty());
        EXPECT_FALSE(run.Run(error));
    }
    EXPECT_NE(std::string::npos, error.find("control \"no_such_control\"")) << error;
    EXPECT_EQ(error.find("no_such_control"), error.rfind("no_such_control")) << error;
    EXPECT_NE(std::string::npos, error.find("text number 65000")) << error;
    // After the run nothing watches the lookups any more.
    EXPECT_EQ(nullptr, FindMenuObject("no_such_control"));
    EXPECT_TRUE(GetLocalString(65000).empty());
}

}  // namespace
