#pragma once

// Runs the event loop until a condition holds, for tests of animations and deferred work that
// Qt's own timers drive.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <functional>

namespace tulvo::testing {

// False when `done` does not hold within a generous time.
inline bool spinUntil(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(10'000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace tulvo::testing
