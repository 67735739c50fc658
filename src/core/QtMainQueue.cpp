#include "core/QtMainQueue.h"

#include <QCoreApplication>

#include <atomic>

namespace tulvo {

namespace {

void postToApplication(std::function<void()> work)
{
    // Past the application's end (a clock firing during shutdown) there is no main thread to run on.
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, std::move(work), Qt::QueuedConnection);
}

} // namespace

QtMainQueue::QtMainQueue(std::shared_ptr<const Clock> clock) : m_clock(std::move(clock)) {}

void QtMainQueue::async(std::function<void()> work)
{
    postToApplication(std::move(work));
}

Cancellable QtMainQueue::scheduleOnMain(double seconds, std::function<void()> work)
{
    // Checked again on the main thread: the clock may already have handed the work over.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    auto guarded = [cancelled, work = std::move(work)] {
        if (!cancelled->load()) work();
    };
    const Cancellable wait =
        m_clock->schedule(seconds, [guarded = std::move(guarded)] { postToApplication(guarded); });
    return Cancellable([cancelled, wait] {
        cancelled->store(true);
        wait.cancel();
    });
}

} // namespace tulvo
