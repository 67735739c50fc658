#include "capture/WindowImageTrimmer.h"

#include <algorithm>

namespace tulvo::WindowImageTrimmer {

namespace {

// Rows or columns looked at in one strip, and how far from an edge a strip may start: three strips
// of 64 from each edge at most.
constexpr int kStripLines = 64;
constexpr int kStripStartLimit = 160;

enum class Edge { top, bottom, left, right };

// The strip's pixels with 8-bit alpha, one 32-bit word each; nothing when it cannot be cut out.
std::optional<QImage> stripOf(const QImage& image, const QRect& rect)
{
    QImage strip = image.copy(rect);
    if (strip.isNull()) return std::nullopt;
    if (strip.format() != QImage::Format_ARGB32 && strip.format() != QImage::Format_ARGB32_Premultiplied)
        strip = strip.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (strip.isNull()) return std::nullopt;
    return strip;
}

bool opaqueAt(const QImage& strip, int x, int y)
{
    return qAlpha(reinterpret_cast<const QRgb*>(strip.constScanLine(y))[x]) > kTransparentAlpha;
}

// The first row (top, bottom) or column (left, right) holding an opaque pixel, seen from `edge` and
// counted in the whole image, looking only at the rows or columns from `acrossStart` for
// `acrossLength` in the other direction; nothing when none lies within the strips, or a strip fails.
std::optional<int> firstOpaqueLine(const QImage& image, Edge edge, int acrossStart, int acrossLength)
{
    const bool rows = edge == Edge::top || edge == Edge::bottom;
    const bool fromEnd = edge == Edge::bottom || edge == Edge::right;
    const int extent = rows ? image.height() : image.width();
    for (int offset = 0; offset < std::min(kStripStartLimit, extent); offset += kStripLines) {
        const int lines = std::min(kStripLines, extent - offset);
        const int start = fromEnd ? extent - offset - lines : offset;
        const QRect rect = rows ? QRect(acrossStart, start, acrossLength, lines)
                                : QRect(start, acrossStart, lines, acrossLength);
        const auto strip = stripOf(image, rect);
        if (!strip) return std::nullopt;
        for (int i = 0; i < lines; ++i) {
            const int line = fromEnd ? lines - 1 - i : i;
            for (int across = 0; across < acrossLength; ++across) {
                if (rows ? opaqueAt(*strip, across, line) : opaqueAt(*strip, line, across))
                    return start + line;
            }
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<TrimmedWindowImage> trimmedToOpaqueContent(const QImage& image)
{
    if (!image.hasAlphaChannel() || image.width() < 1 || image.height() < 1) return std::nullopt;
    const auto top = firstOpaqueLine(image, Edge::top, 0, image.width());
    if (!top) return std::nullopt;
    const auto bottom = firstOpaqueLine(image, Edge::bottom, 0, image.width());
    if (!bottom || *bottom < *top) return std::nullopt;
    const int height = *bottom - *top + 1;
    const auto left = firstOpaqueLine(image, Edge::left, *top, height);
    if (!left) return std::nullopt;
    const auto right = firstOpaqueLine(image, Edge::right, *top, height);
    if (!right || *right < *left) return std::nullopt;

    const QRect box(*left, *top, *right - *left + 1, height);
    if (box == image.rect()) return std::nullopt;
    QImage content = image.copy(box);
    if (content.isNull()) return std::nullopt;
    return TrimmedWindowImage{.image = std::move(content), .box = box};
}

std::map<std::uint32_t, TrimmedWindowImage> trims(const std::map<std::uint32_t, QImage>& images)
{
    std::map<std::uint32_t, TrimmedWindowImage> trimmed;
    for (const auto& [window, image] : images) {
        if (auto result = trimmedToOpaqueContent(image)) trimmed.emplace(window, std::move(*result));
    }
    return trimmed;
}

} // namespace tulvo::WindowImageTrimmer
