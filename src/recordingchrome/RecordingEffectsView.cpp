#include "recordingchrome/RecordingEffectsView.h"

#include <QEasingCurve>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace tulvo {

namespace {

// The yellow of the effect colours, the glow's colour until one is set.
const QColor kDefaultHighlight = QColor::fromRgbF(1.0f, 0.8f, 0.0f, 1.0f);

QFont pillFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(RecordingEffectsView::pillFontPixelSize);
    font.setWeight(QFont::DemiBold);
    return font;
}

// The ease-out timing curve of the rings: a cubic Bézier through (0.58, 1).
const QEasingCurve& easeOut()
{
    static const QEasingCurve curve = [] {
        QEasingCurve made(QEasingCurve::BezierSpline);
        made.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        return made;
    }();
    return curve;
}

// The pill's black at 0.68 as it shows over a mid grey, for a pill that cannot blend.
QColor solidPillBackground()
{
    const int grey = int(std::lround(0.5 * 255 * (1 - RecordingEffectsView::pillBackgroundAlpha)));
    return QColor(grey, grey, grey);
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

RecordingEffectsView::RecordingEffectsView(std::shared_ptr<const Clock> clock,
                                           std::shared_ptr<MainQueue> mainQueue, QWidget* parent)
    : QWidget(parent), m_clock(std::move(clock)), m_mainQueue(std::move(mainQueue)),
      m_highlight(kDefaultHighlight)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
}

RecordingEffectsView::~RecordingEffectsView()
{
    m_lifetime.end();
    m_fadeTimer.cancel();
    m_frameTimer.cancel();
}

void RecordingEffectsView::setHighlight(const QColor& color)
{
    if (!color.isValid()) return;
    m_highlight = withAlpha(color, 1);
    if (m_glowVisible) redraw(glowRect().toAlignedRect());
}

void RecordingEffectsView::updateSpotlight(QPointF point, bool visible)
{
    if (point == m_glowCentre && visible == m_glowVisible) return;
    if (m_glowVisible) redraw(glowRect().toAlignedRect());
    m_glowCentre = point;
    m_glowVisible = visible;
    if (m_glowVisible) redraw(glowRect().toAlignedRect());
}

void RecordingEffectsView::hideSpotlight()
{
    if (!m_glowVisible) return;
    // Gone before it is told: an owner reshapes its window to what is drawn when told.
    m_glowVisible = false;
    redraw(glowRect().toAlignedRect());
}

void RecordingEffectsView::ripple(QPointF point)
{
    m_drawnAt = m_clock->uptime();
    const RunningRing ring{point, m_highlight, m_clock->uptime(), m_nextRingID++};
    m_rings.push_back(ring);
    redraw(ringBounds(ring).toAlignedRect());
    m_mainQueue->after(ringLifetime, m_lifetime, [this, id = ring.id] { removeRing(id); });
    scheduleFrame();
}

void RecordingEffectsView::showKeyCombo(const QString& text, bool isPlainChar)
{
    m_drawnAt = m_clock->uptime();
    const bool joins =
        isPlainChar && m_pillIsRun && m_fadeTimerPending && m_pillText.size() <= pillRunJoinLimit;
    m_pillText = joins ? m_pillText + text : text;
    m_pillIsRun = isPlainChar;
    m_fadeTimer.cancel();
    m_fadeTimerPending = false;

    const QRectF before = m_pillFrame;
    m_fadeStartedAt = -1;
    m_pillShown = true;
    placePill();
    redraw(before.toAlignedRect().adjusted(-1, -1, 1, 1));
    redraw(m_pillFrame.toAlignedRect().adjusted(-1, -1, 1, 1));

    m_fadeTimerPending = true;
    m_fadeTimer = m_mainQueue->after(pillHoldSeconds, m_lifetime, [this] { startFade(); });
}

