#include "system/LaunchAtLoginController.h"

#include "core/FileWriting.h"
#include "diagnostics/LaunchDiagnosticsInternal.h"
#include "diagnostics/TulvoLog.h"
#include "product/BuildTarget.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <expected>

namespace tulvo::launch_at_login_detail {

QString entryPath(const LaunchAtLoginController::Location& location)
{
    return location.folder + u'/' + location.identifier + QStringLiteral(".desktop");
}

// Escapes of a desktop entry's string values.
QString escapedValue(const QString& text)
{
    QString result;
    for (const QChar character : text) {
        switch (character.unicode()) {
        case u'\\': result += QStringLiteral("\\\\"); break;
        case u'\n': result += QStringLiteral("\\n"); break;
        case u'\r': result += QStringLiteral("\\r"); break;
        case u'\t': result += QStringLiteral("\\t"); break;
        default: result += character;
        }
    }
    return result;
}

using LaunchAtLoginController::Error;
using LaunchAtLoginController::Failure;

std::expected<void, Failure> registerEntry(const LaunchAtLoginController::Location& location)
{
    if (location.executable.isEmpty()) return std::unexpected(Failure{Error::executableUnknown});
    if (!launch_detail::makePath(location.folder, 0700))
        return std::unexpected(Failure{Error::folderNotMade, errno});
    if (!FileWriting::replace(entryPath(location), LaunchAtLoginController::desktopEntry(location).toUtf8()))
        return std::unexpected(Failure{Error::entryNotWritten});
    return {};
}

std::expected<void, Failure> unregisterEntry(const LaunchAtLoginController::Location& location)
{
    QFile file(entryPath(location));
    if (!file.exists() || file.remove()) return {};
    return std::unexpected(Failure{Error::entryNotRemoved});
}

} // namespace tulvo::launch_at_login_detail

namespace tulvo::LaunchAtLoginController {

Location defaultLocation()
{
    Location location;
    location.folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                      QStringLiteral("/autostart");
    location.identifier = BuildTarget::current().bundleIdentifier();
    location.name = BuildTarget::current().displayName();
    location.executable = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return location;
}

Status status(const Location& location)
{
    QFile file(launch_at_login_detail::entryPath(location));
    if (!file.open(QIODevice::ReadOnly)) return Status::notRegistered;
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            inMainGroup = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inMainGroup || equals < 0) continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        // Hidden=true deletes the entry; GNOME's switch (set by its settings tools) turns it off.
        if ((key == QStringLiteral("Hidden") && value == QStringLiteral("true")) ||
            (key == QStringLiteral("X-GNOME-Autostart-enabled") && value == QStringLiteral("false")))
            return Status::notRegistered;
    }
    return Status::enabled;
}

void apply(bool enabled)
{
    apply(enabled, defaultLocation());
}

void apply(bool enabled, const Location& location)
{
    const bool isEnabled = status(location) == Status::enabled;
    if (enabled == isEnabled) return;
    const auto result = enabled ? launch_at_login_detail::registerEntry(location)
                                : launch_at_login_detail::unregisterEntry(location);
    if (!result) {
        const Failure& failure = result.error();
        TulvoLog::plain(
            QStringLiteral("[Tulvo] launch at login update failed enabled=") + TulvoLog::boolText(enabled) +
            QStringLiteral(": ") + rawName(failure.error) +
            (failure.code ? QStringLiteral(" errno=") + QString::number(failure.code) : QString()));
    }
}

QString execArgument(const QString& path)
{
    // Inside double quotes a backslash escapes '"', '`', '$' and '\'; "%" starts a field code, so
    // a literal one is doubled. The string-value escapes of the file apply on top.
    QString quoted = QStringLiteral("\"");
    for (const QChar character : path) {
        if (character == u'"' || character == u'`' || character == u'$' || character == u'\\')
            quoted += u'\\';
        quoted += character;
        if (character == u'%') quoted += u'%';
    }
    quoted += u'"';
    return launch_at_login_detail::escapedValue(quoted);
}

QString desktopEntry(const Location& location)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=") +
           launch_at_login_detail::escapedValue(location.name) + QStringLiteral("\nExec=") +
           execArgument(location.executable) +
           QStringLiteral("\n"
                          "X-GNOME-Autostart-enabled=true\n");
}

} // namespace tulvo::LaunchAtLoginController
