#pragma once

// The panel's side of exporting and importing the history archive: the save and open dialogs that
// choose the file, and the runs themselves, which the settings' export and import sheets start and
// follow. A run works away from the main thread with its progress reported back there; while it
// works, the panel window stops floating above the others, so the dialogs and the file manager
// stay usable, and it floats again when the run ends.
//
// Main thread. Owns no field of the panel's state; a dialog keeps the panel's savePanelOpen flag set
// while it is up.

#include "core/Lifetime.h"
#include "panel/PanelFileDialogs.h"
#include "panel/PanelRequests.h"
#include "panel/PanelTexts.h"
#include "portability/HistoryArchiveError.h"
#include "portability/HistoryArchiveRunner.h"
#include "portability/HistoryExportFilter.h"
#include "portability/HistoryImporter.h"

#include <QPointer>
#include <QString>
#include <QWindow>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class BackgroundExecutor;
class ClipStore;
class Localizer;
class MainQueue;

struct HistoryArchiveRunsServices {
    std::shared_ptr<ClipStore> store;
    std::shared_ptr<MainQueue> mainQueue;
    std::shared_ptr<BackgroundExecutor> executor;
    const Localizer* texts = nullptr;
    ShowToast showToast;
    // None: every dialog ends as cancelled.
    ShowFileDialog showDialog;
};

class HistoryArchiveRuns {
public:
    static constexpr int kExportPageSize = 500;
    static constexpr QStringView kDefaultExportName{u"Tulvo-History"};
    static constexpr QStringView kArchiveExtension{u"tulvo"};

    using PathChosen = std::function<void(std::optional<QString>)>;
    using Progress = std::function<void(std::int64_t done, std::int64_t total)>;
    using ExportDone = std::function<void(std::optional<std::int64_t> exportedCount)>;
    using ImportDone = std::function<void(std::expected<HistoryImporter::Summary, HistoryArchiveError>)>;

    HistoryArchiveRuns(const PanelRequests& requests, HistoryArchiveRunsServices services);

    // The save dialog of an export, offering "Tulvo-History.tulvo"; the chosen path, or none.
    void presentHistoryExportSavePanel(PathChosen done);
    // The open dialog of an import: one archive file; the chosen path, or none.
    void presentHistoryImportOpenPanel(PathChosen done);

    // Exports the clips the filter selects; an empty password writes a plain archive. A toast tells
    // the outcome, except after a cancellation; `done` gets the number of exported clips, or none.
    void runHistoryExport(const HistoryExportFilter& filter, const QString& destination,
                          const QString& password, Progress onProgress, ExportDone done);
    // Imports an archive. No toast: the import sheet shows the outcome. The archive's own errors
    // come back as they are (wrongPassword asks again), every other failure as archiveUnavailable.
    // A successful import tells text expansion to reload (the snippets may bring abbreviations).
    void runHistoryImport(const QString& path, const std::optional<QString>& password, Progress onProgress,
                          ImportDone done);
    // Asks the runs under way to stop at their next clip.
    void cancelRuns();

    // Takes the panel window off the top level; the action returned puts it back (and to the front
    // when it is still shown) once no other run keeps it lowered. Without a panel window the action
    // does nothing.
    std::function<void()> lowerPanelLevelDuringFileAccess();

private:
    void presentDialog(bool save, const FileDialogRequest& request, PathChosen done);
    FileDialogRequest archiveRequest(const QString& titleKey) const;

    // The panel window while one run or more keep it lowered, with its flags from before the first.
    struct Lowering {
        QPointer<QWindow> window;
        Qt::WindowFlags flags;
        int holders = 0;
    };

    const PanelRequests& m_requests;
    HistoryArchiveRunsServices m_services;
    std::shared_ptr<Lowering> m_lowering;
    HistoryArchiveRunner m_runner;
};

} // namespace tulvo
