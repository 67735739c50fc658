#pragma once

// Watches the main thread for stalls while a region screenshot comes up. While armed, the probe
// posts a small task to the main queue every kTickInterval and measures how late each one runs;
// a task that runs more than kStallThreshold late means the main thread was busy elsewhere for that
// long, and the probe writes a line to the screenshot diagnostics:
//   "runloop stall: <late>ms in <previous stage> → <stage> (+<ms since the watched start>)"
// The first stage after arming is "armed"; the probe's tasks are "tick#1", "tick#2", ...
//
// Qt's event loop needs no waking from outside for this: the probe's own tasks keep it turning, so
// there is no wake-up pump beside it.
//
// Main thread only. An arming ends after its duration, at disarm(), or at the next arm(), which
// takes over with a duration of its own (the earlier arming's end no longer applies).

#include "core/Clock.h"
#include "core/Lifetime.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace tulvo {

class MainQueue;

class RunLoopStallProbe {
public:
    // How often a task is posted while armed.
    static constexpr double kTickInterval = 0.02;
    // A task that runs later than this (100 ms) is a stall; exactly 100 ms is not.
    static constexpr double kStallThreshold = 0.1;

    // Receives each stall line (the application passes the screenshot diagnostics' write).
    using Log = std::function<void(const QString& line)>;

    // Tasks go to `mainQueue`, times come from `clock`'s uptime, lines go to `log`. `mainQueue`
    // must outlive the probe.
    RunLoopStallProbe(MainQueue& mainQueue, std::shared_ptr<const Clock> clock, Log log);
    ~RunLoopStallProbe();

    RunLoopStallProbe(const RunLoopStallProbe&) = delete;
    RunLoopStallProbe& operator=(const RunLoopStallProbe&) = delete;

    // Watches for `duration` seconds from now. `start` is the clock's uptime that counts as the
    // start of the watched operation (the "+" of each line is measured from it).
    void arm(double start, double duration);
    // Stops watching; nothing more is logged.
    void disarm();
    bool isArmed() const { return m_armed; }

    // The stall line: the times in whole milliseconds.
    static QString stallLine(double lateMilliseconds, const QString& previousStage, const QString& stage,
                             double sinceStartMilliseconds);

private:
    void scheduleTick();
    void tick(double due);

    MainQueue& m_mainQueue;
    const std::shared_ptr<const Clock> m_clock;
    const Log m_log;
    bool m_armed = false;
    double m_start = 0;
    QString m_lastStage;
    std::int64_t m_ticks = 0;
    Cancellable m_nextTick;
    Cancellable m_end;
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
