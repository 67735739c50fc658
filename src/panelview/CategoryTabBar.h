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
class PanelTooltip;
struct FilterCategory;

class CategoryTabBar final : public QWidget {
    Q_OBJECT

public:
    static constexpr double kPillSide = 30;
    static constexpr double kSpacing = 12;
    static constexpr double kOutlineRadius = 9;
    static constexpr double kDraggedScale = 1.1;
    static constexpr double kDropTargetScale = 1.12;

    CategoryTabBar(ClipboardPanelViewModel& model, const Localizer* texts, QWidget* parent = nullptr);

    void setTheme(const PanelTheme& theme);
    // Told when a drag of clips rests over a pill or leaves it (may be none).
    void setDragMorpher(DragPreviewMorpher* morpher) { m_morpher = morpher; }
    // Follows the categories, the selection and the in-place editor.
    void refresh();

    const std::vector<FilterCategory>& order() const { return m_order; }
    const std::optional<CategoryTabRules::TabDrag>& drag() const { return m_drag; }
    std::optional<int> hoveredIndex() const { return m_hoveredIndex; }
    std::optional<int> dropTargetIndex() const { return m_dropTargetIndex; }
    // The editor standing in a pill's place, while a category is edited.
    InlineCategoryCreator* editor() const { return m_editor; }
    PanelTooltip* tooltip() const { return m_tooltip; }
    // The frame of the pill at `index` at rest, in the bar's coordinates.
    QRectF pillRect(int index) const;
    // The horizontal shift of the pill at `index` while a drag runs.
    double pillOffset(int index) const;
    QSize sizeHint() const override;

    // The drop of dragged clips on the pill at `index`: true when clips were filed under it.
    bool dropClips(int index);
    // Whether dragged clips may be dropped at `index`.
    bool dropAcceptable(int index) const;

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
    bool editing() const { return m_editor != nullptr; }
    void setHovered(std::optional<int> index);
    void setDropTarget(std::optional<int> index);
    void commitDrag();
    void syncEditor();
    void layoutEditor();
    int slotAt(double x) const;

    ClipboardPanelViewModel& m_model;
    const Localizer* m_texts;
    PanelTheme m_theme;
    std::vector<FilterCategory> m_order;
    std::optional<CategoryTabRules::TabDrag> m_drag;
    std::optional<int> m_hoveredIndex;
    std::optional<int> m_dropTargetIndex;
    CategoryTabRules::PressTracker m_press;
    int m_pressIndex = 0;
    int m_clickCount = 1;
    QPointer<InlineCategoryCreator> m_editor;
    QWidget* m_tooltipAnchor = nullptr;
    PanelTooltip* m_tooltip = nullptr;
    DragPreviewMorpher* m_morpher = nullptr;
};

} // namespace tulvo
