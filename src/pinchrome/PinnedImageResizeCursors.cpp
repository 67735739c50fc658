#include "pinchrome/PinnedImageResizeCursors.h"

namespace tulvo {

namespace PinnedImageResizeCursors {

QCursor leftRight()
{
    return QCursor(Qt::SizeHorCursor);
}

QCursor upDown()
{
    return QCursor(Qt::SizeVerCursor);
}

QCursor topLeftBottomRight()
{
    return QCursor(Qt::SizeFDiagCursor);
}

QCursor topRightBottomLeft()
{
    return QCursor(Qt::SizeBDiagCursor);
}

} // namespace PinnedImageResizeCursors

QCursor resizeCursor(PinnedImageResizeEdge edge)
{
    switch (edge) {
    case PinnedImageResizeEdge::left:
    case PinnedImageResizeEdge::right: return PinnedImageResizeCursors::leftRight();
    case PinnedImageResizeEdge::top:
    case PinnedImageResizeEdge::bottom: return PinnedImageResizeCursors::upDown();
    case PinnedImageResizeEdge::topLeft:
    case PinnedImageResizeEdge::bottomRight: return PinnedImageResizeCursors::topLeftBottomRight();
    case PinnedImageResizeEdge::topRight:
    case PinnedImageResizeEdge::bottomLeft: return PinnedImageResizeCursors::topRightBottomLeft();
    }
    return PinnedImageResizeCursors::leftRight();
}

} // namespace tulvo
