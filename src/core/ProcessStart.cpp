#include "core/ProcessStart.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <algorithm>

#include <time.h>
#include <unistd.h>

namespace tulvo::ProcessStart {

std::optional<double> sinceBoot(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray stat = file.readAll();
    // The command name may hold spaces and parentheses; the fields after it follow the last ')'.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0) return std::nullopt;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // Field 22 of the line (start time, in clock ticks since boot) is the 20th after the name.
    constexpr int kStartTimeIndex = 19;
    if (fields.size() <= kStartTimeIndex) return std::nullopt;
    bool ok = false;
    const qulonglong ticks = fields[kStartTimeIndex].toULongLong(&ok);
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    if (!ok || ticksPerSecond <= 0) return std::nullopt;
    return static_cast<double>(ticks) / static_cast<double>(ticksPerSecond);
}

double nowSinceBoot()
{
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) return 0;
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double secondsSinceOwnStart()
{
    const std::optional<double> start = sinceBoot(::getpid());
    if (!start) return 0;
    return std::max(0.0, nowSinceBoot() - *start);
}

} // namespace tulvo::ProcessStart
