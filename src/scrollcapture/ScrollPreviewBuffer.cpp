#include "scrollcapture/ScrollPreviewBuffer.h"

#include "scrollstitch/ScrollTranspose.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tulvo {

namespace {

constexpr QImage::Format kBitmapFormat = QImage::Format_RGBA8888_Premultiplied;

// Rows counted from the top, as the preview is read back.
QImage rowsOf(const QImage& image, int first, int count)
{
    if (count <= 0 || first < 0 || first + count > image.height()) return {};
    return image.copy(0, first, image.width(), count);
}

// Columns become rows: pixel (x, y) goes to (y, x), by the stitcher's own transposition.
QImage transposedImage(const QImage& image)
{
    const QImage source = image.convertToFormat(kBitmapFormat);
    if (source.isNull()) return {};
    ScrollImage copy = ScrollImage::blank(source.width(), source.height(), ScrollPixelOrder::rgba);
    if (!copy.isValid()) return {};
    for (int y = 0; y < source.height(); ++y)
        std::memcpy(copy.row(y), source.constScanLine(y), std::size_t(copy.width) * 4);
    const ScrollImageRef turned = ScrollTranspose::transposed(copy);
    if (!turned) return {};
    // A copy, so the thumbnail outlives the transposed buffer.
    return scrollImageView(*turned).copy();
}

} // namespace

QImage scrollImageView(const ScrollImage& image)
{
    if (!image.isValid()) return {};
    QImage::Format format = kBitmapFormat;
    if (image.order == ScrollPixelOrder::bgra) {
        // B, G, R, A bytes are Qt's 32-bit ARGB on a little-endian machine.
        static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "BGRA frames are read as ARGB32 words");
        format = QImage::Format_ARGB32_Premultiplied;
    }
    return QImage(image.bytes.data(), int(image.width), int(image.height), qsizetype(image.bytesPerRow),
                  format);
}

void ScrollPreviewBuffer::reset()
{
    *this = ScrollPreviewBuffer();
}

void ScrollPreviewBuffer::begin(int frameWidth, bool transposed)
{
    if (frameWidth <= 0) return;
    m_width = std::min(frameWidth, bufferWidth);
    m_scale = double(m_width) / double(frameWidth);
    m_transposed = transposed;
    m_usedPx = 0;
    m_capacityPx = 0;
    m_bitmap = QImage();
    growTo(initialCapacity);
}

int ScrollPreviewBuffer::rowsFor(const QImage& slice) const
{
    // std::round rounds halves away from zero; a slice always takes at least one row.
    const auto rows = static_cast<long long>(std::round(double(slice.height()) * m_scale));
    return static_cast<int>(std::clamp<long long>(rows, 1, rowLimit + 1));
}

void ScrollPreviewBuffer::growTo(int rows)
{
    rows = std::max(rows, m_usedPx);
    if (m_width <= 0) return;
    QImage grown(m_width, rows, kBitmapFormat);
    if (grown.isNull()) return;
    grown.fill(Qt::transparent);
    if (!m_bitmap.isNull() && m_usedPx > 0) {
        for (int y = 0; y < m_usedPx; ++y)
            std::memcpy(grown.scanLine(y), m_bitmap.constScanLine(y), std::size_t(m_width) * 4);
    }
    m_bitmap = std::move(grown);
    m_capacityPx = rows;
}

void ScrollPreviewBuffer::drawRows(const QImage& slice, int top, int rows)
{
    QPainter painter(&m_bitmap);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRectF(0, top, m_width, rows), slice);
}

void ScrollPreviewBuffer::keepNewest(int rows)
{
    if (m_bitmap.isNull() || rows >= m_usedPx) return;
    const QImage kept = rowsOf(m_bitmap, m_usedPx - rows, rows);
    if (kept.isNull()) return;
    m_bitmap.fill(Qt::transparent);
    for (int y = 0; y < rows; ++y)
        std::memcpy(m_bitmap.scanLine(y), kept.constScanLine(y), std::size_t(m_width) * 4);
    m_usedPx = rows;
}

