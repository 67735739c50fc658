#pragma once

// A tall synthetic document seen through a scrolled viewport, for stitching tests and benchmarks.
//
// The document is text-like: lines of 20 rows, each with a 4-row blank gap above 16 rows of glyph
// cells; every row is reproducible from the seed and its row number. A frame shows the document from
// a given top row between an optional fixed header and footer, and can add a static textured sidebar,
// a block whose pixels change every frame, a blinking cursor, a scroll-bar thumb and +-N grey noise.
// Frames are B, G, R, A with alpha 255, as the frame grabber delivers them.
//
// Every frame row carries its identity in one pixel (rowIdColumn(), inside the scroll-bar columns the
// stitcher leaves out of its gray samples on frames at least 240 pixels wide) so that the rows of a
// stitched document can be traced back: document row r as r + 1, header row i as kHeaderId + i,
// footer row i as kFooterId + i. Noise never touches that pixel.

#include "scrollstitch/ScrollImage.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tulvo::synthetic {

struct SyntheticScrollOptions {
    std::int64_t width = 320;
    std::int64_t height = 240; // viewport rows, header and footer included
    std::int64_t documentRows = 4000;
    std::int64_t header = 0;
    std::int64_t footer = 0;
    std::int64_t footerUntilFrame = -1; // >= 0: the footer goes away from this frame on (a closed banner)
    std::int64_t sidebar = 0;           // static textured columns at the left edge
    bool animatedBlock = false;
    bool blinkingCursor = false;
    bool scrollThumb = false;
    int noise = 0; // +- grey levels added per pixel and frame
    // > 0: a list of items `period` rows tall that look alike (the same icon and layout) and differ
    // only in a short label.
    std::int64_t period = 0;
    std::vector<std::pair<std::int64_t, std::int64_t>> flatGaps; // document rows [from, to) left blank
    // The paper is white and blank document rows are plain white, identity and all (rowId gives
    // kWhiteId): as a window's background before it has painted itself.
    bool whitePaper = false;
    std::uint32_t seed = 1;
};

class SyntheticScrollDocument {
public:
    static constexpr std::uint32_t kHeaderId = 0xF00000;
    static constexpr std::uint32_t kFooterId = 0xE00000;
    static constexpr std::uint32_t kWhiteId = 0xFFFFFF;
    static constexpr std::uint8_t kPaper = 236;
    static constexpr std::uint8_t kInk = 40;
    static constexpr std::int64_t kLabelLines = 1'000'000;

    explicit SyntheticScrollDocument(SyntheticScrollOptions options) : m_o(std::move(options)) {}

    const SyntheticScrollOptions& options() const { return m_o; }
    std::int64_t contentRows() const { return m_o.height - m_o.header - m_o.footer; }
    std::int64_t footerRows(std::int64_t frameIndex) const
    {
        return m_o.footerUntilFrame >= 0 && frameIndex >= m_o.footerUntilFrame ? 0 : m_o.footer;
    }
    // The largest top row at which the viewport still shows only document rows.
    std::int64_t maxTop() const { return std::max<std::int64_t>(0, m_o.documentRows - contentRows()); }
    std::int64_t rowIdColumn() const { return m_o.width >= 240 ? m_o.width - 10 : m_o.width - 1; }

    // The viewport with document row `top` at the top of its content area; `frameIndex` drives the
    // noise, the animated block and the cursor.
    ScrollImageRef frame(std::int64_t top, std::int64_t frameIndex) const
    {
        auto image =
            std::make_shared<ScrollImage>(ScrollImage::blank(m_o.width, m_o.height, ScrollPixelOrder::bgra));
        for (std::int64_t y = 0; y < m_o.height; ++y) {
            std::uint8_t* row = image->row(y);
            std::uint32_t id = 0;
            if (y < m_o.header) {
                id = kHeaderId + static_cast<std::uint32_t>(y);
                fillFixed(row, y, 0x51);
            } else if (y >= m_o.height - footerRows(frameIndex)) {
                const std::int64_t i = y - (m_o.height - footerRows(frameIndex));
                id = kFooterId + static_cast<std::uint32_t>(i);
                fillFixed(row, i, 0x77);
            } else {
                const std::int64_t docRow = top + (y - m_o.header);
                id = static_cast<std::uint32_t>(docRow + 1);
                fillDocumentRow(row, docRow);
                decorate(row, y, top, frameIndex);
            }
            if (m_o.noise > 0) addNoise(row, y, frameIndex);
            if (m_o.whitePaper && y >= m_o.header && y < m_o.height - footerRows(frameIndex) &&
                isBlankRow(top + (y - m_o.header)))
                continue;
            std::uint8_t* idPixel = row + 4 * rowIdColumn();
            idPixel[0] = static_cast<std::uint8_t>(id & 0xFF);
            idPixel[1] = static_cast<std::uint8_t>((id >> 8) & 0xFF);
            idPixel[2] = static_cast<std::uint8_t>((id >> 16) & 0xFF);
            idPixel[3] = 255;
        }
        return image;
    }

