// MovieRemuxer.h over FFmpeg: the tracks' packets are copied as they are into an MPEG-4 file whose
// index the muxer moves to the front in a second pass.

#include "moviewriter/MovieRemuxer.h"

#include "moviewriter/ExclusiveOutput.h"

#include "core/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <stdio.h>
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

using moviewriter_detail::errorText;
using moviewriter_detail::ExclusiveOutput;

constexpr int inputBufferSize = 256 * 1024;
// Delivered movies get the usual permissions of the owner's new files.
constexpr mode_t deliveredFileMode = 0666;
// "name 2.mp4" up to this number before giving up.
constexpr int maximumNameSuffix = 10'000;

// The source movie, read through our own descriptor of the regular file.
class SourceMovie {
public:
    explicit SourceMovie(RegularFile::Descriptor file) : m_file(std::move(file)) {}
    ~SourceMovie()
    {
        if (m_format) avformat_close_input(&m_format);
        if (m_io) {
            av_freep(&m_io->buffer);
            avio_context_free(&m_io);
        }
    }
    SourceMovie(const SourceMovie&) = delete;
    SourceMovie& operator=(const SourceMovie&) = delete;

    bool open()
    {
        auto* buffer = static_cast<unsigned char*>(av_malloc(inputBufferSize));
        if (buffer == nullptr) return false;
        m_io = avio_alloc_context(buffer, inputBufferSize, 0, this, read, nullptr, seek);
        if (m_io == nullptr) {
            av_free(buffer);
            return false;
        }
        AVFormatContext* opening = avformat_alloc_context();
        if (opening == nullptr) return false;
        opening->pb = m_io;
        opening->flags |= AVFMT_FLAG_CUSTOM_IO;
        // The movie alone: no reference to another file is followed.
        opening->io_open = [](AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
            return AVERROR(EPERM);
        };
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "none", 0);
        const int opened = avformat_open_input(&opening, nullptr, nullptr, &options);
        av_dict_free(&options);
        if (opened < 0) return false;
        m_format = opening;
        return avformat_find_stream_info(m_format, nullptr) >= 0;
    }

    AVFormatContext* format() const { return m_format; }

private:
    static int read(void* opaque, std::uint8_t* buffer, int size)
    {
        auto* source = static_cast<SourceMovie*>(opaque);
        for (;;) {
            const ssize_t got =
                ::pread(source->m_file.fd(), buffer, static_cast<size_t>(size), source->m_position);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return AVERROR(EIO);
            if (got == 0) return AVERROR_EOF;
            source->m_position += got;
            return static_cast<int>(got);
        }
    }

    static std::int64_t seek(void* opaque, std::int64_t offset, int whence)
    {
        auto* source = static_cast<SourceMovie*>(opaque);
        std::int64_t target = 0;
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE: return source->m_file.size();
        case SEEK_SET: target = offset; break;
        case SEEK_CUR: target = source->m_position + offset; break;
        case SEEK_END: target = source->m_file.size() + offset; break;
        default: return AVERROR(EINVAL);
        }
        if (target < 0) return AVERROR(EINVAL);
        source->m_position = target;
        return target;
    }

    RegularFile::Descriptor m_file;
    std::int64_t m_position = 0;
    AVIOContext* m_io = nullptr;
    AVFormatContext* m_format = nullptr;
};

