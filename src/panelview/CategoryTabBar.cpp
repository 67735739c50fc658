#include "panelview/CategoryTabBar.h"

#include "core/FilterCategory.h"
#include "panel/ClipboardPanelViewModel.h"
#include "ui/PanelButtons.h"
#include "ui/PanelTooltip.h"

#include <QPainter>

#include <algorithm>

namespace tulvo {

using namespace CategoryTabRules;

namespace {

// The outline of a pill that takes dropped clips.
const QColor kTabDropOutline = QColor(30, 109, 255);
constexpr double kTabShadowOpacity = 0.22;
constexpr double kTabShadowRadius = 6;
constexpr double kTabShadowDown = 2;

} // namespace

CategoryTabBar::CategoryTabBar(ClipboardPanelViewModel& model, const Localizer* texts, QWidget* parent)
    : CategoryTabRow(model, texts,
                     {InlineCategoryCreator::Style::icon, CategoryTabMenu::AttributeStyle::icons,
                      kDraggedScale, kDropTargetScale},
                     parent),
      m_tooltipAnchor(new QWidget(this))
{
    setObjectName(QStringLiteral("categoryTabBar"));
    m_tooltipAnchor->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_tooltipAnchor->show();
    m_tooltip = new PanelTooltip(m_tooltipAnchor);
    m_tooltip->setPlacement(PanelTooltipPlacement::below);
    m_tooltip->setAnchor(PanelTooltipAnchor::center);
    connect(&m_model, &ClipboardPanelViewModel::selectedCategoryChanged, this, qOverload<>(&QWidget::update));
    refresh();
}

void CategoryTabBar::setTheme(const PanelTheme& theme)
{
    m_tooltip->setTheme(theme);
    CategoryTabRow::setTheme(theme);
}

void CategoryTabBar::orderChanged()
{
    if (m_hoveredIndex && !valid(*m_hoveredIndex)) setHovered(std::nullopt);
    if (m_dropTargetIndex && !valid(*m_dropTargetIndex)) m_dropTargetIndex.reset();
}

QSize CategoryTabBar::sizeHint() const
{
    const int count = static_cast<int>(m_order.size());
    double width = count == 0 ? 0 : count * kWindowSlotStride - kSpacing;
    if (m_editor) width += m_editor->width() - kPillSide;
    return {qRound(std::max(0.0, width)), qRound(kPillSide)};
}

QRectF CategoryTabBar::pillRect(int index) const
{
    double x = index * kWindowSlotStride;
    // Pills after the editor make room for it.
    if (m_editor)
        if (const int edited = editedIndex(); edited >= 0 && index > edited)
            x += m_editor->width() - kPillSide;
    return {x, (height() - kPillSide) / 2, kPillSide, kPillSide};
}

double CategoryTabBar::pillOffset(int index) const
{
    return strideOffset(index, m_drag);
}

int CategoryTabBar::slotAt(double x) const
{
    return CategoryTabRules::slotAt(x, static_cast<int>(m_order.size()));
}

int CategoryTabBar::dragTargetIndex(int start, double dx) const
{
    return strideTargetIndex(start, dx, static_cast<int>(m_order.size()));
}

void CategoryTabBar::editorOpened()
{
    m_drag.reset();
    setHovered(std::nullopt);
    m_press = PressTracker();
}

void CategoryTabBar::setHovered(std::optional<int> index)
{
    if (index == m_hoveredIndex) return;
    m_hoveredIndex = index;
    if (index && valid(*index)) {
        m_tooltipAnchor->setGeometry(pillRect(*index).toRect());
        m_tooltip->setText(
            m_model.categoryEditing().localizedName(m_order[static_cast<std::size_t>(*index)]));
    }
    m_tooltip->setTrigger(index.has_value() && !m_drag);
    update();
}

void CategoryTabBar::hoverAt(const QPointF& point)
{
    setHovered(hoveredSlot(point.x(), rect().contains(point.toPoint()), static_cast<int>(m_order.size())));
}

void CategoryTabBar::leaveEvent(QEvent*)
{
    setHovered(std::nullopt);
}

bool CategoryTabBar::storeDropTarget(std::optional<int> index)
{
    if (index == m_dropTargetIndex) return false;
    m_dropTargetIndex = index;
    return true;
}

void CategoryTabBar::dragMoved()
{
    m_tooltip->setTrigger(false);
}

void CategoryTabBar::paintPill(QPainter& painter, int index, const QRectF& box, const TabPillMotion& motion)
{
    const FilterCategory& category = m_order[static_cast<std::size_t>(index)];
    const bool dropTarget = m_dropTargetIndex == index;
    if (const double lift = motion.lift.value(); lift > 0) {
        QColor shadow(0, 0, 0);
        for (int step = 1; step <= 3; ++step) {
            shadow.setAlphaF(kTabShadowOpacity / 3 * lift);
            const double grow = kTabShadowRadius * step / 3;
            painter.setPen(Qt::NoPen);
            painter.setBrush(shadow);
            painter.drawEllipse(
                box.translated(0, kTabShadowDown).adjusted(-grow / 2, -grow / 2, grow / 2, grow / 2));
        }
    }
    // The hovered look fades in over the resting one.
    PanelTabPillLabel label{category.symbol, m_model.selectedCategoryID() == category.id, false,
                            category.tint ? colorFromHexString(*category.tint) : std::nullopt};
    const double hover = motion.hover.value();
    if (hover < 1) label.paint(painter, box, m_theme);
    if (hover > 0) {
        label.isHovered = true;
        painter.setOpacity(hover);
        label.paint(painter, box, m_theme);
        painter.setOpacity(1);
    }
    if (dropTarget || (m_model.isDraggingOut() && category.isManual())) {
        painter.setPen(dropOutline(kTabDropOutline, dropTarget));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, kOutlineRadius, kOutlineRadius);
    }
}

} // namespace tulvo
