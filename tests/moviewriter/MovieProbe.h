#pragma once

// What libavformat reads in a movie file: its tracks and every packet's times, and the order of the
// file's top-level boxes.

#include "recording/MediaSamples.h"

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
    double durationSeconds = 0;
    std::vector<double> ptsSeconds; // in file order
    std::vector<double> dtsSeconds;
    std::int64_t packets = 0;
};

struct Movie {
    std::vector<Track> tracks;
    double durationSeconds = 0;
};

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
    movie.durationSeconds = format->duration > 0 ? static_cast<double>(format->duration) / AV_TIME_BASE : 0;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        Track track;
        track.type = stream->codecpar->codec_type;
        track.codec = stream->codecpar->codec_id;
        track.profile = stream->codecpar->profile;
        track.videoDelay = stream->codecpar->video_delay;
        track.width = stream->codecpar->width;
        track.height = stream->codecpar->height;
        track.sampleRate = stream->codecpar->sample_rate;
        track.channels = stream->codecpar->ch_layout.nb_channels;
        track.durationSeconds = stream->duration > 0 ? stream->duration * av_q2d(stream->time_base) : 0;
        movie.tracks.push_back(track);
    }
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        Track& track = movie.tracks[static_cast<std::size_t>(packet->stream_index)];
        const double base = av_q2d(format->streams[packet->stream_index]->time_base);
        track.ptsSeconds.push_back(packet->pts * base);
        track.dtsSeconds.push_back(packet->dts * base);
        ++track.packets;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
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
