#pragma once

// The rules of a pointer drag on a capture card. A drag is either a swipe, which runs the card out
// along a horizontal rail toward the nearer side edge and throws it away when it goes far or fast
// enough, or a file drag, which carries the capture out to another application.
//
// Lengths are logical pixels, times seconds, velocities pixels per second; a horizontal travel or
// velocity is positive to the right.

#include "settings/SettingsChoices.h"

#include <QPointF>

namespace tulvo {

enum class CaptureCardDragMode { dismiss, file };

namespace CaptureCardDrag {
// A swipe this long dismisses on its own; the card's fading also bottoms out here.
inline constexpr double dismissDistance = 88;
// How much more horizontal than vertical a drag must be to count as a swipe.
inline constexpr double horizontalBias = 1.3;
// An outward release at least this fast dismisses a shorter swipe...
inline constexpr double flingVelocity = 1000;
// ...that has travelled at least this far.
inline constexpr double flingMinimumTravel = 18;
// After the pointer rested this long, the release counts as still.
inline constexpr double flingStaleness = 0.08;
// Pointer travel before a press on a card becomes a drag.
inline constexpr double minimumDistance = 6;
// Pulling this far back inward past the swipe's start turns it into a file drag.
inline constexpr double revertToFileMargin = 12;

// What a drag is, from its first movement.
CaptureCardDragMode mode(QPointF translation, CaptureCardCorner corner);
// How far the card follows a swipe: only outward, never toward the screen's middle.
double railOffset(double travel, CaptureCardCorner corner);
// Whether a swipe pulled back far enough inward to become a file drag.
bool revertsToFileDrag(double travel, CaptureCardCorner corner);
// The velocity a release counts with: none once the pointer has rested too long.
double releaseVelocity(double smoothed, double secondsSinceMotion);
// The card's opacity while swiped this far.
double opacity(double offset);
// Whether a released swipe throws the card away (otherwise it springs back).
bool commits(double offset, double velocity, CaptureCardCorner corner);
// How long a thrown card takes to fly out: quicker for faster flings.
double escapeDuration(double velocity);
} // namespace CaptureCardDrag

} // namespace tulvo
