// Tests of the game sound manager: provider choice, voice limits of numbered sounds, the
// positional voice pool and its priority stealing, the listener's camera and the samples'
// damaged files and ids.
#include <gtest/gtest.h>

#include "engine/core/NiNode.h"
#include "engine/sound/NiListener.h"
#include "game/io/CGameSoundManager.h"
#include "game/io/tests/SoundTestSupport.h"
#include "platform/win32/Win32Debug.h"

using namespace sound_test;

namespace {

class GameSoundManager : public SoundDataFolder {};

TEST_F(GameSoundManager, ProviderSettingOutOfRangeTakesTheDefaultName) {
    struct Case {
        int iSetting;
        int iChosen;
    } cases[] = {{5, 0}, {-1, 0}, {1, 1}, {0, 0}};
    for (const Case& c : cases) {
        CGameSoundManager kManager;
        kManager.m_iProviderIndex = c.iSetting;
        ASSERT_TRUE(kManager.Start(nullptr, "data\\miles")) << c.iSetting;
        EXPECT_EQ(kManager.GetProviderIndex(), c.iChosen) << c.iSetting;
        std::vector<std::string> kNames;
        kManager.ListProviders(kNames);
        ASSERT_GE(kNames.size(), 2u);
        EXPECT_NE(kNames[0].find(CGameSoundManager::DEFAULT_PROVIDER_NAME), std::string::npos);
        EXPECT_TRUE(kManager.GetListener()->IsOpen());
        kManager.Shutdown();
        EXPECT_FALSE(kManager.IsStarted());
    }
}

TEST_F(GameSoundManager, ThirdRequestOverALimitOfTwoRestartsTheFirstVoice) {
    CGameSoundManager kManager;
    ASSERT_TRUE(kManager.Start(nullptr, "data\\miles"));
    kManager.LoadSound2D("data/sfx/menu_click.dat", 1, 2);
    SoundVoice* a = kManager.Play2D(1, 44100, 1.0f, true);
    SoundVoice* b = kManager.Play2D(1, 44100, 1.0f, true);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    SoundVoice* c = kManager.Play2D(1, 44100, 1.0f, false);
    EXPECT_EQ(c, a);
    EXPECT_EQ(c->GetStatus(), SoundVoice::PLAYING_ONCE);
    EXPECT_EQ(b->GetStatus(), SoundVoice::PLAYING_LOOPED);
    // Once the one-shot has played, it is handed out again.
    miles_test::Render(44100 / 2);
    EXPECT_EQ(kManager.Play2D(1, 0, 1.0f, false), a);
}

TEST_F(GameSoundManager, EffectVolumeZeroSilencesButStillPlays) {
    CGameSoundManager kManager;
    kManager.m_iEffectVolume = 0;
    kManager.UpdateVolumeScales();
    ASSERT_TRUE(kManager.Start(nullptr, "data\\miles"));
    kManager.LoadSound2D("data/sfx/menu_click.dat", 1, 2);
    kManager.LoadSample3D("data/sfx/frein.dat", 9, true);
    SoundVoice* pkVoice = kManager.Play2D(1, 0, 1.0f, true);
    ASSERT_NE(pkVoice, nullptr);
    PositionalVoice* pkPositional = kManager.PlaySound3D(9, 10);
    ASSERT_NE(pkPositional, nullptr);
    pkPositional->PlayLooped();
    miles_test::Render(512);
    EXPECT_LT(miles_test::Render(2048).dLeft, 1e-4);
    EXPECT_EQ(pkVoice->GetStatus(), SoundVoice::PLAYING_LOOPED);
    EXPECT_EQ(pkPositional->GetStatus(), SoundVoice::PLAYING_LOOPED);
}

TEST_F(GameSoundManager, PoolStealsOnlyFromLowerPriorityOneShots) {
    miles::SetVoiceLimit(3);
    CGameSoundManager kManager;
    ASSERT_TRUE(kManager.Start(nullptr, "data\\miles"));
    kManager.LoadSample3D("data/sfx/frein.dat", 9, true);
    PositionalVoice* pkLoop = kManager.PlaySound3D(9, 10);
    pkLoop->PlayLooped();
    PositionalVoice* pkLow = kManager.PlaySound3D(9, 50);
    pkLow->PlayOnce();
    PositionalVoice* pkMid = kManager.PlaySound3D(9, 100);
    pkMid->PlayOnce();
    struct Case {
        uint8_t ucPriority;
        bool bGranted;
    } cases[] = {
        {40, false},   // below both one-shots: nothing to take
        {200, true},   // takes the last lower one-shot (priority 100)
        {200, true},   // then the one of priority 50
        {255, true},   // one of the two one-shots of priority 200
    };
    for (const Case& c : cases) {
        PositionalVoice* pkVoice = kManager.PlaySound3D(9, c.ucPriority);
        EXPECT_EQ(pkVoice != nullptr, c.bGranted) << int(c.ucPriority);
        if (pkVoice) pkVoice->PlayOnce();
        EXPECT_EQ(kManager.GetVoicePool()->GetVoiceCount(), 3u);
    }
    // The looping voice was never taken.
    EXPECT_EQ(kManager.GetVoicePool()->GetVoices()[0].get(), pkLoop);
    EXPECT_EQ(pkLoop->GetStatus(), SoundVoice::PLAYING_LOOPED);
    // A stopped voice is reused before anything is taken.
    pkLoop->Stop();
    EXPECT_NE(kManager.PlaySound3D(9, 1), nullptr);
}

TEST_F(GameSoundManager, ListenerFollowsTheCameraWithoutCutVelocities) {
    CGameSoundManager kManager;
    ASSERT_TRUE(kManager.Start(nullptr, "data\\miles"));
    NiRef<NiNode> spCamera = new NiNode;
    spCamera->m_localTranslate = NiVec3(1, 2, 3);
    spCamera->UpdateWorldTransform();
    kManager.SetListenerTarget(spCamera);
    struct Case {
        NiVec3 kMove;
        float fElapsed;
        NiVec3 kVelocity;
    } cases[] = {
        {{1, 0, 0}, 0.1f, {10, 0, 0}},
        {{100, 0, 0}, 0.02f, {0, 0, 0}},  // a camera cut
        {{1, 0, 0}, 0.0f, {0, 0, 0}},     // no time passed (a fade's update)
    };
    for (const Case& c : cases) {
        spCamera->m_localTranslate = spCamera->m_localTranslate.Add(c.kMove);
        spCamera->UpdateWorldTransform();
        kManager.Update(c.fElapsed);
        const NiListener* pkListener = kManager.GetListener();
        EXPECT_NEAR(pkListener->GetWorldVelocity().x, c.kVelocity.x, 1e-3f) << c.kMove.x;
        EXPECT_TRUE(pkListener->m_worldTranslate == spCamera->m_worldTranslate);
    }
    // The camera's view direction (first column) becomes the listener's face.
    EXPECT_TRUE(kManager.GetListener()->m_kFace == NiVec3(1, 0, 0));
}

TEST_F(GameSoundManager, DamagedSamplesAndOutOfRangeIdsAreRefused) {
    // A ".dat" file that is not a PCM WAV once unscrambled: the sample stays silent.
    std::vector<uint8_t> kJunk(100, 0x11);
    ASSERT_TRUE(miles_test::WriteFile("data/sfx/broken.dat", kJunk));
    // An unscrambled WAV in a ".dat" file is just as wrong.
    ASSERT_TRUE(miles_test::WriteFile("data/sfx/plain.dat", miles_test::SineWav(0.1)));
    std::vector<std::string> kLines;
    KartDebugSink kOld = KartSetDebugOutputSink([&](const char* pc) { kLines.push_back(pc); });
    CGameSoundManager kManager;
    ASSERT_TRUE(kManager.Start(nullptr, "data\\miles"));
    kManager.LoadSound2D("data/sfx/broken.dat", 3, 2);
    kManager.LoadSample3D("data/sfx/plain.dat", 4, true);
    kManager.LoadSample3D("data/sfx/missing.dat", 5, true);
    EXPECT_EQ(kManager.Play2D(3, 0, 1.0f, false), nullptr);
    EXPECT_EQ(kManager.PlaySound3D(4, 1), nullptr);
    EXPECT_EQ(kManager.PlaySound3D(5, 1), nullptr);
    for (int iId : {-1, 256, 100000}) {
        kManager.LoadSound2D("data/sfx/menu_click.dat", iId, 2);
        kManager.LoadStream("data/music/menu.wav", iId);
        kManager.LoadSample3D("data/sfx/frein.dat", iId, true);
        EXPECT_EQ(kManager.Play2D(iId, 0, 1.0f, false), nullptr);
        EXPECT_EQ(kManager.PlayStream(iId, 1.0f), nullptr);
        EXPECT_EQ(kManager.PlaySound3D(iId, 1), nullptr);
    }
    KartSetDebugOutputSink(kOld);
    int iNotWav = 0, iRefused = 0;
    for (const std::string& k : kLines) {
        iNotWav += k.find("is not a PCM WAV image") != std::string::npos;
        iRefused += k.find("outside 0-255 refused") != std::string::npos;
    }
    EXPECT_EQ(iNotWav, 2);
    EXPECT_EQ(iRefused, 9);
}

TEST(GameSoundManagerSilent, WithoutSoundEveryRequestAnswersNull) {
    CGameSoundManager kManager;
    kManager.LoadSound2D("data/sfx/menu_click.dat", 1, 2);
    kManager.LoadSample3D("data/sfx/frein.dat", 9, true);
    EXPECT_EQ(kManager.Play2D(1, 0, 1.0f, false), nullptr);
    EXPECT_EQ(kManager.PlaySound3D(9, 1), nullptr);
    kManager.Update(0.1f);
    kManager.Shutdown();
    EXPECT_FALSE(kManager.IsStarted());
}

}  // namespace
