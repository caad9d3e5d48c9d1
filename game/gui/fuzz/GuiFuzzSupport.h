// Shared by the GUI's fuzz targets: a recording renderer, a camera and its 3-D scene root
// handed to the screen manager, images made without a device, a clock that moves on by
// itself (blocking fades end after a few passes) and a file for the input.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/animation/NiEngineRegistration.h"
#include "engine/core/NiImage.h"
#include "engine/core/NiSystem.h"
#include "engine/render/NiCamera.h"
#include "engine/render/testing/NiRecordingRender.h"
#include "game/gui/CScreenManager.h"
#include "platform/win32/Win32Debug.h"
#include "platform/win32/testing/ProcessScratchFolder.h"

namespace guifuzz {

inline double SteppingClock()
{
    static double s_dNow = 0.0;
    s_dNow += 0.1;
    return s_dNow;
}

struct Setup {
    NiRef<NiRecordingRender> m_spRender;
    NiRef<NiCamera> m_spCamera;
    // The menu's 3-D scene: model views put their models under it; the camera draws it.
    NiRef<NiNode> m_spSceneRoot;
    Setup()
    {
        NiRegisterAllEngineClasses();
        KartSetDebugOutputSink([](const char*) {});
        NiImage::SetFactory([]() { return new NiImage(); });
        NiSetClock(&SteppingClock);
        m_spRender = new NiRecordingRender;
        m_spRender->m_uiScreenWidth = 800;
        m_spRender->m_uiScreenHeight = 600;
        m_spCamera = new NiCamera;
        m_spCamera->SetRenderer(m_spRender);
        m_spSceneRoot = new NiNode;
        m_spCamera->SetScene(m_spSceneRoot);
        GetScreenManager()->SetRenderTargets(m_spRender, m_spCamera, m_spSceneRoot);
    }
};

inline Setup& Ready()
{
    static Setup s_kSetup;
    return s_kSetup;
}

inline std::string WriteInput(const char* pcName, const uint8_t* pData, size_t uiSize)
{
    const std::filesystem::path& kFolder = win32_testing::ProcessScratchFolder("guifuzz");
    const std::string kPath = (kFolder / pcName).string();
    if (std::FILE* pkFile = std::fopen(kPath.c_str(), "wb")) {
        if (uiSize)
            std::fwrite(pData, 1, uiSize, pkFile);
        std::fclose(pkFile);
    }
    return kPath;
}

}  // namespace guifuzz
