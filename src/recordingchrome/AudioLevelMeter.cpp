#include "recordingchrome/AudioLevelMeter.h"

#include "widgets/BarButton.h"

#include <QPainter>

#include <cmath>

namespace tulvo {

namespace {

QColor litColor(bool dark)
{
    return dark ? colorFromHex(0x30D158) : colorFromHex(0x34C759);
}

} // namespace

AudioLevelMeter::AudioLevelMeter(const PanelTheme& theme, widgets::AnnotationTooltip* tooltip,
                                 const QString& caption, QWidget* parent)
    : QWidget(parent), m_theme(theme)
{
    setObjectName(QStringLiteral("audioLevelMeter"));
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The capture toolbars' bubble where there is one, the desktop's own tooltip otherwise.
    if (tooltip)
        widgets::barTooltip(this, tooltip, caption);
    else
        setToolTip(caption);
}

void AudioLevelMeter::setLevel(double level)
{
    if (level == m_level) return;
    const bool redraw = litSegments(level) != litSegments(m_level);
    m_level = level;
    if (redraw) update();
}

int AudioLevelMeter::litSegments(double level)
{
    int lit = 0;
    for (const double threshold : thresholds)
        lit += level >= threshold ? 1 : 0;
    return lit;
}

QColor AudioLevelMeter::segmentColor(const PanelTheme& theme, int index, double level)
{
    if (index >= 0 && index < static_cast<int>(thresholds.size()) &&
        level >= thresholds[static_cast<std::size_t>(index)])
        return litColor(theme.isDark());
    return withOpacity(theme.fgPrimary(), unlitOpacity);
}

QSize AudioLevelMeter::sizeHint() const
{
    const double width = heights.size() * segmentWidth + (heights.size() - 1) * segmentSpacing;
    return {static_cast<int>(std::ceil(width)), static_cast<int>(heights.back())};
}

void AudioLevelMeter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double rowWidth = heights.size() * segmentWidth + (heights.size() - 1) * segmentSpacing;
    double x = (width() - rowWidth) / 2;
    const double middle = height() / 2.0;
    for (std::size_t index = 0; index < heights.size(); ++index) {
        const QRectF segment(x, middle - heights[index] / 2, segmentWidth, heights[index]);
        painter.setBrush(segmentColor(m_theme, static_cast<int>(index), m_level));
        painter.drawRoundedRect(segment, segmentWidth / 2, segmentWidth / 2);
        x += segmentWidth + segmentSpacing;
    }
}

} // namespace tulvo
