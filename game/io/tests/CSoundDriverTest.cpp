// Tests of the sound driver: menu sounds and music, the race sounds' formulas as tables,
// contact sounds, weather, sound points, pause and the shut-down order.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "engine/core/NiNode.h"
#include "game/io/CSoundDriver.h"
#include "game/io/PositionalVoice.h"
#include "game/io/tests/SoundTestSupport.h"

using namespace sound_test;

namespace {

float VolumeOf(const PositionalVoice* pkVoice) {
    float a, b, c, d, e, fVolume;
    pkVoice->GetSource()->ReadBackSettings(a, b, c, d, e, fVolume);
    return fVolume;
}

class SoundDriver : public SoundDataFolder {
protected:
    void StartDriver() {
        m_spDriver = std::make_unique<CSoundDriver>(&m_kContext);
        ASSERT_TRUE(m_spDriver->Start());
        m_spDriver->Load();
    }
    void StartRace(int iWeather) {
        m_kContext.m_iWeather = iWeather;
        StartDriver();
        m_spDriver->LoadRaceSounds();
        for (int i = 0; i < 2; ++i) {
            m_aspKarts[i] = new NiNode;
            m_spDriver->AttachKartSounds(i, m_aspKarts[i]);
        }
    }
    void TearDown() override {
        m_spDriver.reset();
        SoundDataFolder::TearDown();
    }

