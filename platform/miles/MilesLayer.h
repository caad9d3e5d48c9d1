// Controls of the sound layer that the AIL calls do not offer: the output (an audio device
// or OpenAL Soft's loopback device, which renders into memory for tests), rendering the
// loopback mix, the number of 3D voices a provider grants, and a synchronous stream refill.
#pragma once

#include <cstdint>

namespace miles {

enum class Output {
    Device,    // the default audio device (none: AIL_quick_startup answers 0)
    Loopback,  // rendered on request by RenderLoopback, 44100 Hz, 16-bit stereo
};

// Takes effect at the next AIL_quick_startup.
void SetOutput(Output eOutput);
// Renders iFrames stereo frames of the loopback mix into pOut (2 × iFrames samples).
// False when the loopback device is not the running output.
bool RenderLoopback(int16_t* pOut, int iFrames);
// 3D sample handles each provider grants at once (default 64); further allocations answer
// null, as a provider out of voices does.
void SetVoiceLimit(int iVoices);
// Refills every playing stream now (the streaming thread does this every few milliseconds).
void PumpStreams();
// Images freed (AIL_mem_free_lock) while a 3D sample still played from them, since the
// program started: the callers' shut-down order must keep this at 0.
int GetImagesFreedInUse();
// Live 3D sample handles of every provider.
int GetLiveSampleCount();

}  // namespace miles