    // The identity a stitched row carries, read from an image in either byte order.
    std::uint32_t rowId(const ScrollImage& image, std::int64_t y) const
    {
        const std::uint8_t* p = image.row(y) + 4 * rowIdColumn();
        const bool bgra = image.order == ScrollPixelOrder::bgra;
        const std::uint32_t b = bgra ? p[0] : p[2];
        const std::uint32_t r = bgra ? p[2] : p[0];
        return b | (std::uint32_t{p[1]} << 8) | (r << 16);
    }

    // Document row `docRow` holds no ink.
    bool isBlankRow(std::int64_t docRow) const
    {
        const std::int64_t source = m_o.period > 0 ? docRow % m_o.period : docRow;
        return docRow < 0 || docRow >= m_o.documentRows || source % 20 < 4 || inGap(docRow);
    }

    static std::uint32_t mix(std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0)
    {
        std::uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
        h ^= h >> 15;
        h *= 0x2C1B3C6Du;
        h ^= h >> 12;
        h *= 0x297A2D39u;
        h ^= h >> 15;
        return h;
    }

private:
    static void setGray(std::uint8_t* pixel, int gray)
    {
        const auto v = static_cast<std::uint8_t>(std::clamp(gray, 0, 255));
        pixel[0] = v;
        pixel[1] = v;
        pixel[2] = v;
        pixel[3] = 255;
    }

    bool inGap(std::int64_t docRow) const
    {
        return std::any_of(m_o.flatGaps.begin(), m_o.flatGaps.end(),
                           [&](const auto& gap) { return docRow >= gap.first && docRow < gap.second; });
    }

    void fillDocumentRow(std::uint8_t* row, std::int64_t docRow) const
    {
        const std::int64_t source = m_o.period > 0 ? docRow % m_o.period : docRow;
        const std::int64_t line = source / 20;
        const std::int64_t inLine = source % 20;
        const bool blank = docRow < 0 || docRow >= m_o.documentRows || inLine < 4 || inGap(docRow);
        const std::int64_t item = m_o.period > 0 ? docRow / m_o.period : 0;
        const std::int64_t labelFrom = m_o.width / 3;
        const std::int64_t labelTo = labelFrom + m_o.width / 4;
        for (std::int64_t x = 0; x < m_o.width; ++x) {
            int gray = m_o.whitePaper ? 255 : kPaper;
            if (!blank && m_o.period > 0 && x >= labelFrom && x < labelTo) {
                // The label: text of its own in every item.
                if (inkAt(kLabelLines + item * m_o.period + line, inLine - 4, x)) gray = kInk;
            } else if (!blank && inkAt(line, inLine - 4, x)) {
                gray = kInk + static_cast<int>(mix(m_o.seed, static_cast<std::uint32_t>(line),
                                                   static_cast<std::uint32_t>(x)) %
                                               40);
            }
            setGray(row + 4 * x, gray);
        }
    }

