#include "capture/CaptureOutputPolicy.h"

#include "core/FileWriting.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tulvo::CaptureOutputPolicy {

namespace capture_policy_detail {

enum class Naming { named, taken, failed };

// Gives the file the new name unless anything (a file, a folder, a link, even a dangling one) has
// that name already; never replaces and never writes through a link.
Naming nameWithoutReplacing(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return Naming::named;
    if (errno == EEXIST) return Naming::taken;
    if (errno != EINVAL && errno != ENOSYS) return Naming::failed;
    // A file system that cannot rename without replacing: a second link to the file, made only when
    // the name is free, then the temporary name goes.
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return Naming::named;
    }
    if (errno == EEXIST) return Naming::taken;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return Naming::failed;
    // Nor links (FAT, some network shares): look first, then rename.
    struct stat info {};
    if (::lstat(target.constData(), &info) == 0) return Naming::taken;
    if (errno != ENOENT) return Naming::failed;
    return ::rename(source.constData(), target.constData()) == 0 ? Naming::named : Naming::failed;
}

} // namespace capture_policy_detail

QString screenshotFilename(const QDateTime& date, const BuildTarget& target, const QString& ext)
{
    // A fixed locale keeps the digits and the literal word the same for every user.
    const QString stamp = QLocale::c().toString(date.toLocalTime(), u"yyyy-MM-dd 'at' HH.mm.ss");
    return target.displayName() + QStringLiteral(" Screenshot ") + stamp + u'.' + ext;
}

QString numberedFilename(const QString& fileName, int number)
{
    if (number <= 1) return fileName;
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const bool hasExtension = dot > 0;
    const QString stem = hasExtension ? fileName.first(dot) : fileName;
    const QString extension = hasExtension ? fileName.sliced(dot) : QString();
    return stem + QStringLiteral(" (") + QString::number(number) + u')' + extension;
}

std::expected<QUrl, CaptureFolderError> picturesFolder(const BuildTarget& target)
{
    const QString folder = QDir(CaptureSaveFolder::picturesLocation()).filePath(target.captureFolderName());
    return CaptureSaveFolder([folder] { return folder; }).createdDefaultURL();
}

std::optional<QUrl> writePNGToDisk(const QByteArray& png, const QDateTime& date, const BuildTarget& target,
                                   const CaptureSaveFolder& folder, const std::optional<QByteArray>& bookmark,
                                   const FileWrite& write, std::optional<QByteArray>* renewedBookmark)
{
    auto access = folder.beginAccess(bookmark);
    if (!access) return std::nullopt;
    if (renewedBookmark) *renewedBookmark = access->renewedBookmark;
    struct StopOnExit {
        const std::function<void()>& stop;
        ~StopOnExit()
        {
            if (stop) stop();
        }
    } stopOnExit{access->stop};

    const QString folderPath = access->url.toLocalFile();
    const QString fileName = screenshotFilename(date, target, QStringLiteral("png"));
    // Created as any new file of the user is (0666 less the umask), so the saved screenshot has the
    // permissions of the user's other pictures.
    const auto temporary = FileWriting::writeHidden(folderPath, fileName, png, std::nullopt, write);
    if (!temporary) return std::nullopt;

    // A shot taken within the same second as an earlier one gets the next numbered name.
    for (int number = 1; number <= kMaxNumberedNames; ++number) {
        const QString path = QDir(folderPath).filePath(numberedFilename(fileName, number));
        const auto naming = capture_policy_detail::nameWithoutReplacing(*temporary, path);
        if (naming == capture_policy_detail::Naming::named) return QUrl::fromLocalFile(path);
        if (naming == capture_policy_detail::Naming::failed) break;
    }
    QFile::remove(*temporary);
    return std::nullopt;
}

} // namespace tulvo::CaptureOutputPolicy
