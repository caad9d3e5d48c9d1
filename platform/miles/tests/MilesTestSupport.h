// Helpers of the sound-layer tests: generated WAV images and files, the loopback output,
// and loudness per channel of a rendered block.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/miles/MilesLayer.h"
#include "platform/miles/WavImage.h"
#include "platform/miles/mss.h"

namespace miles_test {

// A sine tone as a 16-bit PCM WAV image.
inline std::vector<uint8_t> SineWav(double dSeconds, uint32_t uiRate = 22050, int iChannels = 1,
                                    double dHz = 440.0, double dAmplitude = 0.5) {
    const size_t frames = size_t(dSeconds * uiRate);
    std::vector<int16_t> kSamples(frames * iChannels);
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < iChannels; ++c)
            kSamples[i * iChannels + c] =
                int16_t(dAmplitude * 32767.0 * std::sin(2.0 * M_PI * dHz * double(i) / uiRate));
    return miles::MakePcmWavImage(kSamples.data(), frames, uint16_t(iChannels), uiRate);
}

inline bool WriteFile(const std::string& kPath, const std::vector<uint8_t>& kBytes) {
    std::FILE* f = std::fopen(kPath.c_str(), "wb");
    if (!f) return false;
    const bool bOk = std::fwrite(kBytes.data(), 1, kBytes.size(), f) == kBytes.size();
    return std::fclose(f) == 0 && bOk;
}

struct Loudness {
    double dLeft = 0.0;
    double dRight = 0.0;
};

// Renders iFrames of the loopback mix and answers the RMS of each channel (0..1).
inline Loudness Render(int iFrames) {
    std::vector<int16_t> kOut(size_t(iFrames) * 2);
    miles::RenderLoopback(kOut.data(), iFrames);
    double l = 0, r = 0;
    for (int i = 0; i < iFrames; ++i) {
        l += double(kOut[2 * i]) * kOut[2 * i];
        r += double(kOut[2 * i + 1]) * kOut[2 * i + 1];
    }
    return {std::sqrt(l / iFrames) / 32768.0, std::sqrt(r / iFrames) / 32768.0};
}

// Starts the layer on the loopback output and opens provider 1 (the default one).
inline bool StartLoopback() {
    miles::SetOutput(miles::Output::Loopback);
    AIL_startup();
    return AIL_quick_startup(1, 0, 44100, 16, 2) != 0;
}

}  // namespace miles_test
