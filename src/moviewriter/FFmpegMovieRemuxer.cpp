// MovieRemuxer.h over FFmpeg: the tracks' packets are copied as they are into an MPEG-4 file whose
// index the muxer moves to the front in a second pass.

#include "moviewriter/MovieRemuxer.h"

#include "core/RegularFile.h"
#include "media/FFmpegFileOutput.h"
#include "media/SafeMediaInput.h"
#include "recordingtypes/RecordingFiles.h"

#include <QFile>
#include <QLoggingCategory>

#include <chrono>
#include <memory>
#include <vector>

#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace tulvo {

namespace {
Q_LOGGING_CATEGORY(movieRemuxLog, "tulvo.recording.remux")
}

namespace moviewriter_remux_impl {

using ffmpeg::errorText;
using ffmpeg::FileOutput;
using media_detail::SafeMediaInput;

// Delivered movies get the usual permissions of the owner's new files.
constexpr mode_t deliveredFileMode = 0666;

RecordingError setupFailed()
{
    return {RecordingError::Kind::writerSetupFailed, std::nullopt};
}

RecordingError writeFailed(const QString& what, int code, const FileOutput& output)
{
    QString cause = what;
    if (!output.lastError().isEmpty())
        cause += QStringLiteral(": ") + output.lastError();
    else if (code < 0)
        cause += QStringLiteral(": ") + errorText(code);
    return {RecordingError::Kind::writerFailed, cause};
}

std::expected<void, RecordingError> copyTracks(AVFormatContext* input, FileOutput& output)
{
    AVFormatContext* made = output.context();

    // Picture and sound tracks only; other tracks (time codes, data) have no place in the file.
    std::vector<int> mapping(input->nb_streams, -1);
    bool hasVideo = false;
    for (unsigned index = 0; index < input->nb_streams; ++index) {
        const AVStream* in = input->streams[index];
        const AVMediaType type = in->codecpar->codec_type;
        if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO) continue;
        if (avformat_query_codec(made->oformat, in->codecpar->codec_id, FF_COMPLIANCE_NORMAL) != 1)
            return std::unexpected(setupFailed());
        AVStream* out = avformat_new_stream(made, nullptr);
        if (out == nullptr || avcodec_parameters_copy(out->codecpar, in->codecpar) < 0)
            return std::unexpected(setupFailed());
        out->codecpar->codec_tag = 0;
        out->time_base = in->time_base;
        out->disposition = in->disposition;
        mapping[index] = out->index;
        hasVideo = hasVideo || type == AVMEDIA_TYPE_VIDEO;
    }
    if (!hasVideo) return std::unexpected(setupFailed());

    AVDictionary* muxing = nullptr;
    av_dict_set(&muxing, "movflags", "+faststart", 0);
    const int started = output.writeHeader(&muxing);
    av_dict_free(&muxing);
    if (started < 0)
        return std::unexpected(
            writeFailed(QStringLiteral("Could not start the MPEG-4 file"), started, output));

    // Each track's packet is held until the track's next one is read, so that a packet without a
    // duration gets the distance to the next one; the last keeps its track's end. Without it the
    // last frame of each fragment of the source would lose its time.
    std::vector<ffmpeg::PacketPtr> held(input->nb_streams);
    std::vector<std::int64_t> lastDuration(input->nb_streams, 0);
    auto release = [&](std::size_t index, std::int64_t nextDts) -> std::expected<void, RecordingError> {
        auto& packet = held[index];
        if (!packet) return {};
        const AVStream* in = input->streams[index];
        if (packet->duration <= 0 && nextDts != AV_NOPTS_VALUE && packet->dts != AV_NOPTS_VALUE)
            packet->duration = nextDts - packet->dts;
        if (packet->duration <= 0 && nextDts == AV_NOPTS_VALUE && in->duration > 0 &&
            packet->pts != AV_NOPTS_VALUE) {
            const std::int64_t start = in->start_time != AV_NOPTS_VALUE ? in->start_time : 0;
            packet->duration = start + in->duration - packet->pts;
        }
        if (packet->duration <= 0) packet->duration = lastDuration[index];
        lastDuration[index] = packet->duration;
        const int target = mapping[index];
        av_packet_rescale_ts(packet.get(), in->time_base, made->streams[target]->time_base);
        packet->stream_index = target;
        packet->pos = -1;
        const int written = output.write(packet.get());
        packet.reset();
        if (written < 0)
            return std::unexpected(
                writeFailed(QStringLiteral("Could not write the MPEG-4 file"), written, output));
        return {};
    };
    for (;;) {
        ffmpeg::PacketPtr packet(av_packet_alloc());
        if (!packet) return std::unexpected(writeFailed(QStringLiteral("Out of memory"), 0, output));
        const int got = av_read_frame(input, packet.get());
        if (got == AVERROR_EOF) break;
        if (got < 0)
            return std::unexpected(writeFailed(QStringLiteral("Could not read the movie"), got, output));
        const auto index = static_cast<std::size_t>(packet->stream_index);
        if (index >= mapping.size() || mapping[index] < 0) continue;
        if (const auto released = release(index, packet->dts); !released) return released;
        held[index] = std::move(packet);
    }
    for (std::size_t index = 0; index < held.size(); ++index)
        if (const auto released = release(index, AV_NOPTS_VALUE); !released) return released;
    if (const int ended = output.finish(); ended < 0)
        return std::unexpected(
            writeFailed(QStringLiteral("Could not finish the MPEG-4 file"), ended, output));
    return {};
}

} // namespace moviewriter_remux_impl

std::expected<QString, RecordingError> MovieRemuxer::remuxToMP4(const QString& from, const QString& to)
{
    using namespace moviewriter_remux_impl;
    auto file = RegularFile::open(from);
    if (!file) return std::unexpected(setupFailed());
    // The movie alone, read through our own descriptor: no reference to another file is followed.
    const SafeMediaInput source(*file, from, {std::chrono::steady_clock::time_point::max()});
    if (!source.format()) return std::unexpected(setupFailed());

    // A hidden name of our own beside the destination, so that the last step is a rename.
    const QString temporary = temporarySiblingPath(to);
    auto output = FileOutput::create(temporary, "mp4", deliveredFileMode);
    if (!output) {
        if (!output.error().fileRefused) return std::unexpected(setupFailed());
        const QString cause = errorText(output.error().code);
        qCWarning(movieRemuxLog).noquote() << "[Tulvo] could not create the MPEG-4 file:" << cause;
        return std::unexpected(RecordingError{RecordingError::Kind::writerFailed, cause});
    }
    // A failed copy removes the temporary file with the output.
    if (const auto copied = copyTracks(source.format(), **output); !copied)
        return std::unexpected(copied.error());
    const auto published = publishWithoutReplacing(temporary, to);
    if (!published) {
        ::unlink(QFile::encodeName(temporary).constData());
        qCWarning(movieRemuxLog).noquote()
            << "[Tulvo] could not name the MPEG-4 file:" << published.error().cause.value_or(QString());
        return std::unexpected(published.error());
    }
    return *published;
}

} // namespace tulvo
