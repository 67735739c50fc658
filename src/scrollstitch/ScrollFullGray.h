#pragma once

// Full-resolution 8-bit gray copies of scrolling-capture frames, for the stitcher's per-pixel checks
// (edge density and mismatch rates per column block), and a small cache of the last two made.
//
// Column blocks: for a width W and a requested count `blocks` (> 0), block width b = max(1, W /
// blocks) and count n = W / b; block k covers columns k b ..< k b + b.

#include "scrollstitch/ScrollImage.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tulvo {

struct ScrollFullGray {
    std::int64_t width = 0; // frame width minus the trailing inset
    std::int64_t height = 0;
    std::vector<std::uint8_t> bytes; // height x width, row stride exactly width

    // Gray of every pixel, leaving out `trailingInset` columns at the right edge unless 4 x inset >=
    // the image's width. Nothing when the image is not valid.
    static std::optional<ScrollFullGray> make(const ScrollImage& image, std::int64_t trailingInset);

    // Per column block, the share of sampled pixels (rows y0, y0 + rowStep, ... below y1) whose
    // right neighbour differs by more than `tol`. Empty when blocks < 1.
    std::vector<double> edgeRates(std::int64_t y0, std::int64_t y1, std::int64_t blocks, int tol,
                                  std::int64_t rowStep) const;
    // Called on the earlier frame: per column block, the share of sampled pixels where row y of
    // `next` differs by more than `tol` from row y + delta of this. The caller keeps y and y + delta
    // inside both grays. Empty when the sizes differ or blocks < 1.
    std::vector<double> mismatchRates(const ScrollFullGray& next, std::int64_t delta, std::int64_t y0,
                                      std::int64_t y1, std::int64_t blocks, int tol,
                                      std::int64_t rowStep) const;
};

// The full grays of the last two images asked for, keyed by image identity (the inset is not part
// of the key). Safe to use from several threads: the entries are read and written under the lock,
// the conversion runs outside it (two threads converting the same frame at once both add it, which
// is harmless).
class ScrollFullGrayCache {
public:
    // The gray of `image`, cached or newly made; null when none can be made (failures are not
    // cached).
    std::shared_ptr<const ScrollFullGray> gray(const ScrollImageRef& image, std::int64_t trailingInset);

private:
    struct Entry {
        ScrollImageRef image;
        std::shared_ptr<const ScrollFullGray> gray;
    };
    static constexpr std::size_t kCapacity = 2;

    std::mutex m_lock;
    std::vector<Entry> m_entries; // most recent last
};

} // namespace tulvo
