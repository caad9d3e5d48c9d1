// Fixtures of the game sound tests: a data folder of generated samples (scrambled ".dat"
// images and a music file) made in a fresh temporary folder that becomes the working
// folder, the loopback output, and a game context double with settable race values.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/sound/NiSoundSystem.h"
#include "game/io/ISoundGameContext.h"
#include "game/io/SampleScramble.h"
#include "platform/miles/tests/MilesTestSupport.h"
#include "platform/win32/Crt.h"

namespace sound_test {

class FakeSoundGameContext : public ISoundGameContext {
public:
    void* GetWindowHandle() override { return nullptr; }
    const char* GetMusicFolder() override { return m_kMusicFolder.empty() ? nullptr : m_kMusicFolder.c_str(); }
    int GetWeather() override { return m_iWeather; }
    int GetKartCategory() override { return m_iCategory; }
    int GetKartCount() override { return int(m_kFrames.size()); }
    bool GetKartFrame(int iSlot, SoundKartFrame& rFrame) override {
        if (iSlot < 0 || iSlot >= int(m_kFrames.size())) return false;
        rFrame = m_kFrames[size_t(iSlot)];
        return true;
    }
    int GetSoundPointCount() override { return int(m_kPoints.size()); }
    bool GetSoundPoint(int i, SoundPoint& rPoint) override {
        if (i < 0 || i >= int(m_kPoints.size())) return false;
        rPoint = m_kPoints[size_t(i)];
        return true;
    }

    std::string m_kMusicFolder = "data/music/";
    int m_iWeather = 0;
    int m_iCategory = 0;
    std::vector<SoundKartFrame> m_kFrames = std::vector<SoundKartFrame>(2);
    std::vector<SoundPoint> m_kPoints;
};

inline void WriteDat(const std::string& kName, double dSeconds) {
    std::vector<uint8_t> kImage = miles_test::SineWav(dSeconds);
    ScrambleSampleImage(kImage.data(), kImage.size());
    ASSERT_TRUE(miles_test::WriteFile("data/sfx/" + kName + ".dat", kImage));
}

// Runs each test in a fresh folder holding data/sfx and data/music.
class SoundDataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char acOld[PATH_MAX];
        ASSERT_NE(getcwd(acOld, sizeof acOld), nullptr);
        m_kOldFolder = acOld;
        std::string kTemplate = ::testing::TempDir() + "sound_io_XXXXXX";
        ASSERT_NE(mkdtemp(kTemplate.data()), nullptr);
        ASSERT_EQ(chdir(kTemplate.c_str()), 0);
        m_kFolder = kTemplate;
        mkdir("data", 0755);
        mkdir("data/sfx", 0755);
        mkdir("data/music", 0755);
        for (const char* pc : {"menu_click", "vibreur", "menu_pop", "menu_buzzer", "menu_start",
                               "menu_caisse", "pluie_faible", "pluie_forte", "tonerre_1",
                               "tonerre_2", "tonerre_3", "bourasque"})
            WriteDat(pc, 0.2);
        for (const char* pc : {"idle_100cc", "max_100cc", "idle_125cc", "max_125cc", "frein",
                               "rouler_gravier", "vibreur_2", "auvent", "oiseau", "chute"})
            WriteDat(pc, 1.0);
        for (const char* pc : {"collisino_mur_metal", "collision_foin", "collision_mur_beton",
                               "collision_mur_bois", "collision_mur_metal", "collision_mur_pierre",
                               "collision_kart_1", "collision_kart_2", "moteur_explose"})
            WriteDat(pc, 0.1);
        ASSERT_TRUE(miles_test::WriteFile("data/music/menu.wav", miles_test::SineWav(0.5, 22050, 2)));
        miles::SetOutput(miles::Output::Loopback);
        CrtSrand(7);
    }
    void TearDown() override {
        NiSoundSystem::DestroySoundSystem();
        miles::SetVoiceLimit(64);
        LeaveFolder();
    }
    // Back to the starting folder, the test's own removed. Every test makes one: leaving
    // them would fill the temporary folder. A test that ends its process itself calls it.
    void LeaveFolder() {
        ASSERT_EQ(chdir(m_kOldFolder.c_str()), 0);
        std::error_code kCode;
        std::filesystem::remove_all(m_kFolder, kCode);
    }

    std::string m_kOldFolder;
    std::string m_kFolder;
};

}  // namespace sound_test
