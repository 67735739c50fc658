#pragma once

// A bare private X server for tests and benchmarks that need a particular screen (size, depth, a
// missing extension) and no window manager: Xvfb on a free display number with the given screen and
// extra arguments. Unlike XvfbSession it leaves DISPLAY alone; clients connect to display().

#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <expected>
#include <memory>

namespace tulvo {

class PlainXvfb {
public:
    // `screen` as Xvfb takes it ("1280x800x24"); `extraArguments` such as {"-extension", "MIT-SHM"}.
    // A readable reason when the server cannot be started in time.
    static std::expected<std::unique_ptr<PlainXvfb>, QString>
    start(const QString& screen, const QStringList& extraArguments = {}, double timeoutSeconds = 30.0);
    ~PlainXvfb();
    PlainXvfb(const PlainXvfb&) = delete;
    PlainXvfb& operator=(const PlainXvfb&) = delete;

    // ":N"
    QString display() const { return m_display; }

private:
    PlainXvfb() = default;

    QString m_display;
    pid_t m_pid = -1;
};

} // namespace tulvo
