// The scratch folder of a process is gone once the process exits with exit(), as a fuzz
// run ends, whatever it holds and wherever the process stands; a forked child's exit
// leaves the folder of its parent.
#include "platform/win32/testing/ProcessScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using win32_testing::ProcessScratchFolder;

// Runs kBody in a forked child that ends with exit(kBody()); answers the child's process
// number and its exit code (-1 when it did not exit normally).
template <class Body>
std::pair<pid_t, int> RunChild(Body kBody)
{
    const pid_t iChild = ::fork();
    if (iChild == 0)
        std::exit(kBody());
    int iStatus = 0;
    if (iChild < 0 || ::waitpid(iChild, &iStatus, 0) != iChild || !WIFEXITED(iStatus))
        return {iChild, -1};
    return {iChild, WEXITSTATUS(iStatus)};
}

TEST(ProcessScratchFolder, IsEmptiedOnFirstUseAndRemovedAtExit)
{
    const auto [iChild, iCode] = RunChild([] {
        const fs::path kExpected = fs::temp_directory_path() / ("scratch_test_" + std::to_string(::getpid()));
        // A folder left by an earlier process of the same number starts empty.
        fs::create_directories(kExpected / "stale");
        const fs::path& kFolder = ProcessScratchFolder("scratch_test");
        if (kFolder != kExpected || fs::exists(kFolder / "stale") || &ProcessScratchFolder("scratch_test") != &kFolder)
            return 2;
        fs::create_directories(kFolder / "data" / "scripts");
        std::ofstream(kFolder / "data" / "scripts" / "input.txt") << "bytes";
        const fs::path& kOther = ProcessScratchFolder("scratch_test_other");
        if (kOther == kFolder || !fs::is_directory(kOther))
            return 3;
        // The targets that read relative paths work from inside their folder.
        fs::current_path(kFolder / "data");
        return 0;
    });
    ASSERT_EQ(iCode, 0);
    EXPECT_FALSE(fs::exists(fs::temp_directory_path() / ("scratch_test_" + std::to_string(iChild))));
    EXPECT_FALSE(fs::exists(fs::temp_directory_path() / ("scratch_test_other_" + std::to_string(iChild))));
}

TEST(ProcessScratchFolder, AForkedChildLeavesItsParentsFolder)
{
    const auto [iChild, iCode] = RunChild([] {
        const fs::path& kFolder = ProcessScratchFolder("scratch_parent");
        const pid_t iGrandchild = ::fork();
        if (iGrandchild == 0)
            std::exit(0);
        int iStatus = 0;
        if (iGrandchild < 0 || ::waitpid(iGrandchild, &iStatus, 0) != iGrandchild)
            return 2;
        return fs::is_directory(kFolder) ? 0 : 3;
    });
    EXPECT_EQ(iCode, 0);
    EXPECT_FALSE(fs::exists(fs::temp_directory_path() / ("scratch_parent_" + std::to_string(iChild))));
}

}  // namespace
