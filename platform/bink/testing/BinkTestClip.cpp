// Lossless clip writer: FFV1 video in a Matroska container.
#include "platform/bink/testing/BinkTestClip.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace bink_testing {
namespace {

struct Cleanup {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scale = nullptr;
    ~Cleanup() {
        sws_freeContext(scale);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (format) {
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
};

bool Fail(std::string* error, const char* text) {
    if (error) *error = text;
    return false;
}

// Sends one frame (or null to drain) and writes every packet the encoder gives back.
bool Encode(Cleanup& c, AVStream* stream, AVFrame* frame) {
    if (avcodec_send_frame(c.codec, frame) < 0) return false;
    for (;;) {
        int got = avcodec_receive_packet(c.codec, c.packet);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
        if (got < 0) return false;
        av_packet_rescale_ts(c.packet, c.codec->time_base, stream->time_base);
        c.packet->stream_index = stream->index;
        if (av_interleaved_write_frame(c.format, c.packet) < 0) return false;
    }
}

}  // namespace

bool WriteSolidColourClip(const std::string& path, int width, int height,
                          const std::vector<uint32_t>& frameColours, int framesPerSecond,
                          std::string* error) {
    if (width <= 0 || height <= 0 || framesPerSecond <= 0 || frameColours.empty()) {
        return Fail(error, "bad clip parameters");
    }
    Cleanup c;
    if (avformat_alloc_output_context2(&c.format, nullptr, "matroska", path.c_str()) < 0) {
        return Fail(error, "no matroska muxer");
    }
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_FFV1);
    if (!codec) return Fail(error, "no FFV1 encoder");
    AVStream* stream = avformat_new_stream(c.format, nullptr);
    c.codec = avcodec_alloc_context3(codec);
    if (!stream || !c.codec) return Fail(error, "out of memory");
    c.codec->width = width;
    c.codec->height = height;
    c.codec->pix_fmt = AV_PIX_FMT_BGR0;
    c.codec->time_base = AVRational{1, framesPerSecond};
    c.codec->framerate = AVRational{framesPerSecond, 1};
    if (c.format->oformat->flags & AVFMT_GLOBALHEADER) {
        c.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if (avcodec_open2(c.codec, codec, nullptr) < 0) return Fail(error, "encoder cannot start");
    if (avcodec_parameters_from_context(stream->codecpar, c.codec) < 0) {
        return Fail(error, "stream parameters");
    }
    stream->time_base = c.codec->time_base;
    stream->avg_frame_rate = c.codec->framerate;
    if (avio_open(&c.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
        return Fail(error, "cannot create the clip file");
    }
    if (avformat_write_header(c.format, nullptr) < 0) return Fail(error, "header not written");

    c.frame = av_frame_alloc();
    c.packet = av_packet_alloc();
    if (!c.frame || !c.packet) return Fail(error, "out of memory");
    c.frame->format = AV_PIX_FMT_BGR0;
    c.frame->width = width;
    c.frame->height = height;
    if (av_frame_get_buffer(c.frame, 0) < 0) return Fail(error, "out of memory");

    for (size_t i = 0; i < frameColours.size(); ++i) {
        if (av_frame_make_writable(c.frame) < 0) return Fail(error, "frame not writable");
        const uint32_t colour = frameColours[i];
        for (int y = 0; y < height; ++y) {
            uint8_t* row = c.frame->data[0] + static_cast<ptrdiff_t>(y) * c.frame->linesize[0];
            for (int x = 0; x < width; ++x) {
                row[x * 4 + 0] = static_cast<uint8_t>(colour);
                row[x * 4 + 1] = static_cast<uint8_t>(colour >> 8);
                row[x * 4 + 2] = static_cast<uint8_t>(colour >> 16);
                row[x * 4 + 3] = 0;
            }
        }
        c.frame->pts = static_cast<int64_t>(i);
        if (!Encode(c, stream, c.frame)) return Fail(error, "frame not encoded");
    }
    if (!Encode(c, stream, nullptr)) return Fail(error, "encoder not drained");
    if (av_write_trailer(c.format) < 0) return Fail(error, "trailer not written");
    return true;
}

}  // namespace bink_testing
