#pragma once

// The sheet in which the history is deleted in bulk, opened from the history settings. Two tabs:
//   - by category: every category with its number of clips and their size, each cleared on its
//     own after a confirmation, optionally sparing snippets;
//   - by size: the largest clips (all of them, or those of one category), selected by click and
//     Shift-click and deleted together after a confirmation, or pinned one at a time to the
//     desktop; a preview of the hovered clip stands beside the sheet.
//
// The sheet holds view state only: every count, list, deletion and pin is an operation of the panel
// view model, which reports the outcome with its own toasts. Each tab loads once and keeps its rows
// while the user switches between them; after a clear or a deletion the tab on screen reloads at
// once and the other when it is next shown. An answer that a newer request has outdated is dropped.
//
// Main thread only.

#include "core/CategoryRule.h"
#include "core/ClipItem.h"
#include "core/FilterCategory.h"
#include "core/Lifetime.h"
#include "panel/CleanupStatistics.h"
#include "settingswindow/SettingsSheet.h"

#include <QMessageBox>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QListView;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace tulvo {

class ClipboardPanelViewModel;
class CleanupPreviewController;
class LargeClipListModel;
class Localizer;
class SettingsSegmentedTabs;

struct HistoryCleanupDeps {
    // The statistics, clearing, largest clips, deletion and pinning, and the categories of the
    // settings: the application's panel view model.
    ClipboardPanelViewModel& model;
    const Localizer& texts;
    // The one preview window beside the sheet, made by the application over the same view model
    // (CleanupPreviewDeps::of).
    CleanupPreviewController& preview;
};

// The size tab's selection: a plain click toggles a row and makes it the anchor; a Shift-click with
// an anchor adds the whole range between anchor and row, both included, and keeps the anchor.
struct CleanupSelection {
    std::set<std::int64_t> selected;
    std::optional<std::int64_t> anchor;

    // `rows` are the listed ids in their order.
    void tap(std::int64_t id, bool shift, const std::vector<std::int64_t>& rows);
    // The summed size of the selected rows; selected ids without a row add nothing.
    std::int64_t byteSize(const std::vector<LargeClipEntry>& rows) const;

    bool operator==(const CleanupSelection&) const = default;
};

class HistoryCleanupSheet : public SettingsSheet {
    Q_OBJECT
public:
    // How many of the largest clips the size tab lists.
    static constexpr int kSizeLimit = 500;
    static constexpr int kWidth = 460;
    static constexpr int kHeight = 540;
    // The narrowest a confirmation's content gets.
    static constexpr int kConfirmationMinimumWidth = 340;

    enum class Tab { category, size };

    explicit HistoryCleanupSheet(HistoryCleanupDeps deps, QWidget* parent = nullptr);
    ~HistoryCleanupSheet() override;

    // The rule the size tab lists by: none for "all" and for an id no category has.
    static std::optional<CategoryRule> sizeRule(const QString& categoryID,
                                                const std::vector<FilterCategory>& categories);
    // The confirmation's message for clearing `entry`'s category.
    static QString confirmMessage(const CategoryCleanupEntry& entry, bool keepSnippets,
                                  const Localizer& texts);

    Tab tab() const { return m_tab; }
    void setTab(Tab tab);
    bool keepSnippets() const;
    void setKeepSnippets(bool keep);
    const QString& sizeCategoryID() const { return m_sizeCategoryID; }
    // Lists the largest clips of another category (and empties the selection).
    void setSizeCategoryID(const QString& id);

    // What the tabs show.
    const std::vector<CategoryCleanupEntry>& entries() const { return m_entries; }
    bool isLoaded() const { return m_loaded; }
    const std::vector<LargeClipEntry>& largeClips() const { return m_largeClips; }
    bool isLargeLoaded() const { return m_largeLoaded; }
    const CleanupSelection& selection() const { return m_selection; }
    std::int64_t selectedByteSize() const { return m_selection.byteSize(m_largeClips); }
    // Which of loading, empty or list the tab on screen shows.
    bool showsLoading() const;
    bool showsEmptySizeList() const;

    // A click on a row of the size tab, with or without Shift.
    void handleTap(std::int64_t id, bool shift);
    // The Clear button of a category row and the delete button of the size tab: each opens its
    // confirmation.
    void requestClear(const CategoryCleanupEntry& entry);
    void requestBulkDelete();
    // The pin button of a size row.
    void pin(const ClipItem& clip);

    // The confirmation on screen, if any; its destructive button and its cancel button.
    QMessageBox* confirmation() const { return m_confirmation; }
    QAbstractButton* confirmButton() const;
    QAbstractButton* cancelButton() const;

    // Controls, for the keyboard and the tests.
    QAbstractButton* clearButton(const QString& categoryID) const;
    QPushButton* deleteSelectedButton() const { return m_deleteSelected; }
    QLabel* selectedSummary() const { return m_selectedSummary; }
    QComboBox* sizeFilter() const { return m_sizeFilter; }
    QListView* sizeList() const { return m_sizeList; }
    SettingsSegmentedTabs* tabs() const { return m_tabs; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* makeCategoryTab();
    QWidget* makeSizeTab();
    void fillSizeFilter();
    void loadActiveTab();
    void reloadCategories();
    void reloadSize();
    // After a clear or a deletion both tabs are out of date: the one on screen reloads now.
    void historyChanged();
    // By value: the pending entry it is called with is reset on the way.
    void clear(CategoryCleanupEntry entry);
    void bulkDelete();
    void showCategoryRows();
    void showSizeRows();
    void showSelection();
    void openConfirmation(const QString& title, const QString& message, std::function<void()> confirmed,
                          std::function<void()> dismissed);
    QString text(const QString& key) const;

    ClipboardPanelViewModel& m_model;
    const Localizer& m_texts;
    CleanupPreviewController& m_preview;

    Tab m_tab = Tab::category;
    std::vector<CategoryCleanupEntry> m_entries;
    bool m_loaded = false;
    std::optional<CategoryCleanupEntry> m_pendingClear;
    std::vector<LargeClipEntry> m_largeClips;
    bool m_largeLoaded = false;
    CleanupSelection m_selection;
    QString m_sizeCategoryID;
    // Raised by every request of a tab's rows and by every change of the history: only the answer
    // to the newest request is shown.
    int m_categoryGeneration = 0;
    int m_sizeGeneration = 0;

    SettingsSegmentedTabs* m_tabs = nullptr;
    QStackedWidget* m_pages = nullptr;
    QStackedWidget* m_categoryStack = nullptr;
    QScrollArea* m_categoryScroll = nullptr;
    QCheckBox* m_keepSnippets = nullptr;
    QComboBox* m_sizeFilter = nullptr;
    QStackedWidget* m_sizeStack = nullptr;
    QListView* m_sizeList = nullptr;
    LargeClipListModel* m_sizeModel = nullptr;
    QObject* m_sizeWatcher = nullptr;
    QLabel* m_selectedSummary = nullptr;
    QPushButton* m_deleteSelected = nullptr;
    QPointer<QMessageBox> m_confirmation;
    QAbstractButton* m_confirmButton = nullptr;
    QAbstractButton* m_cancelButton = nullptr;
    // Last: it ends first, so no answer reaches a half-destroyed sheet.
    Lifetime m_lifetime;
};

} // namespace tulvo
