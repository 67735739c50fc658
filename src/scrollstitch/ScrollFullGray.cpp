#include "scrollstitch/ScrollFullGray.h"

#include "scrollstitch/ScrollPatch.h"
#include "scrollstitch/ScrollRowMath.h"

#include <algorithm>
#include <cstdlib>

namespace tulvo {

namespace {

// Rows y0, y0 + step, ... below y1, counted as the rates' divisor (at least 1).
std::int64_t sampledRows(std::int64_t y0, std::int64_t y1, std::int64_t step)
{
    return std::max<std::int64_t>(1, (y1 - y0 + step - 1) / step);
}

} // namespace

std::optional<ScrollFullGray> ScrollFullGray::make(const ScrollImage& image, std::int64_t trailingInset)
{
    if (!image.isValid()) return std::nullopt;
    const std::int64_t width = image.width - ScrollPatch::usableInset(image.width, trailingInset);
    std::optional<std::vector<std::uint8_t>> bytes = ScrollPatch::fastGray(image, width, width);
    if (!bytes) return std::nullopt;
    return ScrollFullGray{width, image.height, std::move(*bytes)};
}

std::vector<double> ScrollFullGray::edgeRates(std::int64_t y0, std::int64_t y1, std::int64_t blocks, int tol,
                                              std::int64_t rowStep) const
{
    if (blocks < 1 || width < 1) return {};
    const ScrollRowMath::Blocks b = ScrollRowMath::columnBlocks(width, blocks);
    const std::int64_t step = std::max<std::int64_t>(1, rowStep);
    std::vector<std::int64_t> counts(static_cast<std::size_t>(b.count), 0);
    for (std::int64_t y = y0; y < y1; y += step) {
        // Rows outside the gray have no edges to count.
        if (y < 0 || y >= height) continue;
        const std::uint8_t* row = bytes.data() + y * width;
        for (std::int64_t k = 0; k < b.count; ++k) {
            const std::int64_t end = std::min(k * b.width + b.width, width - 1);
            std::int64_t count = 0;
            for (std::int64_t j = k * b.width; j < end; ++j)
                count += std::abs(int{row[j + 1]} - int{row[j]}) > tol ? 1 : 0;
            counts[static_cast<std::size_t>(k)] += count;
        }
    }
    const double divisor = static_cast<double>(b.width * sampledRows(y0, y1, step));
    std::vector<double> rates(counts.size());
    for (std::size_t k = 0; k < counts.size(); ++k)
        rates[k] = static_cast<double>(counts[k]) / divisor;
    return rates;
}

std::vector<double> ScrollFullGray::mismatchRates(const ScrollFullGray& next, std::int64_t delta,
                                                  std::int64_t y0, std::int64_t y1, std::int64_t blocks,
                                                  int tol, std::int64_t rowStep) const
{
    if (next.width != width || next.height != height || blocks < 1 || width < 1) return {};
    const ScrollRowMath::Blocks b = ScrollRowMath::columnBlocks(width, blocks);
    const std::int64_t step = std::max<std::int64_t>(1, rowStep);
    std::vector<std::int64_t> counts(static_cast<std::size_t>(b.count), 0);
    for (std::int64_t y = y0; y < y1; y += step) {
        // Rows whose pair lies outside either gray have nothing to compare.
        if (y < 0 || y >= height || y + delta < 0 || y + delta >= height) continue;
        const std::uint8_t* earlier = bytes.data() + (y + delta) * width;
        const std::uint8_t* later = next.bytes.data() + y * width;
        for (std::int64_t k = 0; k < b.count; ++k) {
            std::int64_t count = 0;
            for (std::int64_t j = k * b.width; j < k * b.width + b.width; ++j)
                count += std::abs(int{earlier[j]} - int{later[j]}) > tol ? 1 : 0;
            counts[static_cast<std::size_t>(k)] += count;
        }
    }
    const double divisor = static_cast<double>(b.width * sampledRows(y0, y1, step));
    std::vector<double> rates(counts.size());
    for (std::size_t k = 0; k < counts.size(); ++k)
        rates[k] = static_cast<double>(counts[k]) / divisor;
    return rates;
}

std::shared_ptr<const ScrollFullGray> ScrollFullGrayCache::gray(const ScrollImageRef& image,
                                                                std::int64_t trailingInset)
{
    if (!image) return nullptr;
    {
        std::lock_guard lock(m_lock);
        for (const Entry& entry : m_entries)
            if (entry.image == image) return entry.gray;
    }
    std::optional<ScrollFullGray> made = ScrollFullGray::make(*image, trailingInset);
    if (!made) return nullptr;
    auto gray = std::make_shared<const ScrollFullGray>(std::move(*made));
    std::lock_guard lock(m_lock);
    if (m_entries.size() >= kCapacity) m_entries.erase(m_entries.begin());
    m_entries.push_back({image, gray});
    return gray;
}

} // namespace tulvo
