#pragma once

// The categories sub-tab of the clipboard settings: every panel category, built-in and made by
// the user, shown and hidden, in one table in the order of the panel's tabs, with the number of
// clips and the bytes each holds. From it the user drags categories into a new order, hides and
// shows them, edits one in the category editor, makes a new one, deletes one after a confirmation
// that fits its kind, and puts back built-in categories that were deleted.
//
// The tab owns no data: the list is the panel view model's, read from its settings and changed only
// through its category operations, which save and announce the new list. The tab keeps the
// transient state: the open editor, the pending deletion and the last loaded statistics.
//
// Statistics: whenever the list changes in any way (and only then) the tab loads the count and
// size of every category again. Loads are numbered; a load that finishes after a newer one was
// started is dropped, so an older list's figures never replace a newer list's.

#include "core/FilterCategory.h"
#include "core/HistoryMaintenance.h"
#include "core/Lifetime.h"
#include "panelsettings/CategoryEditorSheet.h"
#include "settingswindow/KeyedListModel.h"

#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QMimeData;

namespace tulvo {

class CategoryOrderRowDelegate;
class ClipboardPanelViewModel;
class Localizer;
class MainQueue;

struct CategoriesTabDeps {
    // The panel's view model: its settings' category list (announced by settingsChanged), the
    // list's operations (categoryEditing()), the table's statistics (cleanup()), and its store,
    // executor and main queue for the editor's count of one rule.
    ClipboardPanelViewModel& model;
    const Localizer& texts;
    // Where the tab's own deferred work goes (a drop's move, after the drag has ended).
    std::shared_ptr<MainQueue> mainQueue;
    // The editor of a smart category's rule; none: the category editor shows no rule editor.
    CategoryRuleEditorFactory makeRuleEditor;
};

// The MIME type of rows dragged within the category table.
inline constexpr auto kCategoryRowsMimeType = "application/x-tulvo-category-rows";

// Where a row dropped at `y` lands: before the row under the pointer when `y` is in its upper half,
// after it otherwise, at the end when no row is under it (`hitRow` -1).
int categoryDropRow(int hitRow, const QRect& hitRect, int y, int rowCount);

// The list as the table shows it: one row per category with its display name and statistics.
class CategoryTableModel : public KeyedListModel {
    Q_OBJECT
public:
    CategoryTableModel(std::function<QString(const FilterCategory&)> displayName, QObject* parent = nullptr);

    // Keeps the rows (and the view's current row) when the categories are the same ones in the same
    // order.
    void setCategories(std::vector<FilterCategory> categories);
    // Replaces every figure; ids without one show the dash.
    void setStats(std::map<QString, ClipStoreStats> stats);
    const std::vector<FilterCategory>& categories() const { return m_categories; }
    const std::map<QString, ClipStoreStats>& stats() const { return m_stats; }
    std::optional<ClipStoreStats> statsOf(const QString& id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    // Drops are taken by the view, which knows where they came from; rows are never removed here
    // (removeRows stays refused), so the end of a move drag leaves the list to the view model.
    bool dropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&) override
    {
        return false;
    }

private:
    std::function<QString(const FilterCategory&)> m_displayName;
    std::vector<FilterCategory> m_categories;
    std::map<QString, ClipStoreStats> m_stats;
};

// The table's list: rows dragged to reorder, clicks on the action slots, and the keyboard
// (Return edits, Delete deletes, Space hides or shows, Alt+Up and Alt+Down move the current row).
class CategoryTableView : public QListView {
    Q_OBJECT
public:
    CategoryTableView(const Localizer& texts, QWidget* parent = nullptr);

    CategoryOrderRowDelegate* rowDelegate() const { return m_delegate; }
    // The slot (0 visibility, 1 edit, 2 delete) under a point of the viewport; -1 for none.
    int slotAt(const QPoint& viewportPoint) const;
    // Takes rows dragged from this view and dropped at a point of the viewport; false for a drag
    // from anywhere else.
    bool dropRows(const QMimeData* data, const QPoint& viewportPoint);

Q_SIGNALS:
    void actionRequested(int row, int slot);
    void moveRequested(const std::set<int>& rows, int destination);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setHover(int row, int slot, bool pressed);
    bool slotClickable(int row, int slot) const;

    const Localizer& m_texts;
    CategoryOrderRowDelegate* m_delegate = nullptr;
    int m_pressedRow = -1;
    int m_pressedSlot = -1;
};

class CategoriesTab : public QWidget {
    Q_OBJECT
public:
    // The name a new category's draft starts with.
    static inline const QString kNewCategoryName = QStringLiteral("New category");

    explicit CategoriesTab(CategoriesTabDeps deps, QWidget* parent = nullptr);
    ~CategoriesTab() override;

    CategoryTableModel* tableModel() const { return m_model; }
    CategoryTableView* tableView() const { return m_view; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* restoreButton() const { return m_restore; }
    // The open editor and the open confirmation; none while closed.
    CategoryEditorSheet* editor() const { return m_editor; }
    QMessageBox* deleteConfirmation() const { return m_deleteAlert; }
    QPushButton* confirmDeleteButton() const { return m_confirmDelete; }

    // What the rows' actions do.
    // `creating`: the category is new, added when saved.
    void openEditor(const FilterCategory& category, bool creating = false);
    void openNewCategory();
    void confirmDelete(const FilterCategory& category);
    // Reads the view model's list; a changed list is shown and its statistics loaded again.
    void reloadCategories();

private:
    void runRowAction(int row, int slot);
    void commit(const FilterCategory& category);
    void closeEditor();
    void loadStats();
    void ruleStats(const CategoryRule& rule, std::function<void(std::optional<ClipStoreStats>)> answer);

    CategoriesTabDeps m_deps;
    CategoryTableModel* m_model = nullptr;
    CategoryTableView* m_view = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_restore = nullptr;
    QPointer<CategoryEditorSheet> m_editor;
    QPointer<QMessageBox> m_deleteAlert;
    QPointer<QPushButton> m_confirmDelete;
    // Numbers the statistics loads; only the newest one's figures are shown.
    std::uint64_t m_statsGeneration = 0;
    // Last: ends first, so no answer reaches a tab being taken down.
    Lifetime m_lifetime;
};

} // namespace tulvo
