// racerun: plays one single race of the game without its menus, prints the classification
// and checks the race's replay; or, with --game, the time trial against its ghost, or the
// game types' runs (an arcade championship, the batch run, the measurement of the reference
// times) with the screens they fill.
//
//   racerun [--track STEM] [--class K] [--laps N] [--karts N] [--seed S] [--draw]
//           [--game G] [--circuits N] [--gen FILE] [--aiqualifs FILE]
//           [--host PORT [--players N] [--silence-limit S] | --join [ADDRESS] [--search-port PORT] [--go-silent S]]
//           [--keys SCRIPT] [--fps F] [--seconds S] [--trace FILE] [--check BOUNDS] [--unpaced]
//
// Run it from the build folder that holds data/. Exit code 0 only when every kart finished
// the race on its own (at the keyboard: kart 0, and its trace kept the bounds checked); 1
// when the race did not run or ended otherwise; 2 for a bad command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/animation/NiEngineRegistration.h"
#include "engine/sound/NiSoundRegistration.h"
#include "game/race/CAIDriver.h"
#include "game/shell/StringTable.h"
#include "platform/dinput/dinput.h"
#include "platform/win32/Win32Debug.h"
#include "tools/racerun/CRaceRun.h"
#include "tools/racerun/RaceRunReport.h"

int main(int argc, char** argv)
{
    RaceRunOptions kOptions;
    std::string kError;
    if (!ParseRaceRunOptions(argc - 1, argv + 1, kOptions, kError)) {
        std::fprintf(stderr, "racerun: %s\n%s", kError.c_str(), RACERUN_USAGE);
        return 2;
    }
    // The time trial's player drives alone.
    if (kOptions.m_kGame == "timetrial")
        kOptions.m_iKarts = 1;
    if (kOptions.m_bHelp) {
        std::fputs(RACERUN_USAGE, stdout);
        return 0;
    }
    // Headless unless drawing: no window, no sound device needed.
    if (!kOptions.m_bDraw) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
    }
    // Only the debug lines that report a fault: load errors, renderer errors and warnings,
    // and what the network did to a peer.
    KartSetDebugOutputSink([](const char* pcText) {
        if (std::strstr(pcText, "ERROR") || std::strstr(pcText, "cannot") || std::strncmp(pcText, "Network:", 8) == 0 ||
            (std::strstr(pcText, "WARNING") && !std::strstr(pcText, "benign")))
            std::fputs(pcText, stderr);
    });
    NiRegisterAllEngineClasses();
    NiRegisterSoundClasses();
    RegisterDirectInputModule();
    StringTable::GetInstance().Load("data/scripts/local.txt");

    // LAN play prints as it goes, and its peers' outputs are read side by side.
    if (kOptions.IsNetworked())
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
    CRaceRun kRun(kOptions);
    if (!kRun.Open(kError)) {
        std::fprintf(stderr, "racerun: %s\n", kError.c_str());
        return 1;
    }
    if (kRun.IsMenuRun()) {
        const bool bPlayed = kRun.RunMenus(stdout, kError);
        kRun.Close();
        if (!bPlayed) {
            std::fprintf(stderr, "racerun: %s\n", kError.c_str());
            return 1;
        }
        std::printf("menus: the %s path is done\n", kOptions.m_kMenuPath.c_str());
        return 0;
    }
    if (kRun.IsGameRun()) {
        const bool bPlayed = kRun.RunGame(stdout, kError);
        kRun.Close();
        if (!bPlayed) {
            std::fprintf(stderr, "racerun: %s\n", kError.c_str());
            return 1;
        }
        return 0;
    }
    const bool bRan = kRun.Run(kError);
    // LAN play prints as it goes: who joined, the ready flags, each circuit's results.
    if (kRun.IsNetworked()) {
        kRun.Close();
        if (!bRan) {
            std::fprintf(stderr, "racerun: %s\n", kError.c_str());
            return 1;
        }
        return 0;
    }
    if (bRan)
        kRun.Finish();
    PrintRaceRunHeader(stdout, kOptions, kRun);
    // Kart 0's run: its line, its trace written and checked.
    std::string kKartWhy;
    bool bKartRight = true;
    if (kRun.IsKartRun()) {
        kRun.PrintKartRun(stdout);
        std::string kNote;
        bKartRight = kRun.FinishKartRun(kKartWhy, kNote);
        // A bound the check could not apply to the run is named after the verdict.
        std::string kVerdict = bKartRight ? "passed" : "failed: " + kKartWhy;
        if (!kNote.empty())
            kVerdict += " (" + kNote + ")";
        std::printf("check %s: %s\n", kOptions.m_kCheck.empty() ? "-" : kOptions.m_kCheck.c_str(), kVerdict.c_str());
    }
    if (kRun.EndedAtSeconds()) {
        kRun.Close();
        if (!bRan) {
            std::fprintf(stderr, "racerun: %s\n", kError.c_str());
            return 1;
        }
        return bKartRight ? 0 : 1;
    }
    PrintClassification(stdout, kRun.GetClassification());
    // How often each kart met the walls, in the order of the classification (to compare the
    // pilots' tables with their defaults).
    if (const CAIDriver* pkAI = kRun.GetAIDriver()) {
        std::printf("wall hits:");
        for (const RaceRunEntry& k : kRun.GetClassification())
            std::printf(" %d", pkAI->GetWallHits(k.iKartNumber));
        std::printf("\n");
        // How long each kart was hidden from the camera (none with --see-all).
        std::printf("hidden s:");
        for (const RaceRunEntry& k : kRun.GetClassification())
            std::printf(" %.1f", static_cast<double>(kRun.GetHiddenSeconds(k.iKartNumber)));
        std::printf("\n");
    }
    kRun.PrintReplay(stdout);
    if (kOptions.m_bUnpaced) {
        const CRaceRun::DrawnRace& kDrawn = kRun.GetDrawnRace();
        std::printf("drawn race: %d frames, %.1f frames per second, process CPU share %.0f %%\n", kDrawn.iFrames,
                    kDrawn.dSeconds > 0.0 ? kDrawn.iFrames / kDrawn.dSeconds : 0.0,
                    kDrawn.dSeconds > 0.0 ? 100.0 * kDrawn.dCpuSeconds / kDrawn.dSeconds : 0.0);
    }
    kRun.Close();
    if (!bRan) {
        std::fprintf(stderr, "racerun: %s\n", kError.c_str());
        return 1;
    }
    std::string kWhy;
    // A time trial is quit, so its kart has no finishing time of its own.
    if (!kRun.IsTimeTrial() && !kRun.CheckClassification(kWhy)) {
        std::fprintf(stderr, "racerun: %s\n", kWhy.c_str());
        return 1;
    }
    if (!kRun.CheckReplay(kWhy)) {
        std::fprintf(stderr, "racerun: %s\n", kWhy.c_str());
        return 1;
    }
    if (!bKartRight) {
        std::fprintf(stderr, "racerun: %s\n", kKartWhy.c_str());
        return 1;
    }
    return 0;
}
