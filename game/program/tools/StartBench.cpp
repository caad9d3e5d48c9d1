// startbench: how long the game takes from its start to its first menu screen (without
// intro movies) and to load a race, as a player waits for them. Run it from the program's
// folder (build/game), pinned to two cores on the software renderer:
//
//   LP_NUM_THREADS=2 taskset -c 0,1 ./startbench [--track STEM] [--karts N] [--log 1]
//
// It prints both times, the intro picture's fixed pause apart; with --log 1 every line of
// the game's log too, each with its time since the start.
#include "game/program/tools/ProgramDrive.h"

#include "game/program/KartProgram.h"
#include "game/shell/CAppWindow.h"
#include "game/shell/CGameRoot.h"
#include "game/shell/CRaceMode.h"
#include "platform/win32/Win32Debug.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point kFrom, Clock::time_point kTo)
{
    return std::chrono::duration<double>(kTo - kFrom).count();
}

double g_dPause = 0.0;
Clock::time_point g_kStart;
bool g_bLog = false;

void TimedPause(DWORD dwMs)
{
    const Clock::time_point kStart = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(dwMs));
    g_dPause += Seconds(kStart, Clock::now());
}

}  // namespace

int main(int argc, char** argv)
{
    const Clock::time_point kStart = Clock::now();
    g_kStart = kStart;
    std::string kTrack = program_drive::SHORT_TRACK;
    int iKarts = 4;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--track") == 0)
            kTrack = argv[i + 1];
        else if (std::strcmp(argv[i], "--karts") == 0)
            iKarts = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--log") == 0)
            g_bLog = std::atoi(argv[i + 1]) != 0;
    }
    // Only the lines that report a fault.
    KartSetDebugOutputSink([](const char* pcText) {
        if (g_bLog)
            std::fprintf(stderr, "%7.3f %s", Seconds(g_kStart, Clock::now()), pcText);
        else if (std::strstr(pcText, "ERROR") || std::strstr(pcText, "cannot"))
            std::fputs(pcText, stderr);
    });
    CApplication* pkApp = CreateApplication();
    const Clock::time_point kMade = Clock::now();
    if (!pkApp) {
        std::fprintf(stderr, "startbench: the game did not start\n");
        return 1;
    }
    WNDCLASSA kClass{};
    kClass.lpfnWndProc = ApplicationWindowProc;
    kClass.lpszClassName = kApplicationClassName;
    RegisterClassA(&kClass);
    KartProgram::SetIntroPause(TimedPause);
    int iCode = 0;
    bool bUp = pkApp->Init(SW_SHOWNORMAL);
    const Clock::time_point kWindow = Clock::now();
    bUp = bUp && pkApp->Start();
    const Clock::time_point kStarted = Clock::now();
    KartProgram::SetIntroPause(nullptr);
    std::string kScreen;
    for (int i = 0; bUp && i < 2000; ++i) {
        kScreen = program_drive::MenuScreen();
        if (!kScreen.empty() && kScreen != "intro_container")
            break;
        bUp = pkApp->PumpMessage(iCode);
    }
    // The first menu frame drawn.
    if (bUp)
        bUp = pkApp->PumpMessage(iCode);
    const Clock::time_point kMenus = Clock::now();
    if (!bUp || kScreen.empty()) {
        std::fprintf(stderr, "startbench: no menu screen came\n");
        return 1;
    }
    std::printf("start to the first menu screen (%s): %.2f s, of which the intro picture's pause %.2f s; "
                "without it %.2f s\n",
                kScreen.c_str(), Seconds(kStart, kMenus), g_dPause, Seconds(kStart, kMenus) - g_dPause);

    std::printf("  the application made (settings, drivers, tables) %.2f s, the window and renderer %.2f s, "
                "the game flow's start (intro, first menu load) %.2f s, up to the first menu frame %.2f s\n",
                Seconds(kStart, kMade), Seconds(kMade, kWindow), Seconds(kWindow, kStarted),
                Seconds(kStarted, kMenus));
    std::string kError;
    const Clock::time_point kAsked = Clock::now();
    if (!program_drive::SetUpSingleRace(kTrack, iKarts, 1, kError)) {
        std::fprintf(stderr, "startbench: %s\n", kError.c_str());
        return 1;
    }
    CRaceMode* pkRace = program_drive::GetRaceMode();
    for (int i = 0; i < 5 && !program_drive::IsRacing(); ++i)
        pkApp->PumpMessage(iCode);
    if (!program_drive::IsRacing())
        program_drive::AskForRace();
    for (int i = 0; i < 100 && !(pkRace && pkRace->IsLoaded()); ++i)
        pkApp->PumpMessage(iCode);
    const Clock::time_point kLoaded = Clock::now();
    if (!pkRace || !pkRace->IsLoaded()) {
        std::fprintf(stderr, "startbench: the race did not load\n");
        return 1;
    }
    std::printf("race load (%s, %d karts): %.2f s\n", kTrack.c_str(), iKarts, Seconds(kAsked, kLoaded));
    std::fflush(stdout);

    CGameRoot::GetCurrent()->RequestQuit();
    for (int i = 0; i < 200 && pkApp->PumpMessage(iCode); ++i) {
    }
    pkApp->Shutdown();
    delete pkApp;
    UnregisterClassA(kApplicationClassName, nullptr);
    return 0;
}