    // Glyph cells 7 columns wide and 16 rows tall drawn with two or three strokes (vertical and
    // horizontal bars), so that ink runs over several rows like real text; about one cell in six is
    // a space.
    bool inkAt(std::int64_t line, std::int64_t glyphRow, std::int64_t x) const
    {
        const auto cell = static_cast<std::uint32_t>(x / 7);
        const std::uint32_t cellHash = mix(m_o.seed, static_cast<std::uint32_t>(line), cell);
        if (cellHash % 6 == 0) return false;
        const std::int64_t gx = x % 7;
        const std::uint32_t strokes = 2 + cellHash % 2;
        for (std::uint32_t k = 0; k < strokes; ++k) {
            const std::uint32_t h = mix(cellHash, k + 1);
            const std::int64_t a = h % 16;
            const std::int64_t length = 3 + (h >> 8) % 10;
            const std::int64_t at = (h >> 16) % 6;
            if ((h >> 24) % 2 == 0) {
                // vertical bar in column `at`, rows a ..< a + length
                if (gx == at && glyphRow >= a && glyphRow < a + length) return true;
            } else {
                // horizontal bar in row a, columns at ..< at + length / 2 + 1
                if (glyphRow == a && gx >= at && gx < at + length / 2 + 1) return true;
            }
        }
        return false;
    }

    void fillFixed(std::uint8_t* row, std::int64_t y, std::uint32_t salt) const
    {
        for (std::int64_t x = 0; x < m_o.width; ++x) {
            const std::uint32_t h =
                mix(m_o.seed ^ salt, static_cast<std::uint32_t>(y), static_cast<std::uint32_t>(x / 3));
            setGray(row + 4 * x, 60 + static_cast<int>(h % 160));
        }
    }

    void decorate(std::uint8_t* row, std::int64_t y, std::int64_t top, std::int64_t frameIndex) const
    {
        for (std::int64_t x = 0; x < std::min(m_o.sidebar, m_o.width); ++x) {
            const std::uint32_t h =
                mix(m_o.seed ^ 0x5D, static_cast<std::uint32_t>(y / 2), static_cast<std::uint32_t>(x / 2));
            setGray(row + 4 * x, 30 + static_cast<int>(h % 200));
        }
        const std::int64_t contentTop = m_o.header;
        const std::int64_t rows = contentRows();
        if (m_o.animatedBlock) {
            // A "video" in the middle of the view, a third of it wide and a quarter high.
            const std::int64_t bx = m_o.width / 3;
            const std::int64_t by = contentTop + rows / 3;
            if (y >= by && y < by + rows / 4) {
                for (std::int64_t x = bx; x < bx + m_o.width / 3; ++x) {
                    const std::uint32_t h =
                        mix(static_cast<std::uint32_t>(frameIndex) * 7919u, static_cast<std::uint32_t>(y),
                            static_cast<std::uint32_t>(x / 2));
                    setGray(row + 4 * x, static_cast<int>(h % 256));
                }
            }
        }
        if (m_o.blinkingCursor && frameIndex % 2 == 1) {
            const std::int64_t cy = contentTop + rows / 2;
            if (y >= cy && y < cy + 12) {
                for (std::int64_t x = m_o.width / 2; x < m_o.width / 2 + 2; ++x)
                    setGray(row + 4 * x, 0);
            }
        }
        if (m_o.scrollThumb && m_o.width >= 240) {
            const std::int64_t track = rows;
            const std::int64_t thumb =
                std::max<std::int64_t>(12, track * rows / std::max<std::int64_t>(m_o.documentRows, 1));
            const std::int64_t thumbTop =
                contentTop + (track - thumb) * top / std::max<std::int64_t>(maxTop(), 1);
            for (std::int64_t x = m_o.width - 8; x < m_o.width; ++x)
                setGray(row + 4 * x, y >= thumbTop && y < thumbTop + thumb ? 120 : 220);
        }
    }

    void addNoise(std::uint8_t* row, std::int64_t y, std::int64_t frameIndex) const
    {
        const int span = 2 * m_o.noise + 1;
        for (std::int64_t x = 0; x < m_o.width; ++x) {
            const std::uint32_t h = mix(m_o.seed ^ static_cast<std::uint32_t>(frameIndex),
                                        static_cast<std::uint32_t>(y), static_cast<std::uint32_t>(x));
            const int n = static_cast<int>(h % static_cast<std::uint32_t>(span)) - m_o.noise;
            for (int c = 0; c < 3; ++c)
                row[4 * x + c] = static_cast<std::uint8_t>(std::clamp(row[4 * x + c] + n, 0, 255));
        }
    }

    SyntheticScrollOptions m_o;
};

} // namespace tulvo::synthetic
