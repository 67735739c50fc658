// The header every process writes into the launch log at its start (the program, the process, the
// machine and how the previous run ended), and the inventory of its environment once launching has
// finished. Their labels and order are part of the log's format.

#include "diagnostics/LaunchHeader.h"

#include "core/BackgroundExecutor.h"
#include "core/ByteCount.h"
#include "core/MainQueue.h"
#include "core/ProcessStart.h"
#include "diagnostics/LaunchDiagnostics.h"
#include "diagnostics/LaunchDiagnosticsInternal.h"
#include "diagnostics/TulvoLog.h"
#include "product/AppVersion.h"
#include "product/BuildTarget.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QStorageInfo>
#include <QSysInfo>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <memory>

#include <sys/utsname.h>
#include <unistd.h>

namespace tulvo::launch_header_detail {

using launch_detail::state;

constexpr int kRuleWidth = 78;

using TulvoLog::boolText;

// Whether the process runs inside a Flatpak or Snap sandbox.
bool isSandboxed(const QProcessEnvironment& environment)
{
    return environment.contains(QStringLiteral("FLATPAK_ID")) || environment.contains(QStringLiteral("SNAP"));
}

void rule(char character)
{
    launch_detail::writeRegular(QByteArray(kRuleWidth, character) + '\n');
}

QString ownExecutable()
{
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

// A running program whose file was replaced (an update) shows its old path with this suffix.
QString withoutDeletedSuffix(QString path)
{
    static const QString deleted = QStringLiteral(" (deleted)");
    if (path.endsWith(deleted)) path.chop(deleted.size());
    return path;
}

QString firstLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readLine()).trimmed();
}

} // namespace tulvo::launch_header_detail

namespace tulvo::LaunchHeader {

QString tulvoVariables(const QProcessEnvironment& environment)
{
    QStringList names;
    for (const QString& name : environment.keys()) {
        if (name.startsWith(QStringLiteral("TULVO_"))) names.push_back(name);
    }
    if (names.isEmpty()) return QStringLiteral("no TULVO_* variables");
    names.sort();
    const auto quoted = [](const QString& text) {
        QString result = QStringLiteral("\"");
        for (const QChar character : text) {
            switch (character.unicode()) {
            case u'"': result += QStringLiteral("\\\""); break;
            case u'\\': result += QStringLiteral("\\\\"); break;
            case u'\n': result += QStringLiteral("\\n"); break;
            case u'\r': result += QStringLiteral("\\r"); break;
            case u'\t': result += QStringLiteral("\\t"); break;
            case u'\0': result += QStringLiteral("\\0"); break;
            default:
                if (character.unicode() < 0x20 || character.unicode() == 0x7f)
                    result += QStringLiteral("\\u{") + QString::number(character.unicode(), 16) + u'}';
                else
                    result += character;
            }
        }
        return result + u'"';
    };
    QStringList pairs;
    for (const QString& name : names)
        pairs.push_back(quoted(name) + QStringLiteral(": ") + quoted(environment.value(name)));
    return u'[' + pairs.join(QStringLiteral(", ")) + u']';
}

QStringList previousSessionLines(const std::optional<LaunchDiagnostics::SessionState>& previous,
                                 const QString& currentVersion, const QString& currentBuild)
{
    using Phase = LaunchDiagnostics::SessionState::Phase;
    if (!previous)
        return {QStringLiteral("lastSession: none (first run with diagnostics, or logs were cleared)")};
    QStringList lines;
    if (previous->version == currentVersion && previous->build == currentBuild)
        lines.push_back(QStringLiteral("upgrade    : none (same version as last run)"));
    else
        lines.push_back(QStringLiteral("UPGRADE    : ") + previous->version + QStringLiteral(" (build ") +
                        previous->build + QStringLiteral(") -> ") + currentVersion +
                        QStringLiteral(" (build ") + currentBuild + u')');
    lines.push_back(QStringLiteral("lastSession: phase=") + rawName(previous->phase) +
                    QStringLiteral(" stage=") + previous->stage + QStringLiteral(" startedAt=") +
                    LaunchDiagnostics::isoDateFromReferenceSeconds(previous->startedAt) +
                    QStringLiteral(" updatedAt=") +
                    LaunchDiagnostics::isoDateFromReferenceSeconds(previous->updatedAt));
    switch (previous->phase) {
    case Phase::launching:
        lines.push_back(
            QStringLiteral("CRITICAL   : the previous LAUNCH never completed — it died during stage '") +
            previous->stage + u'\'');
        break;
    case Phase::running:
        lines.push_back(
            QStringLiteral("NOTE       : the previous session never ran applicationWillTerminate (crash, "
                           "force quit, or killall) — see the previous session's tail above"));
        break;
    case Phase::exited: break;
    }
    return lines;
}

double processStartDelay()
{
    return ProcessStart::secondsSinceOwnStart();
}

QString otherRunningInstances(const QString& ownExecutable, qint64 ownPid, const QString& procFolder)
{
    if (ownExecutable.isEmpty()) return QStringLiteral("unknown");
    const QString own = launch_header_detail::withoutDeletedSuffix(ownExecutable);
    std::vector<qint64> pids;
    for (const QString& entry : QDir(procFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (numeric && pid != ownPid) pids.push_back(pid);
    }
    std::sort(pids.begin(), pids.end());
    QStringList found;
    for (const qint64 pid : pids) {
        const QString exe =
            QFile::symLinkTarget(procFolder + u'/' + QString::number(pid) + QStringLiteral("/exe"));
        if (!exe.isEmpty() && launch_header_detail::withoutDeletedSuffix(exe) == own)
            found.push_back(QStringLiteral("pid=") + QString::number(pid) + QStringLiteral(" path=") + exe);
    }
    return found.isEmpty() ? QStringLiteral("none") : found.join(QStringLiteral("; "));
}

QString scaleText(double scale)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, scale);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n')) text += QStringLiteral(".0");
    return text;
}

} // namespace tulvo::LaunchHeader

