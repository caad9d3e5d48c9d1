// Benchmark: the computer pilots' cost. Eight karts race on the long layout of site 1 (its
// racing line as the data set has it, borders 5 m either side of it, a plain kart physics
// without walls), all in view, the local kart under a pilot too; the AI driver's race step is timed every frame over 60 s of racing
// after 5 s, and printed per kart per frame: mean, 99th percentile and maximum. Run it
// pinned to one core:
//   taskset -c 2 ai_bench
#include "game/race/tests/AIOvalRace.h"
#include "game/sampledata/SampleCircuitBuilder.h"
#include "game/sampledata/SampleCircuitLayout.h"
#include "platform/win32/Crt.h"
#include "platform/win32/Win32Debug.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

int main()
{
    constexpr int SITE = 1;
    constexpr int KARTS = 8;
    constexpr float WARM_UP = 5.0f;
    constexpr float MEASURED = 60.0f;
    KartSetDebugOutputSink([](const char*) {});
    CrtSrand(1);
    const CircuitParams kParams = MakeSiteCircuit(SITE, true);
    ai_test::OvalRaceOptions o;
    o.iKarts = KARTS;
    o.iLaps = 100;
    o.iTrack = SITE;
    o.kLine = CircuitRacingNodes(kParams);
    for (int i = 0; i < KARTS; ++i)
        o.kLevels.push_back(1.0f - 0.05f * static_cast<float>(i));
    ai_test::OvalRace r(o);
    r.Load();
    if (!r.ai->HasLine()) {
        std::fprintf(stderr, "ai_bench: the layout has no racing line\n");
        return 1;
    }
    r.ai->SetPlayerAutopilot(true);
    r.Start(3.0f);
    r.RunUntil([] { return false; }, WARM_UP);
    using Clock = std::chrono::steady_clock;
    std::vector<double> kMicros;
    const int iFrames = static_cast<int>(MEASURED / ai_test::OvalRace::DT);
    kMicros.reserve(static_cast<size_t>(iFrames));
    for (int i = 0; i < iFrames; ++i) {
        const Clock::time_point t0 = Clock::now();
        r.ai->UpdateRace(ai_test::OvalRace::DT);
        const Clock::time_point t1 = Clock::now();
        kMicros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / KARTS);
        r.physics->Step(ai_test::OvalRace::DT, *r.game);
        r.game->AdvanceClock(ai_test::OvalRace::DT);
    }
    double dSum = 0.0;
    for (double d : kMicros)
        dSum += d;
    std::vector<double> kSorted = kMicros;
    std::sort(kSorted.begin(), kSorted.end());
    const double dP99 = kSorted[static_cast<size_t>(0.99 * static_cast<double>(kSorted.size() - 1))];
    int iLaps = 0;
    for (int i = 0; i < KARTS; ++i)
        iLaps += std::max(0, r.Contestant(i)->m_iLapCount);
    std::printf("ai_bench: %s, %zu racing-line nodes, %d karts, %d frames of 1/60 s: per kart per frame "
                "mean %.2f us, 99th percentile %.2f us, max %.2f us (%d laps driven)\n",
                kParams.m_kStem.c_str(), o.kLine.size(), KARTS, iFrames, dSum / static_cast<double>(iFrames),
                dP99, kSorted.back(), iLaps);
    return 0;
}
