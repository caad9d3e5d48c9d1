// Loading time of script files against their size: files of 1,000 and 10,000 blocks side
// by side, each holding 200 nested object levels, loaded through the script manager.
// Prints the size, the median time of several loads of each, and the ratio of the times
// (linear loading gives about ten).
#include "game/shell/GlobalScriptManager.h"
#include "game/shell/ScriptContainer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int LEVELS = 200;
constexpr int ROUNDS = 5;

std::string WriteFile(int iBlocks)
{
    std::string kBlock;
    for (int i = 0; i < LEVELS; ++i)
        kBlock += "new BenchBox\n{\n";
    for (int i = 0; i < LEVELS; ++i)
        kBlock += "}\n";
    const std::string kPath = (std::filesystem::temp_directory_path() /
                               ("scriptbench_" + std::to_string(iBlocks) + ".txt"))
                                  .string();
    std::ofstream kOut(kPath, std::ios::binary);
    for (int b = 0; b < iBlocks; ++b)
        kOut << kBlock;
    return kPath;
}

// Median seconds of the loads (the loaded objects are freed outside the timing).
double TimeLoads(const std::string& kPath)
{
    GlobalScriptManager* pkManager = GetGlobalScriptManager();
    std::vector<double> kTimes;
    for (int r = 0; r < ROUNDS; ++r) {
        const auto kStart = std::chrono::steady_clock::now();
        const int iResult = pkManager->LoadFile(kPath.c_str(), false);
        kTimes.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - kStart).count());
        if (iResult != SCRIPT_FILE_OK)
            std::fprintf(stderr, "scriptbench: %s did not load (%d)\n", kPath.c_str(), iResult);
        pkManager->Clear();
    }
    std::sort(kTimes.begin(), kTimes.end());
    return kTimes[kTimes.size() / 2];
}

} // namespace

int main()
{
    GetGlobalScriptManager()->AddProperty(
        "BenchBox", ScriptBinding::BindCreator([]() -> Anything* { return new ScriptContainer; }));
    double afSeconds[2];
    const int aiBlocks[2] = {1000, 10000};
    for (int i = 0; i < 2; ++i) {
        const std::string kPath = WriteFile(aiBlocks[i]);
        const double fMegabytes = double(std::filesystem::file_size(kPath)) / 1e6;
        afSeconds[i] = TimeLoads(kPath);
        std::printf("%6d blocks of %d levels: %7.2f MB, %8.3f s (median of %d), %6.1f MB/s\n",
                    aiBlocks[i], LEVELS, fMegabytes, afSeconds[i], ROUNDS, fMegabytes / afSeconds[i]);
        std::filesystem::remove(kPath);
    }
    std::printf("ratio 10,000 / 1,000 blocks: %.2f\n", afSeconds[1] / afSeconds[0]);
    return 0;
}
