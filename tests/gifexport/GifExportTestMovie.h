#pragma once

// Movies for the export's tests, made with FFmpeg's own encoders or with the program's movie
// writer (as a recording is written): every frame one solid colour, so a frame of the export tells
// which frame of the movie it came from, or pixels of their own.

#include "moviewriter/FFmpegMovieWriter.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace tulvo::gifexport_testing {

struct TestMovie {
    int width = 64;
    int height = 48;
    int frames = 30;
    int fps = 30;
    // MPEG-4 part 2 (what a recording's codec does to timestamps, with key frames apart) or PNG (any size).
    AVCodecID codec = AV_CODEC_ID_MPEG4;
    // The colour of frame i, packed 0x00RRGGBB.
    std::function<uint32_t(int)> colorOf = [](int i) {
        return static_cast<uint32_t>((i * 8) % 256) << 16 | 0x2080;
    };
    // When given, the colour of pixel (x, y) of frame i instead of one colour per frame.
    std::function<uint32_t(int, int, int)> pixelOf = {};

    // Writes the movie at `path` with the program's movie writer, as a recording is written (H.264,
    // tagged BT.709, `fps` frames a second); false when the writer refused.
    bool writeRecorded(const QString& path) const
    {
        // Room for every frame: the writer drops what finds its queue full, and these come at once.
        FFmpegMovieWriter::Options options;
        options.frameQueueCapacity = frames + 1;
        auto writer = FFmpegMovieWriter::create(path, width, height, fps, false, false, std::move(options));
        if (!writer) return false;
        const std::int64_t frameNanoseconds = 1'000'000'000 / fps;
        for (int i = 0; i < frames; ++i) {
            QImage image(width, height, QImage::Format_RGB32);
            for (int y = 0; y < height; ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < width; ++x)
                    line[x] = 0xFF000000u | (pixelOf ? pixelOf(i, x, y) : colorOf(i));
            }
            (*writer)->appendVideo({image, i * frameNanoseconds, frameNanoseconds});
        }
        return (*writer)->finish().has_value() && (*writer)->droppedFrames() == 0;
    }

    // Writes the movie as a QuickTime file at `path`; false when FFmpeg refused.
    bool write(const QString& path) const
    {
        const AVCodec* encoder = avcodec_find_encoder(codec);
        AVFormatContext* format = nullptr;
        if (!encoder ||
            avformat_alloc_output_context2(&format, nullptr, "mov", path.toUtf8().constData()) < 0)
            return false;
        AVCodecContext* context = avcodec_alloc_context3(encoder);
        const AVPixelFormat pixelFormat = codec == AV_CODEC_ID_PNG ? AV_PIX_FMT_RGB24 : AV_PIX_FMT_YUV420P;
        context->width = width;
        context->height = height;
        context->pix_fmt = pixelFormat;
        context->time_base = {1, fps};
        context->framerate = {fps, 1};
        context->gop_size = 12;
        context->max_b_frames = 0;
        context->bit_rate = 4'000'000;
        if (format->oformat->flags & AVFMT_GLOBALHEADER) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        bool ok = avcodec_open2(context, encoder, nullptr) >= 0;
        AVStream* stream = ok ? avformat_new_stream(format, nullptr) : nullptr;
        ok = stream && avcodec_parameters_from_context(stream->codecpar, context) >= 0;
        if (ok) stream->time_base = context->time_base;
        ok = ok && avio_open(&format->pb, path.toUtf8().constData(), AVIO_FLAG_WRITE) >= 0;
        ok = ok && avformat_write_header(format, nullptr) >= 0;

        AVFrame* rgb = av_frame_alloc();
        AVFrame* frame = av_frame_alloc();
        AVPacket* packet = av_packet_alloc();
        rgb->format = AV_PIX_FMT_RGB24;
        rgb->width = width;
        rgb->height = height;
        frame->format = pixelFormat;
        frame->width = width;
        frame->height = height;
        ok = ok && av_frame_get_buffer(rgb, 0) >= 0 && av_frame_get_buffer(frame, 0) >= 0;
        SwsContext* convert = ok ? sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, pixelFormat,
                                                  SWS_POINT, nullptr, nullptr, nullptr)
                                 : nullptr;
        ok = ok && convert;
        const auto drain = [&] {
            while (avcodec_receive_packet(context, packet) == 0) {
                // Each frame lasts one frame; without it the muxer gives the last frame no time at all.
                packet->duration = 1;
                av_packet_rescale_ts(packet, context->time_base, stream->time_base);
                packet->stream_index = stream->index;
                ok = ok && av_interleaved_write_frame(format, packet) >= 0;
            }
        };
        for (int i = 0; ok && i < frames; ++i) {
            const uint32_t frameColor = colorOf(i);
            for (int y = 0; y < height; ++y) {
                uint8_t* row = rgb->data[0] + static_cast<std::ptrdiff_t>(y) * rgb->linesize[0];
                for (int x = 0; x < width; ++x) {
                    const uint32_t color = pixelOf ? pixelOf(i, x, y) : frameColor;
                    row[x * 3] = static_cast<uint8_t>(color >> 16);
                    row[x * 3 + 1] = static_cast<uint8_t>(color >> 8);
                    row[x * 3 + 2] = static_cast<uint8_t>(color);
                }
            }
            ok = av_frame_make_writable(frame) >= 0 && sws_scale(convert, rgb->data, rgb->linesize, 0, height,
                                                                 frame->data, frame->linesize) == height;
            frame->pts = i;
            ok = ok && avcodec_send_frame(context, frame) >= 0;
            drain();
        }
        if (ok) {
            avcodec_send_frame(context, nullptr);
            drain();
            ok = av_write_trailer(format) >= 0;
        }
        sws_freeContext(convert);
        av_packet_free(&packet);
        av_frame_free(&frame);
        av_frame_free(&rgb);
        avcodec_free_context(&context);
        if (format->pb) avio_closep(&format->pb);
        avformat_free_context(format);
        return ok;
    }
};

} // namespace tulvo::gifexport_testing
