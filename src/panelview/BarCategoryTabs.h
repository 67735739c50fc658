#pragma once

// The bar's row of category pills: a capsule per visible category with its colour dot (or symbol)
// and name, 8 pt apart, each as wide as its content. A click selects the category, a double click
// edits it in place (the colour editor then stands in the pill's place), a sideways drag moves the
// pill along the row while the others step aside by its slot, and a right click opens the category
// menu with the colour picker. While clips of the panel are dragged out, every manual category's
// pill is outlined and takes the clips when they are dropped on it.
//
// The host places the row (its size hint is the row's width at 28 pt high).

#include "panel/CategoryTabRules.h"
#include "ui/PanelTheme.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

namespace tulvo {

class ClipboardPanelViewModel;
class DragPreviewMorpher;
class InlineCategoryCreator;
class Localizer;
struct FilterCategory;

class BarCategoryTabs final : public QWidget {
    Q_OBJECT

public:
    static constexpr double kPillHeight = 28;
    static constexpr double kPadding = 11;
    static constexpr double kContentSpacing = 6;
    static constexpr double kDot = 8;
    static constexpr double kSymbolSize = 11;
    static constexpr double kTextSize = 12.5;
    static constexpr double kDraggedScale = 1.08;
    static constexpr double kDropTargetScale = 1.1;
    // The highlight under the graphite accent.
    static constexpr unsigned kGraphiteHighlight = 0x2F7BFF;

    BarCategoryTabs(ClipboardPanelViewModel& model, const Localizer* texts, QWidget* parent = nullptr);

    void setTheme(const PanelTheme& theme);
    void setDragMorpher(DragPreviewMorpher* morpher) { m_morpher = morpher; }
    void refresh();

    const std::vector<FilterCategory>& order() const { return m_order; }
    const CategoryTabRules::PillWidths& pillWidths() const { return m_widths; }
    const std::optional<CategoryTabRules::TabDrag>& drag() const { return m_drag; }
    const std::optional<QString>& hoveredID() const { return m_hoveredID; }
    const std::optional<QString>& dropHoveredID() const { return m_dropHoveredID; }
    InlineCategoryCreator* editor() const { return m_editor; }
    // The pill at `index` at rest, in the row's coordinates; the index of the pill under a point.
    QRectF pillRect(int index) const;
    std::optional<int> pillAt(const QPointF& point) const;
    double pillOffset(int index) const;
    // The fill of a selected pill and the colour of its ink.
    QColor highlight() const;
    bool dropClips(int index);
    bool dropAcceptable(int index) const;
    QSize sizeHint() const override;

Q_SIGNALS:
    void contentWidthChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool valid(int index) const { return index >= 0 && index < static_cast<int>(m_order.size()); }
    std::vector<QString> ids() const;
    double measure(const FilterCategory& category, bool selected) const;
    int editedIndex() const;
    void press(QMouseEvent* event, int clickCount);
    void setDropHovered(std::optional<QString> id);
    void commitDrag();
    void syncEditor();

    ClipboardPanelViewModel& m_model;
    const Localizer* m_texts;
    PanelTheme m_theme;
    std::vector<FilterCategory> m_order;
    CategoryTabRules::PillWidths m_widths;
    std::optional<CategoryTabRules::TabDrag> m_drag;
    std::optional<QString> m_hoveredID;
    std::optional<QString> m_dropHoveredID;
    CategoryTabRules::PressTracker m_press;
    std::optional<int> m_pressIndex;
    int m_clickCount = 1;
    QPointer<InlineCategoryCreator> m_editor;
    DragPreviewMorpher* m_morpher = nullptr;
};

} // namespace tulvo
