// raceview: drives a race of eight karts on one of the generated tracks and shows it in a
// window, writes its last frame as a picture, or prints how long its frames take.
//
//   raceview [--track STEM] [--weather 0|1|2] [--frames N] [--shot OUT.bmp] [--bench]
//
// Run it from the build folder that holds data/.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <sys/resource.h>

#include "engine/render/NiCamera.h"
#include "engine/animation/NiEngineRegistration.h"
#include "engine/sound/NiSoundRegistration.h"
#include "platform/win32/Win32Debug.h"
#include "game/career/CGame.h"
#include "tools/raceview/CRaceViewer.h"
// After the engine's headers: the platform's declarations bring macros of their own.
#include "platform/d3d7/D3D7Layer.h"

namespace {

constexpr int WARM_UP_FRAMES = 60;
// Frames after the timed ones over which the present step is timed.
constexpr int PRESENT_TIMING_FRAMES = 120;

// The process's CPU time (every thread's, user and system) in seconds.
double ProcessCpuSeconds()
{
    rusage kUsage{};
    getrusage(RUSAGE_SELF, &kUsage);
    return static_cast<double>(kUsage.ru_utime.tv_sec + kUsage.ru_stime.tv_sec) +
           static_cast<double>(kUsage.ru_utime.tv_usec + kUsage.ru_stime.tv_usec) * 1e-6;
}

// How much of a core the process had while its frames were timed: a share of 200 % on two
// cores means the rasteriser's threads and the main thread were never short of one.
void PrintCpuShare(double dCpu, double dWall, int iFrames)
{
    std::printf("process CPU share %.0f %% (%.2f ms of CPU time per frame over %.2f s)\n",
                dWall > 0.0 ? 100.0 * dCpu / dWall : 0.0, iFrames > 0 ? 1000.0 * dCpu / iFrames : 0.0, dWall);
}

// Rendering's share spent after the scene (the back-buffer flush and the present, each
// until its GL work is done) and the vertex and index bytes sent to GL per frame, over
// frames run with the present step's timing on.
void PrintLayerFigures(const RaceViewTimes& t, const d3d7::LayerStatistics& kLayer)
{
    const double n = t.m_iFrames > 0 ? t.m_iFrames : 1;
    const double dTotal = t.m_dScene + t.m_dPhysics + t.m_dRender;
    std::printf("present step %.2f ms per frame (%.1f %% of the frame), %llu presents; "
                "GL buffer uploads %.1f KB per frame\n",
                1000.0 * kLayer.presentSeconds / n, dTotal > 0.0 ? 100.0 * kLayer.presentSeconds / dTotal : 0.0,
                static_cast<unsigned long long>(kLayer.presents), kLayer.bufferBytes / 1024.0 / n);
}

void PrintBenchmark(const RaceViewOptions& kOptions, const RaceViewTimes& t)
{
    const double dTotal = t.m_dScene + t.m_dPhysics + t.m_dRender;
    const double n = t.m_iFrames > 0 ? t.m_iFrames : 1;
    std::printf("%s weather %d, %d frames at %dx%d, 8 karts: %.1f fps; per frame %.2f ms: "
                "scene update %.2f ms, computer pilots and physics %.2f ms (pilots %.3f ms), rendering %.2f ms\n",
                kOptions.m_kTrack.c_str(), kOptions.m_iWeather, t.m_iFrames, CRaceViewer::WIDTH,
                CRaceViewer::HEIGHT, dTotal > 0.0 ? t.m_iFrames / dTotal : 0.0, 1000.0 * dTotal / n,
                1000.0 * t.m_dScene / n, 1000.0 * t.m_dPhysics / n, 1000.0 * t.m_dAI / n, 1000.0 * t.m_dRender / n);
}

// Each kart's laps, best lap and wall hits so far.
void PrintKarts(CRaceViewer& kViewer)
{
    CRaceGame* pkGame = kViewer.GetRaceGame();
    if (!pkGame)
        return;
    const CRacingLine& kLine = CRacingLine::GetInstance();
    for (int i = 0; i < pkGame->GetContestantCount(); ++i) {
        const CRaceContestant* pk = pkGame->GetContestant(i);
        const float fBest = kLine.GetBestLapTime(GetKartNumber(pk));
        std::printf("kart %d: lap %d, best lap %s, %d wall hits\n", i, pk->m_iLapCount,
                    fBest < CLapTimes::NO_LAP ? (std::to_string(fBest) + " s").c_str() : "none",
                    kViewer.GetWallHits(i));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    RaceViewOptions kOptions;
    std::string kError;
    if (!ParseRaceViewOptions(argc - 1, argv + 1, kOptions, kError)) {
        std::fprintf(stderr, "raceview: %s\n%s", kError.c_str(), RACEVIEW_USAGE);
        return 2;
    }
    if (kOptions.m_bHelp) {
        std::fputs(RACEVIEW_USAGE, stdout);
        return 0;
    }
    // Pictures and figures are made offscreen, whatever display there is.
    if (!kOptions.IsWindowed())
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // Only the debug lines that report a fault: load errors, renderer errors and warnings.
    KartSetDebugOutputSink([](const char* pcText) {
        if (std::strstr(pcText, "ERROR") || (std::strstr(pcText, "WARNING") && !std::strstr(pcText, "benign")))
            std::fputs(pcText, stderr);
    });
    NiRegisterAllEngineClasses();
    NiRegisterSoundClasses();

    // Before the viewer opens: the allocator's thresholds are read with the first GL context.
    NiCamera::SetGroupScreenPolygons(kOptions.m_bGroupPolygons);
    d3d7::SetSpeedOptions(kOptions.m_kSpeed);
    CRaceViewer kViewer(kOptions);
    if (!kViewer.Open(kError)) {
        std::fprintf(stderr, "raceview: %s\n", kError.c_str());
        return 1;
    }
    CRaceScene::DrawOptions kDraw;
    kDraw.bOpaqueFrontToBack = kOptions.m_bFrontToBack;
    kDraw.bSkyBehindWorld = kOptions.m_bSkyBehind;
    kDraw.bClearColour = kOptions.m_bClearColour;
    kViewer.GetScene().SetDrawOptions(kDraw);
    if (kOptions.m_bBench) {
        for (int i = 0; i < WARM_UP_FRAMES; ++i)
            kViewer.RunFrame();
        kViewer.ResetTimes();
        d3d7::ResetLayerStatistics();
    }
    const int iLast = kOptions.m_kShot.empty() ? kOptions.m_iFrames : kOptions.m_iFrames - 1;
    // In a window the race runs in real time: each frame stands for a sixtieth of a second.
    using Clock = std::chrono::steady_clock;
    const auto kFrame = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(CRaceViewer::FRAME_TIME));
    Clock::time_point kNext = Clock::now();
    const Clock::time_point kTimedStart = kNext;
    const double dCpuStart = ProcessCpuSeconds();
    // How kart 0 keeps to the racing line, for the benchmark's second line.
    float fDriven = 0.0f, fFurthest = 0.0f;
    NiVec3 kLast = kViewer.GetKartFrame(0).m_kPosition;
    for (int i = 0; i < iLast; ++i) {
        if (!kViewer.RunFrame())
            break;
        if (kOptions.m_bBench) {
            const NiVec3 kNow = kViewer.GetKartFrame(0).m_kPosition;
            fDriven += (kNow - kLast).Length();
            kLast = kNow;
            if (kViewer.GetScript().HasLine())
                fFurthest = std::max(fFurthest, kViewer.GetScript().DistanceToLine(kNow));
        }
        if (kOptions.IsWindowed()) {
            kNext += kFrame;
            std::this_thread::sleep_until(kNext);
        }
    }
    const double dCpu = ProcessCpuSeconds() - dCpuStart;
    const double dWall = std::chrono::duration<double>(Clock::now() - kTimedStart).count();
    int iExit = 0;
    if (!kOptions.m_kShot.empty() && !kViewer.RunFrameAndWriteShot(kOptions.m_kShot, kError)) {
        std::fprintf(stderr, "raceview: %s\n", kError.c_str());
        iExit = 1;
    }
    if (kOptions.m_bBench) {
        const RaceViewTimes kTimes = kViewer.GetTimes();
        PrintBenchmark(kOptions, kTimes);
        PrintCpuShare(dCpu, dWall, kTimes.m_iFrames);
        // The present step is timed apart: its timing waits for the drawing before and after
        // it, which would keep the frames above from overlapping the rasteriser's work.
        kViewer.ResetTimes();
        d3d7::ResetLayerStatistics();
        d3d7::SetPresentTiming(true);
        for (int i = 0; i < PRESENT_TIMING_FRAMES && kViewer.RunFrame(); ++i) {
        }
        d3d7::SetPresentTiming(false);
        PrintLayerFigures(kViewer.GetTimes(), d3d7::GetLayerStatistics());
        if (kViewer.GetScript().HasLine())
            std::printf("kart 0: %.0f m driven, %d racing-line nodes passed, at most %.1f m off the line, "
                        "put back onto it %d times\n",
                        fDriven, kViewer.GetScript().GetNodesTravelled(), fFurthest, kViewer.GetReturnCount());
        else
            std::printf("kart 0: %.0f m driven; the track has no racing line\n", fDriven);
        PrintKarts(kViewer);
    }
    kViewer.Close();
    return iExit;
}
