#include "diagnostics/LaunchDiagnostics.h"

#include "core/Clock.h"
#include "diagnostics/LaunchDiagnosticsInternal.h"
#include "diagnostics/LaunchDiagnosticsTesting.h"
#include "product/AppVersion.h"
#include "product/BuildTarget.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <mutex>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace tulvo::launch_detail {

// The signal handlers read these; only lock-free atomics may be touched there.
static_assert(std::atomic<int>::is_always_lock_free);

constinit std::atomic<int> g_logFD{-1};
constinit std::atomic<int> g_errorFD{STDERR_FILENO};
constinit std::atomic<int> g_quitPipeFD{-1};
constinit char g_breadcrumb[kBreadcrumbSize] = {};

QString productFolder(const QProcessEnvironment& environment, const char* baseVariable,
                      const char* baseUnderHome)
{
    QString base = environment.value(QLatin1String(baseVariable));
    // The base-directory rules ignore a relative path.
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
        QString home = environment.value(QStringLiteral("HOME"));
        if (home.isEmpty()) home = QDir::homePath();
        if (home.isEmpty()) return {};
        base = home + u'/' + QLatin1String(baseUnderHome);
    }
    return base + u'/' + BuildTarget::current().displayName();
}

State& state()
{
    static State* const shared = [] {
        auto* created = new State;
        created->environment = QProcessEnvironment::systemEnvironment();
        created->directory = productFolder(created->environment, "XDG_STATE_HOME", ".local/state");
        return created;
    }();
    return *shared;
}

