// AudioDecoder on FFmpeg: demuxer, decoder and resampler to packed 16-bit samples.
#include "platform/miles/AudioDecoder.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace miles {

struct AudioDecoder::Impl {
    AVFormatContext* pFormat = nullptr;
    AVIOContext* pIo = nullptr;
    AVCodecContext* pCodec = nullptr;
    SwrContext* pSwr = nullptr;
    AVPacket* pPacket = nullptr;
    AVFrame* pFrame = nullptr;
    int iStream = -1;
    bool bInputEnded = false;
    bool bDecoderDrained = false;
    // Memory input.
    const uint8_t* pMem = nullptr;
    size_t uiMemSize = 0;
    size_t uiMemPos = 0;
    // Decoded samples not yet handed out.
    std::vector<int16_t> kPending;
    size_t uiPendingPos = 0;

    ~Impl() {
        swr_free(&pSwr);
        av_frame_free(&pFrame);
        av_packet_free(&pPacket);
        avcodec_free_context(&pCodec);
        avformat_close_input(&pFormat);
        if (pIo) {
            av_freep(&pIo->buffer);
            avio_context_free(&pIo);
        }
    }

    static int ReadPacket(void* opaque, uint8_t* buf, int size) {
        Impl* p = static_cast<Impl*>(opaque);
        size_t left = p->uiMemSize - p->uiMemPos;
        if (left == 0) return AVERROR_EOF;
        size_t n = std::min(left, size_t(size));
        std::memcpy(buf, p->pMem + p->uiMemPos, n);
        p->uiMemPos += n;
        return int(n);
    }
    static int64_t Seek(void* opaque, int64_t offset, int whence) {
        Impl* p = static_cast<Impl*>(opaque);
        if (whence == AVSEEK_SIZE) return int64_t(p->uiMemSize);
        int64_t base = whence == SEEK_CUR ? int64_t(p->uiMemPos)
                       : whence == SEEK_END ? int64_t(p->uiMemSize)
                                            : 0;
        int64_t pos = base + offset;
        if (pos < 0 || pos > int64_t(p->uiMemSize)) return -1;
        p->uiMemPos = size_t(pos);
        return pos;
    }
};

AudioDecoder::AudioDecoder() : m_spImpl(std::make_unique<Impl>()) {}
AudioDecoder::~AudioDecoder() = default;

std::unique_ptr<AudioDecoder> AudioDecoder::OpenFile(const std::string& kPath) {
    std::unique_ptr<AudioDecoder> sp(new AudioDecoder);
    if (!sp->Open(kPath.c_str())) return nullptr;
    return sp;
}

std::unique_ptr<AudioDecoder> AudioDecoder::OpenMemory(const uint8_t* pData, size_t uiSize) {
    if (!pData || uiSize == 0) return nullptr;
    std::unique_ptr<AudioDecoder> sp(new AudioDecoder);
    Impl& k = *sp->m_spImpl;
    k.pMem = pData;
    k.uiMemSize = uiSize;
    const int kBuffer = 4096;
    uint8_t* pBuffer = static_cast<uint8_t*>(av_malloc(kBuffer));
    if (!pBuffer) return nullptr;
    k.pIo = avio_alloc_context(pBuffer, kBuffer, 0, &k, &Impl::ReadPacket, nullptr, &Impl::Seek);
    if (!k.pIo) {
        av_free(pBuffer);
        return nullptr;
    }
    k.pFormat = avformat_alloc_context();
    if (!k.pFormat) return nullptr;
    k.pFormat->pb = k.pIo;
    k.pFormat->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (!sp->Open(nullptr)) return nullptr;
    return sp;
}

bool AudioDecoder::Open(const char* pcUrl) {
    Impl& k = *m_spImpl;
    av_log_set_level(AV_LOG_QUIET);
    if (avformat_open_input(&k.pFormat, pcUrl, nullptr, nullptr) < 0) {
        k.pFormat = nullptr;  // freed by the failed open
        return false;
    }
    if (avformat_find_stream_info(k.pFormat, nullptr) < 0) return false;
    const AVCodec* pCodec = nullptr;
    k.iStream = av_find_best_stream(k.pFormat, AVMEDIA_TYPE_AUDIO, -1, -1, &pCodec, 0);
    if (k.iStream < 0 || !pCodec) return false;
    k.pCodec = avcodec_alloc_context3(pCodec);
    if (!k.pCodec) return false;
    if (avcodec_parameters_to_context(k.pCodec, k.pFormat->streams[k.iStream]->codecpar) < 0)
        return false;
    if (avcodec_open2(k.pCodec, pCodec, nullptr) < 0) return false;
    const int inChannels = k.pCodec->ch_layout.nb_channels;
    if (inChannels < 1 || k.pCodec->sample_rate < 1000 || k.pCodec->sample_rate > 192000)
        return false;
    m_iChannels = inChannels >= 2 ? 2 : 1;
    m_uiRate = uint32_t(k.pCodec->sample_rate);
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, m_iChannels);
    if (swr_alloc_set_opts2(&k.pSwr, &outLayout, AV_SAMPLE_FMT_S16, int(m_uiRate),
                            &k.pCodec->ch_layout, k.pCodec->sample_fmt, k.pCodec->sample_rate, 0,
                            nullptr) < 0 ||
        swr_init(k.pSwr) < 0)
        return false;
    k.pPacket = av_packet_alloc();
    k.pFrame = av_frame_alloc();
    return k.pPacket && k.pFrame;
}

