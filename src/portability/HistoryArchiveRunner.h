#pragma once

// Runs exports and imports of the history archive away from the main thread: the work goes to the
// background executor, its progress and its result come back on the main queue, and only while the
// runner lives. Progress reports are coalesced: the main thread gets the newest (done, total) when
// it next runs, never a queue of every clip's report, and the last report always arrives before the
// result. cancel() (and destroying the runner) asks every run under way to stop at its next clip.
//
// Main thread only, apart from the work itself.

#include "core/BackgroundExecutor.h"
#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "portability/HistoryExporter.h"
#include "portability/HistoryImporter.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace tulvo {

class HistoryArchiveRunner {
public:
    using ProgressHandler = std::function<void(std::int64_t done, std::int64_t total)>;
    using ExportHandler = std::function<void(std::expected<HistoryExporter::Summary, HistoryArchiveFailure>)>;
    using ImportHandler = std::function<void(std::expected<HistoryImporter::Summary, HistoryArchiveFailure>)>;

    HistoryArchiveRunner(std::shared_ptr<BackgroundExecutor> executor, std::shared_ptr<MainQueue> mainQueue);
    // Asks the runs to stop; their callbacks no longer come.
    ~HistoryArchiveRunner();

    HistoryArchiveRunner(const HistoryArchiveRunner&) = delete;
    HistoryArchiveRunner& operator=(const HistoryArchiveRunner&) = delete;

    void runExport(HistoryExporter exporter, QString destination, HistoryExportFilter filter,
                   std::optional<QString> password, ProgressHandler onProgress, ExportHandler onFinished);
    void runImport(HistoryImporter importer, QString path, std::optional<QString> password,
                   ProgressHandler onProgress, ImportHandler onFinished);

    // Asks every run under way to stop; each then finishes with Cancelled.
    void cancel();

private:
    struct ProgressRelay;
    std::shared_ptr<ProgressRelay> makeRelay(ProgressHandler onProgress);

    std::shared_ptr<BackgroundExecutor> m_executor;
    std::shared_ptr<MainQueue> m_mainQueue;
    std::stop_source m_stop;
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
