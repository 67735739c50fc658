#pragma once

// Owning handles of FFmpeg's objects, FFmpeg's error codes as text, and the one switch that keeps
// FFmpeg's own messages (which may name files) out of the log. Header-only: include it only from
// sources of a library that links FFmpeg (the *_ffmpeg libraries and their modules).

#include <QString>

#include <memory>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace tulvo::ffmpeg {

// A demuxer's context, opened with avformat_open_input.
struct InputClose {
    void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
// A muxer's context, made with avformat_alloc_output_context2; its I/O context is not its own.
struct OutputFree {
    void operator()(AVFormatContext* format) const { avformat_free_context(format); }
};
// An I/O context made with avio_alloc_context, with its buffer.
struct IOContextFree {
    void operator()(AVIOContext* io) const
    {
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};
struct CodecFree {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct FifoFree {
    void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};
struct ResamplerFree {
    void operator()(SwrContext* resampler) const { swr_free(&resampler); }
};
struct ScalerFree {
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};

using InputPtr = std::unique_ptr<AVFormatContext, InputClose>;
using OutputPtr = std::unique_ptr<AVFormatContext, OutputFree>;
using IOContextPtr = std::unique_ptr<AVIOContext, IOContextFree>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using FifoPtr = std::unique_ptr<AVAudioFifo, FifoFree>;
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerFree>;
using ScalerPtr = std::unique_ptr<SwsContext, ScalerFree>;

// FFmpeg's text of the error `code` (an AVERROR value).
inline QString errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// FFmpeg's messages may name the files it reads and writes: nothing of them goes to the logs.
inline void silenceFFmpegOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

} // namespace tulvo::ffmpeg
