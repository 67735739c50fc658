#pragma once

// The windows of a scrolling capture as the session drives them: the border around the region, the
// heads-up bar and the live preview, shown and closed together.
//
// Main thread.

#include "scrollcapture/ScrollCaptureChromeShowing.h"
#include "scrollcaptureview/ScrollCaptureChrome.h"

#include <memory>

namespace tulvo {

class ScrollBorderWindow;
class ScrollCaptureHUDPanel;
class ScrollCapturePreviewPanel;
class SettingsService;

class ScrollCaptureWindows final : public ScrollCaptureChromeShowing {
public:
    // Everything given by reference must outlive the windows.
    ScrollCaptureWindows(const Localizer& texts, const SettingsService& settings,
                         const DesktopAppearance& appearance,
                         std::shared_ptr<DesktopCompositing> compositing);
    ~ScrollCaptureWindows() override;
    ScrollCaptureWindows(const ScrollCaptureWindows&) = delete;
    ScrollCaptureWindows& operator=(const ScrollCaptureWindows&) = delete;

    void show(const QRectF& region, ScrollCaptureHUDModel& model, Actions actions) override;
    void setPaused(bool paused) override;
    void close() override;
    bool overlapsRegion() const override;
    void setHiddenWhileGrabbing(bool hidden) override;

    const widgets::AnnotationTooltip& tooltip() const { return *m_tooltip; }
    ScrollCaptureHUDPanel& bar() const { return *m_bar; }

private:
    // The bar's buttons explain themselves in this bubble.
    std::unique_ptr<widgets::AnnotationTooltip> m_tooltip;
    ScrollCaptureChromeDeps m_deps;
    std::unique_ptr<ScrollBorderWindow> m_border;
    std::unique_ptr<ScrollCaptureHUDPanel> m_bar;
    std::unique_ptr<ScrollCapturePreviewPanel> m_preview;
};

} // namespace tulvo