namespace tulvo::launch_header_detail {

void logLine(const QString& text)
{
    LaunchDiagnostics::log(text);
}

void writeHeaderNow()
{
    const QString version = AppVersion::shortVersion().value_or(QStringLiteral("?"));
    const QString build = AppVersion::buildNumber().value_or(QStringLiteral("?"));
    const BuildTarget& target = BuildTarget::current();
    std::optional<LaunchDiagnostics::SessionState> previous;
    std::int64_t failedRuns = 0;
    bool safeMode = false;
    QProcessEnvironment environment;
    {
        const std::lock_guard guard(state().lock);
        previous = state().previousSession;
        failedRuns = state().consecutiveFailedLaunches;
        safeMode = state().isSafeMode;
        environment = state().environment;
    }
    const QString executable = ownExecutable();

    launch_detail::writeRegular("\n");
    rule('=');
    const auto nowMsecs = static_cast<qint64>(std::floor(launch_detail::wallClockNow())) * 1000;
    logLine(QStringLiteral("Tulvo launch — ") +
            QDateTime::fromMSecsSinceEpoch(nowMsecs, Qt::UTC).toString(Qt::ISODate));
    rule('-');
    logLine(QStringLiteral("app        : ") + target.displayName() + u' ' + version +
            QStringLiteral(" (build ") + build + u')');
    logLine(QStringLiteral("bundleID   : ") + target.bundleIdentifier());
    logLine(QStringLiteral("bundlePath : ") +
            (executable.isEmpty() ? QStringLiteral("nil") : QFileInfo(executable).absolutePath()));
    logLine(QStringLiteral("executable : ") + (executable.isEmpty() ? QStringLiteral("nil") : executable));
    logLine(QStringLiteral("pid        : ") + QString::number(::getpid()) + QStringLiteral("  uid=") +
            QString::number(::getuid()) + QStringLiteral("  euid=") + QString::number(::geteuid()));
    utsname system{};
    const bool haveUname = ::uname(&system) == 0;
    logLine(QStringLiteral("arch       : ") +
            (haveUname ? QString::fromLocal8Bit(system.machine) : QSysInfo::currentCpuArchitecture()));
    logLine(QStringLiteral("os         : ") + QSysInfo::prettyProductName() + QStringLiteral("  kernel=") +
            (haveUname ? QString::fromLocal8Bit(system.release) : QSysInfo::kernelVersion()));
    QString model = firstLine(QStringLiteral("/sys/class/dmi/id/product_name"));
    if (model.isEmpty()) model = QStringLiteral("?");
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    const long long ramMB =
        pages > 0 && pageSize > 0 ? static_cast<long long>(pages) * pageSize / 1'048'576 : 0;
    logLine(QStringLiteral("hardware   : ") + model + QStringLiteral("  cpus=") +
            QString::number(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN))) + QStringLiteral("  ram=") +
            QString::number(ramMB) + QStringLiteral("MB"));
    const QLocale locale = QLocale::system();
    logLine(QStringLiteral("locale     : ") + locale.name() + QStringLiteral("  preferred=") +
            locale.uiLanguages().mid(0, 3).join(u','));
    logLine(QStringLiteral("launchDelay: ") +
            launch_detail::millisecondsText(LaunchHeader::processStartDelay()) +
            QStringLiteral(" from process start to begin()"));
    for (const QString& line : LaunchHeader::previousSessionLines(previous, version, build))
        logLine(line);
    logLine(QStringLiteral("failedRuns : ") + QString::number(failedRuns) +
            QStringLiteral(" consecutive launches never finished"));
    logLine(QStringLiteral("safeMode   : ") + boolText(safeMode));
    logLine(QStringLiteral("sandboxed  : ") + boolText(isSandboxed(environment)));
    logLine(QStringLiteral("env        : ") + LaunchHeader::tulvoVariables(environment));
    // The other running copies follow once launching has finished: finding them reads every
    // process's executable link, which can take long on a busy machine.
    rule('-');
}

