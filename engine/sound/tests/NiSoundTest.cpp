// Tests of the engine's sound classes on the loopback output: positions heard on the right
// side, load errors, shared sample data, shut-down and the scene-file records.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiCoreRegistration.h"
#include "engine/core/NiStream.h"
#include "engine/sound/NiListener.h"
#include "engine/sound/NiProvider_Info.h"
#include "engine/sound/NiSoundRegistration.h"
#include "engine/sound/NiSoundSystem.h"
#include "engine/sound/NiSource.h"
#include "platform/miles/tests/MilesTestSupport.h"
#include "platform/win32/Win32Debug.h"

using namespace miles_test;

namespace {

class NiSoundFixture : public ::testing::Test {
protected:
    void SetUp() override {
        miles::SetOutput(miles::Output::Loopback);
        m_pkSystem = NiSoundSystem::GetSoundSystem();
        ASSERT_TRUE(m_pkSystem->Startup("data\\miles"));
        std::size_t uiIterator = 0;
        m_pkEntry = m_pkSystem->GetFirstProvider(uiIterator);
        ASSERT_NE(m_pkEntry, nullptr);
        m_pkSystem->GetListener()->Open(m_pkEntry);
        ASSERT_TRUE(m_pkSystem->GetListener()->IsOpen());
        m_kWav = TempDir() + "tone.wav";
        ASSERT_TRUE(WriteFile(m_kWav, SineWav(1.0)));
    }
    void TearDown() override { NiSoundSystem::DestroySoundSystem(); }

    static std::string TempDir() { return ::testing::TempDir(); }

    NiSource* MakeSource(uint32_t uiKind, const std::string& kFile, bool bShare = false) {
        NiSource* pkSource = new NiSource(uiKind);
        pkSource->SetFile(kFile.c_str(), m_pkEntry, bShare);
        return pkSource;
    }

