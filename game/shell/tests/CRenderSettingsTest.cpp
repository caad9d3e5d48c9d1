// The Render.* record: its variables in the settings file's order, bounds on values read
// from the file, the video-mode comparison and the safe mode.
#include "game/shell/CRenderSettings.h"
#include "game/shell/GlobalScriptManager.h"
#include "game/shell/SettingsFile.h"
#include "game/shell/tests/ScriptTestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string ReadAll(const std::filesystem::path& kPath) {
    std::ifstream kIn(kPath);
    std::stringstream kText;
    kText << kIn.rdbuf();
    return kText.str();
}

TEST(RenderSettings, VariablesAreWrittenInOrderWithTheirDefaults) {
    CRenderSettings kSettings;
    kSettings.RegisterVariables();
    const auto kPath = std::filesystem::temp_directory_path() / "render_settings.cfg";
    ASSERT_EQ(0, SaveSettingsFile(kPath.string().c_str()));
    const std::string kText = ReadAll(kPath);
    const char* const kOrder[] = {"Render.FullScreen", "Render.Width", "Render.Height",
                                  "Render.Trilerp", "Render.32Bits", "Render.KartResolution",
                                  "Render.Device", "Render.LensFlareEffect",
                                  "Render.KartReflection", "Render.KartShading",
                                  "Render.ParticleEffect", "Render.Multitexture"};
    size_t uiAt = 0;
    for (const char* pcName : kOrder) {
        size_t uiFound = kText.find(pcName, uiAt);
        ASSERT_NE(uiFound, std::string::npos) << pcName << " in\n" << kText;
        uiAt = uiFound + 1;
    }

    // Values read back from an edited file; out-of-range ones are then replaced.
    {
        std::ofstream kOut(kPath);
        kOut << "Render.Width 0\nRender.Height 1024\nRender.Device -7\n"
                "Render.KartResolution 9\nRender.32Bits 1\n";
    }
    ASSERT_EQ(0, LoadSettingsFile(kPath.string().c_str()));
    EXPECT_EQ(kSettings.m_iWidth, 0);
    EXPECT_EQ(kSettings.m_iHeight, 1024);
    EXPECT_TRUE(kSettings.m_b32Bits);
    EXPECT_TRUE(kSettings.Check());
    EXPECT_EQ(kSettings.m_iWidth, 800);
    EXPECT_EQ(kSettings.m_iHeight, 1024);
    EXPECT_EQ(kSettings.m_iDevice, -1);
    EXPECT_EQ(kSettings.m_iKartResolution, 0);
    EXPECT_FALSE(kSettings.Check());
    kSettings.UnregisterVariables();
    std::filesystem::remove(kPath);
}

TEST(RenderSettings, BoundsOfEachCheckedValue) {
    struct Case {
        int CRenderSettings::*pMember;
        int iValue;
        int iExpected;
    } kCases[] = {
        {&CRenderSettings::m_iWidth, 640, 640},     {&CRenderSettings::m_iWidth, 319, 800},
        {&CRenderSettings::m_iWidth, 8193, 800},    {&CRenderSettings::m_iWidth, -640, 800},
        {&CRenderSettings::m_iHeight, 240, 240},    {&CRenderSettings::m_iHeight, 0, 600},
        {&CRenderSettings::m_iDevice, 3, 3},        {&CRenderSettings::m_iDevice, -2, -1},
        {&CRenderSettings::m_iKartResolution, 2, 2}, {&CRenderSettings::m_iKartResolution, -1, 0},
    };
    for (const Case& c : kCases) {
        CRenderSettings kSettings;
        kSettings.*c.pMember = c.iValue;
        EXPECT_EQ(kSettings.Check(), c.iValue != c.iExpected) << c.iValue;
        EXPECT_EQ(kSettings.*c.pMember, c.iExpected) << c.iValue;
    }
}

TEST(RenderSettings, VideoModeComparisonIgnoresOnlyTheKartResolution) {
    CRenderSettings kA, kB;
    EXPECT_TRUE(kA.IsSameVideoMode(kB));
    kB.m_iKartResolution = 2;
    EXPECT_TRUE(kA.IsSameVideoMode(kB));
    bool CRenderSettings::*const kFlags[] = {
        &CRenderSettings::m_bFullScreen,     &CRenderSettings::m_b32Bits,
        &CRenderSettings::m_bTrilerp,        &CRenderSettings::m_bLensFlareEffect,
        &CRenderSettings::m_bKartReflection, &CRenderSettings::m_bKartShading,
        &CRenderSettings::m_bParticleEffect, &CRenderSettings::m_bMultitexture};
    for (auto pFlag : kFlags) {
        CRenderSettings kC;
        kC.*pFlag = !(kC.*pFlag);
        EXPECT_FALSE(kA.IsSameVideoMode(kC));
    }
    int CRenderSettings::*const kInts[] = {&CRenderSettings::m_iWidth, &CRenderSettings::m_iHeight,
                                           &CRenderSettings::m_iDevice};
    for (auto pInt : kInts) {
        CRenderSettings kC;
        kC.*pInt += 1;
        EXPECT_FALSE(kA.IsSameVideoMode(kC));
    }
}

TEST(RenderSettings, SafeVideoModeKeepsTheOtherFields) {
    CRenderSettings kSettings;
    kSettings.m_bFullScreen = false;
    kSettings.m_iWidth = 1024;
    kSettings.m_iHeight = 768;
    kSettings.m_b32Bits = true;
    kSettings.m_iDevice = 1;
    kSettings.m_bTrilerp = false;
    kSettings.m_iKartResolution = 2;
    kSettings.SetSafeVideoMode();
    EXPECT_TRUE(kSettings.m_bFullScreen);
    EXPECT_EQ(kSettings.m_iWidth, 800);
    EXPECT_EQ(kSettings.m_iHeight, 600);
    EXPECT_FALSE(kSettings.m_b32Bits);
    EXPECT_EQ(kSettings.m_iDevice, -1);
    EXPECT_FALSE(kSettings.m_bTrilerp);
    EXPECT_EQ(kSettings.m_iKartResolution, 2);
}

}  // namespace
