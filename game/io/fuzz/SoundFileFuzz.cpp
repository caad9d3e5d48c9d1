// libFuzzer target of the sound file readers: the bytes are read as a WAV image, as a raw
// sample file (typed, ADPCM decoded) and as a scrambled ".dat" sample of the game; whatever
// loads is played on the loopback output and mixed.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "game/io/SampleData.h"
#include "game/io/SampleScramble.h"
#include "platform/miles/MilesLayer.h"
#include "platform/miles/WavImage.h"
#include "platform/miles/mss.h"
#include "platform/win32/testing/ProcessScratchFolder.h"

namespace {

bool StartLayer() {
    miles::SetOutput(miles::Output::Loopback);
    AIL_startup();
    return AIL_quick_startup(1, 0, 44100, 16, 2) && AIL_open_3D_provider(1) == 0;
}

std::string TempPath(const char* pcName) {
    return (win32_testing::ProcessScratchFolder("sound_fuzz") / pcName).string();
}

bool WriteFile(const std::string& kPath, const uint8_t* pData, size_t uiSize) {
    std::FILE* f = std::fopen(kPath.c_str(), "wb");
    if (!f) return false;
    const bool bOk = std::fwrite(pData, 1, uiSize, f) == uiSize;
    return std::fclose(f) == 0 && bOk;
}

// Plays an image as a quick sample and as a 3D sample and mixes a few frames.
void PlayImage(const void* pvImage, uint32_t uiSize) {
    int16_t aiOut[2 * 64];
    if (HAUDIO h = AIL_quick_load_mem(pvImage, uiSize)) {
        AIL_quick_play(h, 1);
        miles::RenderLoopback(aiOut, 64);
        AIL_quick_unload(h);
    }
    if (H3DSAMPLE h = AIL_allocate_3D_sample_handle(1)) {
        if (AIL_set_3D_sample_file(h, pvImage)) {
            AIL_start_3D_sample(h);
            miles::RenderLoopback(aiOut, 64);
        }
        AIL_release_3D_sample_handle(h);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uiSize) {
    static const bool s_bStarted = StartLayer();
    static const std::string s_kRaw = TempPath("raw.wav");
    static const std::string s_kDat = TempPath("sample.dat");

    // The WAV reader on the bytes as they are.
    miles::WavInfo kInfo;
    if (miles::ParseWav(pData, uiSize, kInfo)) {
        std::vector<int16_t> kSamples;
        if (miles::DecodeWav(pData, kInfo, kSamples) && !kSamples.empty()) {
            std::vector<uint8_t> kImage = miles::MakePcmWavImage(
                kSamples.data(), kSamples.size() / kInfo.usChannels, kInfo.usChannels, kInfo.uiRate);
            if (s_bStarted) PlayImage(kImage.data(), uint32_t(kImage.size()));
        }
    }

    // A sample file read by the layer: typed, ADPCM decoded.
    if (WriteFile(s_kRaw, pData, uiSize)) {
        const S32 iSize = AIL_file_size(s_kRaw.c_str());
        if (void* pvImage = AIL_file_read(s_kRaw.c_str(), nullptr)) {
            if (AIL_file_type(pvImage, U32(iSize)) == AILFILETYPE_ADPCM_WAV) {
                AILSOUNDINFO kSound;
                void* pvDecoded = nullptr;
                U32 uiDecoded = 0;
                if (AIL_WAV_info(pvImage, &kSound) &&
                    AIL_decompress_ADPCM(&kSound, &pvDecoded, &uiDecoded)) {
                    if (s_bStarted) PlayImage(pvDecoded, uiDecoded);
                    AIL_mem_free_lock(pvDecoded);
                }
            }
            AIL_mem_free_lock(pvImage);
        }
    }

    // The game's ".dat" sample: the bytes scrambled as the data tools store them.
    std::vector<uint8_t> kScrambled(pData, pData + uiSize);
    ScrambleSampleImage(kScrambled.data(), kScrambled.size());
    if (WriteFile(s_kDat, kScrambled.data(), kScrambled.size())) {
        SampleData kSample(s_kDat.c_str(), true);
        if (const void* pvImage = kSample.GetImage())
            if (s_bStarted) PlayImage(pvImage, kSample.GetSize());
    }
    return 0;
}
