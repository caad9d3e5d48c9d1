// savebench: the game's own work for one saved-game file, as the Load screen does it: the
// list of the file's games, then one game loaded into a fresh game of its kind. Each file
// given is taken as a championship file (a career is made first) and as an arcade file (an
// arcade championship); the median, shortest and longest of several rounds are printed in
// milliseconds, with the processor time of the median round. Runs from the folder that holds data/ (the career reads its tables there).
//
//   savebench [--rounds N] [--slot S] FILE...
//   savebench --write-largest FILE    writes the largest file the game writes: three career
//                                     games whose every kart has a full earnings statement
//                                     and spare parts of each kind
#include "game/career/CArcadeGameType.h"
#include "game/career/CCareerGameType.h"
#include "game/career/CGame.h"
#include "game/career/CKartPart.h"
#include "game/career/CPilotTable.h"
#include "game/career/CPlayerProfile.h"
#include "game/career/CTrackInfo.h"
#include "game/career/CurrentGame.h"
#include "game/career/SaveArchive.h"
#include "game/career/SavedGames.h"
#include "game/shell/CRecordingMenuServices.h"
#include "platform/win32/Win32Debug.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* USER = "Bench";
constexpr int SPARES_PER_KIND = 4;
constexpr int STATEMENT_LINES = 60;

// A working folder of its own, with the data folder of the starting folder beside it.
fs::path EnterWorkFolder()
{
    const fs::path kData = fs::absolute("data");
    const fs::path kWork = fs::temp_directory_path() / ("savebench_" + std::to_string(::getpid()));
    fs::create_directories(kWork / "Save" / "Games");
    std::error_code kIgnored;
    if (fs::exists(kData))
        fs::create_directory_symlink(kData, kWork / "data", kIgnored);
    fs::current_path(kWork);
    KartSetDebugOutputSink([](const char*) {});
    static CRecordingMenuServices s_kMenus;
    SetMenuServices(&s_kMenus);
    InitTrackTable();
    LoadAIQualifs();
    ReadPilotTable();
    ReadPrebuiltKarts();
    InitPartCatalogue();
    ReadPartCosts();
    GetCurrentProfile().UserName = USER;
    return kWork;
}

void NewGameOfKind(bool bArcade)
{
    CMenuGame& kMenu = SwitchToMenuGame();
    if (bArcade) {
        kMenu.NewGame(GAME_ARCADE_SINGLE);
        if (auto* pkArcade = dynamic_cast<CArcadeGameType*>(GetCurrentGameType()))
            pkArcade->StartChampionship(true);
    } else {
        kMenu.NewGame(GAME_CAREER);
    }
}

// Milliseconds of processor time this thread has used: on a shared machine the wall clock
// also counts the time others had the core.
double ThreadMilliseconds()
{
    timespec kNow{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &kNow);
    return static_cast<double>(kNow.tv_sec) * 1e3 + static_cast<double>(kNow.tv_nsec) * 1e-6;
}

struct Figures {
    double dMedian = 0.0;
    double dLeast = 0.0;
    double dMost = 0.0;
    double dProcessor = 0.0;
    std::size_t uiGames = 0;
    bool bLoaded = false;
};

// The list and the load of one slot, timed over the rounds (the fresh game is made
// outside the timing).
Figures TimeFile(bool bArcade, int iSlot, int iRounds)
{
    std::vector<double> kTimes;
    std::vector<double> kProcessor;
    Figures k;
    for (int r = 0; r < iRounds; ++r) {
        NewGameOfKind(bArcade);
        const auto kStart = std::chrono::steady_clock::now();
        const double dStart = ThreadMilliseconds();
        const std::vector<std::string> kList = bArcade ? ListArcadeSaves() : ListChampionshipSaves();
        const bool bLoaded = bArcade ? LoadArcadeGame(iSlot) : LoadChampionshipGame(iSlot);
        kProcessor.push_back(ThreadMilliseconds() - dStart);
        kTimes.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kStart).count());
        k.uiGames = kList.size();
        k.bLoaded = bLoaded;
    }
    std::sort(kTimes.begin(), kTimes.end());
    std::sort(kProcessor.begin(), kProcessor.end());
    k.dProcessor = kProcessor[kProcessor.size() / 2];
    k.dMedian = kTimes[kTimes.size() / 2];
    k.dLeast = kTimes.front();
    k.dMost = kTimes.back();
    return k;
}

