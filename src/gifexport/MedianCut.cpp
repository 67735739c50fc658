#include "gifexport/MedianCut.h"

#include <algorithm>
#include <cstddef>

namespace tulvo::MedianCut {

namespace {

// 0 red, 1 green, 2 blue.
uint32_t component(uint32_t color, int channel)
{
    return (color >> (16 - 8 * channel)) & 0xFFu;
}

// A run of positions of the working samples, with the channel of its largest spread.
struct Box {
    std::ptrdiff_t begin = 0;
    std::ptrdiff_t end = 0;
    uint32_t extent = 0;
    int channel = 0;

    Box(std::ptrdiff_t from, std::ptrdiff_t to, const std::vector<uint32_t>& samples) : begin(from), end(to)
    {
        uint32_t minimum[3] = {255, 255, 255};
        uint32_t maximum[3] = {0, 0, 0};
        for (auto i = begin; i < end; ++i) {
            for (int c = 0; c < 3; ++c) {
                const uint32_t value = component(samples[static_cast<std::size_t>(i)], c);
                minimum[c] = std::min(minimum[c], value);
                maximum[c] = std::max(maximum[c], value);
            }
        }
        uint32_t spread[3];
        for (int c = 0; c < 3; ++c)
            spread[c] = maximum[c] >= minimum[c] ? maximum[c] - minimum[c] : 0;
        // Ties prefer red, then green.
        if (spread[0] >= spread[1] && spread[0] >= spread[2])
            channel = 0;
        else if (spread[2] > spread[1])
            channel = 2;
        else
            channel = 1;
        extent = spread[channel];
    }

    std::ptrdiff_t count() const { return end - begin; }
};

} // namespace

std::vector<uint32_t> palette(std::span<const uint32_t> samples, int maxColors)
{
    if (samples.empty() || maxColors <= 0) return {};

    std::vector<uint32_t> distinct(samples.begin(), samples.end());
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    if (distinct.size() <= static_cast<std::size_t>(maxColors)) return distinct;

    std::vector<uint32_t> work(samples.begin(), samples.end());
    std::vector<Box> boxes;
    boxes.reserve(static_cast<std::size_t>(maxColors));
    boxes.emplace_back(0, static_cast<std::ptrdiff_t>(work.size()), work);

    while (maxColors >= 2 && boxes.size() < static_cast<std::size_t>(maxColors)) {
        // The widest splittable box; the earliest wins on equal extents.
        std::size_t chosen = boxes.size();
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].count() < 2 || boxes[i].extent == 0) continue;
            if (chosen == boxes.size() || boxes[i].extent > boxes[chosen].extent) chosen = i;
        }
        if (chosen == boxes.size()) break;

        const Box box = boxes[chosen];
        const int channel = box.channel;
        std::stable_sort(work.begin() + box.begin, work.begin() + box.end, [channel](uint32_t a, uint32_t b) {
            return component(a, channel) < component(b, channel);
        });
        const auto median = box.begin + box.count() / 2;
        boxes[chosen] = Box(box.begin, median, work);
        boxes.emplace_back(median, box.end, work);
    }

    std::vector<uint32_t> colors;
    colors.reserve(boxes.size());
    for (const auto& box : boxes) {
        if (box.count() == 0) {
            colors.push_back(0);
            continue;
        }
        uint64_t sums[3] = {0, 0, 0};
        for (auto i = box.begin; i < box.end; ++i)
            for (int c = 0; c < 3; ++c)
                sums[c] += component(work[static_cast<std::size_t>(i)], c);
        const auto n = static_cast<uint64_t>(box.count());
        colors.push_back(static_cast<uint32_t>((sums[0] / n) * 65536 + (sums[1] / n) * 256 + sums[2] / n));
    }
    std::sort(colors.begin(), colors.end());
    return colors;
}

} // namespace tulvo::MedianCut
