#include "liveoverlay/LiveAnnotationCanvas.h"

#include "annotation/AnnotationFonts.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tulvo {

using annotation::Point;
using annotation::Rect;

namespace {

// The size hint's look, in points.
constexpr double kHintOffsetX = 22;
constexpr double kHintOffsetY = 20;
constexpr double kHintMaximumSample = 44;
constexpr double kHintMinimumHeight = 34;
constexpr double kHintCornerRadius = 9;
constexpr double kHintPlateAlpha = 0.62;
constexpr double kHintLabelFontSize = 13;

QFont hintLabelFont()
{
    QFont font;
    font.setPixelSize(int(kHintLabelFontSize));
    font.setWeight(QFont::DemiBold);
    // Digits of one width, so the label does not jitter while it counts.
    font.setStyleHint(QFont::Monospace);
    return font;
}

} // namespace

double LiveAnnotationCanvas::wheelDelta(const LiveWheelEvent& event)
{
    double delta = event.deltaY != 0 ? event.deltaY : event.deltaX;
    if (delta == 0 || !std::isfinite(delta)) return 0;
    if (event.precise) delta *= kPreciseWheelFactor;
    if (event.modifiers.shift) delta *= kShiftWheelFactor;
    return delta;
}

bool LiveAnnotationCanvas::scrollWheel(const LiveWheelEvent& event)
{
    if (!isDrawingEnabled) return false;
    if (!m_wheelSizing.stepSelection(wheelDelta(event), event.modifiers.ctrl)) adjustPendingSize(event);
    return true;
}

void LiveAnnotationCanvas::changeInBurst(const std::function<void()>& change)
{
    if (!m_state.wheelBaseline) m_state.wheelBaseline = m_document.snapshot();
    change();
    armWheelCommit();
}

void LiveAnnotationCanvas::armWheelCommit()
{
    if (m_state.wheelCommitTimer) m_state.wheelCommitTimer->invalidate();
    m_state.wheelCommitTimer = startTimer(kWheelCommitDelay, false, [this] { commitPendingWheelGesture(); });
}

void LiveAnnotationCanvas::commitPendingWheelGesture()
{
    if (m_state.wheelCommitTimer) m_state.wheelCommitTimer->invalidate();
    m_state.wheelCommitTimer.reset();
    if (!m_state.wheelBaseline) return;
    m_undoStack.record(*m_state.wheelBaseline);
    m_state.wheelBaseline.reset();
}

void LiveAnnotationCanvas::adjustPendingSize(const LiveWheelEvent& event)
{
    if (!createsElement(tool)) return;
    const double delta = wheelDelta(event);
    if (delta == 0) return;
    const auto pending = m_state.pendingSizes.find(tool);
    const double current = pending == m_state.pendingSizes.end() ? baseSize(tool) : pending->second;
    const editor::WheelSize& size = isLettering(tool) ? kLiveWheel.toolLettering : kLiveWheel.toolWidth;
    m_state.pendingSizes[tool] = size.stepped(current, delta);
    showSizeHint(event.point);
    setCursor(cursorAt(event.point));
}

void LiveAnnotationCanvas::showSizeHint(Point at)
{
    m_state.sizeHint = SizeHint{at, now() + kSizeHintLife};
    setNeedsDisplay();
    if (m_state.sizeHintTimer) return;
    m_state.sizeHintTimer = startTimer(kSizeHintInterval, true, [this] { tickSizeHint(); });
}

void LiveAnnotationCanvas::tickSizeHint()
{
    if (!m_state.sizeHint || now() >= m_state.sizeHint->until) {
        m_state.sizeHint.reset();
        if (m_state.sizeHintTimer) m_state.sizeHintTimer->invalidate();
        m_state.sizeHintTimer.reset();
    }
    setNeedsDisplay();
}

std::optional<LiveAnnotationCanvas::SizeHintLayout>
LiveAnnotationCanvas::sizeHintLayout(annotation::Size labelSize) const
{
    if (!m_state.sizeHint) return std::nullopt;
    const double remaining = m_state.sizeHint->until - now();
    if (!(remaining > 0)) return std::nullopt;
    const auto pending = m_state.pendingSizes.find(tool);
    const double size = pending == m_state.pendingSizes.end() ? baseSize(tool) : pending->second;
    const double d = std::min(size, kHintMaximumSample);
    const double height = std::max(20 + d, kHintMinimumHeight);
    const Point at = m_state.sizeHint->at;
    // The plate's lower edge sits 20 points below the pointer (y grows downward here).
    const Rect plate(at.x + kHintOffsetX, at.y + kHintOffsetY - height, labelSize.width + d + 30, height);

    SizeHintLayout layout;
    layout.plate = plate;
    layout.sampleSize = d;
    layout.letter = isLettering(tool);
    layout.sampleOrigin = layout.letter ? Point{plate.minX() + 10, plate.midY() + 0.42 * d}
                                        : Point{plate.minX() + 10, plate.midY() - 0.5 * d};
    layout.label = QString::number(std::llround(size));
    layout.labelOrigin = {plate.minX() + 20 + d, plate.midY() - 0.5 * labelSize.height};
    layout.alpha = std::min(remaining / kSizeHintFade, 1.0);
    layout.ink = m_state.currentColor;
    return layout;
}

void LiveAnnotationCanvas::drawSizeHint(QPainter& painter) const
{
    if (!m_state.sizeHint) return;
    const QFont labelFont = hintLabelFont();
    const QFontMetricsF metrics(labelFont);
    const auto pending = m_state.pendingSizes.find(tool);
    const double size = pending == m_state.pendingSizes.end() ? baseSize(tool) : pending->second;
    const QString label = QString::number(std::llround(size));
    const std::optional<SizeHintLayout> layout =
        sizeHintLayout({metrics.horizontalAdvance(label), metrics.height()});
    if (!layout) return;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    plate.addRoundedRect(layout->plate.toQt(), kHintCornerRadius, kHintCornerRadius);
    painter.fillPath(plate, QColor::fromRgbF(0, 0, 0, float(kHintPlateAlpha * layout->alpha)));

    QColor ink = layout->ink.qColor();
    if (!ink.isValid()) ink = QColor(Qt::red);
    ink.setAlphaF(float(ink.alphaF() * layout->alpha));
    if (layout->letter) {
        QFont letterFont = annotation::AnnotationFonts::font(annotation::AnnotationFonts::helvetica);
        letterFont.setPixelSize(std::max(1, int(std::lround(layout->sampleSize))));
        painter.setFont(letterFont);
        painter.setPen(ink);
        painter.drawText(layout->sampleOrigin.toQt(), QStringLiteral("A"));
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawEllipse(
            QRectF(layout->sampleOrigin.toQt(), QSizeF(layout->sampleSize, layout->sampleSize)));
    }
    painter.setFont(labelFont);
    painter.setPen(QColor::fromRgbF(1, 1, 1, float(layout->alpha)));
    painter.drawText(QPointF(layout->labelOrigin.x, layout->labelOrigin.y + metrics.ascent()), layout->label);
    painter.restore();
}

} // namespace tulvo