bool AudioDecoder::DecodeMore() {
    Impl& k = *m_spImpl;
    while (!k.bDecoderDrained) {
        int r = avcodec_receive_frame(k.pCodec, k.pFrame);
        if (r == 0) {
            const int outMax = swr_get_out_samples(k.pSwr, k.pFrame->nb_samples);
            if (outMax <= 0) continue;
            std::vector<int16_t> kOut(size_t(outMax) * m_iChannels);
            uint8_t* pOut = reinterpret_cast<uint8_t*>(kOut.data());
            int n = swr_convert(k.pSwr, &pOut, outMax,
                                const_cast<const uint8_t**>(k.pFrame->extended_data),
                                k.pFrame->nb_samples);
            av_frame_unref(k.pFrame);
            if (n < 0) return false;
            if (n == 0) continue;
            k.kPending.erase(k.kPending.begin(), k.kPending.begin() + k.uiPendingPos);
            k.uiPendingPos = 0;
            k.kPending.insert(k.kPending.end(), kOut.begin(), kOut.begin() + size_t(n) * m_iChannels);
            return true;
        }
        if (r == AVERROR_EOF) {
            k.bDecoderDrained = true;
            return false;
        }
        if (r != AVERROR(EAGAIN)) return false;
        // The decoder wants input.
        if (k.bInputEnded) return false;
        for (;;) {
            int rr = av_read_frame(k.pFormat, k.pPacket);
            if (rr < 0) {
                k.bInputEnded = true;
                avcodec_send_packet(k.pCodec, nullptr);
                break;
            }
            if (k.pPacket->stream_index == k.iStream) {
                int s = avcodec_send_packet(k.pCodec, k.pPacket);
                av_packet_unref(k.pPacket);
                if (s < 0 && s != AVERROR(EAGAIN) && s != AVERROR_INVALIDDATA) return false;
                break;
            }
            av_packet_unref(k.pPacket);
        }
    }
    return false;
}

size_t AudioDecoder::Read(int16_t* pOut, size_t uiFrames) {
    Impl& k = *m_spImpl;
    size_t done = 0;
    while (done < uiFrames) {
        size_t available = (k.kPending.size() - k.uiPendingPos) / m_iChannels;
        if (available == 0) {
            if (!DecodeMore()) break;
            continue;
        }
        size_t n = std::min(available, uiFrames - done);
        std::memcpy(pOut + done * m_iChannels, k.kPending.data() + k.uiPendingPos,
                    n * m_iChannels * sizeof(int16_t));
        k.uiPendingPos += n * m_iChannels;
        done += n;
    }
    return done;
}

bool AudioDecoder::Rewind() {
    Impl& k = *m_spImpl;
    if (av_seek_frame(k.pFormat, k.iStream, 0, AVSEEK_FLAG_BACKWARD) < 0 &&
        avformat_seek_file(k.pFormat, k.iStream, INT64_MIN, 0, 0, 0) < 0)
        return false;
    avcodec_flush_buffers(k.pCodec);
    k.kPending.clear();
    k.uiPendingPos = 0;
    k.bInputEnded = false;
    k.bDecoderDrained = false;
    return true;
}

bool AudioDecoder::ReadAll(std::vector<int16_t>& rSamples) {
    rSamples.clear();
    int16_t kChunk[4096 * 2];
    for (;;) {
        size_t n = Read(kChunk, 4096);
        if (n == 0) break;
        rSamples.insert(rSamples.end(), kChunk, kChunk + n * m_iChannels);
        // A decoded image larger than ten minutes of audio is refused.
        if (rSamples.size() > size_t(m_uiRate) * 600 * m_iChannels) return false;
    }
    return !rSamples.empty();
}

}  // namespace miles
