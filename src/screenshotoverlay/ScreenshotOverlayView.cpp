#include "screenshotoverlay/ScreenshotOverlayView.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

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
    return QSizeF(std::ceil(metrics.horizontalAdvance(text) + 2 * ScreenshotOverlayView::kLabelInsetX),
                  std::ceil(metrics.height() + 2 * ScreenshotOverlayView::kLabelInsetY));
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
    const QRect dirty = area.united(m_paintedDecoration);
    if (!dirty.isEmpty()) update(dirty);
    m_paintedDecoration = area;
}

QString ScreenshotOverlayView::sizeText(const QRectF& local, double scale)
{
    const auto pixels = [scale](double length) {
        return static_cast<long long>(std::floor(length * scale + 1e-6));
    };
    return QStringLiteral("%1 × %2").arg(pixels(local.width())).arg(pixels(local.height()));
}

QRectF ScreenshotOverlayView::labelFrame(const QSizeF& labelSize, const QRectF& region, const QRectF& bounds)
{
    const QRectF area = bounds.adjusted(kLabelMargin, kLabelMargin, -kLabelMargin, -kLabelMargin);
    const double x =
        std::clamp(region.left(), area.left(), std::max(area.left(), area.right() - labelSize.width()));
    const QRectF above(QPointF(x, region.top() - kLabelGap - labelSize.height()), labelSize);
    if (area.contains(above)) return above;
    const QRectF below(QPointF(x, region.bottom() + kLabelGap), labelSize);
    if (area.contains(below)) return below;
    return QRectF(region.topLeft() + QPointF(kLabelGap, kLabelGap), labelSize);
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
    const QString text = sizeText(rect, m_state->scale());
    const QFont font = labelFont(this->font());
    const QRectF frame = labelFrame(labelSize(font, text), rect, this->rect());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, kLabelAlpha));
    painter.drawRoundedRect(frame, kLabelRadius, kLabelRadius);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(frame, Qt::AlignCenter, text);
    painter.restore();
}

QRect ScreenshotOverlayView::decorationArea() const
{
    using namespace screenshot_overlay_view_detail;
    const std::optional<QRectF> selection = m_state->liveSelection();
    const std::optional<QRectF> hole = selection ? selection : m_state->candidate();
    if (!hole) return {};
    const QString text = sizeText(*hole, m_state->scale());
    const QRectF label = labelFrame(labelSize(labelFont(font()), text), *hole, rect());
    return hole->united(label).toAlignedRect().adjusted(-2, -2, 2, 2);
}

void ScreenshotOverlayView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        m_state->rightPressed();
    } else if (event->button() == Qt::LeftButton) {
        m_state->pressed(event->position(), event->modifiers().testFlag(Qt::ShiftModifier));
    }
    stateChanged();
}

void ScreenshotOverlayView::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons().testFlag(Qt::LeftButton))
        m_state->dragged(event->position(), event->modifiers().testFlag(Qt::ShiftModifier));
    else
        m_state->pointerMoved(event->position());
    stateChanged();
}

void ScreenshotOverlayView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_state->released(event->position(), event->modifiers().testFlag(Qt::ShiftModifier));
    stateChanged();
}

void ScreenshotOverlayView::keyPressEvent(QKeyEvent* event)
{
    if (!m_state->keyPressed(event->key())) {
        QWidget::keyPressEvent(event);
        return;
    }
    stateChanged();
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
}

} // namespace tulvo
