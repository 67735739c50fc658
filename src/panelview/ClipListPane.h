#pragma once

// The left column of the panel in window mode: the listed clips one row each, a load-more row while
// further pages exist, and a message when nothing is listed. Rows are painted (ClipRowPainter), so
// any number of clips costs only the rows in view; thumbnails come from the view model's image
// loading and are drawn once they arrive, never waited for.
//
// The pane turns the pointer into the view model's selection (the row under the resting pointer
// becomes the selection), hands clicks, right clicks and drags of a row to RowPointerActions, lets
// the user reorder snippets by a row's grip, shows the inline rename field over the row being
// renamed, keeps its own slim scroll bar, and carries out the view model's scroll requests (reveal
// the selection, page up and down, back to the top). It never takes the keyboard focus: the search
// field keeps it.
//
// The row's context menu and the drag itself are made elsewhere and reach the pane through the
// hooks below. Main thread.

#include "core/ClipItem.h"
#include "core/Lifetime.h"
#include "panel/PanelState.h"
#include "panelview/ClipRowPainter.h"
#include "panelview/InlineAbbreviationField.h"
#include "panelview/InlineRenameField.h"
#include "panelview/ListScrolling.h"
#include "panelview/RowPointerActions.h"
#include "ui/PanelTheme.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class ClipboardPanelViewModel;
class ListScrollController;
class ListScrollbar;
class Localizer;

class ClipListPane : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit ClipListPane(ClipboardPanelViewModel& model, QWidget* parent = nullptr);
    ~ClipListPane() override;

    void setTheme(const PanelTheme& theme);
    const PanelTheme& theme() const { return m_theme; }

    // A right click on a row, after the row was selected: open the row's menu at that point.
    std::function<void(const ClipItem& clip, const QPoint& globalPos)> onContextMenu;
    // A drag out of the panel begins with these clips (the pressed one, or the multi-selection it
    // belongs to), their contents prepared by the view model; `source` is the widget the drag
    // starts from. Without it rows are not dragged out.
    std::function<void(const std::vector<ClipItem>& clips, QWidget* source)> onStartDrag;
    // The source application's icon at `points` for the appearance; none without one.
    std::function<std::optional<QImage>(const SourceApp& app, double points, bool dark)> appIcon;

    // How far up from the list's bottom edge something floats over it (the multi-selection bar):
    // the content grows by that much so that the last row can scroll clear of it, reveals keep rows
    // above it, and the selected row is moved clear when the overlap appears.
    void setBottomOverlap(double overlap);
    double bottomOverlap() const { return m_bottomOverlap; }

    ListScrollController& scrollController() { return *m_scroll; }
    // Geometry of the scrolled content, in content coordinates (scroll offset 0).
    static double rowTop(int index);
    double contentHeight() const;
    // The row (clip index, or the load-more row as index == count) at a point of the viewport.
    std::optional<int> rowAt(const QPoint& viewportPos) const;
    QRectF rowRect(int index) const;
    InlineRenameField* renameField() const { return m_renameField; }
    InlineAbbreviationField* abbreviationField() const { return m_abbreviationField; }
    const listscroll::ReorderDrag& reorderDrag() const { return m_reorder; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void itemsChanged();
    void updateScrollRange();
    void hoverAt(const QPoint& pos);
    void clearHover();
    RowPointerActions actionsForRow(int index, const ClipItem& clip);
    RowPointerActions actionsForLoadMoreRow();
    void syncRenameField();
    void placeRenameField();
    void syncAbbreviationField();
    void placeAbbreviationField();

    // Scrolling requests of the view model.
    void revealSelection();
    void scrollToRow(int index, std::optional<ScrollAnchor> anchor);
    void scrollByPage(bool up, int attempt);
    void alignSelectionAfterPageScroll(bool up, int attempt);
    void scrollToTop();

    TileImages tileImages(const ClipItem& clip);
    void requestImages(const ClipItem& clip, const QString& key);
    const Localizer& texts() const;

    ClipboardPanelViewModel& m_model;
    PanelTheme m_theme;
    ListScrollController* m_scroll = nullptr;
    ListScrollbar* m_scrollbar = nullptr;
    RowPointerTracker m_pointer;
    listscroll::ReorderDrag m_reorder;
    // The row under the pointer, kept apart from what is painted so that moving the pointer
    // repaints only the rows it leaves and enters.
    std::optional<int> m_hoveredIndex;
    std::optional<ClipID> m_hoveredRowID;
    QPointer<InlineRenameField> m_renameField;
    QPointer<InlineAbbreviationField> m_abbreviationField;
    // Thumbnails loaded for tiles, scaled to the tile, by clip id and thumbnail path; and the
    // verdicts of file clips.
    QHash<QString, QImage> m_thumbnails;
    QHash<ClipID, bool> m_singleImageVerdicts;
    QSet<QString> m_requested;
    std::unique_ptr<Localizer> m_keysOnly;
    int m_itemIDsVersion = -1;
    double m_bottomOverlap = 0;
    Lifetime m_lifetime; // last: ends first, so no deferred work outlives the widget
};

} // namespace tulvo
