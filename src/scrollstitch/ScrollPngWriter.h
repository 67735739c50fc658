#pragma once

// PNG output of scrolling capture. The finished document can be tens of thousands of rows tall, so
// it is never drawn into one image: StitchRowSource renders its pieces a band of output rows at a
// time into one small reusable buffer, and the encoder hands those rows to libpng one by one. On a
// sideways capture the source also turns the stitched document back, band by band.
//
// Memory stays at one band (rowsPerBand x 4 x output width bytes; a sideways band is limited to
// 16 MiB) plus the compressed output. PNG rows are R, G, B, A with straight alpha, 8 bits each, in
// sRGB. Every failure gives nothing; a piece that cannot be drawn leaves transparent rows.

#include "scrollstitch/ScrollImage.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tulvo {

class ScrollStitcher;

// The stitched document's pieces, stacked top to bottom, read as output rows (R, G, B, A,
// premultiplied alpha). Reading is correct in any order and cheapest top to bottom: the band that
// holds a row is rendered when a row outside the current band is asked for.
class StitchRowSource {
public:
    // The largest sideways band: one band of stitched columns must fit in this many bytes.
    static constexpr std::int64_t kTransposedBandBytes = 16 * 1024 * 1024;

    // pieces: the stitched (vertical) document from the top; width: its width in pixels (the frame
    // width); transposed: the output is the document turned back on its side (width and height
    // swap). A band holds at least one row. A missing or invalid piece adds no rows.
    StitchRowSource(std::vector<ScrollImageRef> pieces, std::int64_t width, std::int64_t rowsPerBand,
                    bool transposed);

    std::int64_t width() const { return m_width; }
    std::int64_t height() const { return m_height; }
    std::int64_t rowsPerBand() const { return m_rowsPerBand; }
    std::int64_t rowBytes() const { return 4 * m_width; }
    // Bytes of the band buffer now held (0 before the first row is read).
    std::size_t bandBytes() const { return m_band.size(); }

    // Output row y, rowBytes() bytes, valid until the next call; null outside 0 ..< height().
    const std::uint8_t* row(std::int64_t y);

private:
    struct Piece {
        ScrollImageRef image;
        std::int64_t top = 0;
    };

    void renderBand(std::int64_t start);
    void renderTransposedBand(std::int64_t column, std::int64_t count);

    std::vector<Piece> m_pieces;
    std::int64_t m_width = 0;
    std::int64_t m_height = 0;
    std::int64_t m_stitchWidth = 0;
    std::int64_t m_stitchHeight = 0;
    bool m_transposed = false;
    std::int64_t m_rowsPerBand = 1;
    std::vector<std::uint8_t> m_band;
    std::int64_t m_bandTop = -1;
    std::int64_t m_bandRows = 0;
};

namespace ScrollPngWriter {

// The band height the session finishes with.
constexpr std::int64_t kSessionRowsPerBand = 256;
// zlib's level 1: a document of 40,000 rows of 1,000 pixels compresses in well under two seconds,
// and screen content still shrinks to a small share of its raw size.
constexpr int kCompressionLevel = 1;

// The whole output of `source` as PNG data; nothing when it has no rows or libpng fails.
std::optional<std::vector<std::uint8_t>> encode(StitchRowSource& source);

// The stitcher's document with its tail (turned back on a horizontal stitcher) as PNG data, rendered
// rowsPerBand output rows at a time; nothing when the stitcher holds no document.
std::optional<std::vector<std::uint8_t>> encode(const ScrollStitcher& stitcher, std::int64_t rowsPerBand);

// One image as PNG data; nothing when the image is not valid or libpng fails.
std::optional<std::vector<std::uint8_t>> encode(const ScrollImageRef& image);

} // namespace ScrollPngWriter

} // namespace tulvo
