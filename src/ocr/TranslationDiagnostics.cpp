#include "ocr/TranslationDiagnostics.h"

#include "core/Clock.h"
#include "diagnostics/LaunchDiagnostics.h"
#include "product/AppVersion.h"
#include "product/BuildTarget.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace tulvo {

namespace translation_log_detail {

// What this process did to one log folder's file.
struct Session {
    // The previous session's file was moved aside (or there was none to move).
    bool rotated = false;
    // The session header is in the file.
    bool headerWritten = false;
    // Bytes of lines accounted to the file, also those that could not be appended.
    qint64 bytesWritten = 0;
};

// Keeps the lines of concurrent writers whole and in order, and guards the sessions.
std::mutex& writeLock()
{
    static std::mutex lock;
    return lock;
}

// By folder; the application writes to one, tests to their own.
std::map<QString, Session>& sessions()
{
    static std::map<QString, Session> byFolder;
    return byFolder;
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

bool ensureFolder(const QString& folder)
{
    const QByteArray folderPath = QFile::encodeName(folder);
    if (::mkdir(folderPath.constData(), 0700) == 0 || errno == EEXIST) return true;
    // The parent may be missing too.
    if (!QDir().mkpath(folder)) return false;
    ::chmod(folderPath.constData(), 0700);
    return true;
}

// The previous session's file becomes the ".1" file, replacing the one before it. Only a regular
// file is moved: anything else at the log's name is left for the open to refuse.
void rotate(const QString& folder)
{
    const QByteArray current =
        QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(TranslationDiagnostics::kFileName)));
    struct stat info {};
    if (::lstat(current.constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) return;
    const QByteArray previous = QFile::encodeName(
        QDir(folder).filePath(QString::fromLatin1(TranslationDiagnostics::kPreviousFileName)));
    ::rename(current.constData(), previous.constData());
}

QByteArray sessionHeader(const Clock& clock, bool fileHasText)
{
    const auto milliseconds = static_cast<qint64>(std::floor(clock.now() * 1000.0));
    const QString when = QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC).toString(Qt::ISODate);
    const QString header = QStringLiteral("=== session ") + when + u' ' +
                           BuildTarget::current().displayName() + u' ' + AppVersion::displayString() +
                           QStringLiteral(" ===\n");
    // The line feed before it parts it from what an earlier session left in the file.
    return (fileHasText ? QStringLiteral("\n") + header : header).toUtf8();
}

// Appends under the lock; `bytes` is one whole line.
void appendToFile(const QString& folder, const Clock& clock, const QByteArray& bytes)
{
    std::lock_guard lock(writeLock());
    Session& session = sessions()[folder];
    if (session.bytesWritten + bytes.size() > TranslationDiagnostics::kByteBudget) return;
    // Counted whatever happens below, so a file that cannot be opened does not widen the budget.
    session.bytesWritten += bytes.size();

    if (!ensureFolder(folder)) return;
    if (!session.rotated) {
        session.rotated = true;
        rotate(folder);
    }
    const QByteArray path =
        QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(TranslationDiagnostics::kFileName)));
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        if ((info.st_mode & 07777) != 0600) ::fchmod(fd, 0600);
        if (!session.headerWritten) {
            appendAll(fd, sessionHeader(clock, info.st_size > 0));
            session.headerWritten = true;
        }
        appendAll(fd, bytes);
    }
    ::close(fd);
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
    QString text = line;
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');

    // Every line, whatever the budget and whether a file can be written.
    translation_log_detail::appendAll(STDERR_FILENO,
                                      (QLatin1String(kStandardErrorPrefix) + text + u'\n').toUtf8());

    if (folder.isEmpty()) return;
    const auto milliseconds = static_cast<qint64>(std::floor(clock.now() * 1000.0));
    const QString stamp =
        QDateTime::fromMSecsSinceEpoch(milliseconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    translation_log_detail::appendToFile(folder, clock, (stamp + u' ' + text + u'\n').toUtf8());
}

void note(const QString& text)
{
    write(QStringLiteral("note  ") + text);
}

void note(const QString& text, const QString& folder, const Clock& clock)
{
    write(QStringLiteral("note  ") + text, folder, clock);
}

} // namespace TranslationDiagnostics

} // namespace tulvo
