// Fuzz target: arbitrary bytes loaded as a scene file with every engine class registered.
// A load either succeeds or fails with an error code and text; it must never read outside
// its input, leak what it read, or leave the objects it made in a broken state. Loaded
// objects are also written back, so the writers see whatever the readers accepted.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/animation/NiEngineRegistration.h"
#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiStream.h"
#include "engine/render/NiCamera.h"
#include "platform/win32/Win32Debug.h"

namespace {

// Known open fault: a camera whose scene root is the camera itself or one of its ancestors
// holds a reference loop that is never freed. Until the camera refuses such a root, the
// loop is cut here after the load, so that the fuzzer can go on looking for other faults.
NiCreateFunction g_pfnCreateCamera = nullptr;
std::vector<NiRef<NiCamera>> g_kCameras;

void CreateWatchedCamera(NiStream& kStream, NiObject*& rpkObject) {
    g_pfnCreateCamera(kStream, rpkObject);
    if (auto* pkCamera = NiCastTo<NiCamera>(rpkObject)) g_kCameras.emplace_back(pkCamera);
}

void CutCameraLoops() {
    for (NiRef<NiCamera>& rspCamera : g_kCameras) {
        for (NiAVObject* p = rspCamera; p; p = p->GetParent()) {
            if (p == rspCamera->GetScene()) {
                rspCamera->SetScene(nullptr);
                break;
            }
        }
    }
    g_kCameras.clear();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Loads of damaged files talk a lot; the fuzzer's own output is what matters.
    KartSetDebugOutputSink([](const char*) {});
    KartSetMessageBoxPresenter([](const char*, const char*, UINT) { return IDOK; });
    NiRegisterAllEngineClasses();
    g_pfnCreateCamera = NiClassLoaderMap::Find("NiCamera");
    if (g_pfnCreateCamera) NiClassLoaderMap::Insert("NiCamera", &CreateWatchedCamera);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, std::size_t uiSize) {
    NiStream kReader;
    bool bLoaded = kReader.LoadFromMemory(pucData, uiSize);
    CutCameraLoops();
    if (!bLoaded) {
        // A failed load always says why.
        if (NiStreamErrorCode == NI_STREAM_OK) __builtin_trap();
        return 0;
    }
    NiStream kWriter;
    for (uint32_t i = 0; i < kReader.GetTopLevelCount(); ++i) {
        kWriter.AddTopLevelObject(kReader.TopLevelObject(i));
    }
    std::vector<uint8_t> kBytes;
    kWriter.SaveToMemory(kBytes);
    return 0;
}
