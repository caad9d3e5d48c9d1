// startbench: how long the game takes from its start to its first menu screen (without
// intro movies) and to load a race, as a player waits for them. Run it from the program's
// folder (build/game), pinned to two cores on the software renderer:
//
//   LP_NUM_THREADS=2 taskset -c 0,1 ./startbench [--track STEM] [--karts N] [--log 1]
//                                                [--menu-frames N]
//
// It prints both times, the intro picture's fixed pause apart; with --log 1 every line of
// the game's log too, each with its time since the start. With --menu-frames N it first
// runs N frames of the first menu screen through the program's own loop and prints their
// rate and their work: the frame less the frame cap's sleep (compare menubench on the same
// screen and size).
#include "game/program/tools/ProgramDrive.h"

#include "engine/render/NiRender.h"
#include "game/program/KartProgram.h"
#include "game/shell/CAppWindow.h"
#include "game/shell/CDriverSet.h"
#include "game/shell/CKartApplication.h"
#include "game/shell/CRenderDriver.h"
#include "game/shell/CGameRoot.h"
#include "game/shell/CRaceMode.h"
#include "platform/win32/Win32Debug.h"

#include <algorithm>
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

// The frame cap's sleep, timed.
double g_dCapSleep = 0.0;
void TimedCapSleep(DWORD dwMs)
{
    const Clock::time_point kStart = Clock::now();
    Sleep(dwMs);
    g_dCapSleep += Seconds(kStart, Clock::now());
}

// Menu frames through the program's loop: the rate, and the work of a frame (its time less
// the cap's sleep). False when the program ended.
bool RunMenuFrames(CApplication* pkApp, int iFrames, const std::string& kScreen)
{
    CKartApplication* pkKart = CKartApplication::GetCurrentKart();
    if (!pkKart)
        return false;
    int iCode = 0;
    // The pointer's and the screen's animations settle first.
    for (int i = 0; i < 20; ++i)
        if (!pkApp->PumpMessage(iCode))
            return false;
    pkKart->SetSleep(TimedCapSleep);
    g_dCapSleep = 0.0;
    const Clock::time_point kStart = Clock::now();
    int iRun = 0;
    for (; iRun < iFrames; ++iRun)
        if (!pkApp->PumpMessage(iCode))
            break;
    const double dAll = Seconds(kStart, Clock::now());
    pkKart->SetSleep(nullptr);
    if (iRun == 0)
        return false;
    NiRender* pkRenderer = pkKart->GetDriverSet()->GetRenderDriver()->GetRenderer();
    std::printf("menu frames (%s at %ux%u): %.1f frames per second; work %.3f ms per frame, the frame less the "
                "frame cap's sleep (%.3f ms per frame; %d frames)\n",
                kScreen.c_str(), pkRenderer ? pkRenderer->GetScreenWidth() : 0u,
                pkRenderer ? pkRenderer->GetScreenHeight() : 0u, iRun / dAll, 1000.0 * (dAll - g_dCapSleep) / iRun,
                1000.0 * g_dCapSleep / iRun, iRun);
    std::fflush(stdout);
    return iRun == iFrames;
}

}  // namespace

int main(int argc, char** argv)
{
    const Clock::time_point kStart = Clock::now();
    g_kStart = kStart;
    std::string kTrack = program_drive::SHORT_TRACK;
    int iKarts = 4;
    int iMenuFrames = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--track") == 0)
            kTrack = argv[i + 1];
        else if (std::strcmp(argv[i], "--karts") == 0)
            iKarts = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--log") == 0)
            g_bLog = std::atoi(argv[i + 1]) != 0;
        else if (std::strcmp(argv[i], "--menu-frames") == 0)
            iMenuFrames = std::max(0, std::atoi(argv[i + 1]));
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
    if (iMenuFrames > 0 && !RunMenuFrames(pkApp, iMenuFrames, kScreen)) {
        std::fprintf(stderr, "startbench: the menus ended before their frames were run\n");
        return 1;
    }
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