void RecordingEffectsView::hideKeyPill()
{
    m_fadeTimer.cancel();
    m_fadeTimerPending = false;
    const bool shown = m_pillShown;
    m_pillShown = false;
    m_fadeStartedAt = -1;
    if (shown) redraw(m_pillFrame.toAlignedRect().adjusted(-1, -1, 1, 1));
}

void RecordingEffectsView::reset()
{
    hideSpotlight();
    hideKeyPill();
}

void RecordingEffectsView::setTranslucent(bool translucent)
{
    if (translucent == m_translucent) return;
    m_translucent = translucent;
    m_drawnAt = m_clock->uptime();
    redraw(rect());
}

QRegion RecordingEffectsView::drawnRegion() const
{
    QRegion drawn;
    if (m_glowVisible) drawn += QRegion(glowRect().toAlignedRect(), QRegion::Ellipse);
    for (const Ring& ring : rings())
        if (ring.opacity > 0) drawn += solidRing(ring);
    if (pillOpacity() > 0) drawn += solidPill();
    return drawn.intersected(rect());
}

// A solid ring: the pixels of its line, at least two wide.
QRegion RecordingEffectsView::solidRing(const Ring& ring)
{
    const double half = std::max(ring.lineWidth, 2.0) / 2;
    const auto disc = [&](double reach) {
        return QRegion(
            QRectF(ring.centre.x() - reach, ring.centre.y() - reach, 2 * reach, 2 * reach).toAlignedRect(),
            QRegion::Ellipse);
    };
    const double inner = ring.radius - half;
    return inner > 1 ? disc(ring.radius + half).subtracted(disc(inner)) : disc(ring.radius + half);
}

QRegion RecordingEffectsView::solidPill() const
{
    QPainterPath pill;
    pill.addRoundedRect(m_pillFrame, pillCornerRadius, pillCornerRadius);
    return QRegion(pill.toFillPolygon().toPolygon());
}

std::vector<RecordingEffectsView::Ring> RecordingEffectsView::rings() const
{
    std::vector<Ring> drawn;
    const double now = drawingTime();
    for (const RunningRing& running : m_rings) {
        const double progress = std::clamp((now - running.startedAt) / ringDuration, 0.0, 1.0);
        const double eased = easeOut().valueForProgress(progress);
        const double scale = ringStartScale + (1 - ringStartScale) * eased;
        // A solid ring keeps its colour while it lives.
        drawn.push_back({running.centre, ringRadius * scale, ringLineWidth * scale,
                         m_translucent ? ringStartOpacity * (1 - eased) : 1.0, running.color});
    }
    return drawn;
}

double RecordingEffectsView::pillOpacity() const
{
    if (!m_pillShown) return 0;
    if (m_fadeStartedAt < 0) return 1;
    const double progress = (drawingTime() - m_fadeStartedAt) / pillFadeSeconds;
    return std::clamp(1 - progress, 0.0, 1.0);
}

double RecordingEffectsView::pillWidth(const QString& text)
{
    const QFontMetricsF metrics(pillFont());
    return std::max(pillMinimumWidth, metrics.horizontalAdvance(text) + pillTextPadding);
}