// Three careers, every kart with a full statement of the longest lines and spare parts.
bool WriteLargest(const fs::path& kOut)
{
    for (int iGame = 0; iGame < 3; ++iGame) {
        NewGameOfKind(false);
        CMenuGame& kMenu = *GetCurrentMenuGame();
        for (int i = 0; i < kMenu.GetRosterSize(); ++i) {
            KartRecord& k = *kMenu.GetEntry(i).m_pkKartRecord;
            for (int n = 0; n < STATEMENT_LINES; ++n)
                k.AddEarning(1000 + n, std::string(EARNING_TEXT_MAX - 3, 'L') + std::to_string(100 + n));
            for (int s = 0; s < SPARES_PER_KIND; ++s) {
                k.SpareFrontTires.push_back(k.FrontTires);
                k.SpareRearTires.push_back(k.RearTires);
                k.SpareFrontBrakes.push_back(k.FrontBrake);
                k.SpareRearBrakes.push_back(k.RearBrake);
                k.SpareEngines.push_back(k.Engine);
                k.SpareFrames.push_back(k.Frame);
                k.SpareCrowns.push_back(k.Crown);
            }
        }
        if (!SaveChampionshipGame(-1))
            return false;
    }
    std::error_code kError;
    fs::copy_file(GetSavedGamesPath(false), kOut, fs::copy_options::overwrite_existing, kError);
    return !kError;
}

} // namespace

int main(int argc, char** argv)
{
    int iRounds = 9;
    int iSlot = 0;
    std::vector<fs::path> kFiles;
    fs::path kLargest;
    for (int i = 1; i < argc; ++i) {
        const std::string kArg = argv[i];
        if (kArg == "--rounds" && i + 1 < argc)
            iRounds = std::max(1, std::atoi(argv[++i]));
        else if (kArg == "--slot" && i + 1 < argc)
            iSlot = std::atoi(argv[++i]);
        else if (kArg == "--write-largest" && i + 1 < argc)
            kLargest = fs::absolute(argv[++i]);
        else
            kFiles.push_back(fs::absolute(kArg));
    }
    if (kFiles.empty() && kLargest.empty()) {
        std::fprintf(stderr, "usage: savebench [--rounds N] [--slot S] FILE... | --write-largest FILE\n");
        return 64;
    }
    const fs::path kWork = EnterWorkFolder();
    int iResult = 0;
    if (!kLargest.empty()) {
        if (WriteLargest(kLargest))
            std::printf("%s: %ju bytes\n", kLargest.c_str(), static_cast<std::uintmax_t>(fs::file_size(kLargest)));
        else
            iResult = 1;
    }
    std::printf("file | bytes | as | games listed | slot loaded | median ms | least | most | median processor ms\n");
    for (const fs::path& kFile : kFiles) {
        for (bool bArcade : {false, true}) {
            std::error_code kError;
            fs::copy_file(kFile, GetSavedGamesPath(bArcade), fs::copy_options::overwrite_existing, kError);
            if (kError) {
                std::fprintf(stderr, "%s: %s\n", kFile.c_str(), kError.message().c_str());
                iResult = 1;
                continue;
            }
            const Figures k = TimeFile(bArcade, iSlot, iRounds);
            std::printf("%s | %ju | %s | %zu | %s | %.2f | %.2f | %.2f | %.2f\n", kFile.filename().c_str(),
                        static_cast<std::uintmax_t>(fs::file_size(kFile)), bArcade ? "arcade" : "career", k.uiGames,
                        k.bLoaded ? "yes" : "no", k.dMedian, k.dLeast, k.dMost, k.dProcessor);
        }
    }
    ReplaceCurrentGameType(GAME_NONE);
    DeleteCurrentGame();
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(kWork);
    return iResult;
}
