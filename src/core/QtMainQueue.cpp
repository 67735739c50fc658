#include "core/QtMainQueue.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <cmath>

namespace tulvo {

void QtMainQueue::async(std::function<void()> work)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

void QtMainQueue::asyncAfter(double seconds, std::function<void()> work)
{
    if (!(seconds > 0)) {
        async(std::move(work));
        return;
    }
    const auto milliseconds = static_cast<int>(std::ceil(std::min(seconds, 86400.0) * 1000.0));
    QObject* application = QCoreApplication::instance();
    // A timer starts in the calling thread; from any other thread, start it on the main thread.
    if (QThread::currentThread() != application->thread()) {
        async([milliseconds, application, work = std::move(work)]() mutable {
            QTimer::singleShot(milliseconds, Qt::PreciseTimer, application, std::move(work));
        });
        return;
    }
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, application, std::move(work));
}

} // namespace tulvo
