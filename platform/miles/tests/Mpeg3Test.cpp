// Compressed samples: an MPEG layer 3 stream made here with FFmpeg's encoder is typed,
// decoded to a PCM WAV image and played.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "platform/miles/tests/MilesTestSupport.h"

namespace {

// A mono sine tone as raw MPEG layer 3 frames (no container), or empty without an encoder.
std::vector<uint8_t> EncodeMp3(double dSeconds, int iRate) {
    std::vector<uint8_t> kOut;
    const AVCodec* pCodec = avcodec_find_encoder(AV_CODEC_ID_MP3);
    if (!pCodec) return kOut;
    AVCodecContext* c = avcodec_alloc_context3(pCodec);
    c->sample_rate = iRate;
    c->sample_fmt = AV_SAMPLE_FMT_S16P;
    c->bit_rate = 64000;
    av_channel_layout_default(&c->ch_layout, 1);
    if (avcodec_open2(c, pCodec, nullptr) < 0) {
        avcodec_free_context(&c);
        return kOut;
    }
    AVFrame* f = av_frame_alloc();
    AVPacket* p = av_packet_alloc();
    const int iTotal = int(dSeconds * iRate);
    auto Drain = [&] {
        while (avcodec_receive_packet(c, p) == 0) {
            kOut.insert(kOut.end(), p->data, p->data + p->size);
            av_packet_unref(p);
        }
    };
    for (int iDone = 0; iDone < iTotal; iDone += c->frame_size) {
        f->nb_samples = c->frame_size;
        f->format = c->sample_fmt;
        av_channel_layout_copy(&f->ch_layout, &c->ch_layout);
        av_frame_get_buffer(f, 0);
        auto* s = reinterpret_cast<int16_t*>(f->data[0]);
        for (int i = 0; i < c->frame_size; ++i)
            s[i] = int16_t(12000 * std::sin(2.0 * M_PI * 440.0 * (iDone + i) / iRate));
        avcodec_send_frame(c, f);
        av_frame_unref(f);
        Drain();
    }
    avcodec_send_frame(c, nullptr);
    Drain();
    av_packet_free(&p);
    av_frame_free(&f);
    avcodec_free_context(&c);
    return kOut;
}

TEST(Mpeg3, EncodedToneIsTypedDecodedAndPlayed) {
    const std::vector<uint8_t> kMp3 = EncodeMp3(0.5, 44100);
    if (kMp3.empty()) GTEST_SKIP() << "FFmpeg has no MPEG layer 3 encoder here";
    EXPECT_EQ(AIL_file_type(kMp3.data(), U32(kMp3.size())), AILFILETYPE_MPEG_L3_AUDIO);
    void* pvWav = nullptr;
    U32 uiWav = 0;
    ASSERT_NE(AIL_decompress_ASI(kMp3.data(), U32(kMp3.size()), "tone.mp3", &pvWav, &uiWav, nullptr), 0);
    EXPECT_EQ(AIL_file_type(pvWav, uiWav), AILFILETYPE_PCM_WAV);
    AILSOUNDINFO kInfo;
    ASSERT_NE(AIL_WAV_info(pvWav, &kInfo), 0);
    EXPECT_EQ(kInfo.rate, 44100u);
    EXPECT_EQ(kInfo.channels, 1);
    // The encoder's delay and padding add a frame or two at most.
    EXPECT_NEAR(double(kInfo.samples) / 44100.0, 0.5, 0.06);

    ASSERT_TRUE(miles_test::StartLoopback());
    ASSERT_EQ(AIL_open_3D_provider(1), 0);
    H3DSAMPLE h = AIL_allocate_3D_sample_handle(1);
    ASSERT_NE(AIL_set_3D_sample_file(h, pvWav), 0);
    AIL_start_3D_sample(h);
    miles_test::Render(2048);
    EXPECT_GT(miles_test::Render(4096).dLeft, 0.05);
    AIL_release_3D_sample_handle(h);
    AIL_shutdown();
    AIL_mem_free_lock(pvWav);

    // Damaged data: a truncated stream still decodes what it holds; noise does not.
    const U32 uiHalf = U32(kMp3.size() / 2);
    ASSERT_NE(AIL_decompress_ASI(kMp3.data(), uiHalf, "half.mp3", &pvWav, &uiWav, nullptr), 0);
    ASSERT_NE(AIL_WAV_info(pvWav, &kInfo), 0);
    EXPECT_NEAR(double(kInfo.samples) / 44100.0, 0.25, 0.06);
    AIL_mem_free_lock(pvWav);
    const std::vector<uint8_t> kNoise(4000, 0x5A);
    EXPECT_EQ(AIL_decompress_ASI(kNoise.data(), U32(kNoise.size()), "x.mp3", &pvWav, &uiWav, nullptr), 0);
}


}  // namespace
