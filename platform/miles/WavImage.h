// Reading WAV file images in memory: the header chunks, PCM sample data and IMA ADPCM
// blocks decoded to 16-bit PCM. Every length and count is checked against the image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace miles {

constexpr uint16_t WAVE_FORMAT_PCM = 1;
constexpr uint16_t WAVE_FORMAT_IMA_ADPCM = 0x11;

struct WavInfo {
    uint16_t usFormat = 0;
    uint16_t usChannels = 0;
    uint32_t uiRate = 0;
    uint16_t usBlockAlign = 0;
    uint16_t usBits = 0;
    uint16_t usSamplesPerBlock = 0;  // IMA ADPCM only
    size_t uiDataOffset = 0;         // of the "data" chunk's bytes within the image
    size_t uiDataLength = 0;         // clipped to the image
};

// Parses the RIFF/WAVE header of an image of uiSize bytes. False for anything that is not a
// WAV image with a readable "fmt " chunk and a "data" chunk, or whose values cannot be
// played: channels 1-2, rate 1000-192000, PCM of 8 or 16 bits, IMA ADPCM of 4 bits.
bool ParseWav(const uint8_t* pImage, size_t uiSize, WavInfo& rInfo);

// The total image size a RIFF header announces (8 + its length field), or 0 when the first
// 12 bytes are not a RIFF/WAVE header. Used for images handed over without a size.
size_t RiffImageSize(const uint8_t* pImage);

// Decodes the sample data to interleaved signed 16-bit samples (PCM 8/16 bits or IMA
// ADPCM). False when the data is not decodable; a partial last frame or block is dropped.
bool DecodeWav(const uint8_t* pImage, const WavInfo& kInfo, std::vector<int16_t>& rSamples);

// A whole PCM WAV image (44-byte header, 16 bits) holding the given samples.
std::vector<uint8_t> MakePcmWavImage(const int16_t* pSamples, size_t uiFrames,
                                     uint16_t usChannels, uint32_t uiRate);

}  // namespace miles
