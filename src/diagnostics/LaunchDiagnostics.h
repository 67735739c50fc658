#pragma once

// The launch log: a plain-text file in which every process records its start-up (a header about the
// process and the machine, every launch stage and timed step, the end of launching, an inventory of
// the environment), its clean exit, and the reports of crashes and external kills. Other parts of
// the program append their own lines. It is written from the first instruction of the process, from
// any thread and from signal handlers, so that a launch that hangs or dies can be diagnosed from the
// file alone.
//
// Files, in $XDG_STATE_HOME/<product name> (default ~/.local/state/Tulvo; folder 0700, files 0600):
// "launch.log", its previous generation "launch.log.1" (a log larger than 1 MiB is rotated at the
// next start) and "launch-state.json" (see LaunchSessionState.h).
//
// Line format: "yyyy-MM-dd HH:mm:ss.SSS [+%7.1fms] message", local time, and the milliseconds of
// monotonic time since begin() (since the machine started, before begin()). A message is written as
// it is, never read as a format. Every line also goes to standard error. Each process writes at most
// 8 MiB of regular lines to the file; crash reports still reach it after that.
//
// Everything here is process-wide state; no instances.

#include "diagnostics/LaunchSessionState.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <concepts>
#include <cstdint>
#include <exception>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace tulvo {
class BackgroundExecutor;
class MainQueue;
} // namespace tulvo

namespace tulvo::LaunchDiagnostics {

// The log folder and the log file. Computed once, on first use.
QUrl directory();
QUrl logURL();

// Appends the message as one timestamped line. Callable from any thread at any time, also before
// begin() (the line then goes to standard error only). Never fails from the caller's view.
void log(const QString& message);
// Appends "[" + tag + "] " + message as one line.
void log(const QString& tag, const QString& message);

// The first call of the process: opens (and rotates) the log file, installs the handlers for fatal
// signals, termination signals, uncaught exceptions and process exit, reads how the previous process
// ended, writes the header and records the phase "launching". A second call does nothing.
void begin();

// How the previous process left the session-state file; none when there was no readable file.
std::optional<SessionState> previousSession();
// Launches in a row, before this one, that never finished; 0 again once this one finishes.
std::int64_t consecutiveFailedLaunches();
// Whether TULVO_SAFE_MODE is exactly "1" in the environment.
bool isSafeMode();

// Starts a stage of launching: logs "stage: <name>  (previous <previous> took <ms>)" and records it
// in the session-state file.
void stage(const QString& name);
// Records the text as the breadcrumb that a crash report names (at most 511 bytes of UTF-8).
void breadcrumb(const QString& text);

// One-line description of an error: "Type: description". Errors of this program are not platform
// error objects; each carries a `description()`, so the line is the unqualified name of the error's
// type, ": " and that description.
QString describe(const QString& typeName, const QString& description);
// An exception: the demangled unqualified name of its dynamic type, ": " and what().
QString describe(const std::exception& error);

template <typename Error>
concept DescribableError = requires(const Error& error)
{
    {
        error.description()
        } -> std::convertible_to<QString>;
};

namespace launch_step_detail {
QString unqualifiedTypeName(const std::type_info& type);
double uptime();
void logStepSucceeded(const QString& name, double startedAt);
void logStepFailed(const QString& name, double startedAt, const QString& description);
QString describeCurrentException();

template <typename T> struct IsExpected : std::false_type {
};
template <typename T, typename E> struct IsExpected<std::expected<T, E>> : std::true_type {
};
} // namespace launch_step_detail

template <DescribableError Error> QString describe(const Error& error)
{
    return describe(launch_step_detail::unqualifiedTypeName(typeid(Error)), error.description());
}

// Runs `body` as a stage of its own and returns its result. A body that returns a std::expected
// whose error is set logs "  FAIL <name> (<ms>): <description>" and the expected is returned
// unchanged; a body that throws logs the same line and the exception is rethrown unchanged.
// Otherwise "  ok  <name> (<ms>)" is logged. The time covers only the body.
template <typename Body> std::invoke_result_t<Body&> step(const QString& name, Body&& body)
{
    using Result = std::invoke_result_t<Body&>;
    stage(name);
    const double startedAt = launch_step_detail::uptime();
    try {
        if constexpr (std::is_void_v<Result>) {
            body();
            launch_step_detail::logStepSucceeded(name, startedAt);
        } else {
            Result result = body();
            if constexpr (launch_step_detail::IsExpected<std::remove_cvref_t<Result>>::value) {
                if (!result.has_value()) {
                    launch_step_detail::logStepFailed(name, startedAt, describe(result.error()));
                    return result;
                }
            }
            launch_step_detail::logStepSucceeded(name, startedAt);
            return result;
        }
    } catch (...) {
        launch_step_detail::logStepFailed(name, startedAt, launch_step_detail::describeCurrentException());
        throw;
    }
}

namespace launch_step_detail {
void logIfSlow(const QString& name, double startedAt);
} // namespace launch_step_detail

// Runs `body` and returns its result; logs "  slow <name> (<ms>)" only when it took more than 20 ms.
// Sets the breadcrumb to `name`; the stage and the session state stay as they are.
template <typename Body> std::invoke_result_t<Body&> measure(const QString& name, Body&& body)
{
    using Result = std::invoke_result_t<Body&>;
    breadcrumb(name);
    const double startedAt = launch_step_detail::uptime();
    if constexpr (std::is_void_v<Result>) {
        body();
        launch_step_detail::logIfSlow(name, startedAt);
    } else {
        Result result = body();
        launch_step_detail::logIfSlow(name, startedAt);
        return result;
    }
}

// Lines of the environment inventory that only the application's services can tell (its language
// tables, the stored file bookmarks). Called once on the inventory's background thread; what it reads
// must outlive the inventory.
using ServiceInventory = std::function<QStringList()>;

// Once, when launching is done: logs the launch time, records the phase "running" and posts the
// environment inventory to `executor` (the process's background executor), which also lists the other
// running copies of the program: finding them reads every process's executable link, so launching
// never waits for it. The inventory's last lines (the screens) are written through `mainQueue`; none
// when it is null.
void launchDidFinish(BackgroundExecutor& executor, std::shared_ptr<MainQueue> mainQueue,
                     ServiceInventory serviceInventory = {});
// From the normal termination path: logs the clean exit and records the phase "exited".
void willTerminate();

// Whether this build honours TULVO_CRASH_TEST: debug builds do, and builds configured with
// TULVO_ENABLE_CRASH_TEST; release builds do not, so nobody can make an installed copy crash at will.
#if defined(TULVO_CRASH_TEST_OFFERED)
inline constexpr bool kCrashTestOffered = true;
#else
inline constexpr bool kCrashTestOffered = false;
#endif

// TULVO_CRASH_TEST, read at the end of launching, makes the process fail on purpose so that the crash
// reporting can be checked: "segv" (an invalid memory access), "abort" or "exception" (an uncaught
// exception). Without the variable nothing happens; another value, or any value in a build that does
// not offer the crash test, is logged and ignored.
void runCrashTestIfRequested();

} // namespace tulvo::LaunchDiagnostics