void ScrollPreviewBuffer::append(const QImage& slice)
{
    if (m_width <= 0 || slice.isNull()) return;
    const int rows = rowsFor(slice);
    if (m_usedPx + rows > rowLimit) {
        // A vertical preview stops growing; a horizontal one keeps its newest part.
        if (!m_transposed || rows > transposedKeptRows - 1) return;
        keepNewest(transposedKeptRows);
        if (m_usedPx + rows > rowLimit) return;
    }
    if (m_capacityPx < m_usedPx + rows)
        growTo(std::min(std::max(2 * m_capacityPx, m_usedPx + rows), rowLimit));
    if (m_bitmap.isNull() || m_capacityPx < m_usedPx + rows) return;
    drawRows(slice, m_usedPx, rows);
    m_usedPx += rows;
}

void ScrollPreviewBuffer::insert(const QImage& slice, long long stitchRow)
{
    if (m_width <= 0 || slice.isNull()) return;
    const int rows = rowsFor(slice);
    if (m_usedPx + rows > rowLimit) return;
    if (m_capacityPx < m_usedPx + rows)
        growTo(std::min(std::max(2 * m_capacityPx, m_usedPx + rows), rowLimit));
    if (m_bitmap.isNull() || m_capacityPx < m_usedPx + rows) return;
    const double scaled = std::round(double(stitchRow) * m_scale);
    const int at = static_cast<int>(std::clamp(scaled, 0.0, double(m_usedPx)));
    if (at < m_usedPx) {
        // Rows are moved bottom first so nothing is overwritten before it is moved.
        for (int y = m_usedPx - 1; y >= at; --y)
            std::memcpy(m_bitmap.scanLine(y + rows), m_bitmap.constScanLine(y), std::size_t(m_width) * 4);
    }
    for (int y = at; y < at + rows; ++y)
        std::memset(m_bitmap.scanLine(y), 0, std::size_t(m_width) * 4);
    drawRows(slice, at, rows);
    m_usedPx += rows;
}

void ScrollPreviewBuffer::rebuild(int frameWidth, bool transposed, const QImage& image)
{
    if (frameWidth > 0) begin(frameWidth, transposed);
    if (image.isNull() || m_width <= 0 || image.width() <= 0) return;
    const auto scaledRows =
        static_cast<long long>(std::round(double(m_width) * image.height() / image.width()));
    long long rows = std::max<long long>(1, scaledRows);
    QImage drawn = image;
    if (rows > rowLimit) {
        // Only the newest part fits: the bottom of the image.
        const long long keep =
            std::max<long long>(1, (static_cast<long long>(image.height()) * transposedKeptRows) / rows);
        drawn = image.copy(0, image.height() - int(keep), image.width(), int(keep));
        rows = transposedKeptRows;
        if (drawn.isNull()) return;
    }
    if (m_capacityPx < rows) growTo(int(rows));
    if (m_bitmap.isNull() || m_capacityPx < rows) return;
    m_bitmap.fill(Qt::transparent);
    drawRows(drawn, 0, int(rows));
    m_usedPx = int(rows);
}

std::optional<QImage> ScrollPreviewBuffer::snapshot() const
{
    if (m_bitmap.isNull() || m_usedPx <= 0) return std::nullopt;
    QImage image;
    if (!m_transposed) {
        image = rowsOf(m_bitmap, 0, m_usedPx);
    } else {
        const int newest = std::min(transposedThumbnailWidths * m_width, m_usedPx);
        image = transposedImage(rowsOf(m_bitmap, m_usedPx - newest, newest));
    }
    if (image.isNull()) return std::nullopt;
    const double fit =
        std::min(double(thumbnailMaxHeight) / image.height(), double(thumbnailMaxWidth) / image.width());
    if (fit >= 1) return image;
    const int width = std::max(1, static_cast<int>(std::floor(image.width() * fit)));
    const int height = std::max(1, static_cast<int>(std::floor(image.height() * fit)));
    QImage fitted(width, height, kBitmapFormat);
    if (fitted.isNull()) return image;
    fitted.fill(Qt::transparent);
    {
        QPainter painter(&fitted);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(QRectF(0, 0, width, height), image);
    }
    return fitted;
}

} // namespace tulvo
