#include "screenshotoverlay/ScreenshotOverlaySettings.h"

#include "settings/StoredFieldKinds.h"

#include <vector>

namespace tulvo {

std::span<const StoredField<ScreenshotOverlaySettings>> ScreenshotOverlaySettings::storedFields()
{
    using namespace stored_field;
    static const std::vector<StoredField<ScreenshotOverlaySettings>> fields{
        kept<OptionalNumber>(&ScreenshotOverlaySettings::loupeZoom, "screenshot.loupeZoom"),
        kept<OptionalText>(&ScreenshotOverlaySettings::lastRegionGlobal, "screenshot.lastRegionGlobal"),
        kept<Flag>(&ScreenshotOverlaySettings::hintPanelHidden, "screenshot.hintPanelHidden"),
    };
    return fields;
}

} // namespace tulvo
