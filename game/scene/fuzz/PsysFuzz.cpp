// Fuzz target of the ".psys" reader. The input is written as a particle file and loaded
// into a manager with a scene root; every system it yields is started, simulated for a
// few frames (with a reset in between) and drawn through the recording renderer.
#include "engine/core/NiCoreRegistration.h"
#include "engine/geometry/NiGeometryRegistration.h"
#include "engine/render/NiCamera.h"
#include "engine/render/NiRenderRegistration.h"
#include "engine/render/testing/NiRecordingRender.h"
#include "game/scene/ParticleSystem.h"
#include "game/scene/ParticleSystemManager.h"
#include "game/shell/GlobalScriptManager.h"
#include "platform/win32/Crt.h"
#include "platform/win32/Win32Debug.h"
#include "platform/win32/testing/ProcessScratchFolder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Longer inputs only repeat blocks; each block may ask for a full pool.
constexpr size_t INPUT_LIMIT = 2048;
constexpr int FRAMES = 8;

struct Setup {
    NiRef<NiNode> m_spRoot;
    NiRef<NiRecordingRender> m_spRender;
    NiRef<NiCamera> m_spCamera;
    std::string m_kPath;
    int m_iKart = 0, m_iWheel = 1;
    float m_fX = 0.4f, m_fY = 0.1f, m_fZ = -0.3f, m_fWidth = 0.35f;

    Setup()
    {
        NiRegisterCoreClasses();
        NiRegisterGeometryClasses();
        NiRegisterRenderClasses();
        KartSetMessageBoxPresenter([](const char*, const char*, UINT) { return 1; });
        KartSetDebugOutputSink([](const char*) {});
        m_kPath = (win32_testing::ProcessScratchFolder("psys_fuzz") / "input.psys").string();
        GlobalScriptManager* pkScript = GetGlobalScriptManager();
        pkScript->AddProperty("current_kart", ScriptBinding::BindInt(&m_iKart));
        pkScript->AddProperty("current_whell", ScriptBinding::BindInt(&m_iWheel));
        pkScript->AddProperty("current_kart_X_ajust", ScriptBinding::BindFloat(&m_fX));
        pkScript->AddProperty("current_kart_Y_ajust", ScriptBinding::BindFloat(&m_fY));
        pkScript->AddProperty("current_kart_Z_ajust", ScriptBinding::BindFloat(&m_fZ));
        pkScript->AddProperty("current_wheel_width", ScriptBinding::BindFloat(&m_fWidth));
        m_spRoot = new NiNode;
        m_spRoot->AssignName("SeenGraphNode");
        NiRef<NiNode> spWheel = new NiNode;
        spWheel->AssignName("Wheel");
        spWheel->m_localTranslate = NiVec3(1, 0.5f, 0);
        m_spRoot->InsertChild(spWheel);
        m_spRender = new NiRecordingRender;
        m_spCamera = new NiCamera;
        m_spCamera->SetFrustum({-0.5f, 0.5f, 0.5f, -0.5f, 1.0f, 500.0f});
        m_spCamera->SetRenderer(m_spRender);
        m_spCamera->m_localTranslate = NiVec3(-20, 0, 0);
        m_spCamera->UpdateSubtree(0.0f);
        m_spCamera->SetScene(m_spRoot);
    }

    void Draw(float fTime)
    {
        m_spRoot->UpdateSubtree(fTime);
        m_spCamera->DrawScene();
        m_spRender->ClearLog();
    }
};

} // namespace

// Adds the key dictionary unless the command line names one.
extern "C" int LLVMFuzzerInitialize(int* piArgc, char*** pppcArgv)
{
    static std::vector<char*> s_kArgs;
    static std::string s_kDict = std::string("-dict=") + KART_PSYS_DICT;
    for (int i = 0; i < *piArgc; ++i)
        if (std::strncmp((*pppcArgv)[i], "-dict=", 6) == 0)
            return 0;
    s_kArgs.assign(*pppcArgv, *pppcArgv + *piArgc);
    s_kArgs.insert(s_kArgs.begin() + 1, s_kDict.data());
    s_kArgs.push_back(nullptr);
    *piArgc += 1;
    *pppcArgv = s_kArgs.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uiSize)
{
    static Setup* s_pkSetup = new Setup;
    Setup& s = *s_pkSetup;
    if (uiSize > INPUT_LIMIT)
        uiSize = INPUT_LIMIT;
    FILE* pkFile = std::fopen(s.m_kPath.c_str(), "wb");
    if (!pkFile)
        return 0;
    std::fwrite(pucData, 1, uiSize, pkFile);
    std::fclose(pkFile);

    CrtSrand(1);
    ParticleSystemManager kManager;
    kManager.Init(s.m_spRoot);
    int iCount = 0;
    kManager.LoadFile(s.m_kPath.c_str(), iCount);
    for (BaseParticleSystem* p = kManager.GetHead(); p; p = p->m_pNextSystem)
        p->StartEmitting();
    float fTime = 0.0f;
    for (int i = 0; i < FRAMES; ++i) {
        fTime += 0.05f;
        kManager.UpdateAll(fTime);
        s.Draw(fTime);
        if (i == FRAMES / 2) {
            // A reset, as a kart's effects get at a camera change.
            for (BaseParticleSystem* p = kManager.GetHead(); p; p = p->m_pNextSystem) {
                p->KillAll();
                p->StartEmitting();
            }
        }
    }
    kManager.Clear();
    kManager.RemoveConstants();
    s.Draw(fTime);
    return 0;
}
