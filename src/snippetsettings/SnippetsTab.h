#pragma once

// The snippets tab of the clipboard settings: the snippet list under the folder view picked in the
// folder column, with each snippet's kind, title and expansion trigger; adding (through the add
// sheet), editing (through the edit view), reordering by drag, filing into folders by drag or the
// row menu, removing with undo, importing and exporting the snippet file, and the text-expansion
// switch with its prefix.
//
// Every snippet and folder shown is the panel view model's; every change goes through its
// operations and comes back as a new published list. The tab keeps view state only, except the
// folder column's width, which the settings record keeps (settingsWindow group).
//
// Main thread.

#include "core/ClipItem.h"
#include "core/Lifetime.h"
#include "core/SnippetFolder.h"
#include "panel/SnippetFolderLayout.h"
#include "settingswindow/KeyedListModel.h"
#include "snippetsettings/SnippetSettingsRequests.h"

#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QStackedWidget;

namespace tulvo {

class ArchiveProgressScreen;
class ClipboardPanelViewModel;
class ColumnResizeHandle;
class Localizer;
class SettingsService;
class SnippetFolderColumn;

struct SnippetsTabDeps {
    // The snippets, folders and their operations, the import and export of the snippet file (with
    // the model's file dialogs), the toasts and the deletion's undo.
    ClipboardPanelViewModel& model;
    // Where the text-expansion switch and prefix, and the folder column's width, are written.
    SettingsService& settings;
    const Localizer& texts;
    // Opens the add sheet (not offered: the add buttons are not shown) and the edit view of a snippet
    // (not offered: no edit button and no double-click edit).
    SnippetSettingsRequests& requests;
};

namespace SnippetsTabRules {

inline constexpr double kFolderColumnDefaultWidth = 136;
inline constexpr double kFolderColumnMinimumWidth = 110;
inline constexpr double kFolderColumnMaximumWidth = 240;

// The stored width as the column shows it (the stored value itself stays as it is).
double displayedColumnWidth(double stored);
// Expansion is on, and the abbreviation has more than white space.
bool hasExpansion(const ClipItem& snippet);
// The prefix and the abbreviation as stored when the snippet expands; "-" otherwise.
QString expansionLabel(const ClipItem& snippet, const QString& prefix);
// The symbol of the snippet's kind.
QString kindSymbol(ClipKind kind);
// The folders the snippets lie in (none for outside any existing folder); the menu ticks an entry
// only when this is exactly that one.
QSet<QString> currentFolders(const std::vector<ClipItem>& snippets, const QSet<QString>& known);
// The add request of a folder view: a folder view starts the snippet in that folder.
SnippetAddRequest addRequest(const SnippetFolderFilter& filter, bool fromClipboard);

} // namespace SnippetsTabRules

// The rows of the list: the shown snippets, in manual order.
class SnippetListModel : public KeyedListModel {
    Q_OBJECT
public:
    enum Role { idRole = Qt::UserRole + 1, symbolRole, expansionRole, hasExpansionRole };

    SnippetListModel(const Localizer& texts, QObject* parent = nullptr);

    // Keeps the rows (and the selection) when the same snippets are shown in the same order.
    void setRows(std::vector<ClipItem> rows, QString prefix);
    const std::vector<ClipItem>& rows() const { return m_rows; }
    std::optional<int> rowOf(std::int64_t id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;

private:
    const Localizer& m_texts;
    std::vector<ClipItem> m_rows;
    QString m_prefix;
};

class SnippetsTab : public QWidget {
    Q_OBJECT
public:
    enum class Content { empty, sliceEmpty, list };

    explicit SnippetsTab(SnippetsTabDeps deps, QWidget* parent = nullptr);
    ~SnippetsTab() override;

    const SnippetFolderFilter& filter() const { return m_filter; }
    void setFilter(const SnippetFolderFilter& filter);
    // The ids of the selected rows.
    QSet<std::int64_t> selection() const;
    Content content() const;
    // The empty state's symbol and text (for the state now shown).
    QString emptySymbol() const;
    QString emptyText() const;

