#pragma once

// Reads back what the recording pipeline wrote, with libavformat: each stream's codec parameters,
// packets and decoded level.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace tulvo::audiorecording_test {

struct ProbedStream {
    AVMediaType type = AVMEDIA_TYPE_UNKNOWN;
    AVCodecID codec = AV_CODEC_ID_NONE;
    int sampleRate = 0;
    int channels = 0;
    std::int64_t bitRate = 0;
    QByteArray extradata;
    double startSeconds = 0;
    std::vector<QByteArray> packets;
    // Audio only: the root mean square level of each decoded half second, all channels together.
    std::vector<double> halfSecondLevels;
};

struct ProbedFile {
    QString formatName;
    double durationSeconds = 0;
    std::vector<ProbedStream> streams;

    std::vector<const ProbedStream*> ofType(AVMediaType type) const
    {
        std::vector<const ProbedStream*> found;
        for (const ProbedStream& stream : streams)
            if (stream.type == type) found.push_back(&stream);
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

inline std::optional<ProbedFile> probe(const QString& path)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return std::nullopt;
    if (avformat_find_stream_info(format, nullptr) < 0) {
        avformat_close_input(&format);
        return std::nullopt;
    }
    ProbedFile file;
    file.formatName = QString::fromLatin1(format->iformat->name);
    file.durationSeconds = format->duration == AV_NOPTS_VALUE ? 0 : double(format->duration) / AV_TIME_BASE;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        ProbedStream probed;
        probed.type = stream->codecpar->codec_type;
        probed.codec = stream->codecpar->codec_id;
        probed.sampleRate = stream->codecpar->sample_rate;
        probed.channels = stream->codecpar->ch_layout.nb_channels;
        probed.bitRate = stream->codecpar->bit_rate;
        probed.extradata = QByteArray(reinterpret_cast<const char*>(stream->codecpar->extradata),
                                      stream->codecpar->extradata_size);
        probed.startSeconds =
            stream->start_time == AV_NOPTS_VALUE ? 0 : double(stream->start_time) * av_q2d(stream->time_base);
        file.streams.push_back(probed);
    }
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        file.streams[std::size_t(packet->stream_index)].packets.emplace_back(
            reinterpret_cast<const char*>(packet->data), packet->size);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (file.streams[i].type == AVMEDIA_TYPE_AUDIO)
            file.streams[i].halfSecondLevels = decodeLevels(format, int(i));
    avformat_close_input(&format);
    return file;
}

// Runs the ffmpeg program to make a fixture; fails the test when it cannot.
inline void runFFmpeg(const QStringList& arguments)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    ASSERT_FALSE(program.isEmpty())
        << "the ffmpeg program makes the movies these tests read (scripts/bootstrap)";
    QProcess process;
    process.start(program, QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"} + arguments);
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

} // namespace tulvo::audiorecording_test
