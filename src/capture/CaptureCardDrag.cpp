#include "capture/CaptureCardDrag.h"

#include "capture/CaptureCardGeometry.h"

#include <algorithm>
#include <cmath>

namespace tulvo {

namespace capture_card_drag_detail {
// The opacity a swipe fades the card to at most.
constexpr double kFadedOpacity = 0.35;
// Fly-out times: at the fling velocity and at or above the fastest counted velocity.
constexpr double kSlowestEscape = 0.22;
constexpr double kFastestEscape = 0.09;
constexpr double kFastestVelocity = 4000;
} // namespace capture_card_drag_detail

namespace CaptureCardDrag {

using namespace capture_card_drag_detail;

CaptureCardDragMode mode(QPointF translation, CaptureCardCorner corner)
{
    const bool horizontal = std::abs(translation.x()) > horizontalBias * std::abs(translation.y());
    const bool outward = translation.x() * outwardX(corner) > 0;
    return horizontal && outward ? CaptureCardDragMode::dismiss : CaptureCardDragMode::file;
}

double railOffset(double travel, CaptureCardCorner corner)
{
    return outwardX(corner) > 0 ? std::max(travel, 0.0) : std::min(travel, 0.0);
}

bool revertsToFileDrag(double travel, CaptureCardCorner corner)
{
    return travel * outwardX(corner) <= -revertToFileMargin;
}

double releaseVelocity(double smoothed, double secondsSinceMotion)
{
    return secondsSinceMotion > flingStaleness ? 0 : smoothed;
}

double opacity(double offset)
{
    return 1 - (1 - kFadedOpacity) * std::min(std::abs(offset) / dismissDistance, 1.0);
}

bool commits(double offset, double velocity, CaptureCardCorner corner)
{
    if (std::abs(offset) >= dismissDistance) return true;
    const bool outwardFling = velocity * outwardX(corner) >= flingVelocity;
    return outwardFling && std::abs(offset) >= flingMinimumTravel;
}

double escapeDuration(double velocity)
{
    const double speed = std::abs(velocity);
    if (speed <= flingVelocity) return kSlowestEscape;
    const double share =
        (std::min(speed, kFastestVelocity) - flingVelocity) / (kFastestVelocity - flingVelocity);
    return kSlowestEscape - (kSlowestEscape - kFastestEscape) * share;
}

} // namespace CaptureCardDrag

} // namespace tulvo
