#include "panel/HistoryArchiveRuns.h"

#include "core/ClipStore.h"
#include "portability/HistoryExporter.h"

#include <utility>

namespace tulvo {

HistoryArchiveRuns::HistoryArchiveRuns(const PanelRequests& requests, HistoryArchiveRunsServices services)
    : m_requests(requests), m_services(std::move(services)),
      m_runner(m_services.executor, m_services.mainQueue)
{
}

FileDialogRequest HistoryArchiveRuns::archiveRequest(const QString& titleKey) const
{
    FileDialogRequest request;
    request.title = panelText(m_services.texts, titleKey);
    request.nameFilters = {panelText(m_services.texts, QStringLiteral("history.archive.fileType")) +
                           QStringLiteral(" (*.") + kArchiveExtension.toString() + QLatin1Char(')')};
    return request;
}

void HistoryArchiveRuns::presentDialog(bool save, const FileDialogRequest& request, PathChosen done)
{
    if (!m_services.showDialog) {
        done(std::nullopt);
        return;
    }
    m_services.showDialog(save, request, [done = std::move(done)](std::optional<QString> path) {
        if (path && path->isEmpty()) path.reset();
        done(std::move(path));
    });
}

void HistoryArchiveRuns::presentHistoryExportSavePanel(PathChosen done)
{
    FileDialogRequest request = archiveRequest(QStringLiteral("history.export.title"));
    request.suggestedName = kDefaultExportName.toString() + QLatin1Char('.') + kArchiveExtension.toString();
    presentDialog(true, request, std::move(done));
}

void HistoryArchiveRuns::presentHistoryImportOpenPanel(PathChosen done)
{
    presentDialog(false, archiveRequest(QStringLiteral("history.import.title")), std::move(done));
}

std::function<void()> HistoryArchiveRuns::lowerPanelLevelDuringFileAccess()
{
    QWindow* window = m_requests.window->dialogParent();
    if (!window) return [] {};
    // A second run while the first still works must not take the lowered level for the panel's own.
    if (!m_lowering || m_lowering->holders == 0 || m_lowering->window != window) {
        m_lowering = std::make_shared<Lowering>(Lowering{window, window->flags(), 0});
        if (window->flags().testFlag(Qt::WindowStaysOnTopHint))
            window->setFlags(window->flags() & ~Qt::WindowStaysOnTopHint);
    }
    ++m_lowering->holders;
    const bool wasVisible = window->isVisible();
    return [lowering = m_lowering, wasVisible, restored = false]() mutable {
        if (std::exchange(restored, true)) return;
        if (--lowering->holders > 0) return;
        QWindow* window = lowering->window;
        if (!window) return;
        if (window->flags() != lowering->flags) window->setFlags(lowering->flags);
        // A panel hidden before the run, or meanwhile, stays hidden.
        if (wasVisible && window->isVisible()) {
            window->raise();
            window->requestActivate();
        }
    };
}

void HistoryArchiveRuns::runHistoryExport(const HistoryExportFilter& filter, const QString& destination,
                                          const QString& password, Progress onProgress, ExportDone done)
{
    auto restore = lowerPanelLevelDuringFileAccess();
    m_runner.runExport(HistoryExporter(m_services.store, kExportPageSize), destination, filter, password,
                       std::move(onProgress),
                       [this, restore = std::move(restore), done = std::move(done)](
                           std::expected<HistoryExporter::Summary, HistoryArchiveFailure> result) {
                           std::optional<std::int64_t> count;
                           if (result) {
                               count = result->itemCount;
                               if (m_services.showToast)
                                   m_services.showToast(panelText(
                                       m_services.texts, QStringLiteral("toast.exportedHistory"), *count));
                           } else if (!result.error().isCancelled() && m_services.showToast) {
                               // The user who stopped the export knows it did not finish.
                               m_services.showToast(
                                   panelText(m_services.texts, QStringLiteral("toast.historyExportFailed")));
                           }
                           restore();
                           if (done) done(count);
                       });
}

void HistoryArchiveRuns::runHistoryImport(const QString& path, const std::optional<QString>& password,
                                          Progress onProgress, ImportDone done)
{
    auto restore = lowerPanelLevelDuringFileAccess();
    m_runner.runImport(HistoryImporter(m_services.store), path, password, std::move(onProgress),
                       [this, restore = std::move(restore), done = std::move(done)](
                           std::expected<HistoryImporter::Summary, HistoryArchiveFailure> result) {
                           if (result) m_requests.textExpansion->rulesChanged();
                           restore();
                           if (!done) return;
                           if (result)
                               done(*result);
                           else
                               done(std::unexpected(result.error().archiveError().value_or(
                                   HistoryArchiveError::archiveUnavailable)));
                       });
}

void HistoryArchiveRuns::cancelRuns()
{
    m_runner.cancel();
}

} // namespace tulvo
