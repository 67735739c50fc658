#include "scrollstitch/ScrollCanvas.h"

#include "scrollstitch/ScrollRowMath.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace tulvo {

namespace {

// Offsets this close to the best one (in canvas rows) belong to the same match, never rivals.
constexpr std::int64_t kRivalDistance = 3;

} // namespace

ScrollCanvas::ScrollCanvas(std::int64_t width, std::int64_t rowScale)
    : m_rowScale(std::max<std::int64_t>(1, rowScale)), m_width(std::max<std::int64_t>(1, width)),
      m_pending(static_cast<std::size_t>(m_width), 0.0f)
{
}

void ScrollCanvas::push(const ScrollPatch& patch, ScrollRowRange rows)
{
    if (patch.width < m_width || rows.upper <= rows.lower) return;
    const std::int64_t group = std::max<std::int64_t>(1, patch.width / m_width);
    for (std::int64_t y = rows.lower; y < rows.upper; ++y) {
        if (y < 0 || y >= patch.height) continue;
        const float* row = patch.row(y);
        for (std::int64_t i = 0; i < m_width; ++i) {
            const std::int64_t first = i * group;
            const std::int64_t count = std::min(first + group, patch.width) - first;
            m_pending[static_cast<std::size_t>(i)] +=
                ScrollRowMath::sum(row + first, count) / static_cast<float>(std::max<std::int64_t>(1, count));
        }
        ++m_pendingCount;
        ++m_docRows;
        if (m_pendingCount >= m_rowScale) flushPending();
    }
}

void ScrollCanvas::flushPending()
{
    if (m_pendingCount <= 0) return;
    const auto count = static_cast<float>(m_pendingCount);
    for (float value : m_pending)
        m_rows.push_back(value / count);
    std::ranges::fill(m_pending, 0.0f);
    m_pendingCount = 0;
}

std::optional<std::int64_t> ScrollCanvas::locate(ScrollBand band, const ScrollPatch& patch, double madGate,
                                                 double dominance) const
{
    const std::int64_t canvasRows = height();
    const std::int64_t bandGroups = band.height / m_rowScale;
    const bool fits = bandGroups >= 1 ? bandGroups < canvasRows : canvasRows >= 2;
    if (patch.width < m_width || !fits) return std::nullopt;

    ScrollCanvas pattern(m_width, m_rowScale);
    pattern.push(patch, {band.start, band.end()});
    const std::int64_t templateRows = pattern.height();
    if (templateRows < 1) return std::nullopt;

    const std::int64_t values = templateRows * m_width;
    const auto divisor = static_cast<double>(values);
    std::optional<std::int64_t> best;
    double bestMAD = std::numeric_limits<double>::max();
    double runnerUp = std::numeric_limits<double>::max();
    for (std::int64_t i = 0; i + templateRows <= canvasRows; ++i) {
        const float* window = m_rows.data() + i * m_width;
        double sum = 0;
        for (std::int64_t r = 0; r < templateRows; ++r)
            sum +=
                ScrollRowMath::sumAbsDiff(window + r * m_width, pattern.m_rows.data() + r * m_width, m_width);
        const double mad = sum / divisor;
        if (mad < bestMAD) {
            if (best && std::abs(*best - i) >= kRivalDistance) runnerUp = bestMAD;
            best = i;
            bestMAD = mad;
        } else if (best && mad < runnerUp && std::abs(i - *best) >= kRivalDistance) {
            runnerUp = mad;
        }
    }
    if (!best || bestMAD > madGate || runnerUp - bestMAD < dominance) return std::nullopt;
    return *best * m_rowScale;
}

} // namespace tulvo
