#pragma once

// A narrow, down-scaled copy of the image a scrolling capture has stitched so far, for the live
// preview. It grows band by band as the stitcher appends or prepends rows and never touches more
// full-resolution pixels than the slices it is handed, so the preview stays cheap however long the
// capture grows: at most 200 pixels wide and 9000 rows high (about 7 MB), grown by doubling.
//
// A horizontal capture stitches a transposed image (columns as rows); the buffer then holds that
// transposed form, keeps only its newest 4500 rows once it is full, and its thumbnail shows the newest
// part turned back, as a wide strip.
//
// Slices are images of any format; the stitcher's images are handed in without a copy through
// scrollImageView(). The bitmap is RGBA with premultiplied alpha. A failed image operation leaves the
// preview as it was or skips the slice: the preview never stops a capture.
//
// Main thread (it draws with QPainter).

#include "scrollstitch/ScrollImage.h"

#include <QImage>

#include <optional>

namespace tulvo {

// A QImage over the pixels of `image`, without a copy: valid only while `image` lives and is not
// changed. Null for an image that is not valid.
QImage scrollImageView(const ScrollImage& image);

class ScrollPreviewBuffer {
public:
    // Preview width, pixels.
    static constexpr int bufferWidth = 200;
    static constexpr int initialCapacity = 1024;
    // Rows the preview never grows beyond...
    static constexpr int rowLimit = 9000;
    // ...and what a horizontal capture keeps when it reaches that limit.
    static constexpr int transposedKeptRows = 4500;
    // The thumbnail fits this box, pixels.
    static constexpr int thumbnailMaxWidth = 240;
    static constexpr int thumbnailMaxHeight = 1600;
    // A horizontal capture's thumbnail shows at most this many preview widths of its newest rows.
    static constexpr int transposedThumbnailWidths = 3;

    // Forget everything.
    void reset();
    // A new preview for frames `frameWidth` full-resolution pixels wide; nothing for a width of 0 or
    // less.
    void begin(int frameWidth, bool transposed);
    // A slice (full resolution) below the content.
    void append(const QImage& slice);
    // A slice at row `stitchRow` of the full-resolution stitched image; what lies below moves down.
    // A row before the top inserts at the top, one past the content appends.
    void insert(const QImage& slice, long long stitchRow);
    // Starts over (as begin() when `frameWidth` is positive) and fills the preview from one whole
    // image, the stitched image drawn at most 200 pixels wide; an empty or null image leaves it empty.
    void rebuild(int frameWidth, bool transposed, const QImage& image);
    // The current thumbnail, within 240 x 1600 pixels; none while the preview is empty.
    std::optional<QImage> snapshot() const;

    int width() const { return m_width; }
    // Preview pixels per full-resolution pixel.
    double scale() const { return m_scale; }
    int usedPx() const { return m_usedPx; }
    int capacityPx() const { return m_capacityPx; }
    bool transposed() const { return m_transposed; }
    // The bitmap, `width` x `capacityPx`; content in its top `usedPx` rows, oldest at the top. Null
    // while there is none.
    const QImage& bitmap() const { return m_bitmap; }

private:
    int rowsFor(const QImage& slice) const;
    void growTo(int rows);
    void keepNewest(int rows);
    void drawRows(const QImage& slice, int top, int rows);

    QImage m_bitmap;
    int m_width = 0;
    double m_scale = 1.0;
    int m_usedPx = 0;
    int m_capacityPx = 0;
    bool m_transposed = false;
};

} // namespace tulvo
