// Tests of the sound data synthesiser: the set holds every file the game reads, each sample
// unscrambles to a PCM WAV image, loops join without a click, and the game's sound driver
// plays the set.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "engine/sound/NiSoundSystem.h"
#include "game/io/CSoundDriver.h"
#include "game/io/PositionalVoice.h"
#include "game/io/SampleData.h"
#include "platform/miles/MilesLayer.h"
#include "platform/miles/WavImage.h"
#include "platform/win32/Win32Debug.h"
#include "tools/sound/SoundSynth.h"

namespace {

// Every sample file the game reads (menus, weather, karts, contacts, sound points).
const char* const kGameSamples[] = {
    "menu_click", "vibreur", "menu_pop", "menu_buzzer", "menu_start", "menu_caisse",
    "pluie_faible", "pluie_forte", "tonerre_1", "tonerre_2", "tonerre_3", "bourasque",
    "idle_100cc", "idle_125cc", "idle_250cc", "max_100cc", "max_125cc", "max_250cc", "frein",
    "rouler_gravier", "vibreur_2", "collisino_mur_metal", "collision_foin",
    "collision_mur_beton", "collision_mur_bois", "collision_mur_metal", "collision_mur_pierre",
    "collision_kart_1", "collision_kart_2", "moteur_explose", "ane", "auvent", "chute",
    "cloche_eglise", "corne_brume", "cricket", "goeland", "grosse_foule", "hibou",
    "marche_egyptien", "moyenne_foule", "music_magasin", "oiseau", "pachinko", "petite_foule",
    "petite_roche", "pont_craque", "priere", "riviere", "traffic", "vache", "vague_cote",
    "vague_plage", "vent_desert", "vent_tunel"};

TEST(SoundSynth, SetHoldsEveryGameFileAsAReadableImage) {
    std::map<std::string, std::vector<uint8_t>> kFiles;
    for (auto& f : sound_synth::MakeGameSoundFiles()) kFiles[f.kPath] = f.kBytes;
    for (const char* pc : kGameSamples) {
        const std::string kPath = std::string("data/sfx/") + pc + ".dat";
        auto it = kFiles.find(kPath);
        ASSERT_NE(it, kFiles.end()) << kPath;
        std::vector<uint8_t> kImage = it->second;
        // Scrambled on disk: plain only after the game's unscrambling.
        EXPECT_NE(std::string(kImage.begin(), kImage.begin() + 4), "RIFF") << kPath;
        EXPECT_TRUE(SampleData::PrepareImage(kPath.c_str(), kImage.data(), uint32_t(kImage.size())))
            << kPath;
    }
    for (const char* pc : {"data/music/menu.wav", "data/music/track_01.wav", "data/music/track_08.wav"}) {
        auto it = kFiles.find(pc);
        ASSERT_NE(it, kFiles.end()) << pc;
        miles::WavInfo kInfo;
        EXPECT_TRUE(miles::ParseWav(it->second.data(), it->second.size(), kInfo)) << pc;
        EXPECT_EQ(kInfo.usChannels, 2) << pc;
    }
}

TEST(SoundSynth, LoopsJoinWithoutAClick) {
    for (const char* pc : {"idle_100cc", "max_250cc", "frein", "rouler_gravier", "vibreur_2",
                           "pluie_forte", "bourasque", "riviere"}) {
        std::vector<int16_t> k = sound_synth::SynthesizeSample(pc);
        ASSERT_GT(k.size(), 1000u) << pc;
        // The step from the last sample back to the first is no larger than the signal's
        // usual steps.
        int iMaxStep = 0;
        for (size_t i = 1; i < k.size(); ++i) iMaxStep = std::max(iMaxStep, std::abs(k[i] - k[i - 1]));
        EXPECT_LE(std::abs(k.front() - k.back()), iMaxStep) << pc;
    }
    EXPECT_TRUE(sound_synth::SynthesizeSample("no_such_sound").empty());
}

TEST(SoundSynth, TheSoundDriverPlaysTheSet) {
    char acOld[PATH_MAX];
    ASSERT_NE(getcwd(acOld, sizeof acOld), nullptr);
    std::string kFolder = ::testing::TempDir() + "sound_set_XXXXXX";
    ASSERT_NE(mkdtemp(kFolder.data()), nullptr);
    std::string kError;
    ASSERT_TRUE(sound_synth::WriteGameSoundFiles(kFolder, kError)) << kError;
    ASSERT_EQ(chdir(kFolder.c_str()), 0);
    std::vector<std::string> kLines;
    KartDebugSink kOld = KartSetDebugOutputSink([&](const char* p) { kLines.push_back(p); });
    miles::SetOutput(miles::Output::Loopback);
    {
        struct Context : ISoundGameContext {
            void* GetWindowHandle() override { return nullptr; }
            const char* GetMusicFolder() override { return "data\\music\\"; }
            int GetWeather() override { return 2; }
            int GetKartCategory() override { return 2; }
            int GetKartCount() override { return 1; }
            bool GetKartFrame(int, SoundKartFrame& r) override {
                r.fRpm = 7000;
                r.fSpeed = 10;
                return true;
            }
            int GetSoundPointCount() override { return 1; }
            bool GetSoundPoint(int, SoundPoint& r) override {
                r = {{0, 0, 0}, 5.0f, 61, 0};
                return true;
            }
        } kContext;
        CSoundDriver kDriver(&kContext);
        ASSERT_TRUE(kDriver.Start());
        kDriver.Load();
        kDriver.PlayMenuMusic();
        ASSERT_NE(kDriver.GetMusicVoice(), nullptr);
        EXPECT_EQ(kDriver.GetMusicVoice()->GetStatus(), SoundVoice::PLAYING_LOOPED);
        kDriver.StopMusic();
        kDriver.LoadRaceSounds();
        NiRef<NiNode> spKart = new NiNode;
        kDriver.AttachKartSounds(0, spKart);
        kDriver.StartAmbientSounds();
        kDriver.Update(0.02f);
        std::vector<int16_t> kOut(2 * 4096);
        miles::RenderLoopback(kOut.data(), 4096);
        double dEnergy = 0;
        for (int16_t s : kOut) dEnergy += double(s) * s;
        EXPECT_GT(dEnergy / kOut.size(), 1000.0);
        EXPECT_NE(kDriver.GetKartSlot(0).m_pkIdle, nullptr);
        EXPECT_EQ(kDriver.GetAmbientEmitters().size(), 1u);
        EXPECT_NE(kDriver.GetRainVoice(), nullptr);
        kDriver.Stop();
    }
    NiSoundSystem::DestroySoundSystem();
    KartSetDebugOutputSink(kOld);
    for (const std::string& k : kLines) EXPECT_EQ(k.find("not a PCM WAV"), std::string::npos) << k;
    ASSERT_EQ(chdir(acOld), 0);
    std::error_code kCode;
    std::filesystem::remove_all(kFolder, kCode);
}

}  // namespace
