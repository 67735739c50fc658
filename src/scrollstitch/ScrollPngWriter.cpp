#include "scrollstitch/ScrollPngWriter.h"

#include "scrollstitch/ScrollStitcher.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>
#include <utility>

namespace tulvo {

namespace scroll_png_detail {

// A sideways document taller than this many stitched rows gets one output row per band: a band of
// even two rows would pass the 16 MiB limit.
constexpr std::int64_t kTransposedOneRowHeight = StitchRowSource::kTransposedBandBytes / 4;

// Copies `count` pixels from `source` (in `order`) to `target` in R, G, B, A order.
void copyPixels(const std::uint8_t* source, ScrollPixelOrder order, std::uint8_t* target, std::int64_t count)
{
    if (order == ScrollPixelOrder::rgba) {
        std::memcpy(target, source, static_cast<std::size_t>(4 * count));
        return;
    }
    for (std::int64_t x = 0; x < count; ++x) {
        target[4 * x] = source[4 * x + 2];
        target[4 * x + 1] = source[4 * x + 1];
        target[4 * x + 2] = source[4 * x];
        target[4 * x + 3] = source[4 * x + 3];
    }
}

// The source column drawn at output column x when a piece of `pieceWidth` columns is stretched to
// `width` (nearest pixel).
std::int64_t stretchedColumn(std::int64_t x, std::int64_t pieceWidth, std::int64_t width)
{
    return pieceWidth == width ? x : x * pieceWidth / width;
}

// The premultiplied row turned into PNG's straight alpha in `target`; the row itself when no pixel
// is partly transparent (captured frames are opaque).
const std::uint8_t* straightAlpha(const std::uint8_t* row, std::int64_t width,
                                  std::vector<std::uint8_t>& target)
{
    bool partial = false;
    for (std::int64_t x = 0; x < width && !partial; ++x) {
        const std::uint8_t alpha = row[4 * x + 3];
        partial = alpha != 0 && alpha != 255;
    }
    if (!partial) return row;
    target.assign(row, row + 4 * width);
    for (std::int64_t x = 0; x < width; ++x) {
        const unsigned alpha = target[4 * x + 3];
        if (alpha == 0 || alpha == 255) continue;
        for (int c = 0; c < 3; ++c)
            target[4 * x + c] =
                static_cast<std::uint8_t>(std::min(255u, (target[4 * x + c] * 255u + alpha / 2) / alpha));
    }
    return target.data();
}

// Stitched rows turned at a time: their pixels of one band stay in the first-level cache.
constexpr std::int64_t kTransposeBlockRows = 16;

// Chunk headers, the header chunks and zlib's own block overhead.
constexpr std::size_t kOutputSlackBytes = 64 * 1024;

void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* output = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    bool appended = true;
    try {
        output->insert(output->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        appended = false;
    }
    // An exception must not pass through libpng's frames: its own error path jumps back instead.
    if (!appended) png_error(png, "out of memory");
}

void flushNothing(png_structp) {}

// libpng reports errors by jumping back to the setjmp below; warnings are of no use to the user.
void ignoreWarning(png_structp, png_const_charp) {}

// Runs every libpng call of one encoding. It holds nothing that needs destroying, so libpng's jump
// out of a failed call skips no destructor.
bool writeRows(png_structp png, png_infop info, StitchRowSource& source, std::vector<std::uint8_t>& straight)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(source.width()),
                 static_cast<png_uint_32>(source.height()), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_set_compression_level(png, ScrollPngWriter::kCompressionLevel);
    // No row filter: on page-like content (text on flat paper) it both compresses faster and comes
    // out smaller than the Sub filter or libpng's adaptive choice at this level.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (std::int64_t y = 0; y < source.height(); ++y) {
        const std::uint8_t* row = straightAlpha(source.row(y), source.width(), straight);
        png_write_row(png, const_cast<png_bytep>(row));
    }
    png_write_end(png, info);
    return true;
}

} // namespace scroll_png_detail

using namespace scroll_png_detail;

StitchRowSource::StitchRowSource(std::vector<ScrollImageRef> pieces, std::int64_t width,
                                 std::int64_t rowsPerBand, bool transposed)
    : m_stitchWidth(std::max<std::int64_t>(width, 0)), m_transposed(transposed)
{
    std::int64_t top = 0;
    for (ScrollImageRef& image : pieces) {
        if (!image || !image->isValid()) continue;
        const std::int64_t rows = image->height;
        m_pieces.push_back({std::move(image), top});
        top += rows;
    }
    m_stitchHeight = m_stitchWidth > 0 ? top : 0;
    if (!m_transposed) {
        m_width = m_stitchWidth;
        m_height = m_stitchHeight;
    } else {
        m_width = m_stitchHeight;
        m_height = m_stitchWidth;
        if (m_stitchHeight > kTransposedOneRowHeight)
            rowsPerBand = std::min<std::int64_t>(rowsPerBand, 1);
        else if (m_stitchHeight > 0)
            rowsPerBand = std::min(rowsPerBand, kTransposedBandBytes / (4 * m_stitchHeight));
    }
    m_rowsPerBand = std::max<std::int64_t>(rowsPerBand, 1);
}

