#include "recordingengine/MovieWriterFactory.h"

#include "moviewriter/MovieWriter.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace tulvo {

namespace movie_writer_factory_detail {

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

} // namespace movie_writer_factory_detail

using namespace movie_writer_factory_detail;

MovieWriterFactory movieWriterFactory()
{
    return [](const MovieWriterSetup& setup) -> std::expected<std::unique_ptr<MovieWriting>, RecordingError> {
        if (auto released = releaseReservation(setup.path); !released)
            return std::unexpected(released.error());
        auto writer = MovieWriter::create(setup.path, setup.pixels.width(), setup.pixels.height(),
                                          setup.framesPerSecond, setup.hasSystemAudio, setup.hasMicrophone);
        if (!writer) return std::unexpected(writer.error());
        return std::move(*writer);
    };
}

} // namespace tulvo