    NiSoundSystem* m_pkSystem = nullptr;
    NiProvider_Info* m_pkEntry = nullptr;
    std::string m_kWav;
};

TEST_F(NiSoundFixture, SourceToTheListenersRightIsLouderOnTheRight) {
    // The listener faces +x with +y up, so +z is its right in the engine's frame.
    struct Case {
        float z;
        bool bRight;
    } cases[] = {{5.0f, true}, {-5.0f, false}};
    for (const Case& c : cases) {
        NiSource* pkSource = MakeSource(NiSource::SAMPLE_3D, m_kWav);
        ASSERT_TRUE(pkSource->Load());
        pkSource->m_localTranslate = NiVec3(0.0f, 0.0f, c.z);
        pkSource->UpdateWorldTransform();
        pkSource->SetDistances(1.0f, 100.0f);
        pkSource->SetLoop(true);
        ASSERT_TRUE(pkSource->Play());
        m_pkSystem->GetListener()->UpdateWorldTransform();
        m_pkSystem->Update(true);
        Render(512);
        Loudness k = Render(4096);
        if (c.bRight)
            EXPECT_GT(k.dRight, 1.5 * k.dLeft) << c.z;
        else
            EXPECT_GT(k.dLeft, 1.5 * k.dRight) << c.z;
        EXPECT_EQ(pkSource->GetStatus(), NiSource::PLAYING_LOOPED);
        m_pkSystem->RemoveSource(pkSource);
    }
}

TEST_F(NiSoundFixture, StatusAndVolumeAsTheLayerSeesThem) {
    NiSource* pkSource = MakeSource(NiSource::SAMPLE_3D, m_kWav);
    EXPECT_EQ(pkSource->GetStatus(), NiSource::NOT_PLAYABLE);
    ASSERT_TRUE(pkSource->Load());
    struct Case {
        float fIn;
        int iSent;
    } volumes[] = {{1.5f, 127}, {-1.0f, 0}, {0.5f, 63}, {1.0f, 127}};
    for (const Case& c : volumes) {
        pkSource->SetVolume(c.fIn);
        float a, b, cc, d, e, fVolume;
        pkSource->ReadBackSettings(a, b, cc, d, e, fVolume);
        EXPECT_FLOAT_EQ(fVolume, float(c.iSent) / 127.0f) << c.fIn;
    }
    pkSource->SetLoop(false);
    pkSource->Play();
    EXPECT_EQ(pkSource->GetStatus(), NiSource::PLAYING_ONCE);
    pkSource->Stop();
    EXPECT_EQ(pkSource->GetStatus(), NiSource::STOPPED);
    pkSource->Resume();
    Render(44100 + 4096);
    EXPECT_EQ(pkSource->GetStatus(), NiSource::NOT_PLAYABLE);  // a finished one-shot
    m_pkSystem->RemoveSource(pkSource);
}

TEST_F(NiSoundFixture, LoadErrorsAreReportedAndRefused) {
    std::vector<std::string> kLines;
    KartDebugSink kOld = KartSetDebugOutputSink([&](const char* pc) { kLines.push_back(pc); });
    NiSource* pkSource = MakeSource(NiSource::SAMPLE_3D, m_kWav);
    ASSERT_TRUE(pkSource->Load());
    EXPECT_FALSE(pkSource->Load());
    NiSource* pkStream = MakeSource(NiSource::STREAM, TempDir() + "missing.wav");
    EXPECT_FALSE(pkStream->Load());
    NiSource* pkQuick = MakeSource(NiSource::QUICK_2D, TempDir() + "missing.wav");
    EXPECT_FALSE(pkQuick->Load());
    KartSetDebugOutputSink(kOld);
    ASSERT_EQ(kLines.size(), 3u);
    EXPECT_EQ(kLines[0], "Error: Invalid filename or data alreasy loaded\n");
    EXPECT_EQ(kLines[1], "Error: Failed to create stream\n");
    EXPECT_EQ(kLines[2], "Error: Failed to create native source\n");
    // Distances belong to 3D samples only; an empty name still loads from memory.
    EXPECT_FALSE(pkQuick->SetDistances(1, 2));
    const std::vector<uint8_t> kImage = SineWav(0.1);
    NiSource* pkMemory = MakeSource(NiSource::QUICK_2D, "");
    EXPECT_TRUE(pkMemory->LoadFromMemory(kImage.data(), uint32_t(kImage.size())));
    EXPECT_FALSE(pkMemory->SetDistances(1, 2));
}

TEST_F(NiSoundFixture, SharedSampleDataOutlivesTheSourceThatReadIt) {
    NiSource* pkOwner = MakeSource(NiSource::SAMPLE_3D, m_kWav, true);
    ASSERT_TRUE(pkOwner->Load());
    NiSource* pkBorrower = MakeSource(NiSource::SAMPLE_3D, m_kWav, true);
    ASSERT_TRUE(pkBorrower->Load());
    EXPECT_EQ(pkBorrower->GetSampleData(), pkOwner->GetSampleData());
    EXPECT_EQ(pkOwner->GetSampleDataHolders(), 2);
    // The owner moves to another file and then goes away entirely.
    pkOwner->SetFile((TempDir() + "other.wav").c_str(), m_pkEntry, true);
    m_pkSystem->RemoveSource(pkOwner);
    EXPECT_EQ(pkBorrower->GetSampleDataHolders(), 1);
    // A third source shares from the borrower: the layer reads the data again.
    NiSource* pkThird = MakeSource(NiSource::SAMPLE_3D, m_kWav, true);
    ASSERT_TRUE(pkThird->Load());
    pkBorrower->SetLoop(true);
    pkBorrower->Play();
    EXPECT_GT(Render(2048).dLeft, 0.01);
    // A stream of the same name is never shared from.
    NiSource* pkStream = MakeSource(NiSource::STREAM, m_kWav);
    EXPECT_TRUE(pkStream->Load());
    EXPECT_EQ(pkStream->GetSampleData(), nullptr);
}

TEST_F(NiSoundFixture, ShutdownReleasesEveryVoiceBeforeTheLayerStops) {
    NiRef<NiSource> spHeld = MakeSource(NiSource::SAMPLE_3D, m_kWav);
    ASSERT_TRUE(spHeld->Load());
    spHeld->SetLoop(true);
    spHeld->Play();
    NiSource* pkStream = MakeSource(NiSource::STREAM, m_kWav);
    ASSERT_TRUE(pkStream->Load());
    pkStream->Play();
    EXPECT_EQ(miles::GetLiveSampleCount(), 1);
    m_pkSystem->Shutdown();
    EXPECT_EQ(miles::GetLiveSampleCount(), 0);
    EXPECT_FALSE(spHeld->HasHandle());
    EXPECT_EQ(spHeld->GetStatus(), NiSource::NOT_PLAYABLE);
    EXPECT_FALSE(spHeld->Play());
    Render(256);  // the layer is stopped: nothing to render, nothing read
}

TEST_F(NiSoundFixture, RoomTypeNeedsAnEntryAndATypeTheDeviceTakes) {
    EXPECT_FALSE(m_pkSystem->SetRoomType(nullptr, 2));
    // The loopback device offers reverb effects: a room type of the list is taken.
    EXPECT_TRUE(m_pkSystem->SetRoomType(m_pkEntry, 2));
}

TEST_F(NiSoundFixture, RecordsReadBackAndRefuseBadKinds) {
    NiRegisterCoreClasses();
    NiRegisterSoundClasses();
    NiRef<NiSource> spSource = new NiSource(NiSource::STREAM);
    spSource->SetFile("data/music/menu.wav", nullptr, true);
    spSource->m_kFace = NiVec3(0, 0, 1);
    NiStream kOut;
    kOut.AddTopLevelObject(spSource);
    kOut.AddTopLevelObject(m_pkSystem->GetListener());
    m_pkSystem->SetVelocityScale(2.0f);
    std::vector<uint8_t> kBytes;
    ASSERT_TRUE(kOut.SaveToMemory(kBytes));
    m_pkSystem->SetVelocityScale(3.0f);
    NiStream kIn;
    ASSERT_TRUE(kIn.LoadFromMemory(kBytes.data(), kBytes.size()));
    ASSERT_EQ(kIn.GetTopLevelCount(), 2u);
    NiSource* pkRead = NiCastTo<NiSource>(kIn.TopLevelObject(0));
    ASSERT_NE(pkRead, nullptr);
    EXPECT_TRUE(pkRead->IsEqualTo(spSource));
    // The listener and the sound system are read into the single instances; the written
    // scale (2) comes back; a scale of 0 is refused.
    EXPECT_EQ(kIn.TopLevelObject(1), m_pkSystem->GetListener());
    EXPECT_FLOAT_EQ(m_pkSystem->GetVelocityScale(), 2.0f);
    EXPECT_FALSE(m_pkSystem->SetVelocityScale(0.0f));
    // A source record of kind 3 fails the load.
    std::vector<uint8_t> kBad = kBytes;
    const std::string kName = "data/music/menu.wav";
    auto it = std::search(kBad.begin(), kBad.end(), kName.begin(), kName.end());
    ASSERT_NE(it, kBad.end());
    it[-8] = 3;  // the kind word precedes the name's length word
    NiStream kBadIn;
    EXPECT_FALSE(kBadIn.LoadFromMemory(kBad.data(), kBad.size()));
}

}  // namespace

namespace {

TEST(NiSoundRegistration, FilesTheThreeStreamClassesOnly) {
    NiRegisterSoundClasses();
    NiRegisterSoundClasses();  // a second call files nothing more
    for (const char* pcName : {"NiSoundSystem", "NiListener", "NiSource"}) {
        NiCreateFunction pfnCreate = NiClassLoaderMap::Find(pcName);
        EXPECT_NE(pfnCreate, nullptr) << pcName;
        EXPECT_NE(pfnCreate, &NiCreateNothing) << pcName;
    }
    EXPECT_EQ(NiClassLoaderMap::Find("NiProvider_Info"), nullptr);
}

}  // namespace
