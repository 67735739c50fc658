#include "screenrecording/MovieWriterAdapter.h"

#include "moviewriter/MovieWriter.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace tulvo {

namespace movie_writer_adapter_detail {

RecordingError setupFailed(const QString& cause)
{
    return RecordingError{RecordingError::Kind::writerSetupFailed, cause};
}

// Removes the engine's reservation at `path` so that the writer can create the file itself.
std::expected<void, RecordingError> releaseReservation(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0) {
        if (errno == ENOENT) return {};
        return std::unexpected(setupFailed(QStringLiteral("cannot read the temporary movie: ") +
                                           QString::fromLocal8Bit(std::strerror(errno))));
    }
    if (!S_ISREG(info.st_mode) || info.st_uid != ::getuid() || info.st_size != 0)
        return std::unexpected(
            setupFailed(QStringLiteral("the temporary movie is not the empty file reserved for it")));
    if (::unlink(name.constData()) != 0)
        return std::unexpected(setupFailed(QStringLiteral("cannot replace the temporary movie: ") +
                                           QString::fromLocal8Bit(std::strerror(errno))));
    return {};
}

} // namespace movie_writer_adapter_detail

using namespace movie_writer_adapter_detail;

MovieWriterAdapter::MovieWriterAdapter(std::unique_ptr<MovieWriter> writer) : m_writer(std::move(writer)) {}

MovieWriterAdapter::~MovieWriterAdapter() = default;

MovieWriterFactory MovieWriterAdapter::factory()
{
    return [](const MovieWriterSetup& setup) -> std::expected<std::unique_ptr<MovieWriting>, RecordingError> {
        if (auto released = releaseReservation(setup.path); !released)
            return std::unexpected(released.error());
        auto writer = MovieWriter::create(setup.path, setup.pixels.width(), setup.pixels.height(),
                                          setup.framesPerSecond, setup.hasSystemAudio, setup.hasMicrophone);
        if (!writer) return std::unexpected(writer.error());
        return std::make_unique<MovieWriterAdapter>(std::move(*writer));
    };
}

void MovieWriterAdapter::appendVideo(VideoSample sample)
{
    m_writer->appendVideo(std::move(sample));
}

void MovieWriterAdapter::appendSystemAudio(AudioSample sample)
{
    m_writer->appendSystemAudio(std::move(sample));
}

void MovieWriterAdapter::appendMicrophone(AudioSample sample)
{
    m_writer->appendMicrophone(std::move(sample));
}

void MovieWriterAdapter::markPause(std::int64_t atNanoseconds)
{
    m_writer->markPause(atNanoseconds);
}

void MovieWriterAdapter::markResume(std::int64_t atNanoseconds)
{
    m_writer->markResume(atNanoseconds);
}

std::expected<void, RecordingError> MovieWriterAdapter::finish()
{
    return m_writer->finish();
}

void MovieWriterAdapter::cancel()
{
    m_writer->cancel();
}

std::int64_t MovieWriterAdapter::appendedFrames() const
{
    return m_writer->appendedFrames();
}

std::int64_t MovieWriterAdapter::droppedFrames() const
{
    return m_writer->droppedFrames();
}

double MovieWriterAdapter::capturedDuration() const
{
    return m_writer->capturedDuration();
}

} // namespace tulvo
