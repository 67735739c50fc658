#include "recordingsetup/RecordingDestination.h"

#include "product/BuildTarget.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <cerrno>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace tulvo {

namespace {

// A fixed locale keeps the digits, the literal word and the 24-hour clock the same for every user.
QString stamped(const QString& kind, const QDateTime& date, const QString& ext, const QTimeZone& timeZone,
                const BuildTarget& target)
{
    const QString stamp = QLocale::c().toString(date.toTimeZone(timeZone), u"yyyy-MM-dd 'at' HH.mm.ss");
    return target.displayName() + kind + stamp + u'.' + ext;
}

// A name that stays inside the folder it is joined to.
bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
           !name.contains(QChar(0));
}

RecordingError fileError(const QString& reason)
{
    return RecordingError{RecordingError::Kind::writerFailed, reason};
}

} // namespace

QString RecordingDestination::fileName(const QDateTime& date, const QString& ext, const QTimeZone& timeZone)
{
    return fileName(date, ext, timeZone, BuildTarget::current());
}

QString RecordingDestination::fileName(const QDateTime& date, const QString& ext, const QTimeZone& timeZone,
                                       const BuildTarget& target)
{
    return stamped(QStringLiteral(" Recording "), date, ext, timeZone, target);
}

QString RecordingDestination::audioFileName(const QDateTime& date, const QString& ext,
                                            const QTimeZone& timeZone)
{
    return audioFileName(date, ext, timeZone, BuildTarget::current());
}

QString RecordingDestination::audioFileName(const QDateTime& date, const QString& ext,
                                            const QTimeZone& timeZone, const BuildTarget& target)
{
    return stamped(QStringLiteral(" Audio "), date, ext, timeZone, target);
}

QString RecordingDestination::durationString(double seconds)
{
    // Beyond this many seconds (about 68 years) the text stops growing rather than overflow.
    constexpr double kLongest = 2147483647.0;
    const double rounded = std::round(seconds); // halves away from zero
    const long long whole =
        std::isfinite(rounded) && rounded > 0 ? (long long)std::min(rounded, kLongest) : 0;
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString RecordingDestination::numberedFileName(const QString& fileName, int number)
{
    if (number <= 1) return fileName;
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const bool hasExtension = dot > 0;
    const QString stem = hasExtension ? fileName.first(dot) : fileName;
    const QString extension = hasExtension ? fileName.sliced(dot) : QString();
    return stem + u' ' + QString::number(number) + extension;
}

std::expected<QString, RecordingError> RecordingDestination::createFreeFile(const QString& folder,
                                                                            const QString& fileName)
{
    if (!isPlainFileName(fileName))
        return std::unexpected(fileError(QStringLiteral("Not a plain file name")));
    const QDir dir(folder);
    for (int number = 1; number <= kMaxNumberedNames; ++number) {
        const QString path = dir.filePath(numberedFileName(fileName, number));
        // Exclusive creation: a name that is taken in any way (even by a dangling link) fails here
        // instead of being opened, so nothing that stands there is touched.
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) return std::unexpected(fileError(QString::fromLocal8Bit(std::strerror(errno))));
    }
    return std::unexpected(fileError(QStringLiteral("Every numbered file name is taken")));
}

} // namespace tulvo
