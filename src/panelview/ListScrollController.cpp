#include "panelview/ListScrollController.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVariantAnimation>

#include <algorithm>

namespace tulvo {

namespace {

// Content taller than the viewport by no more than this fits.
constexpr double kFitTolerance = 1;

} // namespace

std::optional<ListScrollThumb> ListScrollThumb::of(double scrollY, double viewportHeight,
                                                   double contentHeight)
{
    if (contentHeight <= viewportHeight + kFitTolerance) return std::nullopt;
    const double heightRatio = viewportHeight / contentHeight;
    const double top = std::max(0.0, scrollY / contentHeight);
    return ListScrollThumb{std::min(1 - heightRatio, top), heightRatio};
}

ListScrollThumbGeometry ListScrollThumbGeometry::of(const ListScrollThumb& thumb, double trackHeight,
                                                    double minThumbHeight)
{
    const double height = std::min(std::max(thumb.heightRatio * trackHeight, minThumbHeight), trackHeight);
    const double maxTop = trackHeight - height;
    const double progress = thumb.heightRatio < 1 ? thumb.topRatio / (1 - thumb.heightRatio) : 0;
    return {progress * maxTop, height, maxTop};
}

double thumbDragOffset(double startOffset, double dy, double maxTop, double maxOffset)
{
    if (maxTop <= 0) return startOffset;
    return startOffset + dy / maxTop * maxOffset;
}

ListScrollController::ListScrollController(QObject* parent) : QObject(parent) {}

void ListScrollController::attach(QAbstractScrollArea* area)
{
    if (!area) return;
    const bool isNew = area != m_area;
    m_area = area;
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFrameShape(QFrame::NoFrame);
    if (isNew) {
        QScrollBar* bar = area->verticalScrollBar();
        connect(bar, &QScrollBar::valueChanged, this, &ListScrollController::updateThumb);
        connect(bar, &QScrollBar::rangeChanged, this, &ListScrollController::updateThumb);
    }
    updateThumb();
}

ListScrollMetrics ListScrollController::metrics() const
{
    if (!m_area) return {};
    return {static_cast<double>(m_area->verticalScrollBar()->value()),
            static_cast<double>(m_area->viewport()->height())};
}

double ListScrollController::maxOffset() const
{
    if (!m_area) return 0;
    return std::max(0, m_area->verticalScrollBar()->maximum());
}

void ListScrollController::scrollTo(double offsetY)
{
    if (!m_area) return;
    const double y = std::min(maxOffset(), std::max(0.0, offsetY));
    m_area->verticalScrollBar()->setValue(static_cast<int>(std::lround(y)));
}

void ListScrollController::updateThumb()
{
    if (!m_area) {
        setThumb(std::nullopt);
        return;
    }
    const QScrollBar* bar = m_area->verticalScrollBar();
    const double viewport = m_area->viewport()->height();
    const double content = bar->maximum() + viewport;
    setThumb(ListScrollThumb::of(bar->value(), viewport, content));
}

void ListScrollController::setThumb(std::optional<ListScrollThumb> thumb)
{
    // Bursts of scroll steps within one turn of the event loop publish once, with the last value.
    if (m_thumbUpdateScheduled ? thumb == m_pendingThumb : thumb == m_thumb) return;
    m_pendingThumb = thumb;
    if (m_thumbUpdateScheduled) return;
    m_thumbUpdateScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_thumbUpdateScheduled = false;
            std::optional<ListScrollThumb> taken = std::exchange(m_pendingThumb, std::nullopt);
            if (taken == m_thumb) return;
            m_thumb = taken;
            Q_EMIT thumbChanged();
        },
        Qt::QueuedConnection);
}

ListScrollbar::ListScrollbar(ListScrollController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_color(Qt::gray), m_fade(new QVariantAnimation(this))
{
    setFixedWidth(static_cast<int>(kTrackWidth));
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
    m_fade->setDuration(kFadeMs);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_opacity = value.toDouble();
        update();
    });
    connect(&m_controller, &ListScrollController::thumbChanged, this, qOverload<>(&QWidget::update));
}

void ListScrollbar::setThumbColor(const QColor& color)
{
    m_color = color;
    update();
}

QRectF ListScrollbar::thumbRect() const
{
    const auto& thumb = m_controller.thumb();
    if (!thumb) return {};
    const auto geometry = ListScrollThumbGeometry::of(*thumb, height(), kMinThumbHeight);
    return {0, geometry.top, kTrackWidth, geometry.height};
}

void ListScrollbar::paintEvent(QPaintEvent*)
{
    const QRectF rect = thumbRect();
    if (rect.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = m_color;
    color.setAlphaF(static_cast<float>(m_opacity * m_color.alphaF()));
    const QRectF capsule = rect.adjusted(1, 0, -1, 0);
    const double radius = capsule.width() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(capsule, radius, radius);
}

void ListScrollbar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !thumbRect().contains(event->position())) {
        event->ignore();
        return;
    }
    const bool wasActive = isActive();
    m_dragStartOffset = m_controller.metrics().scrollY.value_or(0);
    m_dragStartY = event->position().y();
    activeChanged(wasActive);
}

void ListScrollbar::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragStartOffset) {
        setHovering(thumbRect().contains(event->position()));
        return;
    }
    const auto& thumb = m_controller.thumb();
    if (!thumb) return;
    const auto geometry = ListScrollThumbGeometry::of(*thumb, height(), kMinThumbHeight);
    const double dy = event->position().y() - m_dragStartY;
    m_controller.scrollTo(thumbDragOffset(*m_dragStartOffset, dy, geometry.maxTop, m_controller.maxOffset()));
}

void ListScrollbar::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragStartOffset) return;
    const bool wasActive = isActive();
    m_dragStartOffset.reset();
    m_hovering = thumbRect().contains(event->position());
    activeChanged(wasActive);
}

void ListScrollbar::leaveEvent(QEvent*)
{
    setHovering(false);
}

void ListScrollbar::setHovering(bool hovering)
{
    if (hovering == m_hovering) return;
    const bool wasActive = isActive();
    m_hovering = hovering;
    activeChanged(wasActive);
}

void ListScrollbar::activeChanged(bool wasActive)
{
    if (wasActive == isActive()) return;
    m_fade->stop();
    m_fade->setStartValue(m_opacity);
    m_fade->setEndValue(isActive() ? kActiveOpacity : kIdleOpacity);
    m_fade->start();
}

} // namespace tulvo
