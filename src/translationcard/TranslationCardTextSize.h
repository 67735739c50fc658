#pragma once

// The translation card's text size: its default, bounds and the steps of keys, scrolling and
// pinches. Pure rules; sizes are in points.

namespace tulvo::TranslationCardTextSize {

inline constexpr double defaultSize = 13;
inline constexpr double minimum = 9;
inline constexpr double maximum = 30;
// One key press (Ctrl+= / Ctrl+-) moves the size by this much.
inline constexpr int keyStep = 1;
// This much scrolling (in points of scroll distance) makes one step.
inline constexpr double scrollStep = 6;

// Rounded to a whole number (halves away from zero), then limited to minimum ... maximum.
double clamped(double size);
// `steps` whole points up or down, clamped.
double stepped(double size, int steps);
// The size scaled by one pinch event's relative change, clamped.
double magnified(double size, double magnification);

struct ScrollSteps {
    int steps = 0;
    // The scroll distance carried to the next event, with its direction.
    double remainder = 0;
    bool operator==(const ScrollSteps&) const = default;
};
// Adds `delta` to the distance carried from earlier events and takes out the whole steps. A
// distance too large for a step count gives no change.
ScrollSteps scrollSteps(double accumulated, double delta);

// A pinch, event by event. Each event changes the size by a few percent, which rounds away to
// nothing when applied to a whole-point size, so the pinch keeps its exact size between events and
// shows it rounded. A size that was changed by other means since the last event starts afresh.
class PinchZoom {
public:
    // The size to show after an event with `magnification`, from the size currently shown.
    double apply(double shownSize, double magnification);
    // Forgets the pinch (the next event starts from the shown size).
    void reset();

private:
    double m_exact = 0;
    double m_shown = 0;
    bool m_active = false;
};

} // namespace tulvo::TranslationCardTextSize
