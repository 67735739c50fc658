#include "screenshotoverlay/ScreenshotOverlayView.h"

#include "screenshotoverlay/RegionBadgeLayout.h"
#include "screenshotoverlay/RegionSizeLabel.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <cmath>

namespace tulvo {

namespace screenshot_overlay_view_detail {

QFont labelFont(const QFont& base)
{
    QFont font = base;
    font.setPixelSize(ScreenshotOverlayView::kLabelFontPixels);
    font.setWeight(QFont::DemiBold);
    return font;
}

QSizeF labelSize(const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    return RegionSizeLabel::boxSize(QSizeF(metrics.horizontalAdvance(text), metrics.height()));
}

} // namespace screenshot_overlay_view_detail

ScreenshotOverlayView::ScreenshotOverlayView(std::unique_ptr<ScreenshotOverlayState> state)
    : QWidget(nullptr,
              Qt::Window | Qt::BypassWindowManagerHint | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_state(std::move(state))
{
    // It is shown only with its picture, which covers everything.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Mode letters and the other single keys are commands here: no input method may take them.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setGeometry(m_state->screen().frame);
    frozenChanged();
}

ScreenshotOverlayView::~ScreenshotOverlayView() = default;

void ScreenshotOverlayView::frozenChanged()
{
    if (!m_state->hasFrozen()) {
        m_picture = QPixmap();
        return;
    }
    const QImage frozen = m_state->frozen();
    const double ratio = devicePixelRatioF();
    const QSize target(static_cast<int>(std::lround(width() * ratio)),
                       static_cast<int>(std::lround(height() * ratio)));
    // Scaled here once, never while painting: a pointer move repaints only the picture as it is.
    m_picture =
        frozen.size() == target || target.isEmpty()
            ? QPixmap::fromImage(frozen)
            : QPixmap::fromImage(frozen.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    m_picture.setDevicePixelRatio(target.isEmpty() ? m_state->scale() : ratio);
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    m_paintedDecoration = QRect();
    update();
}

void ScreenshotOverlayView::stateChanged()
{
    const QRect area = decorationArea();
    QRegion dirty = m_state->takeDirtyRegion();
    dirty += area.united(m_paintedDecoration);
    if (!dirty.isEmpty()) update(dirty);
    m_paintedDecoration = area;
}

QRectF ScreenshotOverlayView::labelFrame(const QString& text, const QRectF& rect) const
{
    using namespace screenshot_overlay_view_detail;
    return RegionBadgeLayout::frame(labelSize(labelFont(font()), text), rect, this->rect(),
                                    RegionBadgeLayout::Corner::topLeft, {});
}

void ScreenshotOverlayView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRect(event->rect());
    const QRectF area = rect();
    painter.drawPixmap(QPointF(0, 0), m_picture);

    const std::optional<QRectF> selection = m_state->liveSelection();
    const std::optional<QRectF> candidate = selection ? std::nullopt : m_state->candidate();
    const std::optional<QRectF> hole = selection ? selection : candidate;

    QPainterPath veil;
    veil.setFillRule(Qt::OddEvenFill);
    veil.addRect(area);
    if (hole) veil.addRect(*hole);
    painter.fillPath(veil, QColor(0, 0, 0, kVeilAlpha));
    if (hole) drawHighlighted(painter, *hole, candidate.has_value());
}

void ScreenshotOverlayView::drawHighlighted(QPainter& painter, const QRectF& rect, bool candidate)
{
    if (candidate) painter.fillRect(rect, QColor(0, 0, 0, kCandidateVeilAlpha));
    QPen border(palette().color(QPalette::Highlight));
    border.setWidthF(1.0);
    border.setCosmetic(true);
    painter.setPen(border);
    painter.setBrush(Qt::NoBrush);
    // Inside the region's edge pixels, on the pixel grid.
    const double half = 0.5 / std::max(devicePixelRatioF(), 1.0);
    painter.drawRect(rect.adjusted(half, half, -half, -half));
    drawSizeLabel(painter, rect);
}

void ScreenshotOverlayView::drawSizeLabel(QPainter& painter, const QRectF& rect)
{
    using namespace screenshot_overlay_view_detail;
    const QString text = RegionSizeLabel::sizeText(rect, m_state->scale());
    const QRectF frame = labelFrame(text, rect);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, kLabelAlpha));
    painter.drawRoundedRect(frame, RegionSizeLabel::cornerRadius, RegionSizeLabel::cornerRadius);
    painter.setFont(labelFont(font()));
    painter.setPen(Qt::white);
    painter.drawText(frame, Qt::AlignCenter, text);
    painter.restore();
}

