// The race viewer program as a user starts it: a track the race cannot be set up on ends
// the program with a message and exit code 1, cleanly (the scene half loaded is unloaded
// and nothing is left for the program's exit to trip over).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/animation/NiEngineRegistration.h"
#include "game/scene/SampleTrackBuilder.h"

namespace fs = std::filesystem;

namespace {

struct ProgramRun {
    int iExit = -1;
    std::string kOutput;
};

ProgramRun RunViewer(const fs::path& kFolder, const std::string& kArguments) {
    const std::string kCommand = "cd '" + kFolder.string() + "' && '" RACEVIEW_PATH "' " + kArguments + " 2>&1";
    ProgramRun k;
    FILE* pk = popen(kCommand.c_str(), "r");
    if (!pk) return k;
    char ac[4096];
    while (size_t n = fread(ac, 1, sizeof ac, pk)) k.kOutput.append(ac, n);
    const int iStatus = pclose(pk);
    k.iExit = WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
    return k;
}

TEST(RaceViewProgramTest, ATrackWithoutAStartGridEndsTheProgramCleanly) {
    NiRegisterAllEngineClasses();
    const fs::path kFolder = fs::temp_directory_path() / ("raceview_program_" + std::to_string(::getpid()));
    fs::remove_all(kFolder);
    fs::create_directories(kFolder / "data/circuits");
    // The build's data, but for the tracks: one made without a start grid.
    for (const auto& e : fs::directory_iterator(fs::path(KART_BUILD_DIR) / "data"))
        if (e.path().filename() != "circuits") fs::create_directory_symlink(e.path(), kFolder / "data" / e.path().filename());
    std::string kError;
    ASSERT_TRUE(WriteSampleTrack((kFolder / "data/circuits").string(), "nogrid", kError)) << kError;

    const ProgramRun k = RunViewer(kFolder, "--track nogrid --frames 2 --shot out.bmp");
    EXPECT_EQ(k.iExit, 1) << k.kOutput;
    EXPECT_NE(k.kOutput.find("cannot load the track \"nogrid\""), std::string::npos) << k.kOutput;
    EXPECT_EQ(k.kOutput.find("runtime error"), std::string::npos) << k.kOutput;
    EXPECT_EQ(k.kOutput.find("AddressSanitizer"), std::string::npos) << k.kOutput;
    EXPECT_FALSE(fs::exists(kFolder / "out.bmp"));

    // A missing track is told as such.
    const ProgramRun kMissing = RunViewer(kFolder, "--track nowhere --frames 2");
    EXPECT_EQ(kMissing.iExit, 1);
    EXPECT_NE(kMissing.kOutput.find("no track \"nowhere\""), std::string::npos) << kMissing.kOutput;
    fs::remove_all(kFolder);
}

}  // namespace
