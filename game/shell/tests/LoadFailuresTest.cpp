// Reports of data files that cannot be loaded: one line a file, until they are forgotten.
#include "game/shell/LoadFailures.h"
#include "platform/win32/Win32Debug.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(LoadFailures, EachFileIsToldInOneLineOnceUntilForgotten) {
    std::vector<std::string> kLines;
    KartDebugSink kOld = KartSetDebugOutputSink([&](const char* pcLine) { kLines.push_back(pcLine); });
    ForgetLoadFailures();
    for (int i = 0; i < 40; ++i) ReportLoadFailure("data/kart/kart.nif", "the kart model cannot be read");
    ReportLoadFailure("data/sfx/menu_click.dat", "the sound sample cannot be read");
    ForgetLoadFailures();
    ReportLoadFailure("data/kart/kart.nif", "the kart model cannot be read");
    KartSetDebugOutputSink(kOld);
    EXPECT_EQ(kLines, (std::vector<std::string>{"LOAD ERROR: data/kart/kart.nif: the kart model cannot be read\n",
                                                "LOAD ERROR: data/sfx/menu_click.dat: the sound sample cannot be read\n",
                                                "LOAD ERROR: data/kart/kart.nif: the kart model cannot be read\n"}));
}
