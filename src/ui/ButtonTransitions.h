#pragma once

// The eased hover and press feedback of the program's painted buttons: an animation that hands each
// step's value (0 ... 1) to the button, and the colour between two others at such a value.
//
// Main thread.

#include <QColor>

#include <functional>

class QObject;
class QVariantAnimation;

namespace tulvo::button_transitions {

// An animation owned by `owner` that runs for `milliseconds`, easing out, and calls `apply` with
// each value.
QVariantAnimation* makeAnimation(QObject* owner, int milliseconds, std::function<void(double)> apply);
// Restarts `animation` from `from` towards `to`.
void animateTo(QVariantAnimation* animation, double from, double to);
// The colour `t` (clamped to 0 ... 1) of the way from `from` to `to`, alpha included.
QColor mix(const QColor& from, const QColor& to, double t);

} // namespace tulvo::button_transitions
