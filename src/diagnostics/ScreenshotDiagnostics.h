#pragma once

// The timing log of the capture code: slow window lists, a main thread that stalls while the
// selection overlay comes up, slow window grabs, a late end of a recording.
//
// File: "screenshot-diagnostics.log" in the launch log's folder ($XDG_STATE_HOME/<product name>,
// folder 0700, file 0600). Line format: the time in UTC as ISO 8601 to the second
// ("2024-05-01T09:30:12Z"), a space, the message, a line feed. Control characters, line breaks and
// backslashes of a message are escaped ("\n", "\r", "\t", "\\", "\x1b", "\u2028"), so every
// message stays one line. Before a line would take the file past kMaxFileBytes, the file is moved
// to "screenshot-diagnostics.log.1" (replacing the older one) and a new one is begun; the log never
// takes more than about twice the cap. Every message is also written to standard error as
// "[Tulvo] " + message, before any file work, so it is there even when the file cannot be written.
//
// Callable from any thread: lines are appended under a lock, so lines written at the same moment
// stay whole and in order. A file that cannot be opened is left alone (never written over); the line
// then reaches standard error only.

#include "core/Clock.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace tulvo {

class ScreenshotDiagnostics {
public:
    static constexpr auto kFileName = "screenshot-diagnostics.log";
    static constexpr auto kRotatedFileName = "screenshot-diagnostics.log.1";
    // 1 MiB: days of timing lines, which are written only for slow steps.
    static constexpr std::int64_t kMaxFileBytes = 1'048'576;

    // Receives the standard-error copy of each message, line feed included.
    using ErrorEcho = std::function<void(const QByteArray& bytes)>;

    // A log in `folder`, its lines stamped by `clock`'s wall time, echoed to `echo` (standard error
    // when empty).
    ScreenshotDiagnostics(QString folder, std::shared_ptr<const Clock> clock, ErrorEcho echo = {});

    ScreenshotDiagnostics(const ScreenshotDiagnostics&) = delete;
    ScreenshotDiagnostics& operator=(const ScreenshotDiagnostics&) = delete;

    // Appends one line. Any thread.
    void write(const QString& message);

    QString filePath() const;

    // The message with its control characters, line and paragraph separators and backslashes
    // escaped.
    static QString escaped(const QString& message);
    // "<UTC time> <escaped message>\n" as UTF-8, for a time in seconds since 1970.
    static QByteArray line(TimePoint time, const QString& message);

private:
    const QString m_folder;
    const std::shared_ptr<const Clock> m_clock;
    const ErrorEcho m_echo;
    // Held for the whole append (rotation, open, write, close).
    std::mutex m_lock;
};

} // namespace tulvo
