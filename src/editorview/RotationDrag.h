#pragma once

// The turn a rotation drag gives an element: its rotation when the drag began plus the angle the
// pointer swept about the element's centre, within (-180, 180]; with Shift in 15-degree steps
// (halves away from zero), otherwise snapped upright within 2 degrees of it.

namespace tulvo::editorview::RotationDrag {

inline constexpr double kStepDegrees = 15;
inline constexpr double kUprightSnapDegrees = 2;

// Angles in degrees: the pointer's about the centre now and when the drag began, and the
// element's rotation when it began.
double degrees(double pointerAngle, double startPointerAngle, double startRotation, bool constrained);

} // namespace tulvo::editorview::RotationDrag
