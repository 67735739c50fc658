#pragma once

// The one record of every user setting: panel behaviour and geometry, history limits, capture pause,
// appearance and language, every global shortcut, the screenshot, recording, audio, presentation and
// translation options, text expansion, the application filter and the category tabs.
//
// A plain value: copying copies every field and two records are equal when every field is equal.
// Changes are made on a copy and saved whole through the settings store. `defaults()` is the record
// of defaults and the only source of them; a value-initialised record is a blank whose fields the
// caller fills (it leaves launch-at-login false).

#include "core/CaptureConfig.h"
#include "core/FilterCategory.h"
#include "core/RetentionPolicy.h"
#include "localization/AppLanguage.h"
#include "product/BuildTarget.h"
#include "settings/Appearance.h"
#include "settings/BlockedAppEntry.h"
#include "settings/SettingsChoices.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace tulvo {

struct AppSettings {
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

    bool operator==(const AppSettings&) const = default;

    // The record of defaults for this build, made once per process.
    static const AppSettings& defaults();
    // The record of defaults for another build target.
    static AppSettings defaults(const BuildTarget& target);

    struct WindowSize {
        double width = 0;
        double height = 0;
        bool operator==(const WindowSize&) const = default;
    };

    // Bar height within barHeightRange.
    static double clampedBarHeight(double height);
    // Width within windowWidthRange, height within windowHeightRange.
    static WindowSize clampedWindowSize(double width, double height);
};

} // namespace tulvo
