// Fuzz target: arbitrary bytes as "Data/scripts/IACarburator.txt", the computer pilots'
// carburettor windows, read by a 100cc race on the generated oval of site 0 (whose short
// layout has windows): the local kart and two computer karts race a few seconds while the
// windows switch their carburettors on and off.
// Built with CARBURETTOR_SEEDS it writes the seeds instead: windows for every layout that
// has them, a file with a key twice and one with words where numbers stand.
#ifndef CARBURETTOR_SEEDS

#include "game/race/fuzz/AIOvalFuzzRace.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t uiSize)
{
    // The race reads the file from the working folder, as the game reads it beside itself.
    static const std::string s_kFolder = [] {
        const std::string& k = ai_fuzz::EnterScratchFolder("kart_fuzz_carburettor");
        std::filesystem::create_directories(k + "Data/scripts");
        std::filesystem::current_path(k);
        return k;
    }();
    ai_fuzz::WriteBytes("Data/scripts/IACarburator.txt", pData, uiSize);
    ai_fuzz::RaceOval(s_kFolder, uiSize, [](ai_test::OvalRace& r) {
        // Every switch names a kart of the race.
        for (const auto& [iSlot, bOn] : r.pilots->kCarburettor)
            if (iSlot < 0 || iSlot >= ai_fuzz::KARTS)
                __builtin_trap();
    });
    return 0;
}

#else

#include <cstdio>
#include <string>

namespace {

const char* const COUNTRIES[] = {"Germany", "NewEngland", "Canada", "Asia", "Egypt", "Switzerland", "France"};

bool WriteSeed(const std::string& kPath, const std::string& kText)
{
    std::FILE* pk = std::fopen(kPath.c_str(), "wb");
    if (!pk)
        return false;
    std::fwrite(kText.data(), 1, kText.size(), pk);
    return std::fclose(pk) == 0;
}

} // namespace

// <target>_seeds <corpus folder>
int main(int argc, char** argv)
{
    if (argc != 2)
        return 64;
    const std::string kFolder = argv[1];
    // Three windows on each layout, on the oval's node range (about 60 nodes).
    std::string kEvery = "; carburettor windows\n";
    for (const char* pcCountry : COUNTRIES)
        for (const char* pcLayout : {"Short", "Long"})
            for (int w = 1; w <= 3; ++w)
                for (const char* pcEdge : {"On", "Off"})
                    kEvery += std::string("Carburator.") + pcCountry + "." + pcLayout + "." + pcEdge + "." +
                              std::to_string(w) + " " + std::to_string(w * 18 + (pcEdge[1] == 'f' ? 9 : 2)) +
                              "\n";
    const bool bWritten =
        WriteSeed(kFolder + "/every_window.txt", kEvery) &&
        WriteSeed(kFolder + "/twice.txt",
                  "Carburator.Germany.Short.On.1 40\nCarburator.Germany.Short.Off.1 4\n"
                  "Carburator.Germany.Short.On.1 70\nCarburator.Germany.Short.On.2 -5\n") &&
        WriteSeed(kFolder + "/words.txt", "Carburator.Germany.Short.On.1 x\nCarburator.Germany.Short.Off.1 1e9\n");
    return bWritten ? 0 : 1;
}

#endif
