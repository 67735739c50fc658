#pragma once

// Values that move to a new target over time the way the panel's controls move: a spring given by
// its response (the period of the undamped oscillation, in seconds) and its damping fraction (1:
// no overshoot; below 1: a little), or an ease-out curve of a fixed duration. A value keeps its
// velocity when its target changes in flight, so a spring that is re-aimed bends instead of
// stopping.
//
// The values only move when told how much time passed (advance); a MotionTicker tells them while
// anything moves. Main thread.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <variant>

namespace tulvo {

struct SpringCurve {
    double response = 0.3;
    double dampingFraction = 0.85;
};

struct EaseOutCurve {
    double duration = 0.12;
};

using MotionCurve = std::variant<SpringCurve, EaseOutCurve>;

class MotionValue {
public:
    // Closer than this to the target, and slower than this per second, counts as arrived.
    static constexpr double kRestDistance = 0.001;
    static constexpr double kRestSpeed = 0.01;

    explicit MotionValue(double value = 0) : m_value(value), m_target(value) {}

    // Moves towards `target` along `curve` from where the value is now. The same target again
    // changes nothing.
    void animateTo(double target, const MotionCurve& curve);
    // Puts the value at `value` at once, at rest.
    void jumpTo(double value);
    // Lets `seconds` pass.
    void advance(double seconds);

    double value() const { return m_value; }
    double target() const { return m_target; }
    bool isMoving() const { return m_moving; }

private:
    double m_value;
    double m_target;
    double m_velocity = 0;
    bool m_moving = false;
    MotionCurve m_curve = SpringCurve{};
    // Ease-out: where it started and how far along it is.
    double m_from = 0;
    double m_elapsed = 0;
};

// Calls `tick` with the seconds since the previous call about 60 times a second while started.
class MotionTicker final : public QObject {
public:
    explicit MotionTicker(std::function<void(double)> tick, QObject* parent = nullptr);

    // Starts ticking unless already ticking.
    void start();
    void stop();
    bool isActive() const { return m_timer.isActive(); }

private:
    std::function<void(double)> m_tick;
    // Animation frames are the one use of a QTimer: every wait goes through the main queue.
    QTimer m_timer;
    QElapsedTimer m_clock;
};

} // namespace tulvo
