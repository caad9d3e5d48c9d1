// WAV image reader: chunk walk, PCM conversion and the IMA ADPCM decoder.
#include "platform/miles/WavImage.h"

#include <algorithm>
#include <cstring>

namespace miles {
namespace {

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
void Put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}

const int kImaSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
const int kImaIndex[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

struct ImaChannel {
    int iPredictor = 0;
    int iIndex = 0;
    int16_t Step(uint8_t nibble) {
        int step = kImaSteps[iIndex];
        int diff = step >> 3;
        if (nibble & 1) diff += step >> 2;
        if (nibble & 2) diff += step >> 1;
        if (nibble & 4) diff += step;
        if (nibble & 8) diff = -diff;
        iPredictor = std::clamp(iPredictor + diff, -32768, 32767);
        iIndex = std::clamp(iIndex + kImaIndex[nibble & 15], 0, 88);
        return int16_t(iPredictor);
    }
};

bool DecodeIma(const uint8_t* pData, const WavInfo& kInfo, std::vector<int16_t>& rOut) {
    const size_t channels = kInfo.usChannels;
    const size_t block = kInfo.usBlockAlign;
    const size_t perBlock = kInfo.usSamplesPerBlock;
    // Each block: a 4-byte header per channel, then groups of 4 bytes (8 samples) per
    // channel in turn.
    if (block < 4 * channels || perBlock < 1) return false;
    const size_t groups = (block - 4 * channels) / (4 * channels);
    if (perBlock > 1 + groups * 8) return false;
    const size_t blocks = kInfo.uiDataLength / block;
    rOut.reserve(blocks * perBlock * channels);
    std::vector<int16_t> frame(perBlock * channels);
    for (size_t b = 0; b < blocks; ++b) {
        const uint8_t* p = pData + b * block;
        ImaChannel state[2];
        for (size_t c = 0; c < channels; ++c) {
            state[c].iPredictor = int16_t(Le16(p + 4 * c));
            state[c].iIndex = p[4 * c + 2];
            if (state[c].iIndex > 88) return false;
            frame[c] = int16_t(state[c].iPredictor);
        }
        const uint8_t* q = p + 4 * channels;
        for (size_t g = 0; g < groups; ++g) {
            for (size_t c = 0; c < channels; ++c) {
                for (size_t k = 0; k < 8; ++k) {
                    uint8_t byte = q[(g * channels + c) * 4 + k / 2];
                    uint8_t nibble = (k & 1) ? byte >> 4 : byte & 15;
                    size_t s = 1 + g * 8 + k;
                    int16_t v = state[c].Step(nibble);
                    if (s < perBlock) frame[s * channels + c] = v;
                }
            }
        }
        rOut.insert(rOut.end(), frame.begin(), frame.end());
    }
    return true;
}

}  // namespace

size_t RiffImageSize(const uint8_t* pImage) {
    if (!pImage || std::memcmp(pImage, "RIFF", 4) != 0 || std::memcmp(pImage + 8, "WAVE", 4) != 0)
        return 0;
    return size_t(Le32(pImage + 4)) + 8;
}

bool ParseWav(const uint8_t* pImage, size_t uiSize, WavInfo& rInfo) {
    rInfo = WavInfo{};
    if (!pImage || uiSize < 12 || std::memcmp(pImage, "RIFF", 4) != 0 ||
        std::memcmp(pImage + 8, "WAVE", 4) != 0)
        return false;
    bool bFormat = false, bData = false;
    size_t pos = 12;
    while (pos + 8 <= uiSize && !(bFormat && bData)) {
        const uint8_t* chunk = pImage + pos;
        const size_t length = Le32(chunk + 4);
        const size_t body = pos + 8;
        const size_t available = uiSize - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16 || length > available) return false;
            rInfo.usFormat = Le16(chunk + 8);
            rInfo.usChannels = Le16(chunk + 10);
            rInfo.uiRate = Le32(chunk + 12);
            rInfo.usBlockAlign = Le16(chunk + 20);
            rInfo.usBits = Le16(chunk + 22);
            if (rInfo.usFormat == WAVE_FORMAT_IMA_ADPCM) {
                if (length < 20) return false;
                rInfo.usSamplesPerBlock = Le16(chunk + 26);
            }
            bFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!bFormat) return false;
            rInfo.uiDataOffset = body;
            rInfo.uiDataLength = std::min(length, available);
            bData = true;
        }
        if (length > available) break;
        pos = body + length + (length & 1);
    }
    if (!bFormat || !bData) return false;
    if (rInfo.usChannels < 1 || rInfo.usChannels > 2) return false;
    if (rInfo.uiRate < 1000 || rInfo.uiRate > 192000) return false;
    if (rInfo.usFormat == WAVE_FORMAT_PCM) {
        if (rInfo.usBits != 8 && rInfo.usBits != 16) return false;
        rInfo.usBlockAlign = uint16_t(rInfo.usChannels * rInfo.usBits / 8);
        return true;
    }
    if (rInfo.usFormat == WAVE_FORMAT_IMA_ADPCM)
        return rInfo.usBits == 4 && rInfo.usBlockAlign >= 4 * rInfo.usChannels &&
               rInfo.usSamplesPerBlock >= 1;
    return false;
}

bool DecodeWav(const uint8_t* pImage, const WavInfo& kInfo, std::vector<int16_t>& rSamples) {
    rSamples.clear();
    const uint8_t* pData = pImage + kInfo.uiDataOffset;
    if (kInfo.usFormat == WAVE_FORMAT_IMA_ADPCM) return DecodeIma(pData, kInfo, rSamples);
    if (kInfo.usFormat != WAVE_FORMAT_PCM) return false;
    const size_t frames = kInfo.uiDataLength / kInfo.usBlockAlign;
    const size_t count = frames * kInfo.usChannels;
    rSamples.resize(count);
    if (kInfo.usBits == 8) {
        for (size_t i = 0; i < count; ++i) rSamples[i] = int16_t((int(pData[i]) - 128) << 8);
    } else {
        for (size_t i = 0; i < count; ++i) rSamples[i] = int16_t(Le16(pData + 2 * i));
    }
    return true;
}

std::vector<uint8_t> MakePcmWavImage(const int16_t* pSamples, size_t uiFrames,
                                     uint16_t usChannels, uint32_t uiRate) {
    const uint32_t dataBytes = uint32_t(uiFrames * usChannels * 2);
    std::vector<uint8_t> v;
    v.reserve(44 + dataBytes);
    v.insert(v.end(), {'R', 'I', 'F', 'F'});
    Put32(v, 36 + dataBytes);
    v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(v, 16);
    Put16(v, WAVE_FORMAT_PCM);
    Put16(v, usChannels);
    Put32(v, uiRate);
    Put32(v, uiRate * usChannels * 2);
    Put16(v, uint16_t(usChannels * 2));
    Put16(v, 16);
    v.insert(v.end(), {'d', 'a', 't', 'a'});
    Put32(v, dataBytes);
    for (size_t i = 0; i < uiFrames * usChannels; ++i) Put16(v, uint16_t(pSamples[i]));
    return v;
}

}  // namespace miles
