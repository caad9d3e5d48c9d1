// Tests of the WAV image reader: header checks, PCM conversion, the IMA ADPCM decoder and
// the file-type answer.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/miles/tests/MilesTestSupport.h"

namespace {

std::vector<uint8_t> ImaImage(const std::vector<uint8_t>& kBlock, uint16_t usSamplesPerBlock) {
    std::vector<uint8_t> v = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E',
                              'f', 'm', 't', ' ', 20, 0, 0, 0,
                              0x11, 0, 1, 0, 0x22, 0x56, 0, 0,  // IMA ADPCM, mono, 22050 Hz
                              0, 0, 0, 0, uint8_t(kBlock.size()), 0, 4, 0,
                              2, 0, uint8_t(usSamplesPerBlock), uint8_t(usSamplesPerBlock >> 8),
                              'd', 'a', 't', 'a', uint8_t(kBlock.size()), 0, 0, 0};
    v.insert(v.end(), kBlock.begin(), kBlock.end());
    uint32_t riff = uint32_t(v.size() - 8);
    std::memcpy(&v[4], &riff, 4);
    return v;
}

TEST(WavImage, PcmRoundTripsThroughTheWriter) {
    const int16_t kSamples[6] = {0, 1000, -1000, 32767, -32768, 5};
    std::vector<uint8_t> kImage = miles::MakePcmWavImage(kSamples, 3, 2, 11025);
    miles::WavInfo kInfo;
    ASSERT_TRUE(miles::ParseWav(kImage.data(), kImage.size(), kInfo));
    EXPECT_EQ(kInfo.usChannels, 2);
    EXPECT_EQ(kInfo.uiRate, 11025u);
    std::vector<int16_t> kOut;
    ASSERT_TRUE(miles::DecodeWav(kImage.data(), kInfo, kOut));
    EXPECT_EQ(kOut, std::vector<int16_t>(kSamples, kSamples + 6));
    EXPECT_EQ(AIL_file_type(kImage.data(), U32(kImage.size())), AILFILETYPE_PCM_WAV);
}

TEST(WavImage, ImaBlockDecodesStepByStep) {
    // Header: predictor 0, index 0; nibbles of value 4 add step + step/8 and raise the index
    // by 2: steps 7, 9, 11 give 7, 17, 29.
    std::vector<uint8_t> kBlock = {0, 0, 0, 0, 0x44, 0x44, 0x44, 0x44};
    std::vector<uint8_t> kImage = ImaImage(kBlock, 9);
    EXPECT_EQ(AIL_file_type(kImage.data(), U32(kImage.size())), AILFILETYPE_ADPCM_WAV);
    miles::WavInfo kInfo;
    ASSERT_TRUE(miles::ParseWav(kImage.data(), kImage.size(), kInfo));
    std::vector<int16_t> kOut;
    ASSERT_TRUE(miles::DecodeWav(kImage.data(), kInfo, kOut));
    ASSERT_EQ(kOut.size(), 9u);
    EXPECT_EQ(kOut[0], 0);
    EXPECT_EQ(kOut[1], 7);
    EXPECT_EQ(kOut[2], 17);
    EXPECT_EQ(kOut[3], 29);
    // More samples per block than the block holds is refused.
    std::vector<uint8_t> kBad = ImaImage(kBlock, 10);
    ASSERT_TRUE(miles::ParseWav(kBad.data(), kBad.size(), kInfo));
    EXPECT_FALSE(miles::DecodeWav(kBad.data(), kInfo, kOut));
}

TEST(WavImage, DamagedHeadersAreRefused) {
    const std::vector<uint8_t> kGood = miles_test::SineWav(0.01);
    struct Case {
        const char* pcWhat;
        size_t uiOffset;
        uint8_t ucValue;
    } cases[] = {
        {"not RIFF", 0, 'X'},         {"not WAVE", 8, 'X'},
        {"fmt length 0", 16, 0},      {"format 3", 20, 3},
        {"no channels", 22, 0},       {"three channels", 22, 3},
        {"rate below 1000", 25, 0},   {"12 bits", 34, 12},
        {"no data chunk", 36, 'x'},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> k = kGood;
        if (c.uiOffset == 25) k[24] = 0;
        k[c.uiOffset] = c.ucValue;
        miles::WavInfo kInfo;
        EXPECT_FALSE(miles::ParseWav(k.data(), k.size(), kInfo)) << c.pcWhat;
    }
    // Every truncation before the data is refused; a short data chunk is clipped.
    for (size_t n = 0; n < 44; ++n) {
        miles::WavInfo kInfo;
        EXPECT_FALSE(miles::ParseWav(kGood.data(), n, kInfo)) << n;
    }
    miles::WavInfo kInfo;
    ASSERT_TRUE(miles::ParseWav(kGood.data(), 50, kInfo));
    EXPECT_EQ(kInfo.uiDataLength, 6u);
}

}  // namespace
