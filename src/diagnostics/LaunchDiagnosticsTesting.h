#pragma once

// Lets tests run the launch diagnostics against a folder and facts of their own, as if the process
// had just started, and inspect what is otherwise private.

#include <QProcessEnvironment>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tulvo {
class Clock;
}

namespace tulvo::LaunchDiagnostics::testing {

struct Setup {
    // The log folder.
    QString directory;
    // What the process environment says (TULVO_* variables, safe mode, sandbox markers).
    QProcessEnvironment environment;
    // Wall clock and uptime; null uses the machine's.
    std::shared_ptr<const Clock> clock;
    // Receives the standard-error copy of every line; -1 for descriptor 2.
    int errorFD = -1;
    // Whether TULVO_CRASH_TEST is honoured; none: as this build says (kCrashTestOffered).
    std::optional<bool> crashTestOffered = std::nullopt;
    // Finds the other running copies (the text of the inventory's "otherInstances:" line) in place of
    // reading /proc; null reads /proc. Runs on the inventory's thread.
    std::function<QString()> otherInstancesScan = {};
};

// Forgets all state (closing an open log file, after any running environment inventory has
// finished) and starts over with these facts. A begin() after this installs no signal, exception or
// exit handlers: those are process-wide and checked in child processes.
void reset(Setup setup);

// Bytes of regular lines this process has written to the file.
std::int64_t sessionBytes();
// Pretends that many bytes were written already.
void setSessionBytes(std::int64_t bytes);

// Waits up to `seconds` of real time until no environment inventory is running; false on time-out.
bool waitForInventory(double seconds);

} // namespace tulvo::LaunchDiagnostics::testing
