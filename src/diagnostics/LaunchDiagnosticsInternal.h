#pragma once

// The process-wide state behind LaunchDiagnostics, shared by its source files, the termination
// bridge (QuitOnSignal) and the screenshot diagnostics (which keep their log in the same folder, made
// the same way). Not for other callers.

#include "diagnostics/LaunchDiagnostics.h"
#include "diagnostics/LaunchSessionState.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include <sys/types.h>

namespace tulvo {
class BackgroundExecutor;
class Clock;
class MainQueue;
} // namespace tulvo

namespace tulvo::launch_detail {

// A log larger than this is moved to "launch.log.1" at the next start.
inline constexpr std::int64_t kRotationThreshold = 1'048'576;
// Bytes of regular lines one process may add to the file.
inline constexpr std::int64_t kSessionBudget = 8'388'608;
inline constexpr char kBudgetLine[] = "\n*** log budget exhausted for this session ***\n";
inline constexpr std::size_t kBreadcrumbSize = 512;
// Seconds a shut-down asked for by SIGTERM or SIGINT may take before the process is ended anyway.
inline constexpr unsigned kForcedExitSeconds = 5;

inline constexpr auto kLogFileName = "launch.log";
inline constexpr auto kRotatedLogFileName = "launch.log.1";
inline constexpr auto kStateFileName = "launch-state.json";

// Read by the signal handlers: plain memory and lock-free atomics only.
extern std::atomic<int> g_logFD;
extern std::atomic<int> g_errorFD;
// The write end of the quit pipe of an installed QuitOnSignal; -1 without one.
extern std::atomic<int> g_quitPipeFD;
extern char g_breadcrumb[kBreadcrumbSize];

struct State {
    // The one lock of the launch diagnostics; never held while calling out.
    std::mutex lock;
    std::int64_t sessionBytes = 0;
    // Read without the lock when a line is formatted.
    std::atomic<double> beganAt{0};
    bool didBegin = false;
    double stageStartedAt = 0;
    QString currentStage = QStringLiteral("begin");
    std::optional<LaunchDiagnostics::SessionState> previousSession;
    std::int64_t consecutiveFailedLaunches = 0;
    bool isSafeMode = false;

    // Facts of the process, fixed on first use (tests replace them).
    QString directory;
    QProcessEnvironment environment;
    std::shared_ptr<const Clock> clock;
    bool installsProcessHooks = true;
    // Whether TULVO_CRASH_TEST is honoured: a build-time choice (tests replace it).
    bool crashTestOffered = LaunchDiagnostics::kCrashTestOffered;

    // Finds the other running copies for the inventory; null reads /proc (tests replace it).
    std::function<QString()> otherInstancesScan;

    // Counts the test restarts, so late inventory lines of an earlier run are dropped.
    std::atomic<int> generation{0};
    // Environment inventories still writing.
    std::mutex inventoryLock;
    std::condition_variable inventoryDone;
    int inventoriesRunning = 0;
};

// Created on first use and never destroyed, so exit hooks and late threads can still log.
State& state();

// Monotonic seconds since the machine started, and wall-clock seconds since 1970 (UTC).
double uptime();
double wallClockNow();

// The regular write path: budget, file, standard error, under the lock.
void writeRegular(const QByteArray& bytes);
// The regular path for one line: the prefix, the message as UTF-8, a line break.
void writeRegularLine(const char* prefix, const QString& message);
// "yyyy-MM-dd HH:mm:ss.SSS" in local time, into the buffer; returns the length written.
std::size_t formatTimestamp(double wallSeconds, char* buffer, std::size_t size);
// The signal-handler path: no lock, no budget, no allocation.
void rawWrite(const char* bytes, std::size_t length);
void rawWrite(const char* text);
const char* signalName(int signal);
// A type name as written in C++.
QString demangled(const char* mangledName);

void setBreadcrumb(const QString& text);
QString millisecondsText(double seconds);

// The log folder of this process; empty when no folder can be named.
QString logDirectory();
// The product's folder under an XDG base folder: $<baseVariable>/<product name> when that variable
// holds an absolute path, else $HOME/<baseUnderHome>/<product name>; empty without a home.
QString productFolder(const QProcessEnvironment& environment, const char* baseVariable,
                      const char* baseUnderHome);
// Creates the folder and its missing parents with the given mode; true when it exists afterwards.
bool makePath(const QString& path, mode_t mode);
// Replaces the file's content at once: written to a temporary file in the same folder (0600), then
// renamed over it. Empty on success, else the reason.
QString writeFileAtomically(const QString& path, const QByteArray& bytes);

// Installs the handlers for fatal and termination signals, uncaught exceptions and process exit;
// once per process.
void installProcessHooks();

void writeHeader();
// Posts the environment inventory to the executor; its main-thread part goes through the queue.
void startEnvironmentInventory(BackgroundExecutor& executor, std::shared_ptr<MainQueue> mainQueue,
                               LaunchDiagnostics::ServiceInventory serviceInventory);

} // namespace tulvo::launch_detail
