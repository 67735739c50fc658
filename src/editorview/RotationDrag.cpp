#include "editorview/RotationDrag.h"

#include <cmath>

namespace tulvo::editorview::RotationDrag {

double degrees(double pointerAngle, double startPointerAngle, double startRotation, bool constrained)
{
    double d = std::fmod(pointerAngle + startRotation - startPointerAngle, 360.0);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    if (constrained)
        d = std::round(d / kStepDegrees) * kStepDegrees;
    else if (std::abs(d) < kUprightSnapDegrees)
        d = 0;
    // A step may round -172.5 down to -180, which is the same turn as 180.
    if (d <= -180) d += 360;
    return d;
}

} // namespace tulvo::editorview::RotationDrag
