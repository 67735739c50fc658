#pragma once

// The cursors of the eight resize edges and corners of a pin: the desktop's own resize cursors of
// the cursor theme (Qt's shapes map to them). Main thread.

#include "pin/PinnedImageResizeGeometry.h"

#include <QCursor>

namespace tulvo {

namespace PinnedImageResizeCursors {

QCursor leftRight();
QCursor upDown();
QCursor topLeftBottomRight();
QCursor topRightBottomLeft();

} // namespace PinnedImageResizeCursors

// left, right: leftRight; top, bottom: upDown; topLeft, bottomRight: topLeftBottomRight; topRight,
// bottomLeft: topRightBottomLeft.
QCursor resizeCursor(PinnedImageResizeEdge edge);

} // namespace tulvo
