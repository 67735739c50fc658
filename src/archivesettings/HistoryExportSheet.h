#pragma once

// The sheet that writes the clipboard history to a sealed archive file: the user picks a time range
// and the clip types, types the password twice and presses Export; the owner of the session then
// confirms who they are, a save dialog asks where, and the export runs with a progress bar that can
// be stopped; the sheet ends on a done or failed screen.
//
// Every archive written from here is sealed with a password. The owner's confirmation fails closed:
// when it cannot be asked, or is refused, nothing is exported and the form stays as it was; when it
// cannot be asked, the form says why and what to set right.
//
// The sheet holds view state only. The dialog and the run belong to the panel's archive runs
// (HistoryArchiveRuns); the sheet reaches them through the callbacks of its deps, which outlive it.
// A run the sheet started goes on when the sheet is closed by other means (its outcome then shows
// as the run's toast); answers that come after the sheet is gone are dropped.
//
// Main thread only.

#include "core/ClipKind.h"
#include "core/FilterCategory.h"
#include "core/Lifetime.h"
#include "portability/HistoryExportFilter.h"

#include "archivesettings/ArchiveRunScreens.h"
#include "settingswindow/SettingsSheet.h"
#include "sync/OwnerAuthentication.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace tulvo {

class HistoryArchiveRuns;
class Localizer;
class SettingsService;

// The time ranges an export offers, in menu order.
enum class ExportRange { all, days7, days30, days90 };

// One clip type an export can be limited to: a built-in type category and the kinds its rule names.
struct ExportTypeBucket {
    QString id;                  // the category's id
    QString name;                // the category's name as the tabs show it
    QString symbol;              // the category's symbol
    std::vector<ClipKind> kinds; // no repeats, in the order the rule names them
    bool operator==(const ExportTypeBucket&) const = default;
};

// The export form's choices and the rules over them, apart from the widgets.
struct HistoryExportForm {
    ExportRange range = ExportRange::all;
    bool allTypes = true;
    std::set<QString> selectedTypeIDs;
    QString password;
    QString confirmPassword;
    // The owner's confirmation has been asked and not answered yet.
    bool authenticating = false;

    // The buckets of the categories: the built-in text, image, file, link, colour and other
    // categories that are not hidden and whose rule names kinds in a type condition; in list order.
    static std::vector<ExportTypeBucket> typeBuckets(const std::vector<FilterCategory>& categories,
                                                     const Localizer* texts);
    static QString rangeKey(ExportRange range);

    // "All types" can be switched on (which clears the ticked buckets), not off: it goes off when a
    // bucket is ticked, and on again when the last one is unticked.
    void setAllTypes(bool on);
    bool isSelected(const QString& id) const { return selectedTypeIDs.contains(id); }
    void setSelected(const QString& id, bool on);
    // The types menu's label: all types, the one ticked bucket's name, or the number ticked.
    QString typeSummary(const std::vector<ExportTypeBucket>& buckets, const Localizer& texts) const;

    // An empty confirmation is not a mismatch yet.
    bool passwordsMatch() const { return confirmPassword.isEmpty() || confirmPassword == password; }
    bool canExport() const;
    // The kinds come from the buckets as they are now; a ticked id that names no bucket adds nothing.
    HistoryExportFilter makeFilter(const std::vector<ExportTypeBucket>& buckets) const;
};

// Asks the owner of the session to confirm who they are before the history leaves in an archive.
class ExportOwnerAuthentication {
public:
    virtual ~ExportOwnerAuthentication() = default;
    // Answers once, on the main thread: only `confirmed` lets the export go ahead; a refusal, a
    // cancel and a question that cannot be asked at all (and why) stop it.
    virtual void authenticateOwner(const QString& reason, std::function<void(OwnerCheck)> done) = 0;

protected:
    ExportOwnerAuthentication() = default;
    ExportOwnerAuthentication(const ExportOwnerAuthentication&) = default;
    ExportOwnerAuthentication& operator=(const ExportOwnerAuthentication&) = default;
};

struct HistoryExportSheetDeps {
    using PathChosen = std::function<void(std::optional<QString>)>;
    using Progress = std::function<void(std::int64_t done, std::int64_t total)>;
    using ExportDone = std::function<void(std::optional<std::int64_t> exportedCount)>;

