// The movie calls on FFmpeg: a movie is demuxed and decoded one frame at a time into a
// BGRA picture, which BinkCopyToBuffer converts into the caller's surface layout.
#include "platform/bink/bink.h"

#include "platform/win32/Win32File.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Frames larger than this are refused: a damaged header must not allocate gigabytes.
constexpr int kMaxFrameSide = 8192;
constexpr int kDefaultFrameRate = 15;
constexpr int kMaxFrameRate = 240;

thread_local std::string g_lastError;

void SetError(std::string text) { g_lastError = std::move(text); }

struct FormatCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScaleFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;

FormatPtr OpenFormat(const char* name, int* streamIndex) {
    // Game paths go through the resolver (backslashes, letter case), and the movie is
    // always opened as a local file: a name never selects another FFmpeg protocol.
    const std::string url = "file:" + KartResolvePath(name);
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, url.c_str(), nullptr, nullptr) < 0) {
        SetError(std::string("cannot open movie ") + name);
        return nullptr;
    }
    FormatPtr format(raw);
    if (avformat_find_stream_info(format.get(), nullptr) < 0) {
        SetError(std::string("no stream information in ") + name);
        return nullptr;
    }
    *streamIndex = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (*streamIndex < 0) {
        SetError(std::string("no video stream in ") + name);
        return nullptr;
    }
    return format;
}

// Counts the video packets of the stream: containers do not all store a frame count.
uint32_t CountFrames(AVFormatContext* format, int streamIndex) {
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    uint32_t count = 0;
    while (packet && av_read_frame(format, packet.get()) >= 0) {
        if (packet->stream_index == streamIndex && count < UINT32_MAX) ++count;
        av_packet_unref(packet.get());
    }
    return count;
}

}  // namespace

struct BinkDecoder {
    FormatPtr format;
    std::unique_ptr<AVCodecContext, CodecCloser> codec;
    std::unique_ptr<AVFrame, FrameFree> frame;
    std::unique_ptr<AVPacket, PacketFree> packet;
    std::unique_ptr<SwsContext, ScaleFree> scale;
    int streamIndex = -1;
    bool inputEnded = false;    // every packet has been sent (the decoder is draining)
    bool decoderEnded = false;  // the decoder has given its last frame
    uint32_t framesDecoded = 0; // frames taken from the decoder so far
    std::vector<uint8_t> picture; // the current frame as BGRA, Width * 4 bytes a row
    bool started = false;
    std::chrono::steady_clock::time_point start;

    // Takes the next frame from the decoder into `frame`; false at the end or on error.
    bool DecodeNext() {
        for (;;) {
            int got = avcodec_receive_frame(codec.get(), frame.get());
            if (got == 0) return true;
            if (got == AVERROR_EOF) {
                decoderEnded = true;
                return false;
            }
            if (got != AVERROR(EAGAIN)) {
                SetError("movie frame cannot be decoded");
                return false;
            }
            if (inputEnded) {
                decoderEnded = true;
                return false;
            }
            int read = av_read_frame(format.get(), packet.get());
            if (read < 0) {
                inputEnded = true;
                avcodec_send_packet(codec.get(), nullptr);
                continue;
            }
            if (packet->stream_index == streamIndex) {
                int sent = avcodec_send_packet(codec.get(), packet.get());
                if (sent < 0 && sent != AVERROR(EAGAIN)) {
                    // A damaged packet: drop it and go on with the next one.
                }
            }
            av_packet_unref(packet.get());
        }
    }

    bool ConvertFrame(uint32_t width, uint32_t height) {
        if (frame->width != static_cast<int>(width) || frame->height != static_cast<int>(height)) {
            SetError("movie frame size changed");
            return false;
        }
        scale.reset(sws_getCachedContext(scale.release(), frame->width, frame->height,
                                         static_cast<AVPixelFormat>(frame->format),
                                         static_cast<int>(width), static_cast<int>(height),
                                         AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr));
        if (!scale) {
            SetError("movie pixel format cannot be converted");
            return false;
        }
        uint8_t* planes[4] = {picture.data(), nullptr, nullptr, nullptr};
        int pitches[4] = {static_cast<int>(width) * 4, 0, 0, 0};
        sws_scale(scale.get(), frame->data, frame->linesize, 0, frame->height, planes, pitches);
        return true;
    }
};

void* BinkOpenDirectSound(uintptr_t) { return nullptr; }

int BinkSetSoundSystem(BINKSNDSYSOPEN, uintptr_t) { return 1; }

const char* BinkGetError() { return g_lastError.c_str(); }

