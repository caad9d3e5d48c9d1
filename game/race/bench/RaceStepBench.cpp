// Benchmark: eight karts driving on a generated track; prints the time of one 1/85 s race
// step (the physics driver's update: controls, the world step, frames and contacts), mean,
// 99th percentile and maximum over 60 s of racing. Run it pinned to one core:
//   taskset -c 2 race_step_bench
#include "game/race/tests/RaceScript.h"
#include "game/race/tests/RaceTrackFixture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace race_fixture;

namespace {

struct QuietLinker : IPhysicsEventSink {
    void OnKartCollision(int, const SKartBodyCollision&) override {}
    void OnKartSkid(int, const SKartWheelContact&) override {}
    void OnKartBumper(int, const SKartWheelContact&) override {}
    void OnKartWheelEffect(int, float) override {}
};

struct QuietGame : KartStateListener {
    void OnKartState(int, const CReplayFrame&) override {}
};

} // namespace

int main()
{
    TrackFixture kTrack(8);
    CPhysicsDriver d;
    QuietLinker kLinker;
    QuietGame kGame;
    std::string kError;
    if (!d.Start(kTrack.kSetup, kError) || !d.Load(kError)) {
        std::fprintf(stderr, "race_step_bench: %s\n", kError.c_str());
        return 1;
    }
    d.SetLinker(&kLinker);
    d.SetKartStateListener(&kGame);
    const int iWarm = 85;
    const int iFrames = 60 * 85;
    std::vector<double> kMicroseconds;
    kMicroseconds.reserve(iFrames);
    for (int f = 0; f < iWarm + iFrames; ++f) {
        ScriptRaceFrame(d, f);
        const auto kStart = std::chrono::steady_clock::now();
        d.Update(1.0f / 85.0f);
        const auto kEnd = std::chrono::steady_clock::now();
        if (f >= iWarm)
            kMicroseconds.push_back(std::chrono::duration<double, std::micro>(kEnd - kStart).count());
    }
    double dSum = 0.0;
    for (double d2 : kMicroseconds)
        dSum += d2;
    std::vector<double> kSorted = kMicroseconds;
    std::sort(kSorted.begin(), kSorted.end());
    const double dMean = dSum / kSorted.size();
    const double dP99 = kSorted[static_cast<size_t>(kSorted.size() * 0.99)];
    std::printf("race_step_bench: 8 karts, %d steps of 1/85 s\n", iFrames);
    std::printf("  mean %.1f us   p99 %.1f us   max %.1f us   (goal: under 1000 us)\n", dMean, dP99,
                kSorted.back());
    return 0;
}
