// Fuzz target: arbitrary bytes loaded as a scene file with every engine class registered,
// the files its keyframe references name served from the same input (NifFuzzFiles.h).
// A load either succeeds or fails with an error code and text; it must never read outside
// its input, leak what it read, or leave the objects it made in a broken state. What loads
// is used as a program would use it: every sequence of every keyframe manager activated,
// every top-level object updated at a few times, drawn through the recording renderer,
// copied, compared with its copy, and written back and read again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/animation/NiEngineRegistration.h"
#include "engine/animation/NiKeyframeManager.h"
#include "engine/core/NiAVObject.h"
#include "engine/core/NiStream.h"
#include "engine/render/NiCamera.h"
#include "engine/render/testing/NiRecordingRender.h"
#include "engine/sound/NiSoundRegistration.h"
#include "engine/sound/NiSoundSystem.h"
#include "engine/sound/NiSource.h"
#include "platform/win32/Win32Debug.h"
#include "tools/fuzz/NifFuzzFiles.h"

namespace {

// The files of the input being run.
std::vector<nif_fuzz::FileView> g_kFiles;

// Every name is answered from the input: a name it has no file for is an empty file, so
// that no input ever reads the disk.
bool ServeFile(const char* pcName, const uint8_t*& rpucData, std::size_t& ruiBytes) {
    static const uint8_t s_ucNothing = 0;
    rpucData = &s_ucNothing;
    ruiBytes = 0;
    for (std::size_t i = 0; i < g_kFiles.size(); ++i) {
        if (std::strcmp(pcName, nif_fuzz::FILE_NAMES[i]) == 0) {
            rpucData = g_kFiles[i].pucData;
            ruiBytes = g_kFiles[i].uiBytes;
        }
    }
    return true;
}

// Activates (or deactivates) every sequence of every keyframe manager the object holds.
void SwitchSequences(NiObject* pkObject, bool bOn) {
    NiObjectNET* pkNamed = NiCastTo<NiObjectNET>(pkObject);
    if (!pkNamed) return;
    for (NiTimeController* p = pkNamed->FirstController(); p; p = p->GetNext()) {
        NiKeyframeManager* pkManager = NiCastTo<NiKeyframeManager>(p);
        if (!pkManager) continue;
        std::vector<NiKeyframeSequence*> kSequences;
        pkManager->ForEachSequence([&kSequences](NiKeyframeSequence* s) { kSequences.push_back(s); });
        for (NiKeyframeSequence* pkSequence : kSequences) {
            if (bOn) pkManager->ActivateSequence(pkSequence);
            else pkManager->DeactivateSequence(pkSequence);
        }
    }
}

// Updates the object at a few times and draws it (through a camera of its own, and, for a
// camera, through itself).
void UpdateAndDraw(NiObject* pkObject, NiRecordingRender* pkRender) {
    NiAVObject* pkAV = NiCastTo<NiAVObject>(pkObject);
    if (!pkAV) return;
    for (float fTime : {0.0f, 0.25f, 1.0f, 5.5f}) pkAV->UpdateSubtree(fTime);
    pkAV->RefreshPropertyState();
    pkAV->RefreshEffectState();
    NiRef<NiCamera> spCamera = new NiCamera;
    spCamera->SetRenderer(pkRender);
    spCamera->UpdateSubtree(0.0f);
    if (spCamera->SetScene(pkAV)) spCamera->DrawScene();
    if (NiCamera* pkCamera = NiCastTo<NiCamera>(pkAV)) {
        pkCamera->SetRenderer(pkRender);
        pkCamera->DrawScene();
        pkCamera->SetRenderer(nullptr);
    }
    pkRender->ClearLog();
}

// The sound system holds every source made until it is removed, as the game's sound manager
// does when it lets go of a sound; each input starts with none.
void RemoveSoundSources() {
    NiSoundSystem* pkSystem = NiSoundSystem::GetSoundSystem();
    std::size_t uiIterator = 0;
    while (NiSource* pkSource = pkSystem->GetFirstSource(uiIterator)) pkSystem->RemoveSource(pkSource);
}

}  // namespace

namespace {
void UseInput(const uint8_t* pucData, std::size_t uiSize);
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Loads of damaged files talk a lot; the fuzzer's own output is what matters.
    KartSetDebugOutputSink([](const char*) {});
    KartSetMessageBoxPresenter([](const char*, const char*, UINT) { return IDOK; });
    NiRegisterAllEngineClasses();
    NiRegisterSoundClasses();
    NiStream::SetFileSource(&ServeFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, std::size_t uiSize) {
    UseInput(pucData, uiSize);
    RemoveSoundSources();
    return 0;
}

namespace {

void UseInput(const uint8_t* pucData, std::size_t uiSize) {
    g_kFiles = nif_fuzz::SplitInput(pucData, uiSize);
    std::vector<NiRef<NiObject>> kLoaded;
    {
        NiStream kReader;
        if (!kReader.LoadFile(nif_fuzz::FILE_NAMES[0])) {
            // A failed load always says why.
            if (NiStreamErrorCode == NI_STREAM_OK) __builtin_trap();
            return;
        }
        for (uint32_t i = 0; i < kReader.GetTopLevelCount(); ++i) {
            kLoaded.emplace_back(kReader.TopLevelObject(i));
        }
    }

    NiRef<NiRecordingRender> spRender = new NiRecordingRender;
    for (const NiRef<NiObject>& rspObject : kLoaded) SwitchSequences(rspObject, true);
    for (const NiRef<NiObject>& rspObject : kLoaded) {
        UpdateAndDraw(rspObject, spRender);
        NiRef<NiObject> spCopy = rspObject->MakeCopy();
        if (!spCopy) continue;
        // Equality answers the same both ways.
        if (spCopy->IsEqualTo(rspObject) != rspObject->IsEqualTo(spCopy)) __builtin_trap();
        UpdateAndDraw(spCopy, spRender);
    }
    for (const NiRef<NiObject>& rspObject : kLoaded) SwitchSequences(rspObject, false);

    NiStream kWriter;
    for (const NiRef<NiObject>& rspObject : kLoaded) kWriter.AddTopLevelObject(rspObject);
    std::vector<uint8_t> kBytes;
    if (kWriter.SaveToMemory(kBytes)) {
        NiStream kAgain;
        kAgain.LoadFromMemory(kBytes.data(), kBytes.size());
    }
    g_kFiles.clear();
}

}  // namespace
