#pragma once

// The window's row of category tabs: one 30-pt glyph pill per visible category, 12 pt apart, so
// every pill owns a fixed 42-pt slot (the gap after it included). A click selects the category, a
// double click edits it in place, a sideways drag reorders the tabs (the others step aside by one
// slot), a right click opens the category menu and the hovered pill names its category in a tooltip
// below it. While clips of the panel are dragged out, every manual category's pill is outlined and
// takes the clips when they are dropped on it.
//
// While a category is edited in place its pill is replaced by the editor and the row takes no
// pointer events.

#include "panelview/CategoryTabRow.h"

#include <optional>
#include <vector>

namespace tulvo {

class PanelTooltip;

class CategoryTabBar final : public CategoryTabRow {
    Q_OBJECT

public:
    static constexpr double kPillSide = 30;
    static constexpr double kSpacing = 12;
    static constexpr double kOutlineRadius = 9;
    static constexpr double kDraggedScale = 1.1;
    static constexpr double kDropTargetScale = 1.12;

    CategoryTabBar(ClipboardPanelViewModel& model, const Localizer* texts, QWidget* parent = nullptr);

    void setTheme(const PanelTheme& theme) override;

    std::optional<int> hoveredIndex() const { return m_hoveredIndex; }
    std::optional<int> dropTargetIndex() const { return m_dropTargetIndex; }
    PanelTooltip* tooltip() const { return m_tooltip; }
    // The frame of the pill at `index` at rest, in the bar's coordinates.
    QRectF pillRect(int index) const override;
    // The horizontal shift of the pill at `index` while a drag runs.
    double pillOffset(int index) const override;
    QSize sizeHint() const override;

protected:
    void leaveEvent(QEvent* event) override;
    std::optional<int> indexAt(const QPointF& point) const override { return slotAt(point.x()); }
    std::optional<int> releasedIndex(const QPointF& point) const override { return slotAt(point.x()); }
    int dragTargetIndex(int start, double dx) const override;
    bool acceptsGestures() const override { return !editing(); }
    void hoverAt(const QPointF& point) override;
    bool hovered(int index) const override { return m_hoveredIndex == index; }
    bool raisedByHover(int index) const override { return hovered(index); }
    bool hoverLook(int index) const override { return dropTarget(index) || CategoryTabRow::hoverLook(index); }
    bool dropTarget(int index) const override { return m_dropTargetIndex == index; }
    bool storeDropTarget(std::optional<int> index) override;
    void dragMoved() override;
    void orderChanged() override;
    void editorOpened() override;
    void paintPill(QPainter& painter, int index, const QRectF& box, const TabPillMotion& motion) override;

private:
    void setHovered(std::optional<int> index);
    int slotAt(double x) const;

    std::optional<int> m_hoveredIndex;
    std::optional<int> m_dropTargetIndex;
    QWidget* m_tooltipAnchor = nullptr;
    PanelTooltip* m_tooltip = nullptr;
};

} // namespace tulvo