QRect ScreenshotOverlayView::decorationArea() const
{
    const std::optional<QRectF> selection = m_state->liveSelection();
    const std::optional<QRectF> hole = selection ? selection : m_state->candidate();
    if (!hole) return {};
    const QRectF label = labelFrame(RegionSizeLabel::sizeText(*hole, m_state->scale()), *hole);
    return hole->united(label).toAlignedRect().adjusted(-2, -2, 2, 2);
}

void ScreenshotOverlayView::mousePressEvent(QMouseEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (event->button() == Qt::RightButton) {
        m_state->rightPressed();
    } else if (event->button() == Qt::LeftButton) {
        m_state->pressed(event->position(), modifiers.testFlag(Qt::ShiftModifier),
                         modifiers.testFlag(Qt::AltModifier));
    }
    stateChanged();
}

void ScreenshotOverlayView::mouseMoveEvent(QMouseEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (event->buttons().testFlag(Qt::LeftButton)) {
        m_state->dragged(event->position(), modifiers.testFlag(Qt::ShiftModifier),
                         modifiers.testFlag(Qt::AltModifier));
    } else {
        m_state->pointerMoved(event->position(), modifiers.testFlag(Qt::ControlModifier));
        reportCursor((event->position() + QPointF(m_state->screen().frame.topLeft())).toPoint(), modifiers);
    }
    stateChanged();
}

void ScreenshotOverlayView::mouseReleaseEvent(QMouseEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (event->button() == Qt::LeftButton)
        m_state->released(event->position(), modifiers.testFlag(Qt::ShiftModifier),
                          modifiers.testFlag(Qt::AltModifier));
    stateChanged();
}

void ScreenshotOverlayView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control) {
        m_state->controlChanged(true);
        reportCursor(QCursor::pos(), event->modifiers() | Qt::ControlModifier);
        stateChanged();
        return;
    }
    const OverlayKey key{.key = event->key(), .modifiers = event->modifiers(), .keyCode = event->nativeScanCode()};
    if (!m_state->keyPressed(key)) {
        QWidget::keyPressEvent(event);
        return;
    }
    stateChanged();
}

void ScreenshotOverlayView::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Control) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    m_state->controlChanged(false);
    reportCursor(QCursor::pos(), event->modifiers() & ~Qt::ControlModifier);
    stateChanged();
}

void ScreenshotOverlayView::wheelEvent(QWheelEvent* event)
{
    // Touchpads report pixels; a mouse wheel reports eighths of a degree, 120 to a line.
    const bool precise = !event->pixelDelta().isNull();
    const double dy = precise ? event->pixelDelta().y() : event->angleDelta().y() / 120.0;
    if (!m_state->scrolled(dy, precise)) {
        QWidget::wheelEvent(event);
        return;
    }
    stateChanged();
}

void ScreenshotOverlayView::reportCursor(QPoint global, Qt::KeyboardModifiers modifiers)
{
    m_state->reportCursor(global, modifiers.testFlag(Qt::ControlModifier));
}

void ScreenshotOverlayView::leaveEvent(QEvent* event)
{
    m_state->pointerLeft();
    stateChanged();
    QWidget::leaveEvent(event);
}

void ScreenshotOverlayView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    frozenChanged();
    m_state->scheduleHintRefresh();
}

} // namespace tulvo
