// Eight karts driven by the same inputs in two fresh races give bit-identical frames over
// 60 s (tests and benchmarks rely on it).
#include "game/race/tests/RaceScript.h"
#include "game/race/tests/RaceTrackFixture.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace race_fixture;

namespace {

std::vector<CReplayFrame> RunRace(int iFrames)
{
    TrackFixture kTrack(8);
    CPhysicsDriver d;
    RecordingRaceGame kGame;
    RecordingLinker kLinker;
    std::string kError;
    EXPECT_TRUE(d.Start(kTrack.kSetup, kError)) << kError;
    d.SetKartStateListener(&kGame);
    d.SetLinker(&kLinker);
    EXPECT_TRUE(d.Load(kError)) << kError;
    for (int f = 0; f < iFrames; ++f) {
        ScriptRaceFrame(d, f);
        d.Update(1.0f / 85.0f);
    }
    std::vector<CReplayFrame> kFrames;
    for (const auto& k : kGame.kFrames)
        kFrames.push_back(k.second);
    return kFrames;
}

} // namespace

TEST(RaceDeterminism, SameInputsGiveBitIdenticalFrames)
{
    const int iFrames = 60 * 85;
    const std::vector<CReplayFrame> kFirst = RunRace(iFrames);
    const std::vector<CReplayFrame> kSecond = RunRace(iFrames);
    ASSERT_EQ(kFirst.size(), 8u * iFrames);
    ASSERT_EQ(kFirst.size(), kSecond.size());
    EXPECT_EQ(std::memcmp(kFirst.data(), kSecond.data(), kFirst.size() * sizeof(CReplayFrame)), 0);
    // The karts really drove.
    float fTravelled = 0.0f;
    for (int i = 0; i < 8; ++i) {
        const NiVec3 d = kFirst[kFirst.size() - 8 + i].m_kPosition.Minus(kFirst[i].m_kPosition);
        fTravelled += d.Length();
    }
    EXPECT_GT(fTravelled, 8 * 20.0f);
}
