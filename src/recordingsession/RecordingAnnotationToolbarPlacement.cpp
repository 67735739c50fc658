#include "recordingsession/RecordingAnnotationToolbarPlacement.h"

#include <algorithm>

namespace tulvo::RecordingAnnotationToolbarPlacement {

QPoint placement(QSize barSize, const QRect& anchor, std::span<const RecordingToolbarScreen> screens)
{
    QRect bounds = anchor;
    for (const RecordingToolbarScreen& screen : screens) {
        if (screen.frame.intersects(anchor)) {
            bounds = screen.visibleFrame;
            break;
        }
    }
    const int width = barSize.width();
    const int height = barSize.height();
    // QRect's right() and bottom() are one short of the edge: use x + width and y + height.
    const int boundsRight = bounds.x() + bounds.width();
    const int boundsBottom = bounds.y() + bounds.height();
    const int x = std::min(boundsRight - width - kGap, std::max(anchor.x(), bounds.x() + kGap));
    int y = anchor.y() + anchor.height() + kGap;
    if (y + height > boundsBottom - kBottomSlack) y = anchor.y() - kGap - height;
    return {x, y};
}

} // namespace tulvo::RecordingAnnotationToolbarPlacement
