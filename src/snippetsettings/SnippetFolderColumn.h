#pragma once

// The folder column at the left of the snippets tab: All, Ungrouped and the user's folders, each
// with how many snippets it holds. Clicking an entry picks the tab's folder view; folders are
// created, renamed in place (double click, the menu, or right after creation) and offered for
// deletion, which the tab confirms and performs. Snippets dropped on Ungrouped or a folder are
// filed there; folders dragged up and down the column are reordered while the pointer moves, and
// the order is written once after the drag settles.
//
// Its companions: the resize handle the tab puts right of the column, and the folder picker of the
// snippet sheets.
//
// Main thread. The folders and counts follow the panel view model as it publishes them.

#include "core/ClipItem.h"
#include "core/SnippetFolder.h"
#include "panel/SnippetFolderLayout.h"
#include "settingswindow/KeyedListModel.h"

#include <QComboBox>
#include <QListView>
#include <QPointer>
#include <QSet>
#include <QWidget>

class QAbstractButton;
class QMimeData;

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tulvo {

class ClipboardPanelViewModel;
class Localizer;
class SettingsHoverButton;

// How many snippets each entry holds: snippets whose folder is not among the folders count as
// ungrouped.
struct SnippetFolderCounts {
    int all = 0;
    int ungrouped = 0;
    std::unordered_map<QString, int> byFolder;

    static SnippetFolderCounts of(const std::vector<ClipItem>& snippets,
                                  const std::vector<SnippetFolder>& folders);
    int folder(const QString& id) const;
};

// The entries of the column: row 0 All, row 1 Ungrouped, then one row per folder.
class SnippetFolderEntryModel : public KeyedListModel {
    Q_OBJECT
public:
    enum Role { countRole = Qt::UserRole + 1, folderIDRole, symbolRole };
    static constexpr int kFirstFolderRow = 2;

    explicit SnippetFolderEntryModel(const Localizer& texts, QObject* parent = nullptr);

    // Keeps the rows (and an open name field) when the folders are the same ones in the same order.
    void setContent(std::vector<SnippetFolder> folders, SnippetFolderCounts counts);
    const std::vector<SnippetFolder>& folders() const { return m_folders; }
    SnippetFolderFilter filterAt(int row) const;
    // The row of the entry; none for a folder not listed.
    std::optional<int> rowOf(const SnippetFolderFilter& filter) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // A folder's name was committed in its name field.
    std::function<void(const QString& id, const QString& name)> onRename;

private:
    const Localizer& m_texts;
    std::vector<SnippetFolder> m_folders;
    SnippetFolderCounts m_counts;
};

class SnippetFolderColumn : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        // An entry was clicked: the tab's folder view becomes it.
        std::function<void(const SnippetFolderFilter&)> pickFilter;
        // Delete (after asking, when it holds snippets).
        std::function<void(const SnippetFolder&)> requestDelete;
        // The rows selected in the tab's list, for drops that carry one of them.
        std::function<QSet<std::int64_t>()> selectedSnippetIDs;
    };

    SnippetFolderColumn(ClipboardPanelViewModel& model, const Localizer& texts, Callbacks callbacks,
                        QWidget* parent = nullptr);
    ~SnippetFolderColumn() override;

    void setFilter(const SnippetFolderFilter& filter);
    // Opens the folder's name field, filled with its name and focused.
    void startRename(const QString& folderID);
    // The folder whose name field is open; none when no rename runs.
    const std::optional<QString>& renamingFolderID() const { return m_renamingFolderID; }
    // Creates an untitled folder, shows it and opens its name field (nothing on failure).
    void createFolder();

    QListView* entries() const;
    SnippetFolderEntryModel* entryModel() const { return m_entries; }
    QAbstractButton* addButton() const;
    QAbstractButton* deleteButton() const;
    // The entry that shows the drop highlight, and the folder being dragged.
    const std::optional<SnippetFolderFilter>& dropTarget() const { return m_dropTarget; }
    const std::optional<QString>& draggingFolderID() const { return m_draggingFolderID; }
    const std::optional<QString>& hiddenFolderID() const { return m_hiddenFolderID; }

    // The drop rules, by entry (the view calls them; tests reach them with a made-up drag).
    // Entering the entry: whether it takes the drag.
    bool dragEntered(const SnippetFolderFilter& entry, const QMimeData& data);
    void dragLeft(const SnippetFolderFilter& entry);
    // Whether the drop was taken.
    bool dropped(const SnippetFolderFilter& entry, const QMimeData& data);
    // A folder drag begins and ends (the view's drag source).
    void folderDragStarted(const QString& folderID);
    void folderDragEnded();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class EntryList;
    class EntryDelegate;
    friend class EntryList;
    friend class EntryDelegate;

    void refresh();
    void select(const SnippetFolderFilter& filter);
    std::optional<SnippetFolder> selectedFolder() const;
    void showFolderMenu(const QString& folderID, const QPoint& globalPosition);
    void renameEnded();

    ClipboardPanelViewModel& m_panel;
    const Localizer& m_texts;
    Callbacks m_callbacks;
    SnippetFolderEntryModel* m_entries = nullptr;
    EntryList* m_list = nullptr;
    EntryDelegate* m_delegate = nullptr;
    SettingsHoverButton* m_add = nullptr;
    SettingsHoverButton* m_delete = nullptr;
    SnippetFolderFilter m_filter = SnippetFolderFilter::all();
    std::optional<QString> m_renamingFolderID;
    std::optional<SnippetFolderFilter> m_dropTarget;
    std::optional<QString> m_draggingFolderID;
    std::optional<QString> m_hiddenFolderID;
    // Set while the column moves the list's current entry itself.
    bool m_settingCurrent = false;
    std::vector<QMetaObject::Connection> m_connections;
};

// The invisible strip right of the folder column: dragging it sets the column's width, which
// follows the pointer one to one within the range; a double click restores the default.
class ColumnResizeHandle : public QWidget {
    Q_OBJECT
public:
    ColumnResizeHandle(double minimum, double maximum, double defaultWidth, QWidget* parent = nullptr);

    // Reads the stored width when a drag starts, and stores a new one (already within the range).
    std::function<double()> currentWidth;
    std::function<void(double)> setWidth;

    double clamped(double width) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    double m_minimum;
    double m_maximum;
    double m_defaultWidth;
    double m_dragStartX = 0;
    double m_dragStartWidth = 0;
};

// The folder chooser of the snippet sheets: Ungrouped (none), then the folders.
class SnippetFolderPicker : public QWidget {
    Q_OBJECT
public:
    SnippetFolderPicker(const Localizer& texts, QWidget* parent = nullptr);
    // A picker of `folders` showing `selection`, which tells `picked` each later choice (none:
    // ungrouped); showing the selection is no choice.
    static SnippetFolderPicker* offering(const Localizer& texts, const std::vector<SnippetFolder>& folders,
                                         const std::optional<QString>& selection,
                                         std::function<void(std::optional<QString>)> picked, QWidget* parent);

    void setFolders(const std::vector<SnippetFolder>& folders);
    // A folder not offered selects Ungrouped.
    void setSelection(const std::optional<QString>& folderID);
    std::optional<QString> selection() const;
    QComboBox* menu() const { return m_menu; }

Q_SIGNALS:
    void selectionChanged();

private:
    QComboBox* m_menu = nullptr;
};

} // namespace tulvo