void logInventoryLine(const QString& text)
{
    LaunchDiagnostics::log(QStringLiteral("[env] ") + text);
}

void inventoryOnMainThread()
{
    // This desktop has no permission gates for reading other windows or the screen.
    logInventoryLine(QStringLiteral("accessibilityTrusted = true"));
    logInventoryLine(QStringLiteral("screenRecordingGranted = true"));
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QStringList screens;
        for (const QScreen* screen : QGuiApplication::screens()) {
            const QSize size = screen->geometry().size();
            screens.push_back(QString::number(size.width()) + u'x' + QString::number(size.height()) + u'@' +
                              LaunchHeader::scaleText(screen->devicePixelRatio()) + u'x');
        }
        logInventoryLine(QStringLiteral("screens = ") + screens.join(QStringLiteral(", ")));
    }
}

void inventoryInBackground(const LaunchDiagnostics::ServiceInventory& serviceInventory,
                           const std::shared_ptr<MainQueue>& mainQueue, int generation)
{
    QProcessEnvironment environment;
    std::function<QString()> otherInstancesScan;
    {
        const std::lock_guard guard(state().lock);
        environment = state().environment;
        otherInstancesScan = state().otherInstancesScan;
    }
    logLine(QStringLiteral("otherInstances: ") +
            (otherInstancesScan ? otherInstancesScan()
                                : LaunchHeader::otherRunningInstances(ownExecutable(), ::getpid(),
                                                                      QStringLiteral("/proc"))));
    logInventoryLine(QStringLiteral("buildTarget = ") + BuildTarget::current().name());
    logInventoryLine(QStringLiteral("sandboxed = ") + boolText(isSandboxed(environment)));
    // The folder of the program's data.
    const QString support = launch_detail::productFolder(environment, "XDG_DATA_HOME", ".local/share");
    logInventoryLine(QStringLiteral("supportDir = ") + (support.isEmpty() ? QStringLiteral("nil") : support));
    if (!support.isEmpty()) {
        for (const auto* name : {"Tulvo.sqlite", "Tulvo.sqlite-wal", "Tulvo.sqlite-shm"}) {
            const QFileInfo file(support + u'/' + QLatin1String(name));
            logInventoryLine(QLatin1String(name) + QStringLiteral(" = ") +
                             (file.isFile() ? ByteCount::format(file.size()) : QStringLiteral("missing")));
        }
        for (const auto* name : {"thumbs", "attachments"}) {
            const QDir folder(support + u'/' + QLatin1String(name));
            const bool listable = folder.exists() && folder.isReadable();
            logInventoryLine(QLatin1String(name) + QStringLiteral("/ = ") +
                             (listable
                                  ? QString::number(folder
                                                        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                                   QDir::Hidden | QDir::System)
                                                        .size()) +
                                        QStringLiteral(" entries")
                                  : QStringLiteral("missing")));
        }
    }
    QString home = environment.value(QStringLiteral("HOME"));
    if (home.isEmpty()) home = QDir::homePath();
    const QStorageInfo volume(home);
    if (volume.isValid() && volume.bytesAvailable() >= 0)
        logInventoryLine(QStringLiteral("freeDisk = ") + ByteCount::format(volume.bytesAvailable()));
    if (serviceInventory)
        for (const QString& line : serviceInventory())
            logInventoryLine(line);

    // The diagnostics are the process's and outlive every owner, so the hop needs no owner's
    // lifetime; a test that starts over drops what an earlier run still sends.
    if (mainQueue)
        mainQueue->async([generation] {
            if (state().generation.load() == generation) inventoryOnMainThread();
        });
}

} // namespace tulvo::launch_header_detail

namespace tulvo::launch_detail {

void writeHeader()
{
    launch_header_detail::writeHeaderNow();
}

void startEnvironmentInventory(BackgroundExecutor& executor, std::shared_ptr<MainQueue> mainQueue,
                               LaunchDiagnostics::ServiceInventory serviceInventory)
{
    State& shared = state();
    {
        const std::lock_guard guard(shared.inventoryLock);
        ++shared.inventoriesRunning;
    }
    // Counted as running until the work has run or, never run, is dropped with its executor.
    std::shared_ptr<void> running(nullptr, [&shared](void*) {
        const std::lock_guard guard(shared.inventoryLock);
        --shared.inventoriesRunning;
        shared.inventoryDone.notify_all();
    });
    executor.post([running = std::move(running), mainQueue = std::move(mainQueue),
                   serviceInventory = std::move(serviceInventory),
                   generation = shared.generation.load()]() mutable {
        launch_header_detail::inventoryInBackground(serviceInventory, mainQueue, generation);
        running.reset();
    });
}

} // namespace tulvo::launch_detail
