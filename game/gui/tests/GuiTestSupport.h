// Fixtures of the GUI tests: a stepped clock, a sound manager that counts its calls, a
// recording renderer and camera handed to the screen manager, images made without a
// device, and script files loaded through the script manager with the GUI classes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/NiCoreRegistration.h"
#include "engine/core/NiImage.h"
#include "engine/core/NiSystem.h"
#include "engine/render/NiCamera.h"
#include "engine/render/testing/NiRecordingRender.h"
#include "game/gui/CScreenManager.h"
#include "game/gui/Container.h"
#include "game/gui/FastFontTable.h"
#include "game/gui/GuiRegistration.h"
#include "game/io/CGameSoundManager.h"
#include "game/scene/CTextureCache.h"
#include "game/shell/GlobalScriptManager.h"

namespace guitest {

// The time NiSecondsNow answers; each reading adds the step (0: the time stands still).
struct TestClock {
    static double& Now()
    {
        static double s_d = 1000.0;
        return s_d;
    }
    static double& Step()
    {
        static double s_d = 0.0;
        return s_d;
    }
    static double Read()
    {
        const double d = Now();
        Now() += Step();
        return d;
    }
    TestClock(double dStep = 0.0)
    {
        Now() = 1000.0;
        Step() = dStep;
        NiSetClock(&TestClock::Read);
    }
    ~TestClock() { NiSetClock(nullptr); }
    void Advance(double d) { Now() += d; }
};

// A sound manager that counts what the GUI asks of it (it starts no sound system).
class CountingSound : public CGameSoundManager {
public:
    void PlayHoverSound() override { m_kLog.push_back("hover"); }
    void PlayClickSound() override { m_kLog.push_back("click"); }
    void Update(float) override { ++m_iUpdates; }
    void OnLoad() override { ++m_iLoads; }
    std::vector<std::string> m_kLog;
    int m_iUpdates = 0;
    int m_iLoads = 0;
};

// A folder of files for one test, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder()
    {
        static int s_i = 0;
        m_kPath = std::filesystem::temp_directory_path() /
                  ("gui_" + std::to_string(::getpid()) + "_" + std::to_string(++s_i));
        std::filesystem::create_directories(m_kPath);
    }
    ~ScratchFolder()
    {
        std::error_code k;
        std::filesystem::remove_all(m_kPath, k);
    }
    std::string Path(const std::string& kName) const { return (m_kPath / kName).string(); }
    std::string Write(const std::string& kName, const std::string& kBytes) const
    {
        const std::string kPath = Path(kName);
        std::filesystem::create_directories(std::filesystem::path(kPath).parent_path());
        std::ofstream(kPath, std::ios::binary) << kBytes;
        return kPath;
    }

private:
    std::filesystem::path m_kPath;
};

// The screen manager over a recording renderer and a camera, the GUI classes registered,
// images made by a plain factory, an empty texture cache and font table, and a clock that
// stands still unless the test steps it.
class GuiFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        NiRegisterCoreClasses();
        m_pfnFactory = NiImage::GetFactory();
        NiImage::SetFactory([]() { return new NiImage(); });
        m_spRender = new NiRecordingRender;
        m_spRender->m_uiScreenWidth = 800;
        m_spRender->m_uiScreenHeight = 600;
        m_spCamera = new NiCamera;
        m_spCamera->SetRenderer(m_spRender);
        GetScreenManager()->SetRenderTargets(m_spRender, m_spCamera, nullptr);
        GetScreenManager()->EnableMouse();
        GetScreenManager()->SetMenuClock(0.0f);
        CTextureCache::Get().Clear();
        ClearFonts();
        RegisterGuiScriptClasses();
    }
    void TearDown() override
    {
        GetGlobalScriptManager()->Clear();
        UnregisterGuiScriptClasses();
        ReleaseGuiResources();
        ClearFonts();
        m_spCamera = nullptr;
        m_spRender = nullptr;
        NiImage::SetFactory(m_pfnFactory);
    }
    // Loads the script text through the script manager: its result code.
    int LoadScript(const std::string& kText)
    {
        const std::string kPath = m_kFolder.Write("screen.txt", kText);
        const int iResult = GetGlobalScriptManager()->LoadFile(kPath.c_str(), false);
        if (iResult == 0)
            GetGlobalScriptManager()->OnSceneLoaded();
        return iResult;
    }
    template <class T>
    T* Find(const char* pcName)
    {
        return dynamic_cast<T*>(GetGlobalScriptManager()->FindByName(pcName));
    }
    // The polygons in the camera's draw list, in slot order.
    std::vector<NiScreenPolygon*> DrawList() const
    {
        std::vector<NiScreenPolygon*> kList;
        const auto& kSlots = m_spCamera->GetScreenPolygons();
        for (uint32_t i = 0; i < kSlots.GetSize(); ++i)
            if (NiScreenPolygon* p = kSlots.GetAt(i))
                kList.push_back(p);
        return kList;
    }

    TestClock m_kClock;
    NiRef<NiRecordingRender> m_spRender;
    NiRef<NiCamera> m_spCamera;
    ScratchFolder m_kFolder;
    NiImageFactory m_pfnFactory = nullptr;
};

}  // namespace guitest
