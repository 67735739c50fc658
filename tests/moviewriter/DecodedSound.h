#pragma once

// A movie's sound as a player presents it: the first sound track decoded from the start in one
// pass (the encoder's priming, stamped before zero, left out), its left channel, beside the
// picture's length.

#include <QFile>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace tulvo::testing::decoded_sound {

struct DecodedSound {
    int sampleRate = 0;
    std::vector<float> left;
    double pictureSeconds = 0;

    double seconds() const { return sampleRate > 0 ? double(left.size()) / sampleRate : 0; }
    // The RMS of [fromSecond, untilSecond).
    double level(double fromSecond, double untilSecond) const
    {
        const auto from = std::size_t(std::max(0.0, fromSecond * sampleRate));
        const auto until = std::min(left.size(), std::size_t(untilSecond * sampleRate));
        double sum = 0;
        for (std::size_t i = from; i < until; ++i)
            sum += double(left[i]) * left[i];
        return until > from ? std::sqrt(sum / double(until - from)) : 0;
    }
};

inline std::optional<DecodedSound> decode(const QString& path)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return std::nullopt;
    std::optional<DecodedSound> result;
    AVCodecContext* decoder = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const int audio = avformat_find_stream_info(format, nullptr) >= 0
                          ? av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0)
                          : -1;
    const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* codec = audio >= 0 ? avcodec_find_decoder(format->streams[audio]->codecpar->codec_id) : nullptr;
    if (codec && (decoder = avcodec_alloc_context3(codec)) &&
        avcodec_parameters_to_context(decoder, format->streams[audio]->codecpar) >= 0 &&
        avcodec_open2(decoder, codec, nullptr) >= 0) {
        DecodedSound sound;
        sound.sampleRate = decoder->sample_rate;
        if (video >= 0 && format->streams[video]->duration > 0)
            sound.pictureSeconds =
                double(format->streams[video]->duration) * av_q2d(format->streams[video]->time_base);
        const auto receive = [&] {
            while (avcodec_receive_frame(decoder, frame) == 0) {
                const bool planar = av_sample_fmt_is_planar(AVSampleFormat(frame->format));
                const int channels = frame->ch_layout.nb_channels;
                const auto* values = reinterpret_cast<const float*>(frame->extended_data[0]);
                // Samples stamped before zero are the encoder's priming, which the index cuts.
                int first = 0;
                if (frame->pts != AV_NOPTS_VALUE && frame->pts < 0)
                    first = int(std::min<std::int64_t>(
                        frame->nb_samples, av_rescale_q(-frame->pts, format->streams[audio]->time_base,
                                                        AVRational{1, decoder->sample_rate})));
                for (int i = first; i < frame->nb_samples; ++i)
                    sound.left.push_back(planar ? values[i] : values[i * channels]);
            }
        };
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == audio && avcodec_send_packet(decoder, packet) >= 0) receive();
            av_packet_unref(packet);
        }
        avcodec_send_packet(decoder, nullptr);
        receive();
        result = std::move(sound);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return result;
}

} // namespace tulvo::testing::decoded_sound
