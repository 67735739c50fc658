#pragma once

// Makes the selection overlays of a screenshot session on an X11 desktop, one per display. The
// overlay windows are kept between sessions (OverlayViewPool): the next session over a display
// draws into the window and backing store the last one left.
// Main thread only.

#include "capture/ScreenshotOverlay.h"
#include "screenshotoverlay/OverlayServices.h"

#include <QString>

#include <functional>
#include <memory>

namespace tulvo {

class DisplayCapturing;
class OverlayViewPool;

class X11ScreenshotOverlayFactory final : public ScreenshotOverlayFactory {
public:
    using Log = std::function<void(const QString& line)>;

    // `displays` tells the overlays which windows cover a whole display; `services` are handed to
    // every overlay; `log` receives their log lines (the screenshot diagnostics).
    X11ScreenshotOverlayFactory(std::shared_ptr<DisplayCapturing> displays, OverlayServices services,
                                Log log);

    std::unique_ptr<ScreenshotOverlay> makeOverlay(const CaptureScreen& screen, std::optional<QImage> frozen,
                                                   double scale, ScreenshotOverlay::Mode mode) override;

private:
    std::shared_ptr<DisplayCapturing> m_displays;
    OverlayServices m_services;
    Log m_log;
    std::shared_ptr<OverlayViewPool> m_views;
};

} // namespace tulvo
