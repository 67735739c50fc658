#include "screenshotoverlay/RegionBadgeMotion.h"

#include "screenshotoverlay/RegionInfoBadgePainter.h"
#include "screenshotoverlay/RegionInfoBadgeView.h"

#include <cmath>

namespace tulvo {

RegionBadgeMotion::RegionBadgeMotion(RegionInfoBadgeView& badge, std::function<RegionBadgeContext()> context)
    : m_badge(&badge), m_context(std::move(context)), m_frame(QRectF(badge.geometry())),
      m_ticker([this](double seconds) { advance(seconds); })
{
    badge.onDragMoved = [this](const QRectF& proposed) { dragMoved(proposed); };
    badge.onDragEnded = [this](QPointF point) { dragEnded(point); };
}

RegionBadgeMotion::~RegionBadgeMotion()
{
    if (!m_badge) return;
    m_badge->onDragMoved = nullptr;
    m_badge->onDragEnded = nullptr;
}

bool RegionBadgeMotion::isGliding() const
{
    for (const MotionValue& value : m_glide)
        if (value.isMoving()) return true;
    return false;
}

QRectF RegionBadgeMotion::overlayBounds() const
{
    if (!m_badge || !m_badge->parentWidget()) return {};
    return QRectF(m_badge->parentWidget()->rect());
}

void RegionBadgeMotion::layout(bool animated)
{
    if (!m_badge) return;
    const RegionBadgeContext context = m_context ? m_context() : RegionBadgeContext{};
    if (!context.region || m_placement.isDragging()) return;
    m_badge->setSizeText(RegionInfoBadgePainter::sizeText(*context.region, context.scale));
    const QSizeF size = RegionInfoBadgePainter::measure(m_badge->sizeText(), m_badge->toggleLabel());
    const auto target =
        m_placement.layout(context.region, size, m_frame, overlayBounds(), context.shownToolbar);
    if (!target) return;
    m_frame = *target;
    if (!animated) {
        m_ticker.stop();
        for (MotionValue& value : m_glide)
            value.jumpTo(0);
        apply(m_frame);
        return;
    }
    const QRectF from(m_badge->geometry());
    const std::array<double, 4> start{from.x(), from.y(), from.width(), from.height()};
    const std::array<double, 4> end{m_frame.x(), m_frame.y(), m_frame.width(), m_frame.height()};
    for (std::size_t i = 0; i < m_glide.size(); ++i) {
        m_glide[i].jumpTo(start[i]);
        m_glide[i].animateTo(end[i], EaseOutCurve{kGlideSeconds});
    }
    m_ticker.start();
}

void RegionBadgeMotion::advance(double seconds)
{
    if (!isGliding()) {
        m_ticker.stop();
        return;
    }
    for (MotionValue& value : m_glide)
        value.advance(seconds);
    if (isGliding())
        apply(QRectF(m_glide[0].value(), m_glide[1].value(), m_glide[2].value(), m_glide[3].value()));
    else {
        m_ticker.stop();
        apply(m_frame);
    }
}

void RegionBadgeMotion::dragMoved(const QRectF& proposed)
{
    if (!m_badge) return;
    m_ticker.stop();
    for (MotionValue& value : m_glide)
        value.jumpTo(0);
    m_frame = m_placement.dragMoved(proposed, overlayBounds());
    apply(m_frame);
}

void RegionBadgeMotion::dragEnded(QPointF point)
{
    const RegionBadgeContext context = m_context ? m_context() : RegionBadgeContext{};
    m_placement.dragEnded(point, context.region);
    layout(true);
}

void RegionBadgeMotion::apply(const QRectF& frame)
{
    if (!m_badge) return;
    // Widgets stand on whole pixels; the size is whole already.
    m_badge->setGeometry(
        QRect(static_cast<int>(std::lround(frame.x())), static_cast<int>(std::lround(frame.y())),
              static_cast<int>(std::lround(frame.width())), static_cast<int>(std::lround(frame.height()))));
}

} // namespace tulvo
