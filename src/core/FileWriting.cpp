#include "core/FileWriting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace tulvo::FileWriting {

namespace {

// Attempts at a free hidden name before the write gives up.
constexpr int kHiddenNameAttempts = 16;

Failure systemFailure(int error)
{
    return Failure{qt_error_string(error)};
}

} // namespace

std::expected<QString, Failure> writeHidden(const QString& folder, const QString& fileName,
                                            const QByteArray& bytes, std::optional<unsigned> mode,
                                            const Write& write)
{
    for (int attempt = 0; attempt < kHiddenNameAttempts; ++attempt) {
        const QString path = QDir(folder).filePath(
            u'.' + fileName + u'.' + QString::number(QRandomGenerator::global()->generate(), 16));
        QFile file(path);
        // NewOnly: never an existing file, and never through a link standing at that name.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo(path).isSymLink() || QFileInfo::exists(path)) continue;
            return std::unexpected(Failure{file.errorString()});
        }
        const auto fail = [&](const QString& reason) {
            file.close();
            QFile::remove(path);
            return std::unexpected(Failure{reason});
        };
        if (mode && ::fchmod(file.handle(), *mode) != 0) return fail(qt_error_string(errno));
        const qint64 written = write ? write(file, bytes) : file.write(bytes);
        if (written != bytes.size() || !file.flush())
            return fail(file.error() != QFileDevice::NoError ? file.errorString() : qt_error_string(EIO));
        if (::fsync(file.handle()) != 0) return fail(qt_error_string(errno));
        file.close();
        if (file.error() != QFileDevice::NoError) return fail(file.errorString());
        return path;
    }
    return std::unexpected(systemFailure(EEXIST));
}

std::expected<void, Failure> replace(const QString& path, const QByteArray& bytes,
                                     std::optional<unsigned> mode, const Write& write)
{
    const QByteArray encoded = QFile::encodeName(path);
    if (!mode) {
        // A file the user replaces keeps the permissions they gave it; a link gives nothing.
        struct stat standing {};
        if (::lstat(encoded.constData(), &standing) == 0 && S_ISREG(standing.st_mode))
            mode = unsigned(standing.st_mode & 07777);
    }
    const QFileInfo info(path);
    auto hidden = writeHidden(info.absolutePath(), info.fileName(), bytes, mode, write);
    if (!hidden) return std::unexpected(hidden.error());
    if (::rename(QFile::encodeName(*hidden).constData(), encoded.constData()) != 0) {
        const int error = errno;
        QFile::remove(*hidden);
        // In a shared folder (sticky, as /tmp) only the owner may replace a name: a link another user
        // planted there stays, and so does the file it points to.
        struct stat standing {};
        if (error == EPERM && ::lstat(encoded.constData(), &standing) == 0 && standing.st_uid != ::geteuid())
            return std::unexpected(
                Failure{QStringLiteral("%1 belongs to another user and cannot be replaced").arg(path)});
        return std::unexpected(systemFailure(error));
    }
    return {};
}

} // namespace tulvo::FileWriting
