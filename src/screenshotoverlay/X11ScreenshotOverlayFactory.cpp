#include "screenshotoverlay/X11ScreenshotOverlayFactory.h"

#include "capture/DisplaySpanningOverlays.h"
#include "screenshotoverlay/OverlayViewPool.h"
#include "screenshotoverlay/X11ScreenshotOverlay.h"

namespace tulvo {

X11ScreenshotOverlayFactory::X11ScreenshotOverlayFactory(std::shared_ptr<DisplayCapturing> displays,
                                                         OverlayServices services, Log log)
    : m_displays(std::move(displays)), m_services(std::move(services)), m_log(std::move(log)),
      m_views(std::make_shared<OverlayViewPool>())
{
}

std::unique_ptr<ScreenshotOverlay> X11ScreenshotOverlayFactory::makeOverlay(const CaptureScreen& screen,
                                                                            std::optional<QImage> frozen,
                                                                            double scale,
                                                                            ScreenshotOverlay::Mode mode)
{
    return std::make_unique<X11ScreenshotOverlay>(screen, std::move(frozen), scale, mode,
                                                  DisplaySpanningOverlays::activeDisplayBounds(*m_displays),
                                                  m_services, m_log, m_views);
}

} // namespace tulvo
