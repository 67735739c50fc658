#pragma once

// What the frame source records for a recording's target: the target's display or window, its
// scale and its area relative to its display.

#include "recordingtypes/ScreenFrameSource.h"

namespace tulvo {

class RecordingTarget;

ScreenCaptureTarget screenCaptureTarget(const RecordingTarget& target);

} // namespace tulvo
