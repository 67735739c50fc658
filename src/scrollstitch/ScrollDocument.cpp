#include "scrollstitch/ScrollDocument.h"

#include "scrollstitch/ScrollCanvas.h"
#include "scrollstitch/ScrollPatch.h"
#include "scrollstitch/ScrollStitcher.h"
#include "scrollstitch/ScrollTranspose.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tulvo {

namespace ScrollDocument {

ScrollImageRef rowsOf(const ScrollImageRef& image, std::int64_t from, std::int64_t to)
{
    if (!image || !image->isValid() || from < 0 || to <= from || to > image->height) return nullptr;
    // Filled row by row without zeroing first: strips of large frames are megabytes.
    auto strip = std::make_shared<ScrollImage>();
    strip->width = image->width;
    strip->height = to - from;
    strip->bytesPerRow = 4 * image->width;
    strip->order = image->order;
    strip->bytes.reserve(static_cast<std::size_t>(strip->bytesPerRow * strip->height));
    for (std::int64_t y = from; y < to; ++y)
        strip->bytes.insert(strip->bytes.end(), image->row(y), image->row(y) + strip->bytesPerRow);
    return strip;
}

ScrollImageRef drawn(std::int64_t width, std::int64_t height, ScrollPixelOrder order,
                     const std::vector<Placed>& strips)
{
    if (width <= 0 || height <= 0) return nullptr;
    auto out = std::make_shared<ScrollImage>(ScrollImage::blank(width, height, order));
    for (const Placed& placed : strips) {
        const ScrollImage* strip = placed.image.get();
        if (!strip || !strip->isValid()) continue;
        const bool swap = strip->order != order;
        const std::int64_t columns = std::min(width, strip->width);
        const std::int64_t first = std::max<std::int64_t>(0, -placed.top);
        const std::int64_t last = std::min(strip->height, height - placed.top);
        for (std::int64_t y = first; y < last; ++y) {
            const std::uint8_t* src = strip->row(y);
            std::uint8_t* dst = out->row(placed.top + y);
            if (!swap) {
                std::memcpy(dst, src, static_cast<std::size_t>(4 * columns));
                continue;
            }
            for (std::int64_t x = 0; x < columns; ++x) {
                dst[4 * x] = src[4 * x + 2];
                dst[4 * x + 1] = src[4 * x + 1];
                dst[4 * x + 2] = src[4 * x];
                dst[4 * x + 3] = src[4 * x + 3];
            }
        }
    }
    return out;
}

ScrollImageRef stacked(const std::vector<ScrollImageRef>& pieces, const std::vector<std::int64_t>& heights,
                       std::int64_t width)
{
    if (width <= 0 || pieces.size() != heights.size() || pieces.empty()) return nullptr;
    std::int64_t total = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!pieces[i] || !pieces[i]->isValid() || heights[i] <= 0) return nullptr;
        total += heights[i];
    }
    auto out = std::make_shared<ScrollImage>(ScrollImage::blank(width, total, ScrollPixelOrder::rgba));
    std::vector<std::int64_t> sourceColumn(static_cast<std::size_t>(width));
    std::int64_t top = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const ScrollImage& piece = *pieces[i];
        const std::int64_t h = heights[i];
        // Each output pixel takes the source pixel under its centre.
        for (std::int64_t x = 0; x < width; ++x)
            sourceColumn[static_cast<std::size_t>(x)] =
                std::min(piece.width - 1, (2 * x + 1) * piece.width / (2 * width));
        const bool bgra = piece.order == ScrollPixelOrder::bgra;
        for (std::int64_t y = 0; y < h; ++y) {
            const std::int64_t sy = std::min(piece.height - 1, (2 * y + 1) * piece.height / (2 * h));
            const std::uint8_t* src = piece.row(sy);
            std::uint8_t* dst = out->row(top + y);
            for (std::int64_t x = 0; x < width; ++x) {
                const std::uint8_t* p = src + 4 * sourceColumn[static_cast<std::size_t>(x)];
                dst[4 * x] = bgra ? p[2] : p[0];
                dst[4 * x + 1] = p[1];
                dst[4 * x + 2] = bgra ? p[0] : p[2];
                dst[4 * x + 3] = p[3];
            }
        }
        top += h;
    }
    return out;
}

} // namespace ScrollDocument