HBINK BinkOpen(const char* name, uint32_t) {
    if (!name) return nullptr;
    av_log_set_level(AV_LOG_QUIET);

    // One pass to count the frames, then the movie is opened again to decode it.
    int streamIndex = -1;
    uint32_t frames = 0;
    {
        FormatPtr counting = OpenFormat(name, &streamIndex);
        if (!counting) return nullptr;
        frames = CountFrames(counting.get(), streamIndex);
    }
    if (frames == 0) {
        SetError(std::string("movie has no frames: ") + name);
        return nullptr;
    }

    auto decoder = std::make_unique<BinkDecoder>();
    decoder->format = OpenFormat(name, &decoder->streamIndex);
    if (!decoder->format) return nullptr;
    AVStream* stream = decoder->format->streams[decoder->streamIndex];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
        SetError(std::string("no decoder for the movie ") + name);
        return nullptr;
    }
    decoder->codec.reset(avcodec_alloc_context3(codec));
    if (!decoder->codec ||
        avcodec_parameters_to_context(decoder->codec.get(), stream->codecpar) < 0 ||
        avcodec_open2(decoder->codec.get(), codec, nullptr) < 0) {
        SetError(std::string("movie decoder cannot start: ") + name);
        return nullptr;
    }
    int width = decoder->codec->width;
    int height = decoder->codec->height;
    if (width <= 0 || height <= 0 || width > kMaxFrameSide || height > kMaxFrameSide) {
        SetError(std::string("movie frame size out of range: ") + name);
        return nullptr;
    }
    decoder->frame.reset(av_frame_alloc());
    decoder->packet.reset(av_packet_alloc());
    if (!decoder->frame || !decoder->packet) return nullptr;
    decoder->picture.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);

    AVRational rate = stream->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = stream->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0 || av_q2d(rate) > kMaxFrameRate) {
        rate = AVRational{kDefaultFrameRate, 1};
    }

    auto* bink = new BINK;
    bink->Width = static_cast<uint32_t>(width);
    bink->Height = static_cast<uint32_t>(height);
    bink->Frames = frames;
    bink->FrameNum = 0;
    bink->FrameRate = static_cast<uint32_t>(rate.num);
    bink->FrameRateDiv = static_cast<uint32_t>(rate.den);
    bink->decoder = decoder.release();
    return bink;
}

int BinkDoFrame(HBINK bink) {
    if (!bink || !bink->decoder) return 1;
    BinkDecoder& d = *bink->decoder;
    if (!d.started) {
        d.started = true;
        d.start = std::chrono::steady_clock::now();
    }
    // Frames are only ever decoded forwards; asking for one already passed shows the
    // current picture again.
    while (d.framesDecoded <= bink->FrameNum) {
        if (!d.DecodeNext()) {
            // Fewer frames than counted: the movie ends with the last good picture.
            bink->FrameNum = bink->Frames - 1;
            return 1;
        }
        ++d.framesDecoded;
        if (d.framesDecoded == bink->FrameNum + 1) {
            bool converted = d.ConvertFrame(bink->Width, bink->Height);
            av_frame_unref(d.frame.get());
            if (!converted) {
                bink->FrameNum = bink->Frames - 1;
                return 1;
            }
        } else {
            av_frame_unref(d.frame.get());
        }
    }
    return 0;
}

void BinkNextFrame(HBINK bink) {
    if (bink && bink->FrameNum + 1 < bink->Frames) ++bink->FrameNum;
}

int BinkWait(HBINK bink) {
    if (!bink || !bink->decoder || !bink->decoder->started) return 0;
    using namespace std::chrono;
    const double due = static_cast<double>(bink->FrameNum) * bink->FrameRateDiv /
                       static_cast<double>(bink->FrameRate);
    const double now = duration<double>(steady_clock::now() - bink->decoder->start).count();
    return now < due ? 1 : 0;
}

int BinkCopyToBuffer(HBINK bink, void* dest, int32_t destPitch, uint32_t destHeight,
                     uint32_t destX, uint32_t destY, uint32_t flags) {
    if (!bink || !bink->decoder || !dest || destPitch <= 0) return 1;
    int bytesPerPixel = 0;
    switch (static_cast<int32_t>(flags & BINKSURFACEMASK)) {
    case BINKSURFACE24: bytesPerPixel = 3; break;
    case BINKSURFACE32: bytesPerPixel = 4; break;
    case BINKSURFACE555:
    case BINKSURFACE565: bytesPerPixel = 2; break;
    default: return 1;
    }
    const uint32_t destWidth = static_cast<uint32_t>(destPitch) / bytesPerPixel;
    if (destWidth == 0) return 1;
    if (destX >= destWidth || destY >= destHeight) return 0;  // nothing of it is visible
    const uint32_t width = std::min(bink->Width, destWidth - destX);
    const uint32_t height = std::min(bink->Height, destHeight - destY);
    const uint32_t layout = flags & BINKSURFACEMASK;
    const uint8_t* source = bink->decoder->picture.data();
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* in = source + static_cast<size_t>(y) * bink->Width * 4;
        uint8_t* out = static_cast<uint8_t*>(dest) +
                       static_cast<size_t>(destY + y) * static_cast<size_t>(destPitch) +
                       static_cast<size_t>(destX) * bytesPerPixel;
        for (uint32_t x = 0; x < width; ++x, in += 4) {
            const uint8_t b = in[0], g = in[1], r = in[2];
            switch (layout) {
            case BINKSURFACE32:
                out[0] = b; out[1] = g; out[2] = r; out[3] = 0xFF;
                out += 4;
                break;
            case BINKSURFACE24:
                out[0] = b; out[1] = g; out[2] = r;
                out += 3;
                break;
            default: {
                const uint16_t pixel =
                    layout == BINKSURFACE565
                        ? static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3))
                        : static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
                std::memcpy(out, &pixel, 2);
                out += 2;
                break;
            }
            }
        }
    }
    return 0;
}

void BinkClose(HBINK bink) {
    if (!bink) return;
    delete bink->decoder;
    delete bink;
}
