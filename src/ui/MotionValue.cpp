#include "ui/MotionValue.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tulvo {

namespace {

// Springs are integrated in steps no longer than this, so that a slow frame does not blow them up.
constexpr double kSpringStep = 1.0 / 240;
constexpr int kFrameMilliseconds = 16;

} // namespace

void MotionValue::animateTo(double target, const MotionCurve& curve)
{
    if (target == m_target && (m_moving || m_value == target)) return;
    m_target = target;
    m_curve = curve;
    m_from = m_value;
    m_elapsed = 0;
    m_moving = m_value != target || m_velocity != 0;
}

void MotionValue::jumpTo(double value)
{
    m_value = m_target = value;
    m_velocity = 0;
    m_moving = false;
}

void MotionValue::advance(double seconds)
{
    if (!m_moving || seconds <= 0) return;
    if (const auto* ease = std::get_if<EaseOutCurve>(&m_curve)) {
        m_elapsed += seconds;
        const double progress = ease->duration > 0 ? std::min(m_elapsed / ease->duration, 1.0) : 1.0;
        const double eased = 1 - std::pow(1 - progress, 3);
        m_value = m_from + (m_target - m_from) * eased;
        m_velocity = 0;
        if (progress >= 1) jumpTo(m_target);
        return;
    }
    const auto& spring = std::get<SpringCurve>(m_curve);
    const double omega = 2 * std::numbers::pi / std::max(spring.response, 1e-3);
    const double stiffness = omega * omega;
    const double damping = 2 * spring.dampingFraction * omega;
    double left = seconds;
    while (left > 0) {
        const double step = std::min(left, kSpringStep);
        // Semi-implicit Euler: stable for these stiffnesses at this step.
        m_velocity += (-stiffness * (m_value - m_target) - damping * m_velocity) * step;
        m_value += m_velocity * step;
        left -= step;
    }
    if (std::abs(m_value - m_target) < kRestDistance && std::abs(m_velocity) < kRestSpeed) jumpTo(m_target);
}

MotionTicker::MotionTicker(std::function<void(double)> tick, QObject* parent)
    : QObject(parent), m_tick(std::move(tick))
{
    m_timer.setInterval(kFrameMilliseconds);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
        const double seconds = m_clock.restart() / 1000.0;
        m_tick(seconds);
    });
}

void MotionTicker::start()
{
    if (m_timer.isActive()) return;
    m_clock.start();
    m_timer.start();
}

void MotionTicker::stop()
{
    m_timer.stop();
}

} // namespace tulvo
