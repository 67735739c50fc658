#include "diagnostics/RunLoopStallProbe.h"

#include "core/MainQueue.h"

#include <cmath>

namespace tulvo {

RunLoopStallProbe::RunLoopStallProbe(MainQueue& mainQueue, std::shared_ptr<const Clock> clock, Log log)
    : m_mainQueue(mainQueue), m_clock(std::move(clock)), m_log(std::move(log))
{
}

RunLoopStallProbe::~RunLoopStallProbe()
{
    disarm();
}

QString RunLoopStallProbe::stallLine(double lateMilliseconds, const QString& previousStage,
                                     const QString& stage, double sinceStartMilliseconds)
{
    return QStringLiteral("runloop stall: ") + QString::number(lateMilliseconds, 'f', 0) +
           QStringLiteral("ms in ") + previousStage + QStringLiteral(" → ") + stage + QStringLiteral(" (+") +
           QString::number(sinceStartMilliseconds, 'f', 0) + QStringLiteral("ms)");
}

void RunLoopStallProbe::arm(double start, double duration)
{
    disarm();
    m_armed = true;
    m_start = start;
    m_lastStage = QStringLiteral("armed");
    m_ticks = 0;
    m_end = m_mainQueue.after(duration, m_lifetime, [this] { disarm(); });
    scheduleTick();
}

void RunLoopStallProbe::disarm()
{
    m_armed = false;
    m_nextTick.cancel();
    m_end.cancel();
}

void RunLoopStallProbe::scheduleTick()
{
    const double due = m_clock->uptime() + kTickInterval;
    m_nextTick = m_mainQueue.after(kTickInterval, m_lifetime, [this, due] { tick(due); });
}

void RunLoopStallProbe::tick(double due)
{
    if (!m_armed) return;
    const double now = m_clock->uptime();
    const QString stage = QStringLiteral("tick#") + QString::number(++m_ticks);
    // Whole microseconds, so that a delay of exactly the threshold is not a stall by rounding.
    const double lateMilliseconds = std::round((now - due) * 1e6) / 1e3;
    if (lateMilliseconds > kStallThreshold * 1000.0)
        m_log(stallLine(lateMilliseconds, m_lastStage, stage, (now - m_start) * 1000.0));
    m_lastStage = stage;
    scheduleTick();
}

} // namespace tulvo
