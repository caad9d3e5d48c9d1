// The settings file: every registered setting written in registration order and read back.
#include "game/shell/SettingsFile.h"
#include "game/shell/tests/ScriptTestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

namespace {

// The program's settings with their defaults, registered in the program's order.
struct Settings {
    bool m_bFullScreen = true;
    int m_iWidth = 800;
    int m_iHeight = 600;
    bool m_bTrilerp = true;
    bool m_b32Bits = false;
    int m_iKartResolution = 0;
    int m_iDevice = -1;
    bool m_bLensFlare = true;
    bool m_bKartReflection = false;
    bool m_bKartShading = false;
    bool m_bParticles = true;
    bool m_bMultitexture = true;
    int m_iNetPort = 33300;
    std::string m_kLastProfile;
    int m_iMusicVolume = 70;
    int m_iEffectVolume = 100;
    int m_iProvider = -1;
    int m_iMeasurement = 0;

    void Register(ManagerRegistrations& kRegistrations)
    {
        kRegistrations.Add("Render.FullScreen", ScriptBinding::BindBool(&m_bFullScreen));
        kRegistrations.Add("Render.Width", ScriptBinding::BindInt(&m_iWidth));
        kRegistrations.Add("Render.Height", ScriptBinding::BindInt(&m_iHeight));
        kRegistrations.Add("Render.Trilerp", ScriptBinding::BindBool(&m_bTrilerp));
        kRegistrations.Add("Render.32Bits", ScriptBinding::BindBool(&m_b32Bits));
        kRegistrations.Add("Render.KartResolution", ScriptBinding::BindInt(&m_iKartResolution));
        kRegistrations.Add("Render.Device", ScriptBinding::BindInt(&m_iDevice));
        kRegistrations.Add("Render.LensFlareEffect", ScriptBinding::BindBool(&m_bLensFlare));
        kRegistrations.Add("Render.KartReflection", ScriptBinding::BindBool(&m_bKartReflection));
        kRegistrations.Add("Render.KartShading", ScriptBinding::BindBool(&m_bKartShading));
        kRegistrations.Add("Render.ParticleEffect", ScriptBinding::BindBool(&m_bParticles));
        kRegistrations.Add("Render.Multitexture", ScriptBinding::BindBool(&m_bMultitexture));
        kRegistrations.Add("Game.NetPort", ScriptBinding::BindInt(&m_iNetPort));
        kRegistrations.Add("Profile.LastProfile", ScriptBinding::BindString(&m_kLastProfile));
        kRegistrations.Add("Sound.MusicVolume", ScriptBinding::BindInt(&m_iMusicVolume));
        kRegistrations.Add("Sound.EffectVolume", ScriptBinding::BindInt(&m_iEffectVolume));
        kRegistrations.Add("Sound.Provider", ScriptBinding::BindInt(&m_iProvider));
        kRegistrations.Add("MeasurementSystem", ScriptBinding::BindInt(&m_iMeasurement));
    }
};

constexpr const char* DEFAULT_FILE = "Render.FullScreen 1\n"
                                     "Render.Width 800\n"
                                     "Render.Height 600\n"
                                     "Render.Trilerp 1\n"
                                     "Render.32Bits 0\n"
                                     "Render.KartResolution 0\n"
                                     "Render.Device -1\n"
                                     "Render.LensFlareEffect 1\n"
                                     "Render.KartReflection 0\n"
                                     "Render.KartShading 0\n"
                                     "Render.ParticleEffect 1\n"
                                     "Render.Multitexture 1\n"
                                     "Game.NetPort 33300\n"
                                     "Profile.LastProfile \"\"\n"
                                     "Sound.MusicVolume 70\n"
                                     "Sound.EffectVolume 100\n"
                                     "Sound.Provider -1\n"
                                     "MeasurementSystem 0\n";

TEST(SettingsFileTest, WritesEverySettingInOrderAndReadsItBack)
{
    ScratchFolder kFolder;
    ManagerRegistrations kRegistrations;
    Settings kSettings;
    kSettings.Register(kRegistrations);
    // Class creators and loaded objects of the manager write nothing.
    kRegistrations.Add("SomeClass", ScriptBinding::BindCreator([]() -> Anything* { return nullptr; }));

    std::string kPath = kFolder.Path("data/settings.cfg");
    std::filesystem::create_directories(kFolder.Path("data"));
    ASSERT_EQ(SaveSettingsFile(kPath.c_str()), 0);
    EXPECT_EQ(kFolder.Read("data/settings.cfg"), DEFAULT_FILE);

    Settings kChanged;
    kChanged.m_bFullScreen = false;
    kChanged.m_iWidth = 1024;
    kChanged.m_iHeight = 768;
    kChanged.m_b32Bits = true;
    kChanged.m_iDevice = 2;
    kChanged.m_kLastProfile = "Ann Lee";
    kChanged.m_iMusicVolume = 0;
    kChanged.m_iMeasurement = 1;
    kSettings = kChanged;
    ASSERT_EQ(SaveSettingsFile(kPath.c_str()), 0);

    kSettings = Settings();
    ASSERT_EQ(LoadSettingsFile(kPath.c_str()), 0);
    EXPECT_FALSE(kSettings.m_bFullScreen);
    EXPECT_EQ(kSettings.m_iWidth, 1024);
    EXPECT_EQ(kSettings.m_iHeight, 768);
    EXPECT_TRUE(kSettings.m_b32Bits);
    EXPECT_EQ(kSettings.m_iDevice, 2);
    EXPECT_EQ(kSettings.m_kLastProfile, "Ann Lee");
    EXPECT_EQ(kSettings.m_iMusicVolume, 0);
    EXPECT_EQ(kSettings.m_iMeasurement, 1);
    EXPECT_EQ(kSettings.m_iNetPort, 33300);
}

TEST(SettingsFileTest, MissingBadAndReferringFiles)
{
    ScratchFolder kFolder;
    ManagerRegistrations kRegistrations;
    Settings kSettings;
    kSettings.Register(kRegistrations);

    EXPECT_EQ(LoadSettingsFile(kFolder.Path("none.cfg").c_str()), -1);
    EXPECT_EQ(kSettings.m_iWidth, 800);

    // A bad line stops the load; the lines before it stay applied.
    std::string kBad = kFolder.Write("bad.cfg", "Render.Width 640\r\nRender.Height x\r\n"
                                                "Sound.MusicVolume 5\r\n");
    EXPECT_EQ(LoadSettingsFile(kBad.c_str()), -2);
    EXPECT_EQ(kSettings.m_iWidth, 640);
    EXPECT_EQ(kSettings.m_iHeight, 600);
    EXPECT_EQ(kSettings.m_iMusicVolume, 70);

    std::string kRef = kFolder.Write("ref.cfg", "Render.Height 480\nRender.Width %[Render.Height]\n");
    EXPECT_EQ(LoadSettingsFile(kRef.c_str()), 0);
    EXPECT_EQ(kSettings.m_iWidth, 480);
}

TEST(SettingsFileTest, AWriteThatFailsLeavesTheOldFileWhole)
{
    ScratchFolder kFolder;
    ManagerRegistrations kRegistrations;
    Settings kSettings;
    kSettings.Register(kRegistrations);
    std::string kPath = kFolder.Path("settings.cfg");
    ASSERT_EQ(SaveSettingsFile(kPath.c_str()), 0);
    ASSERT_EQ(kFolder.Read("settings.cfg"), DEFAULT_FILE);

    // A file size limit far below the file's size makes the write fail part way, as a
    // full disk would.
    kSettings.m_iWidth = 1024;
    rlimit kOld{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &kOld), 0);
    auto pfnOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit kSmall = kOld;
    kSmall.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &kSmall), 0);
    const int iResult = SaveSettingsFile(kPath.c_str());
    setrlimit(RLIMIT_FSIZE, &kOld);
    std::signal(SIGXFSZ, pfnOldHandler);

    EXPECT_EQ(iResult, -1);
    EXPECT_EQ(kFolder.Read("settings.cfg"), DEFAULT_FILE);
    EXPECT_FALSE(std::filesystem::exists(kPath + ".tmp"));

    // Without the limit the same save replaces the file.
    ASSERT_EQ(SaveSettingsFile(kPath.c_str()), 0);
    EXPECT_NE(kFolder.Read("settings.cfg").find("Render.Width 1024\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(kPath + ".tmp"));
}

} // namespace
