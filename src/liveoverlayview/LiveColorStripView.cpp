#include "liveoverlayview/LiveColorStripView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <utility>

namespace tulvo::liveoverlayview {

namespace {

// The hit area reaches half the spacing sideways, and the strip's full height.
constexpr double kHitGrowX = 5;
constexpr double kHitGrowY = 6;
// The hovered swatch grows by this much on every side; the ring of the current colour stands
// farther out.
constexpr double kHoverGrow = 2;
constexpr double kRingGrow = 3;
constexpr double kRingWidth = 2;
constexpr double kOutlineWidth = 1;
constexpr double kOutlineAlpha = 0.45;

int stripWidth(std::size_t count)
{
    if (count == 0) return static_cast<int>(2 * LiveColorStripView::kMargin);
    const auto n = static_cast<double>(count);
    return static_cast<int>(LiveColorStripView::kSwatchSide * n + 2 * LiveColorStripView::kMargin +
                            LiveColorStripView::kSpacing * (n - 1));
}

} // namespace

LiveColorStripView::LiveColorStripView(std::vector<annotation::RGBAColor> colors,
                                       annotation::RGBAColor current, QWidget* parent)
    : QWidget(parent), m_colors(std::move(colors)), m_current(current)
{
    setFixedSize(stripWidth(m_colors.size()), kHeight);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

QSize LiveColorStripView::sizeHint() const
{
    return {stripWidth(m_colors.size()), kHeight};
}

QRectF LiveColorStripView::swatchRect(int index) const
{
    const double x = kMargin + (kSwatchSide + kSpacing) * index;
    const double y = (height() - kSwatchSide) / 2;
    return {x, y, kSwatchSide, kSwatchSide};
}

std::optional<int> LiveColorStripView::swatchAt(QPointF point) const
{
    for (int index = 0; index < static_cast<int>(m_colors.size()); ++index) {
        const QRectF area = swatchRect(index).adjusted(-kHitGrowX, -kHitGrowY, kHitGrowX, kHitGrowY);
        // Half-open on the right and bottom, so touching hit areas never both hold a point.
        if (point.x() >= area.left() && point.x() < area.right() && point.y() >= area.top() &&
            point.y() < area.bottom())
            return index;
    }
    return std::nullopt;
}

void LiveColorStripView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor outline = palette().color(QPalette::WindowText);
    outline.setAlphaF(static_cast<float>(kOutlineAlpha));
    const QColor accent = palette().color(QPalette::Highlight);
    for (int index = 0; index < static_cast<int>(m_colors.size()); ++index) {
        const QRectF square = swatchRect(index);
        const QRectF oval =
            m_hovered == index ? square.adjusted(-kHoverGrow, -kHoverGrow, kHoverGrow, kHoverGrow) : square;
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colors[static_cast<std::size_t>(index)].qColor());
        painter.drawEllipse(oval);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(outline, kOutlineWidth));
        painter.drawEllipse(oval);
        if (m_colors[static_cast<std::size_t>(index)] == m_current) {
            painter.setPen(QPen(accent, kRingWidth));
            painter.drawEllipse(square.adjusted(-kRingGrow, -kRingGrow, kRingGrow, kRingGrow));
        }
    }
}

void LiveColorStripView::mouseMoveEvent(QMouseEvent* event)
{
    setHovered(swatchAt(event->position()));
}

void LiveColorStripView::mouseReleaseEvent(QMouseEvent* event)
{
    if (const auto index = swatchAt(event->position())) pick(*index);
}

void LiveColorStripView::leaveEvent(QEvent*)
{
    setHovered(std::nullopt);
}

void LiveColorStripView::focusInEvent(QFocusEvent* event)
{
    // Keyed from the menu: start at the current colour, else the first.
    if (!m_hovered && !m_colors.empty()) {
        int start = 0;
        for (int index = 0; index < static_cast<int>(m_colors.size()); ++index) {
            if (m_colors[static_cast<std::size_t>(index)] == m_current) start = index;
        }
        setHovered(start);
    }
    QWidget::focusInEvent(event);
}

void LiveColorStripView::keyPressEvent(QKeyEvent* event)
{
    const int count = static_cast<int>(m_colors.size());
    if (count == 0) {
        event->ignore();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left: setHovered(m_hovered ? std::max(*m_hovered - 1, 0) : count - 1); break;
    case Qt::Key_Right: setHovered(m_hovered ? std::min(*m_hovered + 1, count - 1) : 0); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_hovered) pick(*m_hovered);
        break;
    default:
        // Up, Down, Escape and the rest stay the menu's.
        event->ignore();
        return;
    }
    event->accept();
}

void LiveColorStripView::setHovered(std::optional<int> index)
{
    if (index == m_hovered) return;
    m_hovered = index;
    update();
}

void LiveColorStripView::pick(int index)
{
    if (!onPick) return;
    // The handler may close the menu and with it this view: call a copy.
    const auto handler = onPick;
    handler(m_colors[static_cast<std::size_t>(index)]);
}

} // namespace tulvo::liveoverlayview
