// Without any audio device the game runs silent: the test runs its body in a fresh process
// whose OpenAL Soft has no usable back end, since the back ends are chosen once per process.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/NiNode.h"
#include "game/io/CSoundDriver.h"
#include "game/io/tests/SoundTestSupport.h"

extern char** environ;

namespace {

constexpr const char* kChildFlag = "KART_SOUND_NO_DEVICE_CHILD";
// The child's exit code when its test ran and passed (0 would also mean "ran nothing").
constexpr int kChildPassed = 42;

TEST(NoAudioDevice, TheGameRunsSilent) {
    if (std::getenv(kChildFlag)) GTEST_SKIP() << "runs in the parent only";
    char acSelf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", acSelf, sizeof acSelf - 1);
    ASSERT_GT(n, 0);
    acSelf[n] = '\0';
    std::string kFilter = "--gtest_filter=NoAudioDeviceChild.*";
    char* argv[] = {acSelf, kFilter.data(), nullptr};
    std::vector<std::string> kEnv = {std::string(kChildFlag) + "=1", "ALSOFT_DRIVERS=no_such_backend"};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "ALSOFT_DRIVERS=", 15) != 0) kEnv.emplace_back(*e);
    std::vector<char*> kEnvp;
    for (std::string& k : kEnv) kEnvp.push_back(k.data());
    kEnvp.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, acSelf, nullptr, nullptr, argv, kEnvp.data()), 0);
    int iStatus = 0;
    ASSERT_EQ(waitpid(pid, &iStatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(iStatus));
    EXPECT_EQ(WEXITSTATUS(iStatus), kChildPassed);
}

class NoAudioDeviceChild : public sound_test::SoundDataFolder {};

TEST_F(NoAudioDeviceChild, EveryOperationIsAcceptedAndSilent) {
    if (!std::getenv(kChildFlag)) GTEST_SKIP() << "runs in the child process only";
    miles::SetOutput(miles::Output::Device);
    sound_test::FakeSoundGameContext kContext;
    kContext.m_iWeather = 2;
    kContext.m_kPoints = {{{0, 0, 0}, 1.0f, 41, 0}};
    CSoundDriver kDriver(&kContext);
    EXPECT_FALSE(kDriver.Start());
    EXPECT_FALSE(kDriver.IsAvailable());
    kDriver.Load();
    kDriver.PlayMenuMusic();
    kDriver.PlayClickSound();
    kDriver.LoadRaceSounds();
    NiRef<NiNode> spNode = new NiNode;
    kDriver.AttachKartSounds(0, spNode);
    kDriver.StartAmbientSounds();
    kDriver.OnKartCollision(0, KartCollisionRecord{});
    kDriver.OnKartSkid(0, KartWheelContactRecord{});
    for (int i = 0; i < 10; ++i) kDriver.Update(1.0f);
    kDriver.PauseAll();
    kDriver.ResumeAll();
    kDriver.StopRaceSounds();
    EXPECT_EQ(kDriver.GetMusicVoice(), nullptr);
    std::vector<std::string> kProviders;
    kDriver.ListProviders(kProviders);
    EXPECT_TRUE(kProviders.empty());
    kDriver.Stop();
    // _Exit skips the tear-down: the folder goes here.
    LeaveFolder();
    std::_Exit(HasFailure() ? 1 : kChildPassed);
}

}  // namespace