struct OutputFormatFree {
    void operator()(AVFormatContext* format) const { avformat_free_context(format); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

RecordingError setupFailed()
{
    return {RecordingError::Kind::writerSetupFailed, std::nullopt};
}

RecordingError writeFailed(const QString& what, int code, const ExclusiveOutput& output)
{
    QString cause = what;
    if (!output.lastError().isEmpty())
        cause += QStringLiteral(": ") + output.lastError();
    else if (code < 0)
        cause += QStringLiteral(": ") + errorText(code);
    return {RecordingError::Kind::writerFailed, cause};
}

// `to`, or the first of "name 2.ext", "name 3.ext", ... when the number is above 1.
QString numberedName(const QString& to, int number)
{
    if (number <= 1) return to;
    const QFileInfo info(to);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() ? info.fileName() : info.completeBaseName();
    QString name = base + QLatin1Char(' ') + QString::number(number);
    if (!suffix.isEmpty()) name += QLatin1Char('.') + suffix;
    return info.dir().filePath(name);
}

// Gives the finished temporary file its name without ever replacing a file: the first free name of
// `to`, "name 2.ext", ...
std::expected<QString, int> publish(const QString& temporary, const QString& to)
{
    const QByteArray from = QFile::encodeName(temporary);
    for (int number = 1; number <= maximumNameSuffix; ++number) {
        const QString candidate = numberedName(to, number);
        const QByteArray target = QFile::encodeName(candidate);
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
            return candidate;
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) return std::unexpected(errno);
        // A file system without the exclusive rename: a hard link never replaces a file either.
        if (::link(from.constData(), target.constData()) == 0) {
            ::unlink(from.constData());
            return candidate;
        }
        if (errno == EEXIST) continue;
        return std::unexpected(errno);
    }
    return std::unexpected(EEXIST);
}

std::expected<void, RecordingError> copyTracks(SourceMovie& source, ExclusiveOutput& output)
{
    AVFormatContext* input = source.format();
    AVFormatContext* made = nullptr;
    if (avformat_alloc_output_context2(&made, nullptr, "mp4", nullptr) < 0 || made == nullptr)
        return std::unexpected(setupFailed());
    std::unique_ptr<AVFormatContext, OutputFormatFree> format(made);
    output.attach(made);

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
    const int started = avformat_write_header(made, &muxing);
    av_dict_free(&muxing);
    if (started < 0)
        return std::unexpected(
            writeFailed(QStringLiteral("Could not start the MPEG-4 file"), started, output));

    // Each track's packet is held until the track's next one is read, so that a packet without a
    // duration gets the distance to the next one; the last keeps its track's end. Without it the
    // last frame of each fragment of the source would lose its time.
    std::vector<std::unique_ptr<AVPacket, PacketFree>> held(input->nb_streams);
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
        const int written = av_interleaved_write_frame(made, packet.get());
        packet.reset();
        if (written < 0)
            return std::unexpected(
                writeFailed(QStringLiteral("Could not write the MPEG-4 file"), written, output));
        return {};
    };
    for (;;) {
        std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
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
    if (const int ended = av_write_trailer(made); ended < 0)
        return std::unexpected(
            writeFailed(QStringLiteral("Could not finish the MPEG-4 file"), ended, output));
    if (!output.sync())
        return std::unexpected(
            writeFailed(QStringLiteral("Could not finish the MPEG-4 file"), AVERROR(EIO), output));
    return {};
}

} // namespace moviewriter_remux_impl

std::expected<QString, RecordingError> MovieRemuxer::remuxToMP4(const QString& from, const QString& to)
{
    using namespace moviewriter_remux_impl;
    moviewriter_detail::silenceFFmpegOnce();
    auto file = RegularFile::open(from);
    if (!file) return std::unexpected(setupFailed());
    SourceMovie source(std::move(*file));
    if (!source.open()) return std::unexpected(setupFailed());

    // A hidden name of our own beside the destination, so that the last step is a rename.
    const QFileInfo destination(to);
    const QString temporary = destination.dir().filePath(
        QStringLiteral(".%1.mp4.part").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    auto output = ExclusiveOutput::create(temporary, deliveredFileMode);
    if (!output) {
        qCWarning(movieRemuxLog).noquote() << "[Tulvo] could not create the MPEG-4 file:" << output.error();
        return std::unexpected(RecordingError{RecordingError::Kind::writerFailed, output.error()});
    }
    if (const auto copied = copyTracks(source, **output); !copied) {
        (*output)->remove();
        return std::unexpected(copied.error());
    }
    (*output)->close();
    const auto published = publish(temporary, to);
    if (!published) {
        (*output)->remove();
        const QString cause = QString::fromLocal8Bit(std::strerror(published.error()));
        qCWarning(movieRemuxLog).noquote() << "[Tulvo] could not name the MPEG-4 file:" << cause;
        return std::unexpected(RecordingError{RecordingError::Kind::writerFailed, cause});
    }
    return *published;
}

} // namespace tulvo
