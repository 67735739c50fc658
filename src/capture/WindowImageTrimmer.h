#pragma once

// Window images grabbed with their frame carry a transparent margin (the shadow). Trimming cuts it
// off, keeping the opaque content and where it lay in the grabbed image, so the capture shows the
// window alone and the overlay's pickable rectangles fit the window. Pure; any thread.

#include <QImage>
#include <QRect>

#include <cstdint>
#include <map>
#include <optional>

namespace tulvo {

struct TrimmedWindowImage {
    // The opaque content.
    QImage image;
    // Where it lay in the untrimmed image, in pixels from its top-left corner.
    QRect box;
};

namespace WindowImageTrimmer {

// A pixel counts as opaque above this alpha (of 255).
inline constexpr int kTransparentAlpha = 26;

// The image cut to the box of its opaque pixels. Only margins up to 192 pixels wide are looked for,
// in strips of 64 rows or columns from each edge, so the work stays small however large the window
// is. Nothing when there is nothing to trim (no alpha channel, no transparent margin) or the margin
// cannot be found (no opaque pixel within the strips); the caller then keeps the image as it is.
std::optional<TrimmedWindowImage> trimmedToOpaqueContent(const QImage& image);

// The trimmed images of the windows that had something to trim, by window id.
std::map<std::uint32_t, TrimmedWindowImage> trims(const std::map<std::uint32_t, QImage>& images);

} // namespace WindowImageTrimmer

} // namespace tulvo
