#pragma once

// The pictures of a capture dragged out of its card: the card's own look as the drag image, and the
// places of several dragged files, each 6 points to the right of and 6 points below the one before.
// Lengths are logical pixels in the card's coordinates (origin top-left, y down). Any thread.

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QUrl>

#include <vector>

namespace tulvo::CaptureDragSupport {

// How far each further file sits from the one before, right and down.
inline constexpr double kStackOffset = 6;

// `thumbnail` filling `size` (aspect ratio kept, centred, overflow cut off) inside a rounded
// rectangle of `cornerRadius`; transparent where the thumbnail is empty.
QImage cardDragImage(const QImage& thumbnail, QSize size, double cornerRadius);

struct DraggingItem {
    QUrl url;
    QRectF frame;
    // `image` when one was given, else a plain document icon.
    QImage contents;
};

// One item per URL, in order: the first at `frame`, each further one moved by kStackOffset right
// and down. An empty list gives no items.
std::vector<DraggingItem> draggingItems(const QList<QUrl>& urls, const QImage& image, const QRectF& frame);

// A drag shows one picture: the items drawn at their frames, later ones above earlier ones, and
// where the picture's top-left corner lies in the card's coordinates.
struct DragPicture {
    QImage image;
    QPointF topLeft;
};
DragPicture composedPicture(const std::vector<DraggingItem>& items);

} // namespace tulvo::CaptureDragSupport
