#include "previews/WaveformView.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tulvo::WaveformView {

std::vector<float> resample(const std::vector<float>& samples, double width, double barWidth, double spacing)
{
    if (samples.empty() || !(width > 0) || !(barWidth > 0)) return {};
    const double fitting = std::floor((width + spacing) / (barWidth + spacing));
    const std::size_t n = samples.size();
    if (!(fitting >= 1)) {
        if (n == 1) return samples;
        return {*std::max_element(samples.begin(), samples.end())};
    }
    if (fitting >= static_cast<double>(n)) return samples;
    const auto count = static_cast<std::size_t>(fitting);
    std::vector<float> values(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t start = n * i / count;
        const std::size_t end = std::min(n, std::max(start + 1, n * (i + 1) / count));
        values[i] = *std::max_element(samples.begin() + static_cast<std::ptrdiff_t>(start),
                                      samples.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return values;
}

std::vector<QRectF> barRects(const std::vector<float>& samples, const QRectF& rect, double barWidth,
                             double spacing)
{
    const std::vector<float> values = resample(samples, rect.width(), barWidth, spacing);
    if (values.empty()) return {};
    const double rowWidth =
        static_cast<double>(values.size()) * barWidth + static_cast<double>(values.size() - 1) * spacing;
    double x = rect.left() + (rect.width() - rowWidth) / 2;
    const double middle = rect.center().y();
    std::vector<QRectF> rects;
    rects.reserve(values.size());
    for (const float value : values) {
        const double level = std::isnan(value) ? 0.0 : std::clamp(static_cast<double>(value), 0.0, 1.0);
        const double height = std::max(minimumBarHeight, std::sqrt(level) * rect.height());
        rects.emplace_back(x, middle - height / 2, barWidth, height);
        x += barWidth + spacing;
    }
    return rects;
}

void paint(QPainter& painter, const QRectF& rect, const std::vector<float>& samples, const QColor& color,
           double barWidth, double spacing)
{
    const std::vector<QRectF> rects = barRects(samples, rect, barWidth, spacing);
    if (rects.empty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (const QRectF& bar : rects) {
        const double radius = std::min(bar.width(), bar.height()) / 2;
        painter.drawRoundedRect(bar, radius, radius);
    }
    painter.restore();
}

} // namespace tulvo::WaveformView
