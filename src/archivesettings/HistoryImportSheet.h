#pragma once

// The sheet that reads a history archive back into the clipboard history: the user chooses the
// file in an open dialog; a sealed archive first asks for its password (again, with a warning,
// after a wrong one, as often as the user tries); the import runs with a progress bar and ends on
// the numbers of clips inserted, skipped (already in the history) and failed, or on a failure screen.
//
// The sheet holds view state only. The dialog and the run belong to the panel's archive runs
// (HistoryArchiveRuns); the sheet reaches them through the callbacks of its deps, which outlive it.
// While the import runs the sheet stays open (it has no control then), so its outcome is seen;
// answers that come after the sheet is gone are dropped.
//
// Main thread only.

#include "core/Lifetime.h"
#include "portability/HistoryArchiveError.h"
#include "portability/HistoryImporter.h"

#include "archivesettings/ArchiveRunScreens.h"
#include "settingswindow/SettingsSheet.h"

#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace tulvo {

class HistoryArchiveRuns;
class Localizer;

struct HistoryImportSheetDeps {
    using PathChosen = std::function<void(std::optional<QString>)>;
    using Progress = std::function<void(std::int64_t done, std::int64_t total)>;
    using ImportDone = std::function<void(std::expected<HistoryImporter::Summary, HistoryArchiveError>)>;

    const Localizer& texts;
    // The open dialog of an archive (HistoryArchiveRuns::presentHistoryImportOpenPanel).
    std::function<void(PathChosen done)> chooseArchive;
    // Reads the archive into the history (HistoryArchiveRuns::runHistoryImport); no password for a
    // plain archive.
    std::function<void(const QString& path, const std::optional<QString>& password, Progress onProgress,
                       ImportDone done)>
        runImport;
    // Whether the file is a sealed archive.
    std::function<bool(const QString& path)> isSealed = &HistoryImporter::isEncryptedArchive;

    // The dialog and run of the panel's archive runs, which must outlive the sheet.
    void useArchiveRuns(HistoryArchiveRuns& runs);
};

class HistoryImportSheet : public SettingsSheet {
    Q_OBJECT
public:
    static constexpr int kWidth = 420;
    static constexpr int kHeight = 360;
    static constexpr int kResultRowWidth = 220;

    struct Phase {
        enum class Kind { choosing, password, importing, done, failed };
        Kind kind = Kind::choosing;
        QString path;                     // password: the sealed archive
        std::int64_t done = 0;            // importing: clips handled so far
        std::int64_t total = 0;           // importing: clips in the archive; below 1 while it is read
        HistoryImporter::Summary summary; // done
        bool operator==(const Phase&) const = default;

        static Phase of(Kind kind) { return {kind, {}, 0, 0, {}}; }
        static Phase asking(const QString& path) { return {Kind::password, path, 0, 0, {}}; }
        static Phase importingAt(std::int64_t done, std::int64_t total)
        {
            return {Kind::importing, {}, done, total, {}};
        }
        static Phase ended(const HistoryImporter::Summary& summary)
        {
            return {Kind::done, {}, 0, 0, summary};
        }
    };

    explicit HistoryImportSheet(HistoryImportSheetDeps deps, QWidget* parent = nullptr);
    ~HistoryImportSheet() override;

    const Phase& phase() const { return m_phase; }
    // The last try needed a password or had a wrong one.
    bool showsWrongPassword() const { return m_wrongPassword; }

    QLineEdit* passwordField() const { return m_password; }
    QLabel* wrongPasswordLabel() const { return m_warning; }
    QPushButton* chooseButton() const { return m_choose; }
    QPushButton* decryptButton() const { return m_decrypt; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* doneButton() const { return m_done; }
    QProgressBar* progressBar() const { return m_progressScreen->bar(); }
    QLabel* progressLabel() const { return m_progressScreen->line(); }
    QLabel* outcomeLabel() const { return m_outcomeScreen->line(); }
    // The summary's rows shown now: each a label and its count.
    std::vector<std::pair<QString, QString>> resultRows() const;

public Q_SLOTS:
    // Escape and the window's close button close the sheet, except while the import runs.
    void reject() override;

private:
    void startImport();
    // By value: the path may be the phase's own, which the import replaces.
    void beginImport(QString path, std::optional<QString> password);
    void setPhase(Phase phase);
    void refresh();

    HistoryImportSheetDeps m_deps;
    Phase m_phase;
    bool m_wrongPassword = false;
    // The open dialog is up.
    bool m_choosingArchive = false;
    // The latest import run the sheet started.
    int m_run = 0;

    QStackedWidget* m_pages = nullptr;
    QLineEdit* m_password = nullptr;
    QLabel* m_warning = nullptr;
    QWidget* m_warningRow = nullptr;
    ArchiveProgressScreen* m_progressScreen = nullptr;
    ArchiveOutcomeScreen* m_outcomeScreen = nullptr;
    QWidget* m_results = nullptr;
    struct ResultRow {
        QWidget* row = nullptr;
        QLabel* label = nullptr;
        QLabel* count = nullptr;
    };
    ResultRow m_inserted;
    ResultRow m_skipped;
    ResultRow m_failed;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_choose = nullptr;
    QPushButton* m_decrypt = nullptr;
    QPushButton* m_done = nullptr;
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
