#pragma once

// What libavformat reads in a movie or sound file that the recording pipeline wrote: its tracks' codec
// parameters, every packet's bytes and times, the decoded level of the sound, and the order of the
// file's top-level boxes; and the samples the tests feed the writers. Only for test programs that link
// FFmpeg.

#include "recordingtypes/MediaSamples.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace tulvo::movie_probe {

inline constexpr std::int64_t second = 1'000'000'000;
inline constexpr std::int64_t frame30 = second / 30;

struct Track {
    AVMediaType type = AVMEDIA_TYPE_UNKNOWN;
    AVCodecID codec = AV_CODEC_ID_NONE;
    int profile = 0;
    int videoDelay = 0; // has_b_frames
    int width = 0;
    int height = 0;
    int sampleRate = 0;
    int channels = 0;
    std::int64_t bitRate = 0;
    QByteArray extradata;
    double startSeconds = 0;
    double durationSeconds = 0;
    // Each packet's bytes and times, in file order.
    std::vector<QByteArray> packets;
    std::vector<double> ptsSeconds;
    std::vector<double> dtsSeconds;
    // Sound only: the root mean square level of each decoded half second, all channels together.
    std::vector<double> halfSecondLevels;
};

struct Movie {
    QString formatName;
    double durationSeconds = 0;
    std::vector<Track> tracks;

    std::vector<const Track*> ofType(AVMediaType type) const
    {
        std::vector<const Track*> found;
        for (const Track& track : tracks)
            if (track.type == type) found.push_back(&track);
        return found;
    }
};

inline std::vector<double> decodeLevels(AVFormatContext* format, int index)
{
    const AVStream* stream = format->streams[index];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, stream->codecpar);
    std::vector<double> levels;
    if (avcodec_open2(decoder, codec, nullptr) < 0) {
        avcodec_free_context(&decoder);
        return levels;
    }
    av_seek_frame(format, -1, 0, AVSEEK_FLAG_BACKWARD);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    double sum = 0;
    std::int64_t count = 0;
    std::int64_t frames = 0;
    const std::int64_t window = decoder->sample_rate / 2;
    auto receive = [&] {
        while (avcodec_receive_frame(decoder, frame) == 0) {
            // Planar or packed float: every value of every channel.
            const int channels = frame->ch_layout.nb_channels;
            const bool planar = av_sample_fmt_is_planar(AVSampleFormat(frame->format));
            for (int i = 0; i < frame->nb_samples; ++i) {
                for (int c = 0; c < channels; ++c) {
                    const float value =
                        planar ? reinterpret_cast<const float*>(frame->extended_data[c])[i]
                               : reinterpret_cast<const float*>(frame->data[0])[i * channels + c];
                    sum += double(value) * value;
                    ++count;
                }
                if (++frames % window == 0) {
                    levels.push_back(std::sqrt(sum / double(count)));
                    sum = 0;
                    count = 0;
                }
            }
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index) {
            avcodec_send_packet(decoder, packet);
            receive();
        }
        av_packet_unref(packet);
    }
    avcodec_send_packet(decoder, nullptr);
    receive();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    return levels;
}

inline std::optional<Movie> probe(const QString& path)
{
    AVFormatContext* format = nullptr;
    const QByteArray url = "file:" + QFile::encodeName(path);
    if (avformat_open_input(&format, url.constData(), nullptr, nullptr) < 0) return std::nullopt;
    if (avformat_find_stream_info(format, nullptr) < 0) {
        avformat_close_input(&format);
        return std::nullopt;
    }
    Movie movie;
    movie.formatName = QString::fromLatin1(format->iformat->name);
    movie.durationSeconds = format->duration > 0 ? static_cast<double>(format->duration) / AV_TIME_BASE : 0;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        const AVCodecParameters* parameters = stream->codecpar;
        Track track;
        track.type = parameters->codec_type;
        track.codec = parameters->codec_id;
        track.profile = parameters->profile;
        track.videoDelay = parameters->video_delay;
        track.width = parameters->width;
        track.height = parameters->height;
        track.sampleRate = parameters->sample_rate;
        track.channels = parameters->ch_layout.nb_channels;
        track.bitRate = parameters->bit_rate;
        track.extradata =
            QByteArray(reinterpret_cast<const char*>(parameters->extradata), parameters->extradata_size);
        track.startSeconds =
            stream->start_time == AV_NOPTS_VALUE ? 0 : double(stream->start_time) * av_q2d(stream->time_base);
        track.durationSeconds = stream->duration > 0 ? stream->duration * av_q2d(stream->time_base) : 0;
        movie.tracks.push_back(track);
    }
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        Track& track = movie.tracks[static_cast<std::size_t>(packet->stream_index)];
        const double base = av_q2d(format->streams[packet->stream_index]->time_base);
        track.packets.emplace_back(reinterpret_cast<const char*>(packet->data), packet->size);
        track.ptsSeconds.push_back(packet->pts * base);
        track.dtsSeconds.push_back(packet->dts * base);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (movie.tracks[i].type == AVMEDIA_TYPE_AUDIO)
            movie.tracks[i].halfSecondLevels = decodeLevels(format, int(i));
    avformat_close_input(&format);
    return movie;
}

inline bool strictlyIncreasing(const std::vector<double>& values)
{
    for (std::size_t i = 1; i < values.size(); ++i)
        if (!(values[i] > values[i - 1])) return false;
    return true;
}

// The four-letter names of the file's top-level boxes, in order.
inline std::vector<QByteArray> topLevelBoxes(const QString& path)
{
    QFile file(path);
    std::vector<QByteArray> boxes;
    if (!file.open(QIODevice::ReadOnly)) return boxes;
    qint64 position = 0;
    const qint64 size = file.size();
    while (position + 8 <= size) {
        file.seek(position);
        const QByteArray header = file.read(16);
        if (header.size() < 8) break;
        auto byte = [&header](int i) { return static_cast<quint64>(static_cast<unsigned char>(header[i])); };
        quint64 boxSize = (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
        if (boxSize == 1 && header.size() >= 16) {
            boxSize = 0;
            for (int i = 8; i < 16; ++i)
                boxSize = (boxSize << 8) | byte(i);
        } else if (boxSize == 0) {
            boxSize = static_cast<quint64>(size - position);
        }
        boxes.push_back(header.mid(4, 4));
        if (boxSize < 8) break;
        position += static_cast<qint64>(boxSize);
    }
    return boxes;
}

inline VideoSample frameAt(int width, int height, std::int64_t ptsNanoseconds, int shade)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(shade % 256, 255 - shade % 256, 128));
    return {image, ptsNanoseconds, 1'000'000'000 / 30};
}

// `frames` frames of a stereo (or mono) sine at `rate` starting at `ptsNanoseconds`.
inline AudioSample sineAt(std::int64_t ptsNanoseconds, int frames, int rate = 48000, int channels = 2)
{
    AudioSample sample;
    sample.channels = channels;
    sample.sampleRate = rate;
    sample.ptsNanoseconds = ptsNanoseconds;
    sample.samples.resize(static_cast<std::size_t>(frames * channels));
    const std::int64_t first = ptsNanoseconds * rate / 1'000'000'000;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            sample.samples[static_cast<std::size_t>(i * channels + c)] =
                0.5f * static_cast<float>(std::sin(2 * M_PI * 440.0 * static_cast<double>(first + i) / rate));
    return sample;
}

} // namespace tulvo::movie_probe
