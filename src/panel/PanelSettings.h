#pragma once

// The panel's settings: how it is shown (a window or a bar), where the window opens and where it was
// left, its sizes, the category tabs and how the list and the search behave. Kept under one key per
// field ("panelDisplayMode", "barHeight", "openWindowPosition", "windowOriginX", "windowOriginY",
// "returnToTopAfterPaste", "windowWidth", "windowHeight", "listWidth", "previewVisible",
// "resetSearchOnPanelHide", all registered but the origin), the tabs as a JSON array under
// "filterCategories" (read entry by entry and repaired against the built-ins; see StoredFieldKinds.h).
//
// A stored bar height that is not above zero gives the default, others are kept within the bar-height
// range. The origin is a pair: a record with half of one leaves the stored origin as it was. The window
// size is kept as it is stored; the placement keeps it within the window ranges where it is used.

#include "core/FilterCategory.h"
#include "settings/Appearance.h"
#include "settings/SettingsRecord.h"

#include <optional>
#include <span>
#include <vector>

namespace tulvo {

struct PanelSettings {
    // A closed range of points, both ends included.
    struct ClosedRange {
        double lower;
        double upper;
    };
    static constexpr ClosedRange windowWidthRange{200, 1280};
    static constexpr ClosedRange windowHeightRange{300, 900};
    static constexpr ClosedRange barHeightRange{240, 560};

    PanelDisplayMode panelDisplayMode = PanelDisplayMode::window;
    // Height of the panel in bar mode; meaningful within the bar-height range.
    double barHeight = 340;
    OpenWindowPosition openWindowPosition = OpenWindowPosition::activeScreenCenter;
    // Remembered origin of the panel window.
    std::optional<double> windowOriginX;
    std::optional<double> windowOriginY;
    // The list scrolls back to the newest clip after a paste.
    bool returnToTopAfterPaste = true;
    // Size of the panel window; meaningful within the window ranges.
    double windowWidth = 960;
    double windowHeight = 640;
    // Width of the clip list beside the preview pane.
    double listWidth = 340;
    // The category tabs of the panel, in tab order.
    std::vector<FilterCategory> categories = FilterCategory::builtinDefaults();
    // The preview pane is shown beside the list.
    bool previewVisible = true;
    // The search text is cleared when the panel hides.
    bool resetSearchOnPanelHide = true;

    struct WindowSize {
        double width = 0;
        double height = 0;
        bool operator==(const WindowSize&) const = default;
    };

    // Bar height within barHeightRange.
    static double clampedBarHeight(double height);
    // Width within windowWidthRange, height within windowHeightRange.
    static WindowSize clampedWindowSize(double width, double height);

    bool operator==(const PanelSettings&) const = default;
    static std::span<const StoredField<PanelSettings>> storedFields();
};

} // namespace tulvo
