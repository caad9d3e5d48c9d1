// Fuzz target: arbitrary bytes loaded as a scene file with every engine class registered.
// A load either succeeds or fails with an error code and text; it must never read outside
// its input, leak what it read, or leave the objects it made in a broken state. Loaded
// objects are also written back, so the writers see whatever the readers accepted.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/animation/NiEngineRegistration.h"
#include "engine/core/NiStream.h"
#include "engine/sound/NiSoundRegistration.h"
#include "engine/sound/NiSoundSystem.h"
#include "engine/sound/NiSource.h"
#include "platform/win32/Win32Debug.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Loads of damaged files talk a lot; the fuzzer's own output is what matters.
    KartSetDebugOutputSink([](const char*) {});
    KartSetMessageBoxPresenter([](const char*, const char*, UINT) { return IDOK; });
    NiRegisterAllEngineClasses();
    NiRegisterSoundClasses();
    return 0;
}

namespace {
// The sound system holds every source made until it is removed, as the game's sound manager
// does when it lets go of a sound; each input starts with none.
void RemoveSoundSources() {
    NiSoundSystem* pkSystem = NiSoundSystem::GetSoundSystem();
    std::size_t uiIterator = 0;
    while (NiSource* pkSource = pkSystem->GetFirstSource(uiIterator)) pkSystem->RemoveSource(pkSource);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, std::size_t uiSize) {
    {
        NiStream kReader;
        if (!kReader.LoadFromMemory(pucData, uiSize)) {
            // A failed load always says why.
            if (NiStreamErrorCode == NI_STREAM_OK) __builtin_trap();
            RemoveSoundSources();
            return 0;
        }
        NiStream kWriter;
        for (uint32_t i = 0; i < kReader.GetTopLevelCount(); ++i) {
            kWriter.AddTopLevelObject(kReader.TopLevelObject(i));
        }
        std::vector<uint8_t> kBytes;
        kWriter.SaveToMemory(kBytes);
    }
    RemoveSoundSources();
    return 0;
}
