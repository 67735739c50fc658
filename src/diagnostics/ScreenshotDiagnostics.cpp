#include "diagnostics/ScreenshotDiagnostics.h"

#include "diagnostics/LaunchDiagnosticsInternal.h"

#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <cmath>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tulvo {

namespace screenshot_diagnostics_detail {

// Writes all of the bytes unless the descriptor fails.
bool writeAll(int fd, const char* bytes, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace screenshot_diagnostics_detail

ScreenshotDiagnostics::ScreenshotDiagnostics(QString folder, std::shared_ptr<const Clock> clock,
                                             ErrorEcho echo)
    : m_folder(std::move(folder)), m_clock(std::move(clock)), m_echo(std::move(echo))
{
}

QString ScreenshotDiagnostics::filePath() const
{
    return m_folder.isEmpty() ? QString() : m_folder + u'/' + QLatin1String(kFileName);
}

QString ScreenshotDiagnostics::escaped(const QString& message)
{
    QString result;
    result.reserve(message.size());
    for (const QChar c : message) {
        switch (c.unicode()) {
        case u'\\': result += QLatin1String("\\\\"); continue;
        case u'\n': result += QLatin1String("\\n"); continue;
        case u'\r': result += QLatin1String("\\r"); continue;
        case u'\t': result += QLatin1String("\\t"); continue;
        default: break;
        }
        if (c.category() == QChar::Other_Control) {
            result += QLatin1String("\\x") + QString::number(c.unicode(), 16).rightJustified(2, u'0');
        } else if (c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph) {
            result += QLatin1String("\\u") + QString::number(c.unicode(), 16).rightJustified(4, u'0');
        } else {
            result += c;
        }
    }
    return result;
}

QByteArray ScreenshotDiagnostics::line(TimePoint time, const QString& message)
{
    const auto seconds = static_cast<qint64>(std::floor(time));
    const QString stamp = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(Qt::ISODate);
    return (stamp + u' ' + escaped(message) + u'\n').toUtf8();
}

void ScreenshotDiagnostics::write(const QString& message)
{
    const QByteArray echo = "[Tulvo] " + escaped(message).toUtf8() + '\n';
    const QByteArray bytes = line(m_clock->now(), message);

    const std::lock_guard guard(m_lock);
    if (m_echo)
        m_echo(echo);
    else
        std::fwrite(echo.constData(), 1, static_cast<std::size_t>(echo.size()), stderr);

    if (m_folder.isEmpty()) return;
    launch_detail::makePath(m_folder, 0700);
    const QByteArray path = QFile::encodeName(filePath());
    struct stat info {};
    if (::stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
        info.st_size + bytes.size() > kMaxFileBytes) {
        const QByteArray rotated = QFile::encodeName(m_folder + u'/' + QLatin1String(kRotatedFileName));
        ::rename(path.constData(), rotated.constData());
    }
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    screenshot_diagnostics_detail::writeAll(fd, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    ::close(fd);
}

} // namespace tulvo
