#include "panelview/BarCategoryTabs.h"

#include "core/FilterCategory.h"
#include "panel/ClipboardPanelViewModel.h"
#include "ui/PanelFont.h"
#include "ui/SymbolRegistry.h"

#include <QPainter>
#include <utility>

#include <algorithm>

namespace tulvo {

using namespace CategoryTabRules;

namespace {

constexpr double kRingWidth = 1;
constexpr double kRingOpacity = 0.9;
constexpr double kHoverOpacityDark = 0.05;
constexpr double kShadowOpacity = 0.22;

QFont pillFont(bool selected)
{
    return panelFont(BarCategoryTabs::kTextSize, selected ? QFont::DemiBold : QFont::Medium);
}

} // namespace

BarCategoryTabs::BarCategoryTabs(ClipboardPanelViewModel& model, const Localizer* texts, QWidget* parent)
    : CategoryTabRow(model, texts,
                     {InlineCategoryCreator::Style::color, CategoryTabMenu::AttributeStyle::colors,
                      kDraggedScale, kDropTargetScale},
                     parent)
{
    setObjectName(QStringLiteral("barCategoryTabs"));
    connect(&m_model, &ClipboardPanelViewModel::selectedCategoryChanged, this, &BarCategoryTabs::refresh);
    refresh();
}

double BarCategoryTabs::measure(const FilterCategory& category, bool selected) const
{
    const double text = QFontMetricsF(pillFont(selected))
                            .horizontalAdvance(m_model.categoryEditing().localizedName(category));
    const bool dot = category.tint && colorFromHexString(*category.tint);
    return 2 * kPadding + (dot ? kDot : kSymbolSize) + kContentSpacing + std::ceil(text);
}

void BarCategoryTabs::orderChanged()
{
    m_widths.clear();
    for (const FilterCategory& category : m_order)
        m_widths[category.id] = measure(category, category.id == m_model.selectedCategoryID());
}

std::vector<QString> BarCategoryTabs::ids() const
{
    std::vector<QString> ids;
    ids.reserve(m_order.size());
    for (const FilterCategory& category : m_order)
        ids.push_back(category.id);
    return ids;
}

void BarCategoryTabs::fitEditor(int edited)
{
    m_widths[m_order[static_cast<std::size_t>(edited)].id] = m_editor->width();
}

QSize BarCategoryTabs::sizeHint() const
{
    double width = 0;
    for (const FilterCategory& category : m_order)
        width += pillWidth(category.id, m_widths) + kBarSpacing;
    return {qRound(std::max(0.0, width - kBarSpacing)), qRound(kPillHeight)};
}

QRectF BarCategoryTabs::pillRect(int index) const
{
    const std::vector<QString> order = ids();
    const double width = pillWidth(order[static_cast<std::size_t>(index)], m_widths);
    const double left = centerX(index, order, m_widths) - width / 2;
    return {left, (height() - kPillHeight) / 2, width, kPillHeight};
}

std::optional<int> BarCategoryTabs::pillAt(const QPointF& point) const
{
    for (int i = 0; i < static_cast<int>(m_order.size()); ++i)
        if (pillRect(i).contains(point)) return i;
    return std::nullopt;
}

double BarCategoryTabs::pillOffset(int index) const
{
    return centerOffset(index, m_drag, ids(), m_widths);
}

int BarCategoryTabs::dragTargetIndex(int start, double dx) const
{
    return centerTargetIndex(start, dx, ids(), m_widths);
}

QColor BarCategoryTabs::highlight() const
{
    return m_theme.accentColor() == AccentColor::graphite ? colorFromHex(kGraphiteHighlight)
                                                          : m_theme.accent();
}

void BarCategoryTabs::hoverAt(const QPointF& point)
{
    const auto index = pillAt(point);
    const auto id = index ? std::optional(m_order[static_cast<std::size_t>(*index)].id) : std::nullopt;
    if (id == m_hoveredID) return;
    m_hoveredID = id;
    update();
}

void BarCategoryTabs::leaveEvent(QEvent*)
{
    m_hoveredID.reset();
    update();
}

bool BarCategoryTabs::hovered(int index) const
{
    return m_hoveredID == m_order[static_cast<std::size_t>(index)].id;
}

bool BarCategoryTabs::dropTarget(int index) const
{
    return m_dropHoveredID == m_order[static_cast<std::size_t>(index)].id;
}

bool BarCategoryTabs::storeDropTarget(std::optional<int> index)
{
    auto id = index ? std::optional(m_order[static_cast<std::size_t>(*index)].id) : std::nullopt;
    if (id == m_dropHoveredID) return false;
    m_dropHoveredID = std::move(id);
    return true;
}

void BarCategoryTabs::paintPill(QPainter& painter, int index, const QRectF& box, const TabPillMotion& motion)
{
    const FilterCategory& category = m_order[static_cast<std::size_t>(index)];
    const bool selected = category.id == m_model.selectedCategoryID();
    const bool dropTarget = m_dropHoveredID == category.id;
    const bool candidate = m_model.isDraggingOut() && category.isManual();
    const double radius = box.height() / 2;
    if (const double lift = motion.lift.value(); lift > 0) {
        QColor shadow(0, 0, 0);
        shadow.setAlphaF(kShadowOpacity / 2 * lift);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shadow);
        painter.drawRoundedRect(box.translated(0, 2).adjusted(-2, -1, 2, 3), radius + 2, radius + 2);
    }
    // The hover fill fades in.
    QColor fill = Qt::transparent;
    if (selected) {
        fill = highlight();
    } else if (const double hover = motion.hover.value(); hover > 0) {
        fill = m_theme.isDark() ? QColor(255, 255, 255, qRound(255 * kHoverOpacityDark))
                                : m_theme.backgroundSecondary();
        fill.setAlphaF(fill.alphaF() * hover);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, radius, radius);
    if (dropTarget || candidate) {
        painter.setPen(dropOutline(highlight(), dropTarget));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, radius, radius);
    }
    const QColor ink = selected ? m_theme.accentInk() : m_theme.fgSecondary();
    double x = box.left() + kPadding;
    const auto tint = category.tint ? colorFromHexString(*category.tint) : std::nullopt;
    if (tint) {
        const QPointF centre(x + kDot / 2, 0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(*tint);
        painter.drawEllipse(centre, kDot / 2, kDot / 2);
        if (selected) {
            QColor ring = Qt::white;
            ring.setAlphaF(kRingOpacity);
            painter.setPen(QPen(ring, kRingWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(centre, kDot / 2, kDot / 2);
        }
        x += kDot;
    } else {
        Symbols::paint(painter, QRectF(x, -kSymbolSize / 2, kSymbolSize, kSymbolSize), category.symbol, ink);
        x += kSymbolSize;
    }
    x += kContentSpacing;
    painter.setPen(ink);
    painter.setFont(pillFont(selected));
    painter.drawText(QRectF(x, box.top(), box.right() - x, box.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     m_model.categoryEditing().localizedName(category));
}

} // namespace tulvo
