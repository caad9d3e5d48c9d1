// The race viewer program as a user starts it: a race that cannot be set up (no kart
// models) ends the program with a message and exit code 1, cleanly (the scene half loaded
// is unloaded and nothing is left for the program's exit to trip over).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>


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

TEST(RaceViewProgramTest, ARaceWithoutKartModelsEndsTheProgramCleanly) {
    if (!fs::exists(fs::path(KART_BUILD_DIR) / "data/circuits/typique-court.SECTO"))
        GTEST_SKIP() << "the data set has no generated layouts";
    const fs::path kFolder = fs::temp_directory_path() / ("raceview_program_" + std::to_string(::getpid()));
    fs::remove_all(kFolder);
    fs::create_directories(kFolder / "data/kart");
    // The build's data, but for the karts: an empty folder.
    for (const auto& e : fs::directory_iterator(fs::path(KART_BUILD_DIR) / "data"))
        if (e.path().filename() != "kart") fs::create_directory_symlink(e.path(), kFolder / "data" / e.path().filename());

    const ProgramRun k = RunViewer(kFolder, "--track typique-court --frames 2 --shot out.bmp");
    EXPECT_EQ(k.iExit, 1) << k.kOutput;
    EXPECT_NE(k.kOutput.find("cannot load the track \"typique-court\""), std::string::npos) << k.kOutput;
    // The file that failed is named, once.
    const std::string kWhy = ".nif: the kart model cannot be read\n";
    const std::size_t uiAt = k.kOutput.find(kWhy);
    ASSERT_NE(uiAt, std::string::npos) << k.kOutput;
    EXPECT_EQ(k.kOutput.rfind("LOAD ERROR: ", uiAt), k.kOutput.rfind('\n', uiAt) + 1) << k.kOutput;
    EXPECT_EQ(k.kOutput.find(kWhy, uiAt + 1), std::string::npos) << k.kOutput;
    EXPECT_EQ(k.kOutput.find("runtime error"), std::string::npos) << k.kOutput;
    EXPECT_EQ(k.kOutput.find("AddressSanitizer"), std::string::npos) << k.kOutput;
    EXPECT_FALSE(fs::exists(kFolder / "out.bmp"));

    // A damaged sector file is named.
    fs::remove(kFolder / "data/circuits");
    fs::create_directories(kFolder / "data/circuits");
    for (const auto& e : fs::directory_iterator(fs::path(KART_BUILD_DIR) / "data/circuits"))
        fs::create_symlink(e.path(), kFolder / "data/circuits" / e.path().filename());
    fs::remove(kFolder / "data/circuits/typique-court.SECTO");
    std::ofstream(kFolder / "data/circuits/typique-court.SECTO") << "_NEXTSECTIND (1,2\n";
    const ProgramRun kSectors = RunViewer(kFolder, "--track typique-court --frames 2 --shot out.bmp");
    EXPECT_EQ(kSectors.iExit, 1);
    EXPECT_NE(kSectors.kOutput.find("typique-court.SECTO: the sector file cannot be parsed"),
              std::string::npos)
        << kSectors.kOutput;

    // A missing track is told as such.
    const ProgramRun kMissing = RunViewer(kFolder, "--track nowhere --frames 2");
    EXPECT_EQ(kMissing.iExit, 1);
    EXPECT_NE(kMissing.kOutput.find("no track \"nowhere\""), std::string::npos) << kMissing.kOutput;
    fs::remove_all(kFolder);
}

}  // namespace