namespace {

constexpr int kDocumentCanvasRowScale = 4;
constexpr std::int64_t kDocumentCanvasMaxColumns = 192;

// Rounds to the nearest integer, halves away from zero.
std::int64_t documentRounded(double value)
{
    return static_cast<std::int64_t>(std::round(value));
}

} // namespace

ScrollStitcher::Image ScrollStitcher::detached(const Image& image)
{
    if (!image || image->width <= 0 || image->height <= 0) return nullptr;
    if (Image copy = ScrollDocument::rowsOf(image, 0, image->height)) return copy;
    return image;
}

void ScrollStitcher::seed(const ScrollPatch& prev)
{
    m_seeded = true;
    m_firstBottom =
        std::max<std::int64_t>({0, m_staticBottom, std::min(m_pairIdenticalBottom, m_frameHeight / 3)});
    m_capturedDocBottom = m_frameHeight - m_firstBottom;
    m_firstTop = std::min(std::max<std::int64_t>(m_staticTop, 0), m_capturedDocBottom);
    m_contentDocTop = m_firstTop;
    m_viewDocTop = 0;
    m_deepestFrame = m_strips.empty() ? nullptr : m_strips.front();
    m_deepestViewDocTop = 0;
    m_canvas = std::make_shared<ScrollCanvas>(
        std::min(std::max<std::int64_t>(prev.width, 1), kDocumentCanvasMaxColumns), kDocumentCanvasRowScale);
    m_canvas->push(prev, {0, m_capturedDocBottom});
}

ScrollStitcher::Result ScrollStitcher::appendNewRows(const Image& frame, const ScrollPatch& patch)
{
    if (m_viewDocTop >= m_deepestViewDocTop) {
        m_deepestFrame = frame;
        m_deepestViewDocTop = m_viewDocTop;
    }
    const std::int64_t contentBottom = m_frameHeight - bottomExclusion();
    const std::int64_t header = std::max<std::int64_t>(m_staticTop, 0);
    const std::int64_t n =
        std::min(m_viewDocTop + contentBottom - m_capturedDocBottom, contentBottom - header);
    if (n <= 0) return Result::noChange(m_totalHeight, std::nullopt);
    Image strip = ScrollDocument::rowsOf(frame, contentBottom - n, contentBottom);
    if (!strip) return Result::noChange(m_totalHeight, std::nullopt);
    m_strips.push_back(strip);
    m_stripDocStarts.push_back(m_capturedDocBottom);
    m_lastAppendedStrip = strip;
    m_capturedDocBottom += n;
    m_totalHeight += n;
    if (m_canvas) m_canvas->push(patch, {contentBottom - n, contentBottom});
    return Result::appended(n, m_totalHeight, std::nullopt);
}

std::optional<ScrollStitcher::Result> ScrollStitcher::prependNewRows(const Image& frame)
{
    const std::int64_t header = std::max<std::int64_t>(m_staticTop, 0);
    const std::int64_t contentBottom = m_frameHeight - bottomExclusion();
    const std::int64_t n = m_contentDocTop - m_viewDocTop - header;
    if (n <= 0 || contentBottom < header + n) return std::nullopt;
    Image strip = ScrollDocument::rowsOf(frame, header, header + n);
    if (!strip) return std::nullopt;
    m_prepended.insert(m_prepended.begin(), strip);
    m_contentDocTop = m_viewDocTop + header;
    m_totalHeight += n;
    return Result::prepended(n, m_totalHeight, std::nullopt);
}

ScrollStitcher::Image ScrollStitcher::docWindowImage(std::int64_t from, std::int64_t to) const
{
    if (m_frameWidth <= 0 || to <= from || m_strips.empty()) return nullptr;
    std::vector<ScrollDocument::Placed> placed;
    const std::int64_t firstEnd = m_frameHeight - std::max<std::int64_t>(m_firstBottom, 0);
    if (firstEnd > from && 0 < to) placed.push_back({m_strips.front(), -from});
    for (std::size_t i = 1; i < m_strips.size(); ++i) {
        const std::int64_t start = m_stripDocStarts[i];
        if (start < to && start + m_strips[i]->height > from) placed.push_back({m_strips[i], start - from});
    }
    return ScrollDocument::drawn(m_frameWidth, to - from, m_strips.front()->order, placed);
}