void RecordingEffectsView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(event->rect());
    const QRectF dirty = event->rect();

    if (m_glowVisible && glowRect().intersects(dirty)) {
        QRadialGradient gradient(m_glowCentre, glowDiameter / 2);
        gradient.setColorAt(0, withAlpha(m_highlight, glowCentreAlpha));
        gradient.setColorAt(glowMiddleStop, withAlpha(m_highlight, glowMiddleAlpha));
        gradient.setColorAt(1, withAlpha(m_highlight, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(m_glowCentre, glowDiameter / 2, glowDiameter / 2);
    }

    // Solid, the pill and the rings fill exactly their regions: a half-covered edge pixel would show
    // dark where nothing blends, or the window's own background around them.
    const double opacity = pillOpacity();
    if (opacity > 0 && m_pillFrame.intersects(dirty)) {
        painter.setPen(Qt::NoPen);
        if (m_translucent) {
            painter.setOpacity(opacity);
            painter.setBrush(QColor::fromRgbF(0, 0, 0, float(pillBackgroundAlpha)));
            painter.drawRoundedRect(m_pillFrame, pillCornerRadius, pillCornerRadius);
        } else {
            for (const QRect& part : solidPill())
                painter.fillRect(part, solidPillBackground());
        }
        painter.setFont(pillFont());
        painter.setPen(Qt::white);
        painter.drawText(m_pillFrame, Qt::AlignCenter, m_pillText);
        painter.setOpacity(1);
    }

    painter.setBrush(Qt::NoBrush);
    for (const Ring& ring : rings()) {
        if (ring.opacity <= 0) continue;
        const double reach = ring.radius + ring.lineWidth;
        if (!QRectF(ring.centre.x() - reach, ring.centre.y() - reach, 2 * reach, 2 * reach).intersects(dirty))
            continue;
        if (!m_translucent) {
            for (const QRect& part : solidRing(ring))
                painter.fillRect(part, ring.color);
            continue;
        }
        painter.setPen(QPen(withAlpha(ring.color, ring.opacity), ring.lineWidth));
        painter.drawEllipse(ring.centre, ring.radius, ring.radius);
    }
}

void RecordingEffectsView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_pillShown) placePill();
}

QRectF RecordingEffectsView::glowRect() const
{
    const double half = glowDiameter / 2;
    return QRectF(m_glowCentre.x() - half, m_glowCentre.y() - half, glowDiameter, glowDiameter)
        .adjusted(-1, -1, 1, 1);
}

QRectF RecordingEffectsView::ringBounds(const RunningRing& ring) const
{
    const double reach = ringRadius + ringLineWidth + 1;
    return QRectF(ring.centre.x() - reach, ring.centre.y() - reach, 2 * reach, 2 * reach);
}

double RecordingEffectsView::drawingTime() const
{
    return m_translucent ? m_clock->uptime() : m_drawnAt;
}

void RecordingEffectsView::redraw(const QRect& area)
{
    update(area);
    Q_EMIT drawingChanged();
}

void RecordingEffectsView::placePill()
{
    const double width = pillWidth(m_pillText);
    m_pillFrame =
        QRectF(this->width() / 2.0 - width / 2, height() - pillBottomMargin - pillHeight, width, pillHeight);
}

void RecordingEffectsView::startFade()
{
    m_fadeTimerPending = false;
    m_fadeTimer = Cancellable();
    if (!m_pillShown) return;
    m_drawnAt = m_clock->uptime();
    m_fadeStartedAt = m_drawnAt;
    scheduleFrame();
}

void RecordingEffectsView::scheduleFrame()
{
    if (m_framePending) return;
    m_framePending = true;
    m_frameTimer = m_mainQueue->after(frameSeconds, m_lifetime, [this] { frame(); });
}

// One animation frame: repaints what moves, ends a finished fade and keeps going while anything runs.
void RecordingEffectsView::frame()
{
    m_framePending = false;
    m_drawnAt = m_clock->uptime();
    for (const RunningRing& ring : m_rings)
        redraw(ringBounds(ring).toAlignedRect());
    bool running = !m_rings.empty();
    if (m_pillShown && m_fadeStartedAt >= 0) {
        redraw(m_pillFrame.toAlignedRect().adjusted(-1, -1, 1, 1));
        if (pillOpacity() <= 0) {
            m_pillShown = false;
            m_fadeStartedAt = -1;
        } else {
            running = true;
        }
    }
    if (running) scheduleFrame();
}

void RecordingEffectsView::removeRing(std::uint64_t id)
{
    const auto found = std::ranges::find(m_rings, id, &RunningRing::id);
    if (found == m_rings.end()) return;
    const QRect bounds = ringBounds(*found).toAlignedRect();
    m_rings.erase(found);
    redraw(bounds);
}

} // namespace tulvo