    FakeSoundGameContext m_kContext;
    std::unique_ptr<CSoundDriver> m_spDriver;
    NiRef<NiNode> m_aspKarts[2];
};

TEST_F(SoundDriver, MenuSoundsPlayOnlyWithEffectVolume) {
    for (int iEffect : {100, 0}) {
        StartDriver();
        m_spDriver->m_iEffectVolume = iEffect;
        m_spDriver->ApplyVolumes();
        m_spDriver->StopMusic();
        miles_test::Render(1024);
        m_spDriver->PlayClickSound();
        m_spDriver->PlayBuzzer();
        const double dHeard = miles_test::Render(2048).dLeft;
        if (iEffect) EXPECT_GT(dHeard, 0.01);
        else EXPECT_LT(dHeard, 1e-4);
        m_spDriver.reset();
    }
}

TEST_F(SoundDriver, MusicVolumeZeroLoadsNoMusicUntilTheNextMusicCall) {
    StartDriver();
    m_spDriver->m_iMusicVolume = 0;
    m_spDriver->ApplyVolumes();
    m_spDriver->PlayMenuMusic();
    EXPECT_FALSE(m_spDriver->HasSound2D(CSoundDriver::MUSIC));
    m_spDriver->m_iMusicVolume = 50;
    m_spDriver->ApplyVolumes();
    EXPECT_EQ(m_spDriver->GetMusicVoice(), nullptr);
    m_spDriver->PlayMenuMusic();
    ASSERT_NE(m_spDriver->GetMusicVoice(), nullptr);
    EXPECT_EQ(m_spDriver->GetMusicVoice()->GetStatus(), SoundVoice::PLAYING_LOOPED);
    // Volume 0 again stops and forgets it.
    m_spDriver->m_iMusicVolume = 0;
    m_spDriver->ApplyVolumes();
    EXPECT_EQ(m_spDriver->GetMusicVoice(), nullptr);
}

TEST_F(SoundDriver, RaceMusicCyclesOneToEightFromARandomStart) {
    StartDriver();
    int iPrevious = -1;
    for (int i = 0; i < 10; ++i) {
        m_spDriver->PlayRaceMusic();
        const int iTrack = m_spDriver->GetRaceMusicTrack();
        EXPECT_GE(iTrack, 1);
        EXPECT_LE(iTrack, 8);
        if (iPrevious > 0) {
            EXPECT_EQ(iTrack, iPrevious % 8 + 1);
        }
        iPrevious = iTrack;
    }
}

TEST(KartSoundFormulas, EngineLoopsFollowTheEngineSpeed) {
    struct Case {
        float fRpm;
        int iIdleRate;
        float fIdleVolume;
        int iMaxRate100;
        float fMaxVolume;
    } cases[] = {
        {0, 42000, 0.9f, 16000, 0.0f},         {400, 42160, 0.9f, 17400, 0.0f},
        {500, 42200, 0.9f, 17750, 0.0f},       {2250, 42900, 0.75f, 23875, 0.35f},
        {5500, 44200, 1.0f - 5500 / 9000.0f, 35250, 1.0f},
        {9000, 45600, 0.0f, 47500, 1.0f},      {12000, 46800, 0.0f, 58000, 1.0f},
    };
    for (const Case& c : cases) {
        KartSoundSlot::Setting kIdle = KartSoundSlot::IdleSetting(c.fRpm, 0.0f);
        KartSoundSlot::Setting kMax = KartSoundSlot::MaxSetting(c.fRpm, 3.5f, true);
        EXPECT_EQ(kIdle.iRate, c.iIdleRate) << c.fRpm;
        EXPECT_NEAR(kIdle.fVolume, c.fIdleVolume, 1e-5f) << c.fRpm;
        EXPECT_EQ(kMax.iRate, c.iMaxRate100) << c.fRpm;
        EXPECT_NEAR(kMax.fVolume, c.fMaxVolume, 1e-5f) << c.fRpm;
    }
    // Without an idle voice the max loop plays at 0.5; the idle offset adds (capped at 0.9).
    EXPECT_EQ(KartSoundSlot::MaxSetting(9000, 3.5f, false).fVolume, 0.5f);
    EXPECT_NEAR(KartSoundSlot::IdleSetting(9000, 0.3f).fVolume, 0.3f, 1e-6f);
    struct Class {
        int iCategory;
        float fFactor;
    } classes[] = {{0, 3.5f}, {1, 4.6f}, {2, 4.5f}};
    for (const Class& c : classes) EXPECT_EQ(KartSoundSlot::MaxRateFactor(c.iCategory), c.fFactor);
}

TEST(KartSoundFormulas, RollingSoundsFollowTheSpeed) {
    struct Case {
        float fSpeed;
        float fGravel;
        int iKerbRate;
        float fKerb;
    } cases[] = {
        {0.0f, 0.0f, 0, 0.0f},      {1.1f, 1.1f / 6, 0, 0.0f},
        {1.2f, 0.2f, 26520, 0.2f},  {3.0f, 0.5f, 33150, 0.5f},
        {6.0f, 1.0f, 44200, 1.0f},  {30.0f, 1.0f, 44200, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(KartSoundSlot::GravelVolume(c.fSpeed), c.fGravel, 1e-6f) << c.fSpeed;
        KartSoundSlot::Setting k = KartSoundSlot::KerbSetting(c.fSpeed);
        EXPECT_EQ(k.iRate, c.iKerbRate) << c.fSpeed;
        EXPECT_NEAR(k.fVolume, c.fKerb, 1e-6f) << c.fSpeed;
    }
}

TEST_F(SoundDriver, EngineVoicesTakeTheFrameEachUpdate) {
    StartRace(0);
    const KartSoundSlot& kSlot = m_spDriver->GetKartSlot(0);
    ASSERT_TRUE(kSlot.m_bAttached);
    ASSERT_NE(kSlot.m_pkIdle, nullptr);
    ASSERT_NE(kSlot.m_pkMax, nullptr);
    EXPECT_EQ(VolumeOf(kSlot.m_pkIdle), 0.0f);
    m_kContext.m_kFrames[0].fRpm = 9000;
    m_spDriver->Update(0.02f);
    EXPECT_EQ(VolumeOf(kSlot.m_pkIdle), 0.0f);
    EXPECT_EQ(VolumeOf(kSlot.m_pkMax), 1.0f);
    m_kContext.m_kFrames[0].fRpm = 0;
    m_spDriver->m_iEffectVolume = 50;
    m_spDriver->ApplyVolumes();
    m_spDriver->Update(0.02f);
    EXPECT_NEAR(VolumeOf(kSlot.m_pkIdle), 0.45f, 1.0f / 127);
    // Attaching again does nothing; releasing forgets the voices.
    m_spDriver->AttachKartSounds(0, m_aspKarts[0]);
    m_spDriver->ReleaseKartSounds(0);
    EXPECT_EQ(kSlot.m_pkIdle, nullptr);
    EXPECT_FALSE(kSlot.m_bAttached);
}

TEST_F(SoundDriver, CollisionSoundByStrengthAndOtherObject) {
    StartRace(0);
    // A kart sound when the other object's kind or the field after it is 2: a kart's body
    // (kind 1) sounds as a wall.
    struct Case {
        float fStrength;
        int iKind;
        int iFlag;
        float fVolume;
        bool bKart;
    } cases[] = {
        {2.0f, 4, 1, 0.5f, false}, {8.0f, 4, 1, 1.0f, false}, {1.0f, 1, 1, 0.25f, false},
        {60.0f, 2, 1, 1.0f, true}, {4.0f, 4, 2, 1.0f, true},
    };
    for (const Case& c : cases) {
        KartCollisionRecord kRecord;
        kRecord.fStrength = c.fStrength;
        kRecord.iOtherKind = c.iKind;
        kRecord.iOtherFlag = c.iFlag;
        const size_t uiBefore = m_spDriver->GetVoicePool()->GetVoiceCount();
        m_spDriver->OnKartCollision(1, kRecord);
        const PositionalVoice* pkVoice = nullptr;
        for (const auto& sp : m_spDriver->GetVoicePool()->GetVoices())
            if (sp && sp->m_ucPriority == 200 && sp->GetStatus() == SoundVoice::PLAYING_ONCE)
                pkVoice = sp.get();
        ASSERT_NE(pkVoice, nullptr) << c.fStrength;
        EXPECT_NEAR(VolumeOf(pkVoice), c.fVolume, 1.0f / 127) << c.fStrength;
        const int iSample = pkVoice->m_iSampleId;
        if (c.bKart) EXPECT_TRUE(iSample == 19 || iSample == 20) << iSample;
        else EXPECT_TRUE(iSample >= 13 && iSample <= 18) << iSample;
        EXPECT_EQ(pkVoice->GetNode(), m_aspKarts[1]);
        EXPECT_GE(m_spDriver->GetVoicePool()->GetVoiceCount(), uiBefore);
        miles_test::Render(44100 / 5);  // the one-shot ends
    }
}

// Whether a one-shot finds a voice depends on how far the mixer has played the earlier ones,
// which follows the wall clock; the random series the race rules share must not.
TEST_F(SoundDriver, OneShotsDrawTheSameNumbersWithOrWithoutAFreeVoice) {
    m_kContext.m_kPoints = {{{5, 0, 0}, 1.0f, 53, 1}};  // birds, frequent one-shots
    KartCollisionRecord kWall;
    kWall.fStrength = 4.0f;
    kWall.iOtherKind = 4;
    const std::pair<const char*, std::function<void(CSoundDriver&)>> actions[] = {
        {"contact", [&](CSoundDriver& d) { d.OnKartCollision(1, kWall); }},
        {"sound point", [](CSoundDriver& d) { d.Update(5.0f); }},
    };
    for (const auto& [pcName, fnAction] : actions) {
        int aiNext[2];
        for (bool bFree : {true, false}) {
            StartRace(0);
            m_spDriver->StartAmbientSounds();
            if (!bFree) miles::SetVoiceLimit(0);
            const size_t uiBefore = m_spDriver->GetVoicePool()->GetVoiceCount();
            CrtSrand(99);
            fnAction(*m_spDriver);
            aiNext[bFree] = CrtRand();
            EXPECT_EQ(m_spDriver->GetVoicePool()->GetVoiceCount() > uiBefore, bFree) << pcName;
            m_spDriver.reset();
            miles::SetVoiceLimit(64);
        }
        EXPECT_EQ(aiNext[0], aiNext[1]) << pcName;
    }
}

TEST_F(SoundDriver, GravelLoopFollowsTheWheelsOffTrack) {
    StartRace(0);
    const KartSoundSlot& kSlot = m_spDriver->GetKartSlot(0);
    KartWheelContactRecord kWheel;
    kWheel.iSurfaceKind = 6;  // grass
    for (int w = 0; w < 4; ++w) {
        kWheel.iWheel = w;
        m_spDriver->OnKartSkid(0, kWheel);
    }
    ASSERT_NE(kSlot.m_pkGravel, nullptr);
    kWheel.iSurfaceKind = 2;  // back on the road, one wheel after the other
    for (int w = 0; w < 4; ++w) {
        EXPECT_NE(kSlot.m_pkGravel, nullptr) << w;
        kWheel.iWheel = w;
        m_spDriver->OnKartSkid(0, kWheel);
    }
    EXPECT_EQ(kSlot.m_pkGravel, nullptr);
    kWheel.iSurfaceKind = 6;
    kWheel.iWheel = 2;
    m_spDriver->OnKartSkid(0, kWheel);
    ASSERT_NE(kSlot.m_pkGravel, nullptr);
    EXPECT_EQ(VolumeOf(kSlot.m_pkGravel), 0.0f);
    // A wheel index outside 0-3 is ignored.
    kWheel.iWheel = 7;
    m_spDriver->OnKartSkid(0, kWheel);
}

TEST_F(SoundDriver, SkidAndKerbLoops) {
    StartRace(0);
    KartWheelContactRecord kWheel;
    kWheel.iWheel = 1;
    kWheel.iSlipping = 1;
    kWheel.fSlip = 0.5f;
    m_spDriver->OnKartSkid(0, kWheel);
    const KartSoundSlot& kSlot = m_spDriver->GetKartSlot(0);
    ASSERT_NE(kSlot.m_pkSkid, nullptr);
    EXPECT_NEAR(VolumeOf(kSlot.m_pkSkid), 0.6f, 1.0f / 127);
    kWheel.fSlip = 0.9f;
    m_spDriver->OnKartSkid(0, kWheel);
    EXPECT_NEAR(VolumeOf(kSlot.m_pkSkid), 0.8f, 1.0f / 127);
    kWheel.iSlipping = 0;
    m_spDriver->OnKartSkid(0, kWheel);
    EXPECT_EQ(kSlot.m_pkSkid, nullptr);
    // Only the local kart (slot 0) rumbles over kerbs.
    kWheel.iSlipping = 1;
    m_spDriver->OnKartBumper(1, kWheel);
    EXPECT_EQ(m_spDriver->GetKartSlot(1).m_pkKerb, nullptr);
    m_spDriver->OnKartBumper(0, kWheel);
    EXPECT_NE(kSlot.m_pkKerb, nullptr);
    // Paused, contacts make no sound.
    m_spDriver->PauseAll();
    EXPECT_EQ(kSlot.m_pkIdle->GetStatus(), SoundVoice::STOPPED);
    kWheel.fSlip = 0.5f;
    m_spDriver->OnKartSkid(0, kWheel);
    EXPECT_EQ(kSlot.m_pkSkid, nullptr);
    m_spDriver->ResumeAll();
    EXPECT_EQ(kSlot.m_pkIdle->GetStatus(), SoundVoice::PLAYING_LOOPED);
}

TEST_F(SoundDriver, WeatherLoopsAndThunder) {
    struct Case {
        int iWeather;
        bool bRain;
        bool bThunder;
    } cases[] = {{0, false, false}, {1, true, false}, {2, true, true}};
    for (const Case& c : cases) {
        StartRace(c.iWeather);
        const float fFirst = m_spDriver->GetNextThunderTime();
        EXPECT_GE(fFirst, 6.5f);
        EXPECT_LE(fFirst, 9.5f);
        // The loops' rates are the only numbers drawn here: two in wet weather, none in dry.
        CrtSrand(5);
        int aiSeries[3];
        for (int& i : aiSeries) i = CrtRand();
        CrtSrand(5);
        m_spDriver->StartAmbientSounds();
        EXPECT_EQ(CrtRand(), aiSeries[c.bRain ? 2 : 0]) << c.iWeather;
        EXPECT_EQ(m_spDriver->GetRainVoice() != nullptr, c.bRain) << c.iWeather;
        EXPECT_EQ(m_spDriver->GetWindVoice() != nullptr, c.bRain) << c.iWeather;
        for (int i = 0; i < 100; ++i) m_spDriver->Update(0.1f);  // 10 s
        const float fNext = m_spDriver->GetNextThunderTime();
        if (c.bThunder) {
            EXPECT_NE(fNext, fFirst);
            EXPECT_GE(fNext, 2.5f);
            EXPECT_LE(fNext, 5.5f);
        } else {
            EXPECT_EQ(fNext, fFirst);
        }
        m_spDriver.reset();
    }
}

TEST_F(SoundDriver, SoundPointsByWeatherStyleAndId) {
    m_kContext.m_kPoints = {
        {{0, 0, 0}, 10.0f, 41, 0},   // awning loop
        {{5, 0, 0}, -2.0f, 53, 1},   // birds, frequent: quiet in wet weather
        {{9, 0, 0}, 1.0f, 43, 2},    // waterfall, rare
        {{0, 0, 0}, 1.0f, 30, 0},    // not an ambient id
        {{0, 0, 0}, 1.0f, 71, 0},    // not an ambient id
        {{0, 0, 0}, 1.0f, 41, 5},    // no such style
    };
    for (int iWeather : {0, 2}) {
        StartRace(iWeather);
        m_spDriver->StartAmbientSounds();
        const auto& kEmitters = m_spDriver->GetAmbientEmitters();
        ASSERT_EQ(kEmitters.size(), iWeather == 0 ? 3u : 2u) << iWeather;
        ASSERT_NE(kEmitters[0]->GetVoice(), nullptr);
        EXPECT_EQ(kEmitters[0]->GetVoice()->GetStatus(), SoundVoice::PLAYING_LOOPED);
        if (iWeather == 0) {
            EXPECT_EQ(kEmitters[1]->GetNode()->m_fLocalScale, 2.0f);
            // The first one-shot plays on the first update.
            const size_t uiBefore = m_spDriver->GetVoicePool()->GetVoiceCount();
            m_spDriver->Update(0.01f);
            EXPECT_GT(m_spDriver->GetVoicePool()->GetVoiceCount(), uiBefore);
        }
        m_spDriver.reset();
    }
}

TEST_F(SoundDriver, StoppingMidRaceLeavesNoVoiceOnAFreedImage) {
    const int iFreedBefore = miles::GetImagesFreedInUse();
    m_kContext.m_kPoints = {{{0, 0, 0}, 10.0f, 41, 0}, {{5, 0, 0}, 1.0f, 43, 1}};
    StartRace(2);
    m_spDriver->PlayMenuMusic();
    m_spDriver->StartAmbientSounds();
    KartCollisionRecord kHit;
    kHit.fStrength = 5.0f;
    m_spDriver->OnKartCollision(0, kHit);
    KartWheelContactRecord kWheel;
    kWheel.iSlipping = 1;
    kWheel.fSlip = 0.4f;
    kWheel.iSurfaceKind = 7;
    m_spDriver->OnKartSkid(0, kWheel);
    m_spDriver->Update(0.02f);
    miles_test::Render(1024);
    EXPECT_GT(miles::GetLiveSampleCount(), 5);
    // The race ends and the menus come back, then the game ends.
    m_spDriver->StopRaceSounds();
    EXPECT_EQ(miles::GetLiveSampleCount(), 0);
    m_spDriver->Stop();
    EXPECT_FALSE(m_spDriver->IsAvailable());
    EXPECT_EQ(miles::GetImagesFreedInUse(), iFreedBefore);
    // The game ending in the middle of a race.
    m_spDriver.reset();
    StartRace(1);
    m_spDriver->StartAmbientSounds();
    m_spDriver->Stop();
    EXPECT_EQ(miles::GetLiveSampleCount(), 0);
    EXPECT_EQ(miles::GetImagesFreedInUse(), iFreedBefore);
}

TEST(SoundDriverSilent, WithoutSoundEveryOperationDoesNothing) {
    FakeSoundGameContext kContext;
    CSoundDriver kDriver(&kContext);
    EXPECT_FALSE(kDriver.IsAvailable());
    kDriver.PlayClickSound();
    kDriver.PlayMenuMusic();
    kDriver.LoadRaceSounds();
    NiRef<NiNode> spNode = new NiNode;
    kDriver.AttachKartSounds(0, spNode);
    kDriver.StartAmbientSounds();
    kDriver.OnKartCollision(0, KartCollisionRecord{});
    kDriver.Update(0.1f);
    kDriver.StopRaceSounds();
    EXPECT_FALSE(kDriver.GetKartSlot(0).m_bAttached);
    EXPECT_TRUE(kDriver.Query());
}

}  // namespace
