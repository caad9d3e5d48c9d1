// Fuzz target of the camera files: the input is "data/scripts/camera.txt", followed, after
// a line "%%", by "configCamera.txt" (none without that line). The race cameras of two
// karts are built from the script on the sample track's sectors (with a trackside marker
// and the sample fly-by paths, written once into a folder of the target's own), then run:
// the karts drive round the ring while the cameras follow them, every group is selected,
// the target kart changes, the view looks back, and everything is unloaded. The kart
// cameras are exactly the script's type-1 cameras (one default camera when the script
// cannot be read). Then a follow camera takes its offsets from "configCamera.txt" and
// follows a kart round the ring.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/animation/NiEngineRegistration.h"
#include "engine/core/NiStream.h"
#include "engine/render/NiCamera.h"
#include "game/sampledata/SampleTrackBuilder.h"
#include "game/scene/CCameraManager.h"
#include "game/scene/CCameraRig.h"
#include "game/scene/CTrackEnvironment.h"
#include "game/scene/CTrackScene.h"
#include "game/scene/IRaceSceneContext.h"
#include "platform/win32/Win32Debug.h"
#include "platform/win32/testing/ProcessScratchFolder.h"

namespace {

constexpr const char* TRACK = "data/circuits/test";
constexpr const char* SCRIPT = "data/scripts/camera.txt";
constexpr const char* CONFIG = "configCamera.txt";
constexpr const char* START_PATH = "data/TravellingPaths/StartTravellingPath01.nif";
constexpr const char* EXIT_PATH = "data/TravellingPaths/ExitTravellingPath01.nif";

// The fly-by files, served from memory: each race start loads both.
std::map<std::string, std::vector<uint8_t>> g_kFlyBys;

bool ServeFlyBy(const char* pcName, const uint8_t*& rpucData, std::size_t& ruiBytes)
{
    auto kIter = g_kFlyBys.find(pcName);
    if (kIter == g_kFlyBys.end())
        return false;
    rpucData = kIter->second.data();
    ruiBytes = kIter->second.size();
    return true;
}

bool EnterWorkFolder()
{
    static int s_iState = 0;
    if (s_iState == 0) {
        s_iState = -1;
        NiRegisterAllEngineClasses();
        KartSetDebugOutputSink([](const char*) {});
        std::string kError;
        if (chdir(win32_testing::ProcessScratchFolder("camera_script_fuzz").c_str()) == 0) {
            for (const char* pcFolder : {"data/circuits", "data/TravellingPaths", "data/scripts"})
                std::filesystem::create_directories(pcFolder);
            if (WriteSampleTrack("data/circuits", "test", kError) &&
                WriteSampleFlyBys("data/TravellingPaths", kError))
                s_iState = 1;
            for (const char* pcFile : {START_PATH, EXIT_PATH}) {
                std::ifstream kIn(pcFile, std::ios::binary);
                g_kFlyBys[pcFile].assign(std::istreambuf_iterator<char>(kIn), std::istreambuf_iterator<char>());
            }
            NiStream::SetFileSource(&ServeFlyBy);
        }
    }
    return s_iState == 1;
}

void Check(bool bHolds)
{
    if (!bHolds)
        std::abort();
}

struct TwoKarts : IKartSet {
    NiRef<NiNode> m_aspNodes[2] = {new NiNode(), new NiNode()};
    int GetKartCount() const override { return 2; }
    void SetKartCount(int) override {}
    NiNode* GetKartNode(int i) const override { return i >= 0 && i < 2 ? m_aspNodes[i].Get() : nullptr; }
    void Update(float) override {}
};

struct Host : ICameraHost {
    CTrackScene* m_pkTrack = nullptr;
    float m_fTime = 0.0f;
    float GetTotalTime() const override { return m_fTime; }
    void OnCameraChanged() override {}
    int FindSector(const NiVec3& kPoint, bool bMakeCurrent) override
    {
        return m_pkTrack->FindSector(kPoint, bMakeCurrent);
    }
};

// The physics cameras' query: the eye is kept where it is asked for.
struct Query : ICameraQuery {
    void SetFrustum(const NiFrustum&) override {}
    NiVec3 CorrectEye(const NiVec3& kEye, const NiVec3&) override { return kEye; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uiSize)
{
    if (!EnterWorkFolder())
        std::abort();
    const std::string kInput(reinterpret_cast<const char*>(pucData), uiSize);
    const std::size_t uiSplit = kInput.find("\n%%\n");
    std::ofstream(SCRIPT, std::ios::binary) << kInput.substr(0, uiSplit);
    if (uiSplit == std::string::npos)
        std::remove(CONFIG);
    else
        std::ofstream(CONFIG, std::ios::binary) << kInput.substr(uiSplit + 4);

    // The scene: the track's sectors (its model is not needed by the cameras) and its
    // trackside marker, which the cameras take out of the scene.
    NiRef<NiNode> spRoot = new NiNode();
    NiNode* pkMarker = new NiNode();
    pkMarker->AssignName("follow cam01");
    pkMarker->m_localTranslate = NiVec3(14.0f, 3.0f, -14.0f);
    spRoot->InsertChild(pkMarker);
    spRoot->UpdateSubtree(0.0f);
    CTrackScene kTrack;
    kTrack.SetSceneRoot(spRoot);
    kTrack.LoadModel(TRACK, nullptr);
    if (kTrack.GetSectorCount() != 4)
        std::abort();
    kTrack.Load();
    TwoKarts kKarts;
    for (auto& spKart : kKarts.m_aspNodes)
        spRoot->InsertChild(spKart);
    Host kHost;
    kHost.m_pkTrack = &kTrack;
    Query kQuery;
    CTrackEnvironment kEnvironment;
    NiRef<NiCamera> spCamera = new NiCamera();
    NiRef<NiCamera> spSky = new NiCamera();

    CCameraManager kCameras;
    kCameras.SetHost(&kHost);
    kCameras.SetCameras(spCamera, spSky);
    kCameras.SetSceneRoot(spRoot);
    kCameras.SetKartSet(&kKarts);
    kCameras.SetEnvironment(&kEnvironment);
    kCameras.SetCameraQuery(&kQuery);
    kCameras.SetScriptFile(SCRIPT);
    kCameras.SetFlyByFiles(START_PATH, EXIT_PATH);
    kCameras.Load();
    kTrack.StartWith(&kCameras, kCameras.GetCameraNode());
    kCameras.Start();
    kCameras.SetTrack(&kTrack);

    // A script that cannot be read leaves kart 0's free look alone; one that can gives
    // each kart a camera for each script camera of type 1.
    int iScripted = 0;
    for (int n = 0; n < CCameraManager::SCRIPT_CAMERAS; ++n)
        iScripted += kCameras.GetScriptCamera(n).m_iType == 1;
    const bool bRead = kCameras.GetScriptError().empty();
    for (int k = 0; k < 2; ++k) {
        CCameraEntry* pkEntry = kCameras.GetEntry(k, CCameraEntry::KART);
        Check(bRead ? pkEntry && pkEntry->GetRigCount() == iScripted : !pkEntry);
    }

    // The karts drive round the ring (about 20 m a side) while each group follows them.
    TSectorData& kSectors = kTrack.GetSectorData();
    const int iCorners = kSectors.m_kInnerPoints.GetCount();
    int iStep = 0;
    auto Drive = [&](int iFrames) {
        for (int f = 0; f < iFrames; ++f, ++iStep) {
            kHost.m_fTime = 0.05f * static_cast<float>(iStep);
            for (int k = 0; k < 2 && iCorners > 0; ++k) {
                const ScriptVec3& a = kSectors.m_kInnerPoints[(iStep / 8 + k) % iCorners];
                const ScriptVec3& b = kSectors.m_kInnerPoints[(iStep / 8 + k + 1) % iCorners];
                const float t = static_cast<float>(iStep % 8) / 8.0f;
                NiNode* pkKart = kKarts.m_aspNodes[k];
                pkKart->m_localTranslate = NiVec3(a[0] + (b[0] - a[0]) * t, a[1], a[2] + (b[2] - a[2]) * t);
                pkKart->UpdateSubtree(kHost.m_fTime);
            }
            kCameras.Update(kHost.m_fTime);
        }
    };
    Drive(12);
    for (int iGroup = 0; iGroup < 4; ++iGroup) {
        kCameras.SelectGroup(iGroup, iGroup == 1 ? static_cast<int>(uiSize % 11) : -1);
        if (CCameraEntry* pkEntry = kCameras.GetCurrentEntry())
            pkEntry->Next();
        Drive(6);
    }
    kCameras.SelectGroup(CCameraEntry::KART, 0);
    kCameras.SetLookBack(true);
    Drive(4);
    kCameras.SetLookBack(false);
    kCameras.SetTargetKart(1);
    kCameras.NextTarget();
    Drive(4);
    for (int iGroup = -1; iGroup <= 4; ++iGroup)
        for (int n = -1; n <= CCameraManager::SCRIPT_CAMERAS; ++n)
            kCameras.IsReplayOnlyCamera(iGroup, n);

    // A follow camera with the offsets of "configCamera.txt" behind the first kart.
    CFollowCamera kFollow;
    kFollow.SetTargetNode(spCamera);
    kFollow.SetPhysicsQuery(&kQuery);
    kFollow.SetPhysicsEnabled(true);
    kFollow.SetFromSettings(kKarts.m_aspNodes[0], true);
    kFollow.Snap();
    for (int f = 0; f < 8; ++f, ++iStep) {
        kHost.m_fTime = 0.05f * static_cast<float>(iStep);
        kKarts.m_aspNodes[0]->m_localTranslate.x += 0.5f;
        kKarts.m_aspNodes[0]->UpdateSubtree(kHost.m_fTime);
        kFollow.Update(kHost.m_fTime);
    }
    kCameras.Unload();
    kTrack.Unload();
    return 0;
}
