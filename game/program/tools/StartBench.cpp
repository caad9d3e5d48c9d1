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
// rate and their work: the frame less the frame cap's sleep, in blocks alternating with blocks
// of the menu driver's own update called directly (menubench's frame), with the work over
// that update and the process's processor time per frame of both.
#include "game/program/tools/ProgramDrive.h"

#include "engine/render/NiRender.h"
#include "game/program/CMovieScreen.h"
#include "game/program/KartProgram.h"
#include "game/shell/CAppWindow.h"
#include "game/shell/CDriverSet.h"
#include "game/shell/CKartApplication.h"
#include "game/shell/CRenderDriver.h"
#include "game/shell/CGameRoot.h"
#include "game/shell/CRaceMode.h"
#include "platform/win32/Win32Debug.h"
#include "platform/win32/sdl/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <time.h>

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

// Processor time of the whole process (all its threads, the renderer's included), seconds.
double ProcessSeconds()
{
    timespec kTime{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &kTime);
    return static_cast<double>(kTime.tv_sec) + static_cast<double>(kTime.tv_nsec) * 1e-9;
}

double Median(std::vector<double> kValues)
{
    std::sort(kValues.begin(), kValues.end());
    const std::size_t uiHalf = kValues.size() / 2;
    return kValues.size() % 2 ? kValues[uiHalf] : 0.5 * (kValues[uiHalf - 1] + kValues[uiHalf]);
}

// Menu frames through the program's loop: the rate, and the work of a frame (its time less
// the cap's sleep). They run in blocks, each followed by a block of the menu driver's own
// update called directly (what menubench times as a frame: no message pump, no input or
// sound driver, no cap), so that both are measured in the same process and the same
// minutes; per block pair the work over the update time. False when the program ended.
bool RunMenuFrames(CApplication* pkApp, int iFrames, const std::string& kScreen)
{
    CKartApplication* pkKart = CKartApplication::GetCurrentKart();
    if (!pkKart)
        return false;
    CDriver* pkMenu = pkKart->GetDriverSet()->Get(CDriverSet::MENU);
    if (!pkMenu)
        return false;
    int iCode = 0;
    // The pointer's and the screen's animations settle first.
    for (int i = 0; i < 20; ++i)
        if (!pkApp->PumpMessage(iCode))
            return false;
    constexpr int BLOCKS = 6;
    const int iBlockFrames = std::max(1, iFrames / BLOCKS);
    double dAll = 0.0, dSleep = 0.0, dCpu = 0.0, dBare = 0.0, dBareCpu = 0.0;
    int iRun = 0, iBare = 0;
    std::vector<double> kRatios, kCpuRatios;
    for (int iBlock = 0; iBlock < BLOCKS; ++iBlock) {
        pkKart->SetSleep(TimedCapSleep);
        g_dCapSleep = 0.0;
        const double dCpuStart = ProcessSeconds();
        const Clock::time_point kStart = Clock::now();
        int iBlockRun = 0;
        for (; iBlockRun < iBlockFrames; ++iBlockRun)
            if (!pkApp->PumpMessage(iCode))
                break;
        const double dBlock = Seconds(kStart, Clock::now());
        const double dBlockCpu = ProcessSeconds() - dCpuStart;
        pkKart->SetSleep(nullptr);
        if (iBlockRun == 0)
            break;
        iRun += iBlockRun;
        dAll += dBlock;
        dSleep += g_dCapSleep;
        dCpu += dBlockCpu;
        const double dBareCpuStart = ProcessSeconds();
        const Clock::time_point kBareStart = Clock::now();
        for (int i = 0; i < iBlockFrames; ++i)
            pkMenu->Update(0.01f);
        const double dBareBlock = Seconds(kBareStart, Clock::now());
        const double dBareBlockCpu = ProcessSeconds() - dBareCpuStart;
        iBare += iBlockFrames;
        dBare += dBareBlock;
        dBareCpu += dBareBlockCpu;
        kRatios.push_back(((dBlock - g_dCapSleep) / iBlockRun) / (dBareBlock / iBlockFrames));
        kCpuRatios.push_back((dBlockCpu / iBlockRun) / (dBareBlockCpu / iBlockFrames));
        if (iBlockRun < iBlockFrames)
            break;
    }
    if (iRun == 0)
        return false;
    NiRender* pkRenderer = pkKart->GetDriverSet()->GetRenderDriver()->GetRenderer();
    std::printf("menu frames (%s at %ux%u): %.1f frames per second; work %.3f ms per frame, the frame less the "
                "frame cap's sleep (%.3f ms per frame; %d frames)\n",
                kScreen.c_str(), pkRenderer ? pkRenderer->GetScreenWidth() : 0u,
                pkRenderer ? pkRenderer->GetScreenHeight() : 0u, iRun / dAll, 1000.0 * (dAll - dSleep) / iRun,
                1000.0 * dSleep / iRun, iRun);
    // A full-screen window covers the desktop and the present scales the picture to it:
    // compare with menubench only where the picture is presented at its own size.
    int iWindowWidth = 0, iWindowHeight = 0;
    if (SDL_Window* pkWindow = SdlWindowFromHwnd(pkKart->GetWindowHandle()))
        SDL_GetWindowSize(pkWindow, &iWindowWidth, &iWindowHeight);
    std::printf("  presented on a %dx%d window\n", iWindowWidth, iWindowHeight);
    std::printf("  menu driver's update alone (menubench's frame), in blocks between them: %.3f ms per frame "
                "(%d frames); work over it %.2f (median of %zu block pairs)\n",
                1000.0 * dBare / iBare, iBare, Median(kRatios), kRatios.size());
    std::printf("  process processor time per frame (all threads): program frame %.3f ms, update alone %.3f ms; "
                "ratio %.2f (median of the block pairs)\n",
                1000.0 * dCpu / iRun, 1000.0 * dBareCpu / iBare, Median(kCpuRatios));
    std::fflush(stdout);
    return iRun == iBlockFrames * BLOCKS;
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
    CMovieScreen::SetSleep(TimedPause);
    int iCode = 0;
    bool bUp = pkApp->Init(SW_SHOWNORMAL);
    const Clock::time_point kWindow = Clock::now();
    bUp = bUp && pkApp->Start();
    const Clock::time_point kStarted = Clock::now();
    KartProgram::SetIntroPause(nullptr);
    CMovieScreen::SetSleep(nullptr);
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
