// Writes the starting corpus of sound_file_fuzz: short PCM images (8 and 16 bits, mono and
// stereo) and an IMA ADPCM image, into the folder given.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/miles/WavImage.h"

namespace {
void Write(const std::string& kPath, const std::vector<uint8_t>& kBytes) {
    if (std::FILE* f = std::fopen(kPath.c_str(), "wb")) {
        std::fwrite(kBytes.data(), 1, kBytes.size(), f);
        std::fclose(f);
    }
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    const std::string kFolder = argv[1];
    for (int iChannels : {1, 2}) {
        std::vector<int16_t> k(200 * iChannels);
        for (size_t i = 0; i < k.size(); ++i) k[i] = int16_t(8000 * std::sin(double(i) * 0.2));
        Write(kFolder + "/pcm16_" + std::to_string(iChannels) + ".wav",
              miles::MakePcmWavImage(k.data(), 200, uint16_t(iChannels), 22050));
    }
    std::vector<uint8_t> kPcm8 = {'R', 'I', 'F', 'F', 44, 0, 0, 0, 'W', 'A', 'V', 'E',
                                  'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0, 0x11, 0x2B, 0, 0,
                                  0x11, 0x2B, 0, 0, 1, 0, 8, 0, 'd', 'a', 't', 'a', 8, 0, 0, 0,
                                  0, 64, 128, 192, 255, 192, 128, 64};
    Write(kFolder + "/pcm8.wav", kPcm8);
    std::vector<uint8_t> kIma = {'R', 'I', 'F', 'F', 52, 0, 0, 0, 'W', 'A', 'V', 'E',
                                 'f', 'm', 't', ' ', 20, 0, 0, 0, 0x11, 0, 1, 0, 0x22, 0x56, 0, 0,
                                 0, 0, 0, 0, 12, 0, 4, 0, 2, 0, 17, 0,
                                 'd', 'a', 't', 'a', 12, 0, 0, 0,
                                 0, 0, 0, 0, 0x44, 0x17, 0x93, 0x0F, 0x88, 0x21, 0x70, 0x34};
    Write(kFolder + "/ima.wav", kIma);
    return 0;
}
