// Fuzz target: scene-file bytes used as a kart model (taken apart, posed, lit, shaded and
// faded by a kart visual) and as a track light map (read and sampled by a kart set).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/animation/NiEngineRegistration.h"
#include "engine/core/NiStream.h"
#include "game/career/CReplayFrame.h"
#include "game/scene/CKartSet.h"
#include "game/scene/CKartVisual.h"
#include "game/scene/KartNodeTools.h"
#include "game/shell/CRenderSettings.h"
#include "platform/win32/Win32Debug.h"

namespace {

class NoTrack : public IKartSetHost {
public:
    NiNode* GetTrackRoot() override { return nullptr; }
    std::string GetTrackPath() override { return ""; }
    IKartTrackSectors* GetTrackSectors() override { return nullptr; }
    uint8_t GetCameraSector() override { return IKartTrackSectors::NO_SECTOR; }
    const std::vector<std::array<float, 2>>& GetKartMapCoordinates() override { return m_kUv; }
    std::vector<std::array<float, 2>> m_kUv;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uiSize) {
    static bool s_bReady = [] {
        NiRegisterAllEngineClasses();
        KartSetDebugOutputSink([](const char*) {});
        return true;
    }();
    (void)s_bReady;
    CRenderSettings kSettings;
    kSettings.m_bKartReflection = true;
    kSettings.m_bMultitexture = false;
    KartSceneLinks kLinks;
    kLinks.pkSettings = &kSettings;

    NiStream kStream;
    if (kStream.LoadFromMemory(pucData, uiSize) && kStream.GetTopLevelCount() > 0) {
        NiRef<NiObject> spTop = kStream.TopLevelObject(0);
        NiNode* pkRoot = kartnodes::FindNode(dynamic_cast<NiAVObject*>(static_cast<NiObject*>(spTop)), "Scene Root");
        if (pkRoot) {
            for (int iKart : {0, CKartVisual::GHOST}) {
                CKartVisual kVisual(nullptr, iKart, pkRoot, kLinks);
                kVisual.SetupLights();
                CReplayFrame kFrame;
                kFrame.m_fSteering = 0.5f;
                kVisual.ApplyFrame(kFrame);
                kVisual.Update(0.5f);
                kVisual.SetShade(0.3f);
                kVisual.SetTranslucent(CKartVisual::FADE_WITHDRAW);
                kVisual.Update(2.0f);
                kVisual.EnableTranslucency();
                kVisual.SetVisible(false);
                kVisual.Update(2.5f);
                if (iKart == 0) pkRoot = kartnodes::FindNode(dynamic_cast<NiAVObject*>(static_cast<NiObject*>(spTop)), "Kart #0");
                if (!pkRoot) break;
            }
        }
    }

    // The same bytes as a light map file.
    char acPath[] = "/tmp/kartLightXXXXXX";
    const int iFile = mkstemp(acPath);
    if (iFile < 0) return 0;
    std::FILE* pkFile = fdopen(iFile, "wb");
    if (pkFile) {
        std::fwrite(pucData, 1, uiSize, pkFile);
        std::fclose(pkFile);
        NoTrack kTrack;
        CKartSet kSet(kTrack, kLinks);
        kSet.ReadLightMap(acPath);
        volatile float fSample = kSet.SampleLightMap(128.3f, 7.9f) + kSet.SampleLightMap(-3, 300);
        (void)fSample;
    }
    std::remove(acPath);
    return 0;
}
