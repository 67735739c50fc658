#include "pinimage/PinnedContentSaver.h"

#include "core/BackgroundExecutor.h"
#include "core/MainQueue.h"
#include "core/RegularFile.h"
#include "pin/PinnedContentPayload.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTransform>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tulvo {

namespace {

// Attempts at a free hidden name before a copy gives up.
constexpr int kHiddenNameAttempts = 16;
// Bytes moved per read while a movie is copied.
constexpr qsizetype kCopyChunk = 1 << 20;

QByteArray encodePNG(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) return {};
    return bytes;
}

QString systemReason(int error)
{
    return qt_error_string(error);
}

// Writes everything the descriptor `from` holds into `to`.
bool copyAll(int from, int to, int& error)
{
    QByteArray chunk(kCopyChunk, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(from, chunk.data(), size_t(chunk.size()));
        if (got < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        if (got == 0) return true;
        ssize_t done = 0;
        while (done < got) {
            const ssize_t put = ::write(to, chunk.constData() + done, size_t(got - done));
            if (put < 0) {
                if (errno == EINTR) continue;
                error = errno;
                return false;
            }
            done += put;
        }
    }
}

} // namespace

std::expected<QByteArray, QString> PinnedContentSaver::pngBytes(const PinnedImagePayload& payload)
{
    if (payload.pasteboardType == QStringView(kPinnedPNGType) && !payload.data.isEmpty()) return payload.data;
    QImage image = payload.image;
    if (image.isNull()) image = QImage::fromData(payload.data);
    if (image.isNull()) return std::unexpected(QStringLiteral("the pin has no image to encode"));
    QByteArray png = encodePNG(image);
    if (png.isEmpty()) return std::unexpected(QStringLiteral("the image could not be encoded as PNG"));
    return png;
}

void PinnedContentSaver::savePNG(const PinnedImagePayload& payload, AnnotationFileSaver& saver,
                                 std::function<void(const Outcome&)> done)
{
    auto png = pngBytes(payload);
    if (!png) {
        if (done) done({Outcome::Kind::failed, {}, png.error()});
        return;
    }
    saver.save(*png, std::move(done));
}

std::expected<void, QString> PinnedContentSaver::copyReplacing(const QString& source,
                                                               const QString& destination)
{
    auto input = RegularFile::open(source);
    if (!input) return std::unexpected(QStringLiteral("%1 is not a readable regular file").arg(source));
    const QByteArray target = QFile::encodeName(destination);
    // A file the user replaces keeps the permissions they gave it; a link gives nothing.
    mode_t mode = 0666;
    struct stat standing {};
    const bool keepsMode = ::lstat(target.constData(), &standing) == 0 && S_ISREG(standing.st_mode);
    if (keepsMode) mode = standing.st_mode & 07777;

    const QFileInfo info(destination);
    QByteArray hidden;
    int output = -1;
    for (int attempt = 0; attempt < kHiddenNameAttempts && output < 0; ++attempt) {
        hidden = QFile::encodeName(
            QDir(info.absolutePath())
                .filePath(QStringLiteral(".%1.%2")
                              .arg(info.fileName())
                              .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))));
        output = ::open(hidden.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (output < 0 && errno != EEXIST) break;
    }
    if (output < 0) return std::unexpected(systemReason(errno));

    int error = 0;
    bool ok = copyAll(input->fd(), output, error);
    if (ok && keepsMode && ::fchmod(output, mode) != 0) ok = false, error = errno;
    if (ok && ::fsync(output) != 0) ok = false, error = errno;
    if (::close(output) != 0 && ok) ok = false, error = errno;
    if (ok && ::rename(hidden.constData(), target.constData()) != 0) ok = false, error = errno;
    if (!ok) {
        ::unlink(hidden.constData());
        return std::unexpected(systemReason(error));
    }
    return {};
}

PinnedVideoSaver::PinnedVideoSaver(Deps deps) : m_deps(std::move(deps)) {}

PinnedVideoSaver::~PinnedVideoSaver() = default;

void PinnedVideoSaver::saveVideo(const QString& path,
                                 std::function<void(const PinnedContentSaver::Outcome&)> done)
{
    using Outcome = PinnedContentSaver::Outcome;
    const QFileInfo source(path);
    m_deps.dialog.askForVideoPath(
        source.absoluteFilePath(), source.suffix(),
        m_lifetime.bind([this, source = source.absoluteFilePath(),
                         done = std::move(done)](std::optional<QString> destination) {
            if (!destination) {
                if (done) done({Outcome::Kind::cancelled, {}, {}});
                return;
            }
            m_deps.executor.post([source, destination = *destination, mainQueue = m_deps.mainQueue,
                                  report = m_lifetime.bind([done](const Outcome& outcome) {
                                      if (done) done(outcome);
                                  })]() mutable {
                const auto copied = PinnedContentSaver::copyReplacing(source, destination);
                Outcome outcome = copied ? Outcome{Outcome::Kind::saved, destination, {}}
                                         : Outcome{Outcome::Kind::failed, destination, copied.error()};
                mainQueue->async([report = std::move(report), outcome]() mutable { report(outcome); });
            });
        }));
}

QImage PinnedImageConversion::transformed(const QImage& image, int quarterTurns, bool flipHorizontal,
                                          bool flipVertical)
{
    const int turns = quarterTurns & 3;
    if ((turns == 0 && !flipHorizontal && !flipVertical) || image.isNull()) return image;
    QImage result = turns == 0 ? image : image.transformed(QTransform().rotate(90.0 * turns));
    if (flipHorizontal || flipVertical) result = std::move(result).mirrored(flipHorizontal, flipVertical);
    return result;
}

} // namespace tulvo
