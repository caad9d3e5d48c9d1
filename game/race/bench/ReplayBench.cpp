// Benchmark: the replay of an eight-kart race at 60 frames per second. Prints the memory one
// minute of recording takes (the records' chunks, and the growth of the heap in use), and
// the cost of one playback step per kart (mean and 99th percentile over a minute played
// back at normal speed, plus a minute of fast forward). Run it pinned to one core:
//   taskset -c 2 replay_bench
#include "game/race/ReplayRecorder.h"
#include "game/shell/ReplayTarget.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int KARTS = 8;
constexpr int FPS = 60;
constexpr float DT = 1.0f / FPS;

class MovingKarts : public IReplaySource {
public:
    int GetKartCount() const override { return KARTS; }
    const CReplayFrame* GetKartFrame(int i) const override { return &frames[i]; }
    int KartOfSlot(int i) const override { return 7 - i; }
    float GetRaceClock() const override { return clock; }
    // Karts going round a circle, wheels turning.
    void Move(float fClock) {
        clock = fClock;
        for (int i = 0; i < KARTS; ++i) {
            const float a = 0.3f * fClock + 0.5f * float(i);
            frames[i].m_kPosition = NiVec3(100.0f * std::cos(a), 0.0f, 100.0f * std::sin(a));
            frames[i].m_kRotation = NiQuat(std::cos(0.5f * a), 0.0f, std::sin(0.5f * a), 0.0f);
            frames[i].m_fSpeed = 30.0f;
            for (int w = 0; w < 4; ++w)
                frames[i].m_akWheelRotation[w] = NiQuat(std::cos(fClock), std::sin(fClock), 0.0f, 0.0f);
        }
    }
    CReplayFrame frames[KARTS];
    float clock = 0.0f;
};

// Takes every call and keeps the last pose, so nothing is optimised away.
class SinkTarget : public ReplayTarget {
public:
    void SetRaceClock(float t) override { clock = t; }
    void ApplyKartFrame(int, const CReplayFrame& f) override { sum += f.m_kPosition.x; }
    void SetKartShadow(int, bool) override {}
    void SetKartShown(int, bool) override {}
    bool IsKartShown(int) override { return true; }
    void OnReplayState(int) override {}
    void ReplayCollision(int, const KartCollisionRecord&) override {}
    void ReplayWheelContact(int, const KartWheelContactRecord& r) override { sum += r.fSlip; }
    void ReplayBumperContact(int, const KartWheelContactRecord&) override {}
    void SetKartWheelEffect(int, float v) override { sum += v; }
    float clock = 0.0f;
    double sum = 0.0;
};

// Bytes the heap hands out, small blocks and the large ones it maps on their own.
std::size_t HeapInUse() {
    const struct mallinfo2 kInfo = mallinfo2();
    return kInfo.uordblks + kInfo.hblkhd;
}

double Percentile(std::vector<double> kValues, double dFraction) {
    std::sort(kValues.begin(), kValues.end());
    return kValues[static_cast<size_t>(kValues.size() * dFraction)];
}

double Mean(const std::vector<double>& kValues) {
    double dSum = 0.0;
    for (double d : kValues)
        dSum += d;
    return dSum / kValues.size();
}

}  // namespace

int main() {
    MovingKarts kKarts;
    SinkTarget kTarget;
    ReplayRecorder kRecorder;
    kRecorder.Start(&kKarts, &kTarget);
    kRecorder.StartRecording();

    const std::size_t uiHeapBefore = HeapInUse();
    const int iFrames = 60 * FPS;
    for (int f = 0; f < iFrames; ++f) {
        kKarts.Move(float(f) * DT);
        kRecorder.Tick(kKarts.clock, DT);
    }
    const std::size_t uiHeapAfter = HeapInUse();
    const double dMiB = 1024.0 * 1024.0;
    std::printf("replay of %d karts at %d frames per second: %zu bytes per record\n", KARTS, FPS,
                sizeof(ReplayRecord));
    std::printf("one minute: %d records, %.2f MiB in record chunks, heap in use grew %.2f MiB (goal <= 16 MB)\n",
                kRecorder.GetRecordCount(), double(kRecorder.GetStore().GetBytesInUse()) / dMiB,
                double(uiHeapAfter - uiHeapBefore) / dMiB);
    const int iCapFrames = kRecorder.GetStore().GetCapacity() / KARTS;
    std::printf("cap: %.0f MiB, %d records, %.1f minutes of this race\n",
                double(ReplayRecordStore::DEFAULT_CAP_BYTES) / dMiB, kRecorder.GetStore().GetCapacity(),
                double(iCapFrames) / FPS / 60.0);

    // Playback at normal speed: one tick per recorded frame.
    kRecorder.GoToStart();
    kRecorder.Play();
    std::vector<double> kPlay;
    kPlay.reserve(iFrames);
    float fClock = kTarget.clock;
    while (kRecorder.GetState() == IReplayLink::STATE_PLAYING) {
        fClock += DT;
        const auto kStart = std::chrono::steady_clock::now();
        kRecorder.Tick(fClock, DT);
        const auto kEnd = std::chrono::steady_clock::now();
        kPlay.push_back(std::chrono::duration<double, std::micro>(kEnd - kStart).count() / KARTS);
    }
    // Fast forward from the start.
    kRecorder.Rewind();
    while (kRecorder.GetState() == IReplayLink::STATE_REWINDING)
        kRecorder.Tick(fClock, DT);
    kRecorder.FastForward();
    std::vector<double> kForward;
    while (kRecorder.GetState() == IReplayLink::STATE_FAST_FORWARD) {
        const auto kStart = std::chrono::steady_clock::now();
        kRecorder.Tick(fClock, DT);
        const auto kEnd = std::chrono::steady_clock::now();
        kForward.push_back(std::chrono::duration<double, std::micro>(kEnd - kStart).count() / KARTS);
    }
    std::printf("playback step per kart: mean %.3f us, 99th percentile %.3f us (%zu ticks)\n", Mean(kPlay),
                Percentile(kPlay, 0.99), kPlay.size());
    if (!kForward.empty())
        std::printf("fast-forward step per kart: mean %.3f us, 99th percentile %.3f us (%zu ticks)\n",
                    Mean(kForward), Percentile(kForward, 0.99), kForward.size());
    std::printf("(checksum %.1f)\n", kTarget.sum);
    return 0;
}
