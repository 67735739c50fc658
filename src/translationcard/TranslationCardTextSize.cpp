#include "translationcard/TranslationCardTextSize.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tulvo::TranslationCardTextSize {

double clamped(double size)
{
    // std::round rounds halves away from zero.
    return std::clamp(std::round(size), minimum, maximum);
}

double stepped(double size, int steps)
{
    return clamped(size + steps);
}

double magnified(double size, double magnification)
{
    return clamped(size * (1 + magnification));
}

ScrollSteps scrollSteps(double accumulated, double delta)
{
    const double total = accumulated + delta;
    const double whole = std::trunc(total / scrollStep);
    if (!std::isfinite(whole) || std::abs(whole) > std::numeric_limits<int>::max()) return {0, accumulated};
    const int steps = static_cast<int>(whole);
    return {steps, total - steps * scrollStep};
}

double PinchZoom::apply(double shownSize, double magnification)
{
    if (!m_active || shownSize != m_shown) m_exact = shownSize;
    m_exact = std::clamp(m_exact * (1 + magnification), minimum, maximum);
    m_shown = clamped(m_exact);
    m_active = true;
    return m_shown;
}

void PinchZoom::reset()
{
    m_active = false;
}

} // namespace tulvo::TranslationCardTextSize