    const Localizer& texts;
    // The categories the type buckets come from (read when the sheet is made).
    const SettingsService& settings;
    // Asked before every export; nothing is exported without its confirmation.
    ExportOwnerAuthentication& owner;
    // The save dialog of an archive (HistoryArchiveRuns::presentHistoryExportSavePanel).
    std::function<void(PathChosen done)> chooseDestination;
    // Writes the archive (HistoryArchiveRuns::runHistoryExport).
    std::function<void(const HistoryExportFilter& filter, const QString& destination, const QString& password,
                       Progress onProgress, ExportDone done)>
        runExport;
    // Asks the export under way to stop at its next clip (HistoryArchiveRuns::cancelRuns).
    std::function<void()> cancelExport;

    // The dialog, run and stop of the panel's archive runs, which must outlive the sheet.
    void useArchiveRuns(HistoryArchiveRuns& runs);
};

class HistoryExportSheet : public SettingsSheet {
    Q_OBJECT
public:
    static constexpr int kWidth = 420;
    static constexpr int kHeight = 480;

    struct Phase {
        enum class Kind { configuring, exporting, done, failed };
        Kind kind = Kind::configuring;
        std::int64_t done = 0;  // exporting: clips written so far
        std::int64_t total = 0; // exporting: clips to write; below 1 while they are being counted
        std::int64_t count = 0; // done: clips exported
        bool operator==(const Phase&) const = default;

        static Phase of(Kind kind) { return {kind, 0, 0, 0}; }
        static Phase exportingAt(std::int64_t done, std::int64_t total)
        {
            return {Kind::exporting, done, total, 0};
        }
        static Phase exported(std::int64_t count) { return {Kind::done, 0, 0, count}; }
    };

    explicit HistoryExportSheet(HistoryExportSheetDeps deps, QWidget* parent = nullptr);
    ~HistoryExportSheet() override;

    const Phase& phase() const { return m_phase; }
    const HistoryExportForm& form() const { return m_form; }
    const std::vector<ExportTypeBucket>& buckets() const { return m_buckets; }
    // A stop has been asked of the export under way.
    bool isStopping() const { return m_stopping; }

    QComboBox* rangePicker() const { return m_range; }
    QToolButton* typesButton() const { return m_types; }
    QMenu* typesMenu() const { return m_typesMenu; }
    QAction* allTypesAction() const { return m_allTypesAction; }
    // The bucket's entry of the types menu; none for an unknown id.
    QAction* bucketAction(const QString& id) const;
    QLineEdit* passwordField() const { return m_password; }
    QLineEdit* confirmField() const { return m_confirm; }
    QLabel* passwordNote() const { return m_passwordNote; }
    // Why the owner could not be asked, after such a try; hidden otherwise.
    QLabel* ownerNote() const { return m_ownerNote; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* doneButton() const { return m_done; }
    QProgressBar* progressBar() const { return m_progressScreen->bar(); }
    QLabel* progressLabel() const { return m_progressScreen->line(); }
    QLabel* outcomeLabel() const { return m_outcomeScreen->line(); }

public Q_SLOTS:
    // Escape and the window's close button: stop a running export, else close.
    void reject() override;

private:
    void buildForm(QWidget* page);
    void buildTypesMenu();
    void startExport();
    void runExport();
    void stopExport();
    void setPhase(Phase phase);
    void refresh();

    HistoryExportSheetDeps m_deps;
    std::vector<ExportTypeBucket> m_buckets;
    HistoryExportForm m_form;
    Phase m_phase;
    bool m_stopping = false;
    // The save dialog is up.
    bool m_choosingDestination = false;
    // The latest export run the sheet started.
    int m_run = 0;

    QStackedWidget* m_pages = nullptr;
    QComboBox* m_range = nullptr;
    QToolButton* m_types = nullptr;
    QMenu* m_typesMenu = nullptr;
    QAction* m_allTypesAction = nullptr;
    std::vector<QAction*> m_bucketActions;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_confirm = nullptr;
    QLabel* m_passwordNote = nullptr;
    QLabel* m_ownerNote = nullptr;
    // The key of the owner note's text; empty while there is nothing to say.
    QString m_ownerNoteKey;
    ArchiveProgressScreen* m_progressScreen = nullptr;
    ArchiveOutcomeScreen* m_outcomeScreen = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_done = nullptr;
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
