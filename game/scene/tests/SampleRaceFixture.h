// Fixture of the tests that load a race on generated files: a fresh working folder with
// the sample track "test" in data/circuits, the sample fly-by paths, a camera file with
// one kart camera, and a small window for the render device; and the game around a race
// scene.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/d3d/tests/D3DTestSupport.h"
#include "game/scene/CRenderDevice.h"
#include "game/scene/IRaceSceneContext.h"
#include "game/sampledata/SampleTrackBuilder.h"
#include "game/shell/CRenderSettings.h"

namespace racetest {

// Camera 0 behind the first side of the sample ring, looking along the racing direction.
inline constexpr const char* DEFAULT_CAMERA =
    "Camera0.Type 1\nCamera0.Attenuation 1\nCamera0.Pos <-4,2,0>\nCamera0.LookAt <4,0.5,0>\n";

// The game around a race scene in the tests: weather, track index, settings, tracks folder
// and the race's kart count as set; never a long layout, never paused.
struct SampleRaceContext : IRaceSceneContext {
    int m_iWeather = 0;
    int m_iTrack = 0;
    int m_iKarts = 1;
    const char* m_pcTracksFolder = "Data\\circuits\\";
    CRenderSettings m_kSettings;
    int GetWeather() const override { return m_iWeather; }
    int GetTrackIndex() const override { return m_iTrack; }
    bool IsLongLayout() const override { return false; }
    const CRenderSettings& GetRenderSettings() const override { return m_kSettings; }
    const char* GetTracksFolder() const override { return m_pcTracksFolder; }
    bool IsRenderDriverPaused() const override { return false; }
    int GetRaceKartCount() const override { return m_iKarts; }
};

class SampleRaceTest : public ::testing::Test {
protected:
    // Makes the folder (named from pcPrefix, the process and the test), enters it, writes
    // the sample files and opens the window. Called from the test's SetUp.
    void MakeSampleRace(const char* pcPrefix, const char* pcCamera = DEFAULT_CAMERA, int iWidth = 64,
                        int iHeight = 48) {
        m_iWidth = iWidth;
        m_iHeight = iHeight;
        m_kDir = std::filesystem::temp_directory_path() /
                 (pcPrefix + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_kDir);
        std::filesystem::create_directories(m_kDir / "data/circuits");
        std::filesystem::create_directories(m_kDir / "data/TravellingPaths");
        std::filesystem::create_directories(m_kDir / "data/scripts");
        std::filesystem::current_path(m_kDir);
        std::string kError;
        ASSERT_TRUE(WriteSampleTrack("data/circuits", "test", kError)) << kError;
        ASSERT_TRUE(WriteSampleFlyBys("data/TravellingPaths", kError)) << kError;
        std::ofstream("data/scripts/camera.txt") << pcCamera;
        m_hWnd = d3dtest::MakeWindow(iWidth, iHeight);
    }
    void TearDown() override {
        if (m_hWnd) DestroyWindow(m_hWnd);
        std::filesystem::current_path(m_kOld);
        std::filesystem::remove_all(m_kDir);
        KartSetDebugOutputSink(nullptr);
    }
    // The device windowed at the window's size, 32-bit, on the back end.
    void CreateDevice(CRenderDevice* pkDevice, d3d7::Backend eBackend) {
        d3d7::SetBackend(eBackend);
        NiD3DRender::ResetDeviceList();
        pkDevice->SetWidth(m_iWidth);
        pkDevice->SetHeight(m_iHeight);
        pkDevice->SetFullScreen(0);
        pkDevice->Set32BitColour(1);
        pkDevice->Create(m_hWnd);
        ASSERT_TRUE(pkDevice->GetRenderer());
    }

    std::filesystem::path m_kOld = std::filesystem::current_path();
    std::filesystem::path m_kDir;
    HWND m_hWnd = nullptr;
    int m_iWidth = 64;
    int m_iHeight = 48;
};

}  // namespace racetest
