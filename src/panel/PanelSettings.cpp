#include "panel/PanelSettings.h"

#include "settings/StoredFieldKinds.h"

#include <algorithm>

namespace tulvo {

double PanelSettings::clampedBarHeight(double height)
{
    return std::min(barHeightRange.upper, std::max(barHeightRange.lower, height));
}

PanelSettings::WindowSize PanelSettings::clampedWindowSize(double width, double height)
{
    return WindowSize{std::min(windowWidthRange.upper, std::max(windowWidthRange.lower, width)),
                      std::min(windowHeightRange.upper, std::max(windowHeightRange.lower, height))};
}

namespace {

// A stored height that is not above zero (or not a number) gives the default; others are clamped.
double barHeightOnLoad(double read, const double& fallback)
{
    return read > 0 ? PanelSettings::clampedBarHeight(read) : fallback; // NaN is not > 0
}

double barHeightOnSave(double value, const double&)
{
    return PanelSettings::clampedBarHeight(value);
}

// The origin is a pair: half of one keeps the last whole origin.
bool hasWholeWindowOrigin(const PanelSettings& settings)
{
    return settings.windowOriginX && settings.windowOriginY;
}

} // namespace

std::span<const StoredField<PanelSettings>> PanelSettings::storedFields()
{
    using namespace stored_field;
    using S = PanelSettings;
    static const std::vector<StoredField<S>> fields{
        field<Choice, registered>(&S::panelDisplayMode, "panelDisplayMode"),
        field<Real, registered>(&S::barHeight, "barHeight",
                                {.onLoad = barHeightOnLoad, .onSave = barHeightOnSave}),
        field<Choice, registered>(&S::openWindowPosition, "openWindowPosition"),
        field<OptionalReal>(&S::windowOriginX, "windowOriginX", {.writes = hasWholeWindowOrigin}),
        field<OptionalReal>(&S::windowOriginY, "windowOriginY", {.writes = hasWholeWindowOrigin}),
        field<Flag, registered>(&S::returnToTopAfterPaste, "returnToTopAfterPaste"),
        field<Real, registered>(&S::windowWidth, "windowWidth"),
        field<Real, registered>(&S::windowHeight, "windowHeight"),
        field<Real, registered>(&S::listWidth, "listWidth"),
        field<Categories>(&S::categories, "filterCategories"),
        field<Flag, registered>(&S::previewVisible, "previewVisible"),
        field<Flag, registered>(&S::resetSearchOnPanelHide, "resetSearchOnPanelHide"),
    };
    return fields;
}

} // namespace tulvo