double uptime()
{
    if (const auto& clock = state().clock) return clock->uptime();
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double wallClockNow()
{
    if (const auto& clock = state().clock) return clock->now();
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) return 0;
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

QString logDirectory()
{
    return state().directory;
}

// Writes everything unless the descriptor fails; async-signal-safe.
void writeAll(int fd, const char* bytes, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (written == 0) return;
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
}

void writeRegular(const QByteArray& bytes)
{
    State& shared = state();
    const std::lock_guard guard(shared.lock);
    const int fd = g_logFD.load();
    if (fd >= 0 && shared.sessionBytes < kSessionBudget) {
        shared.sessionBytes += bytes.size();
        writeAll(fd, bytes.constData(), static_cast<std::size_t>(bytes.size()));
        if (shared.sessionBytes >= kSessionBudget) writeAll(fd, kBudgetLine, sizeof kBudgetLine - 1);
    }
    writeAll(g_errorFD.load(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void writeRegularLine(const char* prefix, const QString& message)
{
    QByteArray line(prefix);
    line += message.toUtf8();
    line += '\n';
    writeRegular(line);
}

void rawWrite(const char* bytes, std::size_t length)
{
    const int fd = g_logFD.load();
    if (fd >= 0) writeAll(fd, bytes, length);
    writeAll(g_errorFD.load(), bytes, length);
}

void rawWrite(const char* text)
{
    rawWrite(text, std::strlen(text));
}

void setBreadcrumb(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const auto length = std::min<std::size_t>(static_cast<std::size_t>(bytes.size()), kBreadcrumbSize - 1);
    std::memcpy(g_breadcrumb, bytes.constData(), length);
    g_breadcrumb[length] = '\0';
}

std::size_t formatTimestamp(double wallSeconds, char* buffer, std::size_t size)
{
    // Plain C time functions rather than QDateTime: lines are also written from the exit hook,
    // after the library's own static data may be gone.
    const double floored = std::floor(wallSeconds * 1000.0);
    const auto msecs = static_cast<long long>(floored);
    long long seconds = msecs / 1000;
    long long milliseconds = msecs % 1000;
    if (milliseconds < 0) {
        milliseconds += 1000;
        seconds -= 1;
    }
    const time_t time = static_cast<time_t>(seconds);
    tm local{};
    if (size == 0) return 0;
    if (!localtime_r(&time, &local)) {
        buffer[0] = '\0';
        return 0;
    }
    std::size_t length = std::strftime(buffer, size, "%Y-%m-%d %H:%M:%S", &local);
    const int written = std::snprintf(buffer + length, size - length, ".%03lld", milliseconds);
    if (written > 0) length += std::min<std::size_t>(static_cast<std::size_t>(written), size - length - 1);
    return length;
}

QString millisecondsText(double seconds)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.1fms", seconds * 1000.0);
    return QString::fromLatin1(buffer);
}

bool makePath(const QString& path, mode_t mode)
{
    if (path.isEmpty()) return false;
    const QByteArray native = QFile::encodeName(QDir::cleanPath(path));
    // Each missing component is made in turn, so every folder created here gets the mode.
    struct stat info {};
    for (qsizetype slash = native.indexOf('/', 1);; slash = native.indexOf('/', slash + 1)) {
        const QByteArray prefix = slash < 0 ? native : native.left(slash);
        if (::mkdir(prefix.constData(), mode) != 0 &&
            (::stat(prefix.constData(), &info) != 0 || !S_ISDIR(info.st_mode)))
            return false;
        if (slash < 0) break;
    }
    return true;
}

QString writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    QByteArray pattern = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return QString::fromLocal8Bit(std::strerror(errno));
    const char* data = bytes.constData();
    std::size_t left = static_cast<std::size_t>(bytes.size());
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            const QString reason = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            ::unlink(pattern.constData());
            return reason;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (::close(fd) != 0 || ::rename(pattern.constData(), QFile::encodeName(path).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        ::unlink(pattern.constData());
        return reason;
    }
    return {};
}

namespace {

// The session state is written at every launch stage, and replacing the file each time (a new file
// and a rename) costs the launch a good fraction of a millisecond per stage. So the file stays open
// from its first write on and each record overwrites the one before in a single write at its start:
// a write of less than a page is whole even when the process is killed during it, so the file always
// holds one whole record. A record shorter than what the file holds is padded with spaces, which a
// JSON reader skips.
constexpr qsizetype kWholeWriteLimit = 4096;

struct StateFile {
    std::mutex lock;
    int fd = -1;
    // The file's length: every record written is at least this long.
    qsizetype length = 0;
};

StateFile& stateFile()
{
    static StateFile* const file = new StateFile;
    return *file;
}

void closeStateFile()
{
    StateFile& file = stateFile();
    const std::lock_guard guard(file.lock);
    if (file.fd >= 0) ::close(file.fd);
    file.fd = -1;
    file.length = 0;
}

QString overwriteStateFile(const QString& path, QByteArray bytes)
{
    StateFile& file = stateFile();
    const std::lock_guard guard(file.lock);
    if (file.fd < 0) {
        file.fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (file.fd < 0) return QString::fromLocal8Bit(std::strerror(errno));
        // Kept the owner's alone, as a file made anew is.
        (void)::fchmod(file.fd, 0600);
        struct stat info {};
        file.length = ::fstat(file.fd, &info) == 0 ? static_cast<qsizetype>(info.st_size) : 0;
    }
    if (bytes.size() < file.length) bytes.append(file.length - bytes.size(), ' ');
    if (bytes.size() > kWholeWriteLimit) {
        // Too long to be written whole in one go: replaced as a new file, opened again next time.
        ::close(file.fd);
        file.fd = -1;
        file.length = 0;
        return writeFileAtomically(path, bytes);
    }
    const ssize_t written = ::pwrite(file.fd, bytes.constData(), static_cast<std::size_t>(bytes.size()), 0);
    if (written != static_cast<ssize_t>(bytes.size()))
        return written < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : QStringLiteral("short write");
    file.length = bytes.size();
    return {};
}

} // namespace

QString filePath(const char* name)
{
    const QString folder = logDirectory();
    return folder.isEmpty() ? QString() : folder + u'/' + QLatin1String(name);
}

// Opens the log once per process, moving a log over the size limit aside first. Every failure is
// ignored: the lines then go to standard error only.
void prepareLogFile()
{
    const QString folder = logDirectory();
    if (folder.isEmpty()) return;
    makePath(folder, 0700);
    const QByteArray log = QFile::encodeName(filePath(kLogFileName));
    struct stat info {};
    if (::stat(log.constData(), &info) == 0 && info.st_size > kRotationThreshold) {
        const QByteArray rotated = QFile::encodeName(filePath(kRotatedLogFileName));
        ::unlink(rotated.constData());
        ::rename(log.constData(), rotated.constData());
    }
    const int fd = ::open(log.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    g_logFD.store(fd);
}

void readPreviousSession()
{
    State& shared = state();
    std::optional<LaunchDiagnostics::SessionState> previous;
    QFile file(filePath(kStateFileName));
    if (file.open(QIODevice::ReadOnly)) previous = LaunchDiagnostics::SessionState::decoded(file.readAll());
    const bool safeMode = shared.environment.contains(QStringLiteral("TULVO_SAFE_MODE")) &&
                          shared.environment.value(QStringLiteral("TULVO_SAFE_MODE")) == QStringLiteral("1");
    const std::lock_guard guard(shared.lock);
    shared.previousSession = previous;
    shared.consecutiveFailedLaunches =
        previous && previous->phase == LaunchDiagnostics::SessionState::Phase::launching
            ? previous->failedLaunches + 1
            : 0;
    shared.isSafeMode = safeMode;
}

// Records how far this process has got. Silent on every failure; nothing before begin(), so the
// previous process's file is read before it is replaced.
void writeSessionState(LaunchDiagnostics::SessionState::Phase phase, const QString& stageName)
{
    State& shared = state();
    std::int64_t failedLaunches = 0;
    {
        const std::lock_guard guard(shared.lock);
        if (!shared.didBegin) return;
        failedLaunches = shared.consecutiveFailedLaunches;
    }
    const QString path = filePath(kStateFileName);
    if (path.isEmpty()) return;
    const double wall = wallClockNow();
    LaunchDiagnostics::SessionState record;
    record.phase = phase;
    record.stage = stageName;
    record.version = AppVersion::shortVersion().value_or(QStringLiteral("?"));
    record.build = AppVersion::buildNumber().value_or(QStringLiteral("?"));
    record.startedAt = wall - (uptime() - shared.beganAt.load()) - LaunchDiagnostics::kReferenceDateOffset;
    record.updatedAt = wall - LaunchDiagnostics::kReferenceDateOffset;
    record.failedLaunches = phase == LaunchDiagnostics::SessionState::Phase::launching ? failedLaunches : 0;
    overwriteStateFile(path, record.encoded());
}

QString demangled(const char* mangledName)
{
    int status = 0;
    char* readable = abi::__cxa_demangle(mangledName, nullptr, nullptr, &status);
    QString name = QString::fromUtf8(status == 0 && readable ? readable : mangledName);
    std::free(readable);
    return name;
}

} // namespace tulvo::launch_detail

namespace tulvo::LaunchDiagnostics {

QUrl directory()
{
    return QUrl::fromLocalFile(launch_detail::logDirectory());
}

QUrl logURL()
{
    return QUrl::fromLocalFile(launch_detail::filePath(launch_detail::kLogFileName));
}

void log(const QString& message)
{
    const double elapsed = launch_detail::uptime() - launch_detail::state().beganAt.load();
    char prefix[96];
    const std::size_t dateLength =
        launch_detail::formatTimestamp(launch_detail::wallClockNow(), prefix, sizeof prefix);
    std::snprintf(prefix + dateLength, sizeof prefix - dateLength, " [+%7.1fms] ", elapsed * 1000.0);
    launch_detail::writeRegularLine(prefix, message);
}

void log(const QString& tag, const QString& message)
{
    log(u'[' + tag + QStringLiteral("] ") + message);
}

void begin()
{
    launch_detail::State& shared = launch_detail::state();
    bool installsHooks = false;
    {
        const std::lock_guard guard(shared.lock);
        if (shared.didBegin) return;
        shared.didBegin = true;
        const double now = launch_detail::uptime();
        shared.beganAt.store(now);
        shared.stageStartedAt = now;
        installsHooks = shared.installsProcessHooks;
    }
    launch_detail::prepareLogFile();
    if (installsHooks)
        launch_detail::installProcessHooks();
    else
        launch_detail::setBreadcrumb(QStringLiteral("begin"));
    launch_detail::readPreviousSession();
    launch_detail::writeHeader();
    launch_detail::writeSessionState(SessionState::Phase::launching, QStringLiteral("begin"));
}

std::optional<SessionState> previousSession()
{
    const std::lock_guard guard(launch_detail::state().lock);
    return launch_detail::state().previousSession;
}

std::int64_t consecutiveFailedLaunches()
{
    const std::lock_guard guard(launch_detail::state().lock);
    return launch_detail::state().consecutiveFailedLaunches;
}

bool isSafeMode()
{
    const std::lock_guard guard(launch_detail::state().lock);
    return launch_detail::state().isSafeMode;
}

void stage(const QString& name)
{
    launch_detail::State& shared = launch_detail::state();
    const double now = launch_detail::uptime();
    QString previous;
    double took = 0;
    {
        const std::lock_guard guard(shared.lock);
        previous = shared.currentStage;
        took = now - shared.stageStartedAt;
        shared.currentStage = name;
        shared.stageStartedAt = now;
    }
    launch_detail::setBreadcrumb(name);
    log(QStringLiteral("stage: ") + name + QStringLiteral("  (previous ") + previous +
        QStringLiteral(" took ") + launch_detail::millisecondsText(took) + u')');
    launch_detail::writeSessionState(SessionState::Phase::launching, name);
}

void breadcrumb(const QString& text)
{
    launch_detail::setBreadcrumb(text);
}

QString describe(const QString& typeName, const QString& description)
{
    return typeName + QStringLiteral(": ") + description;
}

QString describe(const std::exception& error)
{
    return describe(launch_step_detail::unqualifiedTypeName(typeid(error)), QString::fromUtf8(error.what()));
}

void launchDidFinish(BackgroundExecutor& executor, std::shared_ptr<MainQueue> mainQueue,
                     ServiceInventory serviceInventory)
{
    launch_detail::State& shared = launch_detail::state();
    launch_detail::setBreadcrumb(QStringLiteral("running"));
    const double duration = launch_detail::uptime() - shared.beganAt.load();
    {
        const std::lock_guard guard(shared.lock);
        shared.currentStage = QStringLiteral("running");
    }
    log(QStringLiteral("launch complete in ") + launch_detail::millisecondsText(duration));
    {
        const std::lock_guard guard(shared.lock);
        shared.consecutiveFailedLaunches = 0;
    }
    launch_detail::writeSessionState(SessionState::Phase::running, QStringLiteral("running"));
    launch_detail::startEnvironmentInventory(executor, std::move(mainQueue), std::move(serviceInventory));
}

void willTerminate()
{
    log(QStringLiteral("applicationWillTerminate — clean exit"));
    launch_detail::writeSessionState(SessionState::Phase::exited, QStringLiteral("terminated"));
}

void runCrashTestIfRequested()
{
    const QProcessEnvironment& environment = launch_detail::state().environment;
    if (!environment.contains(QStringLiteral("TULVO_CRASH_TEST"))) return;
    if (!launch_detail::state().crashTestOffered) {
        log(QStringLiteral("crash test: TULVO_CRASH_TEST ignored (this build does not offer it)"));
        return;
    }
    const QString kind = environment.value(QStringLiteral("TULVO_CRASH_TEST"));
    if (kind == QStringLiteral("segv")) {
        log(QStringLiteral("crash test: invalid memory access"));
        // An address in the never-mapped first page; a real fault, not a raised signal.
        volatile std::uintptr_t address = 8;
        *reinterpret_cast<volatile int*>(address) = 1;
    } else if (kind == QStringLiteral("abort")) {
        log(QStringLiteral("crash test: abort"));
        std::abort();
    } else if (kind == QStringLiteral("exception")) {
        log(QStringLiteral("crash test: uncaught exception"));
        throw std::runtime_error("crash test requested by TULVO_CRASH_TEST");
    } else {
        log(QStringLiteral("crash test: unknown kind '") + kind +
            QStringLiteral("' ignored (segv, abort or exception)"));
    }
}

} // namespace tulvo::LaunchDiagnostics

namespace tulvo::LaunchDiagnostics::launch_step_detail {

QString unqualifiedTypeName(const std::type_info& type)
{
    const QString name = launch_detail::demangled(type.name());
    // The last "::" outside template arguments separates the namespaces from the name.
    int depth = 0;
    for (qsizetype index = name.size() - 1; index > 0; --index) {
        const QChar character = name.at(index);
        if (character == u'>')
            ++depth;
        else if (character == u'<')
            --depth;
        else if (depth == 0 && character == u':' && name.at(index - 1) == u':')
            return name.mid(index + 1);
    }
    return name;
}

double uptime()
{
    return launch_detail::uptime();
}

void logStepSucceeded(const QString& name, double startedAt)
{
    log(QStringLiteral("  ok  ") + name + QStringLiteral(" (") +
        launch_detail::millisecondsText(launch_detail::uptime() - startedAt) + u')');
}

void logStepFailed(const QString& name, double startedAt, const QString& description)
{
    log(QStringLiteral("  FAIL ") + name + QStringLiteral(" (") +
        launch_detail::millisecondsText(launch_detail::uptime() - startedAt) + QStringLiteral("): ") +
        description);
}

QString describeCurrentException()
{
    try {
        throw;
    } catch (const std::exception& error) {
        return describe(error);
    } catch (...) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        return describe(type ? unqualifiedTypeName(*type) : QStringLiteral("?"),
                        QStringLiteral("(not a std::exception)"));
    }
}

void logIfSlow(const QString& name, double startedAt)
{
    // Strictly more than this is slow.
    constexpr double kSlowSeconds = 0.02;
    const double took = launch_detail::uptime() - startedAt;
    if (took > kSlowSeconds)
        log(QStringLiteral("  slow ") + name + QStringLiteral(" (") + launch_detail::millisecondsText(took) +
            u')');
}

} // namespace tulvo::LaunchDiagnostics::launch_step_detail

namespace tulvo::LaunchDiagnostics::testing {

void reset(Setup setup)
{
    waitForInventory(60.0);
    launch_detail::State& shared = launch_detail::state();
    const std::lock_guard guard(shared.lock);
    if (const int fd = launch_detail::g_logFD.exchange(-1); fd >= 0) ::close(fd);
    launch_detail::closeStateFile();
    launch_detail::g_errorFD.store(setup.errorFD >= 0 ? setup.errorFD : STDERR_FILENO);
    shared.sessionBytes = 0;
    shared.beganAt.store(0);
    shared.didBegin = false;
    shared.stageStartedAt = 0;
    shared.currentStage = QStringLiteral("begin");
    shared.previousSession.reset();
    shared.consecutiveFailedLaunches = 0;
    shared.isSafeMode = false;
    shared.directory = setup.directory;
    shared.environment = setup.environment;
    shared.clock = std::move(setup.clock);
    shared.installsProcessHooks = false;
    shared.crashTestOffered = setup.crashTestOffered.value_or(LaunchDiagnostics::kCrashTestOffered);
    shared.otherInstancesScan = std::move(setup.otherInstancesScan);
    ++shared.generation;
    std::memset(launch_detail::g_breadcrumb, 0, sizeof launch_detail::g_breadcrumb);
}

std::int64_t sessionBytes()
{
    const std::lock_guard guard(launch_detail::state().lock);
    return launch_detail::state().sessionBytes;
}

void setSessionBytes(std::int64_t bytes)
{
    const std::lock_guard guard(launch_detail::state().lock);
    launch_detail::state().sessionBytes = bytes;
}

bool waitForInventory(double seconds)
{
    launch_detail::State& shared = launch_detail::state();
    std::unique_lock guard(shared.inventoryLock);
    return shared.inventoryDone.wait_for(guard, std::chrono::duration<double>(seconds),
                                         [&] { return shared.inventoriesRunning == 0; });
}

} // namespace tulvo::LaunchDiagnostics::testing
