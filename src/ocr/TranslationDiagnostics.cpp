#include "ocr/TranslationDiagnostics.h"

#include "core/Clock.h"
#include "diagnostics/LaunchDiagnostics.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace tulvo {

namespace translation_log_detail {

// Keeps the lines of concurrent writers whole and in order.
std::mutex& writeLock()
{
    static std::mutex lock;
    return lock;
}

QString folderOfLaunchLog()
{
    return LaunchDiagnostics::directory().toLocalFile();
}

void appendAll(int fd, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        written += n;
    }
}

} // namespace translation_log_detail

namespace TranslationDiagnostics {

QString logFilePath()
{
    return QDir(translation_log_detail::folderOfLaunchLog()).filePath(QString::fromLatin1(kFileName));
}

void write(const QString& line)
{
    static const SystemClock clock;
    write(line, translation_log_detail::folderOfLaunchLog(), clock);
}

void write(const QString& line, const QString& folder, const Clock& clock)
{
    if (folder.isEmpty()) return;
    QString text = line;
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    const auto milliseconds = static_cast<qint64>(std::floor(clock.now() * 1000.0));
    const QString stamp =
        QDateTime::fromMSecsSinceEpoch(milliseconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    const QByteArray bytes = (stamp + u' ' + text + u'\n').toUtf8();

    std::lock_guard lock(translation_log_detail::writeLock());
    const QByteArray folderPath = QFile::encodeName(folder);
    if (::mkdir(folderPath.constData(), 0700) != 0 && errno != EEXIST) {
        // The parent may be missing too.
        if (!QDir().mkpath(folder)) return;
        ::chmod(folderPath.constData(), 0700);
    }
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(kFileName)));
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        if ((info.st_mode & 07777) != 0600) ::fchmod(fd, 0600);
        translation_log_detail::appendAll(fd, bytes);
    }
    ::close(fd);
}

} // namespace TranslationDiagnostics

} // namespace tulvo
