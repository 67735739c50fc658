#include "portability/HistoryArchiveRunner.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace tulvo {

// Carries the newest progress report of one run to the main thread, one hop at a time.
struct HistoryArchiveRunner::ProgressRelay {
    // Weak: the hops the queue holds keep the relay alive, so it must not keep the queue.
    std::weak_ptr<MainQueue> mainQueue;
    ProgressHandler onProgress;
    // The handler wrapped by the runner's lifetime; runs on the main thread.
    std::function<void()> deliver;

    std::mutex mutex;
    std::int64_t done = 0;
    std::int64_t total = 0;
    bool hopPending = false;

    // Any thread.
    void report(std::int64_t newDone, std::int64_t newTotal)
    {
        {
            const std::lock_guard lock(mutex);
            done = newDone;
            total = newTotal;
            if (std::exchange(hopPending, true)) return; // the pending hop will carry these values
        }
        if (auto queue = mainQueue.lock()) queue->async(deliver);
    }

    // Main thread.
    void deliverNewest()
    {
        std::int64_t newestDone = 0;
        std::int64_t newestTotal = 0;
        {
            const std::lock_guard lock(mutex);
            hopPending = false;
            newestDone = done;
            newestTotal = total;
        }
        if (onProgress) onProgress(newestDone, newestTotal);
    }
};

HistoryArchiveRunner::HistoryArchiveRunner(std::shared_ptr<BackgroundExecutor> executor,
                                           std::shared_ptr<MainQueue> mainQueue)
    : m_executor(std::move(executor)), m_mainQueue(std::move(mainQueue))
{
}

HistoryArchiveRunner::~HistoryArchiveRunner()
{
    m_stop.request_stop();
    m_lifetime.end();
}

void HistoryArchiveRunner::cancel()
{
    m_stop.request_stop();
    m_stop = std::stop_source(); // later runs start afresh
}

std::shared_ptr<HistoryArchiveRunner::ProgressRelay>
HistoryArchiveRunner::makeRelay(ProgressHandler onProgress)
{
    auto relay = std::make_shared<ProgressRelay>();
    relay->mainQueue = m_mainQueue;
    relay->onProgress = std::move(onProgress);
    // The relay is kept by the wrapped hop only through a weak reference: no cycle.
    relay->deliver = m_lifetime.bind([weak = std::weak_ptr<ProgressRelay>(relay)] {
        if (auto strong = weak.lock()) strong->deliverNewest();
    });
    return relay;
}

void HistoryArchiveRunner::runExport(HistoryExporter exporter, QString destination,
                                     HistoryExportFilter filter, std::optional<QString> password,
                                     ProgressHandler onProgress, ExportHandler onFinished)
{
    auto relay = makeRelay(std::move(onProgress));
    auto finish = m_lifetime.bind([relay, onFinished = std::move(onFinished)](
                                      std::expected<HistoryExporter::Summary, HistoryArchiveFailure> result) {
        if (onFinished) onFinished(std::move(result));
    });
    // The work holds what it uses by value: it is not bound to the lifetime, so the runner's
    // destructor does not wait for a long export; it asks it to stop instead.
    m_executor->post([exporter = std::move(exporter), destination = std::move(destination),
                      filter = std::move(filter), password = std::move(password), relay,
                      finish = std::move(finish), mainQueue = m_mainQueue,
                      stop = m_stop.get_token()]() mutable {
        auto result = exporter.exportTo(
            destination, filter, password,
            [&relay](std::int64_t done, std::int64_t total) { relay->report(done, total); }, stop);
        mainQueue->async([finish = std::move(finish), result = std::move(result)]() mutable {
            finish(std::move(result));
        });
    });
}

void HistoryArchiveRunner::runImport(HistoryImporter importer, QString path, std::optional<QString> password,
                                     ProgressHandler onProgress, ImportHandler onFinished)
{
    auto relay = makeRelay(std::move(onProgress));
    auto finish = m_lifetime.bind([relay, onFinished = std::move(onFinished)](
                                      std::expected<HistoryImporter::Summary, HistoryArchiveFailure> result) {
        if (onFinished) onFinished(std::move(result));
    });
    m_executor->post([importer = std::move(importer), path = std::move(path), password = std::move(password),
                      relay, finish = std::move(finish), mainQueue = m_mainQueue,
                      stop = m_stop.get_token()]() mutable {
        auto result = importer.importFrom(
            path, password, [&relay](std::int64_t done, std::int64_t total) { relay->report(done, total); },
            stop);
        mainQueue->async([finish = std::move(finish), result = std::move(result)]() mutable {
            finish(std::move(result));
        });
    });
}

} // namespace tulvo
