// What the launch log receives when the process does not end normally: fatal signals (a crash
// report with the breadcrumb and a backtrace), termination signals (an external-quit line), uncaught
// exceptions, and the exit path. The signal handlers only write fixed memory with plain write calls.

#include "diagnostics/LaunchDiagnostics.h"
#include "diagnostics/LaunchDiagnosticsInternal.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>

#include <execinfo.h>
#include <unistd.h>

namespace tulvo::launch_signal_detail {

using namespace launch_detail;

// The signals that get the crash report, and those that get the external-quit line.
constexpr int kFatalSignals[] = {SIGILL, SIGTRAP, SIGABRT, SIGFPE, SIGBUS, SIGSEGV, SIGSYS};
constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
// Large enough for the handlers, the backtrace and symbol lookup after a stack overflow.
constexpr std::size_t kAlternateStackSize = 524'288;
constexpr int kMaxFrames = 128;

constinit void* g_frames[kMaxFrames] = {};
// 1 once a crash report has started.
constinit volatile std::sig_atomic_t g_crashDepth = 0;
// The signal that asked for the shut-down the forced exit ends.
constinit volatile std::sig_atomic_t g_quitSignal = 0;

// Text assembled in fixed memory and written with one call, so that a report line reaches the log
// whole even while other threads are writing lines of their own.
class RawText {
public:
    RawText& operator<<(const char* text)
    {
        while (*text != '\0' && m_length < sizeof m_buffer)
            m_buffer[m_length++] = *text++;
        return *this;
    }
    RawText& operator<<(std::int64_t value)
    {
        char digits[24];
        std::size_t count = 0;
        std::uint64_t magnitude = value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                            : static_cast<std::uint64_t>(value);
        do {
            digits[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0 && m_length < sizeof m_buffer) m_buffer[m_length++] = '-';
        while (count > 0 && m_length < sizeof m_buffer)
            m_buffer[m_length++] = digits[--count];
        return *this;
    }
    // The breadcrumb up to its first zero byte.
    RawText& appendBreadcrumb()
    {
        for (std::size_t index = 0; index < kBreadcrumbSize && g_breadcrumb[index] != '\0'; ++index) {
            if (m_length == sizeof m_buffer) break;
            m_buffer[m_length++] = g_breadcrumb[index];
        }
        return *this;
    }
    void write() const { rawWrite(m_buffer, m_length); }

private:
    char m_buffer[1024];
    std::size_t m_length = 0;
};

void fsyncLog()
{
    const int fd = g_logFD.load();
    if (fd >= 0) ::fsync(fd);
}

void setAction(int signal, void (*handler)(int, siginfo_t*, void*))
{
    struct sigaction action {};
    action.sa_sigaction = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK | SA_RESETHAND | SA_SIGINFO;
    ::sigaction(signal, &action, nullptr);
}

void setDefaultAction(int signal)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

void handleFatalSignal(int signal, siginfo_t*, void*)
{
    // A second fault while the report is being written: end at once.
    if (g_crashDepth != 0) ::_exit(128 + signal);
    g_crashDepth = 1;
    RawText report;
    report << "\n=== TULVO CRASH ===\nsignal : " << signalName(signal) << " (" << std::int64_t{signal}
           << ")\nstage  : ";
    report.appendBreadcrumb() << "\nthread : " << std::int64_t{::gettid()} << "\nbacktrace:\n";
    report.write();
    const int frames = ::backtrace(g_frames, kMaxFrames);
    if (const int fd = g_logFD.load(); fd >= 0) ::backtrace_symbols_fd(g_frames, frames, fd);
    ::backtrace_symbols_fd(g_frames, frames, g_errorFD.load());
    rawWrite("=== END CRASH ===\n");
    fsyncLog();
    // The default action is back (reset on entry): this ends the process with the same signal once
    // the handler returns.
    ::raise(signal);
}

// The shut-down asked for by SIGTERM or SIGINT did not finish in time.
void handleForcedExit(int, siginfo_t*, void*)
{
    rawWrite("\n--- TULVO shut-down did not finish in time after the quit signal; ending the process\n");
    fsyncLog();
    const int signal = g_quitSignal;
    if (signal != 0) {
        setDefaultAction(signal);
        ::raise(signal);
    }
    ::_exit(128 + (signal != 0 ? signal : SIGALRM));
}

void handleTerminationSignal(int signal, siginfo_t*, void*)
{
    const int savedErrno = errno;
    RawText line;
    line << "\n--- TULVO killed by signal " << signalName(signal) << " (" << std::int64_t{signal}
         << ") (external quit, not a crash) at stage: ";
    line.appendBreadcrumb() << "\n";
    line.write();
    fsyncLog();
    const int quitPipe = g_quitPipeFD.load();
    if ((signal == SIGTERM || signal == SIGINT) && quitPipe >= 0) {
        // A clean quit through the event loop. A second SIGTERM or SIGINT ends the process at once,
        // and so does the alarm if the shut-down hangs.
        setDefaultAction(SIGTERM);
        setDefaultAction(SIGINT);
        g_quitSignal = signal;
        setAction(SIGALRM, handleForcedExit);
        ::alarm(kForcedExitSeconds);
        const char byte = static_cast<char>(signal);
        [[maybe_unused]] const ssize_t written = ::write(quitPipe, &byte, 1);
        errno = savedErrno;
        return;
    }
    ::raise(signal);
    errno = savedErrno;
}

void installCrashHandlers()
{
    std::fill(std::begin(g_frames), std::end(g_frames), nullptr);
    g_crashDepth = 0;
    setBreadcrumb(QStringLiteral("begin"));

    // Never freed: the handlers may run until the very end of the process.
    static void* const alternateStack = std::malloc(kAlternateStackSize);
    if (alternateStack) {
        stack_t stack{};
        stack.ss_sp = alternateStack;
        stack.ss_size = kAlternateStackSize;
        ::sigaltstack(&stack, nullptr);
    }
    // The first backtrace loads the unwinder; do that here, not inside a handler.
    ::backtrace(g_frames, kMaxFrames);

    for (const int signal : kFatalSignals)
        setAction(signal, handleFatalSignal);
    for (const int signal : kTerminationSignals)
        setAction(signal, handleTerminationSignal);
}

[[noreturn]] void handleUncaughtException()
{
    static std::atomic<bool> entered{false};
    if (entered.exchange(true)) std::abort();

    QString name = QStringLiteral("none");
    QString reason = QStringLiteral("nil");
    if (const std::exception_ptr current = std::current_exception()) {
        if (const std::type_info* type = abi::__cxa_current_exception_type()) name = demangled(type->name());
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& error) {
            name = demangled(typeid(error).name());
            reason = QString::fromUtf8(error.what());
        } catch (...) {
        }
    }
    LaunchDiagnostics::log(QStringLiteral("=== UNCAUGHT EXCEPTION ==="));
    LaunchDiagnostics::log(QStringLiteral("name   : ") + name);
    LaunchDiagnostics::log(QStringLiteral("reason : ") + reason);
    void* frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    if (char** symbols = ::backtrace_symbols(frames, count)) {
        for (int index = 0; index < count; ++index)
            LaunchDiagnostics::log(QStringLiteral("  ") + QString::fromLocal8Bit(symbols[index]));
        std::free(symbols);
    }
    LaunchDiagnostics::log(QStringLiteral("=== END EXCEPTION ==="));
    std::abort();
}

void exitHook()
{
    QString stage;
    {
        const std::lock_guard guard(state().lock);
        stage = state().currentStage;
    }
    LaunchDiagnostics::log(QStringLiteral("process exiting (atexit) — last stage: ") + stage);
}

} // namespace tulvo::launch_signal_detail

namespace tulvo::launch_detail {

const char* signalName(int signal)
{
    switch (signal) {
    case SIGHUP: return "SIGHUP";
    case SIGINT: return "SIGINT";
    case SIGQUIT: return "SIGQUIT";
    case SIGILL: return "SIGILL";
    case SIGTRAP: return "SIGTRAP";
    case SIGABRT: return "SIGABRT";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGSEGV: return "SIGSEGV";
    case SIGTERM: return "SIGTERM";
    case SIGSYS: return "SIGSYS";
    case SIGALRM: return "SIGALRM";
    default: return "SIG?";
    }
}

void installProcessHooks()
{
    static std::atomic<bool> installed{false};
    if (installed.exchange(true)) return;
    launch_signal_detail::installCrashHandlers();
    std::set_terminate(launch_signal_detail::handleUncaughtException);
    std::atexit(launch_signal_detail::exitHook);
}

} // namespace tulvo::launch_detail