std::vector<ScrollStitcher::Image> ScrollStitcher::pieces(bool includeTail) const
{
    std::vector<Image> out;
    if (m_strips.empty() || m_frameWidth <= 0) return out;
    const Image& first = m_strips.front();
    const std::int64_t excl =
        m_seeded ? std::max<std::int64_t>(0, m_firstBottom) : std::max<std::int64_t>(0, m_staticBottom);
    const std::int64_t bodyHeight = first->height - excl;
    if (bodyHeight <= 0) return out;
    Image body = bodyHeight == first->height ? first : ScrollDocument::rowsOf(first, 0, bodyHeight);
    if (!body) return out;
    bool split = false;
    if (m_seeded && m_firstTop > 0 && !m_prepended.empty()) {
        const std::int64_t h = std::min(bodyHeight, m_firstTop);
        Image head = ScrollDocument::rowsOf(first, 0, h);
        Image rest = h < bodyHeight ? ScrollDocument::rowsOf(first, h, bodyHeight) : nullptr;
        if (head && (rest || h == bodyHeight)) {
            out.push_back(head);
            out.insert(out.end(), m_prepended.begin(), m_prepended.end());
            if (rest) out.push_back(rest);
            split = true;
        }
    }
    if (!split) {
        out.insert(out.end(), m_prepended.begin(), m_prepended.end());
        out.push_back(body);
    }
    out.insert(out.end(), m_strips.begin() + 1, m_strips.end());
    if (includeTail) {
        const Image& source = m_seeded ? m_deepestFrame : m_lastFrame;
        const std::int64_t g =
            m_seeded ? std::min(m_frameHeight - (m_capturedDocBottom - m_deepestViewDocTop), m_frameHeight)
                     : m_staticBottom;
        if (g > 0 && source) {
            if (Image tail = ScrollDocument::rowsOf(source, m_frameHeight - g, m_frameHeight))
                out.push_back(tail);
        }
    }
    return out;
}

ScrollStitcher::Image ScrollStitcher::composited(std::optional<std::int64_t> maxWidth,
                                                 std::optional<std::int64_t> maxHeight,
                                                 bool includeTail) const
{
    const std::vector<Image> p = pieces(includeTail);
    if (p.empty() || m_frameWidth <= 0) return nullptr;
    std::int64_t total = 0;
    for (const Image& piece : p)
        total += piece->height;
    if (total <= 0) return nullptr;
    double scale = 1;
    if (maxWidth) scale = std::min(1.0, static_cast<double>(*maxWidth) / static_cast<double>(m_frameWidth));
    if (maxHeight) scale = std::min(scale, static_cast<double>(*maxHeight) / static_cast<double>(total));
    const std::int64_t width =
        std::max<std::int64_t>(1, documentRounded(static_cast<double>(m_frameWidth) * scale));
    std::vector<std::int64_t> heights;
    heights.reserve(p.size());
    for (const Image& piece : p)
        heights.push_back(
            std::max<std::int64_t>(1, documentRounded(static_cast<double>(piece->height) * scale)));
    return ScrollDocument::stacked(p, heights, width);
}

ScrollStitcher::Image ScrollStitcher::finalize() const
{
    Image full = composited(std::nullopt, std::nullopt, true);
    if (!full || m_axis == ScrollAxis::vertical) return full;
    return ScrollTranspose::transposed(*full);
}

ScrollStitcher::Image ScrollStitcher::firstStrip() const
{
    return m_strips.empty() ? nullptr : m_strips.front();
}

ScrollStitcher::Image ScrollStitcher::lastPrependedStrip() const
{
    return m_prepended.empty() ? nullptr : m_prepended.front();
}

std::int64_t ScrollStitcher::prependInsertRow() const
{
    if (!m_seeded || m_strips.empty()) return 0;
    return std::min(
        std::max<std::int64_t>(m_strips.front()->height - std::max<std::int64_t>(m_firstBottom, 0), 0),
        m_firstTop);
}

} // namespace tulvo