const std::uint8_t* StitchRowSource::row(std::int64_t y)
{
    if (y < 0 || y >= m_height) return nullptr;
    if (y < m_bandTop || y >= m_bandTop + m_bandRows) renderBand(y);
    return m_band.data() + (y - m_bandTop) * rowBytes();
}

void StitchRowSource::renderBand(std::int64_t start)
{
    const auto size = static_cast<std::size_t>(m_rowsPerBand * rowBytes());
    if (m_band.size() != size) m_band.assign(size, 0);
    m_bandTop = start;
    m_bandRows = std::min(m_height - start, m_rowsPerBand);
    std::memset(m_band.data(), 0, static_cast<std::size_t>(m_bandRows * rowBytes()));
    if (m_transposed) {
        renderTransposedBand(start, m_bandRows);
        return;
    }
    const std::int64_t end = start + m_bandRows;
    for (const Piece& piece : m_pieces) {
        const ScrollImage& image = *piece.image;
        const std::int64_t from = std::max(start, piece.top);
        const std::int64_t to = std::min(end, piece.top + image.height);
        for (std::int64_t y = from; y < to; ++y) {
            const std::uint8_t* source = image.row(y - piece.top);
            std::uint8_t* target = m_band.data() + (y - start) * rowBytes();
            if (image.width == m_width) {
                copyPixels(source, image.order, target, m_width);
                continue;
            }
            for (std::int64_t x = 0; x < m_width; ++x)
                copyPixels(source + 4 * stretchedColumn(x, image.width, m_width), image.order, target + 4 * x,
                           1);
        }
    }
}

// Output rows column ..< column + count are the stitched document's columns of those numbers: pixel
// x of output row r is pixel r of stitched row x. The piece is walked in blocks of a few rows, so
// the source rows of a block stay in the cache while each output row takes its run of pixels.
void StitchRowSource::renderTransposedBand(std::int64_t column, std::int64_t count)
{
    const std::int64_t bytes = rowBytes();
    for (const Piece& piece : m_pieces) {
        const ScrollImage& image = *piece.image;
        const bool bgra = image.order == ScrollPixelOrder::bgra;
        for (std::int64_t y0 = 0; y0 < image.height; y0 += kTransposeBlockRows) {
            const std::int64_t y1 = std::min(y0 + kTransposeBlockRows, image.height);
            for (std::int64_t i = 0; i < count; ++i) {
                const std::int64_t x = 4 * stretchedColumn(column + i, image.width, m_stitchWidth);
                std::uint8_t* target = m_band.data() + i * bytes + 4 * (piece.top + y0);
                for (std::int64_t y = y0; y < y1; ++y, target += 4) {
                    const std::uint8_t* source = image.row(y) + x;
                    target[0] = source[bgra ? 2 : 0];
                    target[1] = source[1];
                    target[2] = source[bgra ? 0 : 2];
                    target[3] = source[3];
                }
            }
        }
    }
}

namespace ScrollPngWriter {

std::optional<std::vector<std::uint8_t>> encode(StitchRowSource& source)
{
    if (source.width() <= 0 || source.height() <= 0 || source.width() > PNG_UINT_31_MAX ||
        source.height() > PNG_UINT_31_MAX)
        return std::nullopt;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, ignoreWarning);
    if (!png) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return std::nullopt;
    }
    // libpng refuses images wider than a million pixels unless told otherwise; a sideways document can
    // be much wider than that.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    std::vector<std::uint8_t> output;
    // Room for the data even if nothing compresses, taken at once: pages the encoder never writes
    // are never made resident, and the output is not copied over each time it outgrows its buffer
    // (which would hold the old and the new buffer at once).
    try {
        const auto raw =
            static_cast<std::size_t>(source.height()) * static_cast<std::size_t>(source.rowBytes() + 1);
        output.reserve(raw + raw / 1000 + kOutputSlackBytes);
    } catch (const std::bad_alloc&) {
        // Without the reservation the buffer simply grows as it goes.
    }
    std::vector<std::uint8_t> straight;
    png_set_write_fn(png, &output, appendBytes, flushNothing);
    bool written = false;
    try {
        written = writeRows(png, info, source, straight);
    } catch (const std::bad_alloc&) {
        written = false;
    }
    png_destroy_write_struct(&png, &info);
    if (!written) return std::nullopt;
    return output;
}

std::optional<std::vector<std::uint8_t>> encode(const ScrollStitcher& stitcher, std::int64_t rowsPerBand)
{
    std::vector<ScrollImageRef> pieces = stitcher.pieces(true);
    if (pieces.empty() || stitcher.frameWidth() <= 0) return std::nullopt;
    StitchRowSource source(std::move(pieces), stitcher.frameWidth(), rowsPerBand,
                           stitcher.axis() == ScrollAxis::horizontal);
    return encode(source);
}

std::optional<std::vector<std::uint8_t>> encode(const ScrollImageRef& image)
{
    if (!image || !image->isValid()) return std::nullopt;
    StitchRowSource source({image}, image->width, kSessionRowsPerBand, false);
    return encode(source);
}

} // namespace ScrollPngWriter

} // namespace tulvo
