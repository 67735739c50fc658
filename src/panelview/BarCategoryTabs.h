#pragma once

// The bar's row of category pills: a capsule per visible category with its colour dot (or symbol)
// and name, 8 pt apart, each as wide as its content. A click selects the category, a double click
// edits it in place (the colour editor then stands in the pill's place), a sideways drag moves the
// pill along the row while the others step aside by its slot, and a right click opens the category
// menu with the colour picker. While clips of the panel are dragged out, every manual category's
// pill is outlined and takes the clips when they are dropped on it.
//
// The host places the row (its size hint is the row's width at 28 pt high).

#include "panelview/CategoryTabRow.h"

#include <optional>
#include <vector>

namespace tulvo {

class BarCategoryTabs final : public CategoryTabRow {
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

    const CategoryTabRules::PillWidths& pillWidths() const { return m_widths; }
    const std::optional<QString>& hoveredID() const { return m_hoveredID; }
    const std::optional<QString>& dropHoveredID() const { return m_dropHoveredID; }
    // The pill at `index` at rest, in the row's coordinates; the index of the pill under a point.
    QRectF pillRect(int index) const override;
    std::optional<int> pillAt(const QPointF& point) const;
    double pillOffset(int index) const override;
    // The fill of a selected pill and the colour of its ink.
    QColor highlight() const;
    QSize sizeHint() const override;

protected:
    void leaveEvent(QEvent* event) override;
    std::optional<int> indexAt(const QPointF& point) const override { return pillAt(point); }
    std::optional<int> releasedIndex(const QPointF&) const override { return m_pressIndex; }
    int dragTargetIndex(int start, double dx) const override;
    void hoverAt(const QPointF& point) override;
    bool hovered(int index) const override;
    bool dropTarget(int index) const override;
    bool storeDropTarget(std::optional<int> index) override;
    void orderChanged() override;
    void fitEditor(int edited) override;
    bool keepsHiddenEditor() const override { return true; }
    void paintPill(QPainter& painter, int index, const QRectF& box, const TabPillMotion& motion) override;

private:
    std::vector<QString> ids() const;
    double measure(const FilterCategory& category, bool selected) const;

    CategoryTabRules::PillWidths m_widths;
    std::optional<QString> m_hoveredID;
    std::optional<QString> m_dropHoveredID;
};

} // namespace tulvo
