#pragma once

// The eased hover and press feedback of the program's painted buttons: an animation that hands each
// step's value (0 ... 1) to the button, and the colour between two others at such a value.
//
// Main thread.

#include <QColor>

#include <functional>

class QAbstractButton;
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

// How far a painted button is hovered and pressed (0 ... 1), eased, repainting it at each step; the
// press follows the button's pressed and released signals. A member of the button it is made for.
class Feedback {
public:
    Feedback(QAbstractButton& button, int hoverMilliseconds, int pressMilliseconds);
    Feedback(const Feedback&) = delete;
    Feedback& operator=(const Feedback&) = delete;

    double hover() const { return m_hover; }
    double press() const { return m_press; }
    void setHovered(bool hovered);
    // Lets go of a press without waiting for the release.
    void releasePress();

private:
    double m_hover = 0;
    double m_press = 0;
    QVariantAnimation* m_hoverAnimation;
    QVariantAnimation* m_pressAnimation;
};

} // namespace tulvo::button_transitions
