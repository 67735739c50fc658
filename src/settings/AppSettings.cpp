#include "settings/AppSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tulvo {

AppSettings AppSettings::defaults(const BuildTarget&)
{
    AppSettings settings;
    settings.openPanelHotkey = kDefaultOpenPanelHotkey;
    settings.pinFirstItemHotkey = kDefaultPinFirstItemHotkey;
    return settings;
}

const AppSettings& AppSettings::defaults()
{
    static const AppSettings settings = defaults(BuildTarget::current());
    return settings;
}

double AppSettings::clampedBarHeight(double height)
{
    return std::min(barHeightRange.upper, std::max(barHeightRange.lower, height));
}

AppSettings::WindowSize AppSettings::clampedWindowSize(double width, double height)
{
    return WindowSize{std::min(windowWidthRange.upper, std::max(windowWidthRange.lower, width)),
                      std::min(windowHeightRange.upper, std::max(windowHeightRange.lower, height))};
}

DoubleTapModifier AppSettings::effectiveDoubleTapModifier(const BuildTarget& target) const
{
    return target.channel == BuildChannel::appStore ? DoubleTapModifier::off : doubleTapModifier;
}

DoubleTapModifier AppSettings::effectivePinFirstItemDoubleTapModifier(const BuildTarget& target) const
{
    return target.channel == BuildChannel::appStore ? DoubleTapModifier::off : pinFirstItemDoubleTapModifier;
}

} // namespace tulvo