    // The menu of these rows (the whole selection when the row under the pointer is selected,
    // else that row); none for no ids.
    std::unique_ptr<QMenu> rowMenu(const std::vector<std::int64_t>& ids);
    // The double click (or Return) on these rows: one row opens its edit view.
    void primaryAction(const std::vector<std::int64_t>& ids);
    // Removes the snippets (with undo) and drops them from the selection.
    void removeSnippets(const std::vector<std::int64_t>& ids);
    // A drop inside the list: the dropped rows (with the whole selection when one of them is
    // selected) go in front of the shown row at `destination` (the row count: the end).
    void moveRows(const std::vector<std::int64_t>& dropped, int destination);
    // Deletes the folder: at once when it holds no snippet, else after asking.
    void requestDelete(const SnippetFolder& folder);
    // The question now up; none when none is.
    QMessageBox* pendingDeleteAlert() const { return m_alert; }

    SnippetFolderColumn* folderColumn() const { return m_column; }
    ColumnResizeHandle* resizeHandle() const { return m_handle; }
    QListView* list() const;
    SnippetListModel* listModel() const { return m_rows; }
    QAbstractButton* addButton() const;
    QAbstractButton* addFromClipboardButton() const;
    QAbstractButton* importButton() const;
    QAbstractButton* exportButton() const;
    // While a file import runs: its progress, and the button that stops it.
    ArchiveProgressScreen* importProgress() const { return m_importProgress; }
    QAbstractButton* stopImportButton() const;
    QCheckBox* expansionSwitch() const { return m_expansion; }
    QLineEdit* prefixField() const { return m_prefix; }
    QWidget* prefixGroup() const { return m_prefixGroup; }
    QLabel* toastLabel() const { return m_toast; }
    // The column's width as laid out.
    int folderColumnWidth() const;
    // The abbreviation column's width: what its title and the abbreviations shown need, at most
    // the column's full width; the titles have the rest.
    int expansionColumnWidth() const { return m_expansionWidth; }
    // A row's title as drawn (elided when it does not fit), at the list's present width.
    QString shownTitle(int row) const;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class ListArea;
    class RowDelegate;
    class RowList;
    class EmptyState;
    friend class RowList;
    friend class RowDelegate;

    void buildHeader(QBoxLayout& into);
    void buildFooter(QBoxLayout& into);
    void refreshRows();
    void refreshFolders();
    void refreshSettings();
    void refreshToast();
    void refreshContent();
    void refreshIcons();
    void refreshExpansionWidth();
    void applyColumnWidth();
    void openAdd(bool fromClipboard);
    void startImport();
    void stopImport();
    void showImportProgress(std::int64_t done, std::int64_t total);
    void endImport();
    void newFolderFor(const std::vector<std::int64_t>& ids);

    SnippetsTabDeps m_deps;
    SnippetFolderFilter m_filter = SnippetFolderFilter::all();
    SnippetFolderColumn* m_column = nullptr;
    ColumnResizeHandle* m_handle = nullptr;
    SnippetListModel* m_rows = nullptr;
    RowList* m_list = nullptr;
    RowDelegate* m_delegate = nullptr;
    QStackedWidget* m_stack = nullptr;
    EmptyState* m_empty = nullptr;
    QCheckBox* m_expansion = nullptr;
    QLineEdit* m_prefix = nullptr;
    QWidget* m_prefixGroup = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_addFromClipboard = nullptr;
    QPushButton* m_import = nullptr;
    QPushButton* m_export = nullptr;
    ArchiveProgressScreen* m_importProgress = nullptr;
    QPushButton* m_stopImport = nullptr;
    // From the click on Import (its dialog included) to the end of the import.
    bool m_importing = false;
    bool m_stoppingImport = false;
    std::int64_t m_importDone = 0;
    std::int64_t m_importTotal = 0;
    QLabel* m_toast = nullptr;
    QLabel* m_expansionTitle = nullptr;
    int m_expansionWidth = 0;
    QPointer<QMessageBox> m_alert;
    // The selection by id, kept over changes of the rows.
    QSet<std::int64_t> m_selection;
    bool m_applyingSelection = false;
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
