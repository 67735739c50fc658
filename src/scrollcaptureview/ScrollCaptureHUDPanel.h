#pragma once

// The window of a scrolling capture's bar: just below the region, or above it when there is no room
// below, centred on it and kept 8 points inside the screen's available area. Its buttons take clicks
// without activating the program; it never takes the keyboard. It is made when a session starts,
// shown once, not moved while it runs, and closed when the session ends. Main thread.

#include "scrollcaptureview/ScrollCaptureChrome.h"
#include "scrollcaptureview/ScrollCaptureHUDBar.h"
#include "widgets/AnnotationTooltip.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <memory>

namespace tulvo {

class ScrollCaptureHUDModel;

class ScrollCaptureHUDPanel {
public:
    // Around the bar inside its window, points.
    static constexpr int paddingX = 10;
    static constexpr int paddingY = 6;
    static constexpr double cornerRadius = 10;
    // Gap between the region and the bar, and the bar's margin inside the visible area.
    static constexpr double regionGap = 12;
    static constexpr double screenMargin = 8;

    explicit ScrollCaptureHUDPanel(ScrollCaptureChromeDeps deps);
    ~ScrollCaptureHUDPanel();
    ScrollCaptureHUDPanel(const ScrollCaptureHUDPanel&) = delete;
    ScrollCaptureHUDPanel& operator=(const ScrollCaptureHUDPanel&) = delete;

    // Builds, places and shows the bar for `region` on the screens given (Qt's by default).
    void show(const QRectF& region, ScrollCaptureHUDModel& model, ScrollCaptureHUDActions actions);
    void show(const QRectF& region, ScrollCaptureHUDModel& model, ScrollCaptureHUDActions actions,
              const std::vector<ScrollChromeScreen>& screens);
    // Takes the window off the screen if it is shown and forgets it. The window itself is deleted
    // once the event being handled is done, so a button's callback may close or drop the panel.
    void close();

    // The bar lies over the region (only where the screen leaves no room beside it): the session
    // hides it while it grabs.
    bool overlapsRegion() const;
    // Hides the shown window without forgetting it, or shows it again.
    void setHiddenWhileGrabbing(bool hidden);

    // The top-left corner of a bar of `size` for `region` within `visible`.
    static QPointF placement(const QSizeF& size, const QRectF& region, const QRectF& visible);

    // Where the buttons' tooltips go for a bar at `origin`: beside the buttons under the region (above
    // them they would cover it), above them elsewhere.
    static widgets::AnnotationTooltip::Placement tooltipPlacement(const QPointF& origin,
                                                                  const QRectF& region);

    // The window and the bar while shown; null otherwise.
    QWidget* window() const;
    ScrollCaptureHUDBar* bar() const;

private:
    class Window;
    // Puts the window where the rule wants a bar of its present size: the bar's size follows its
    // texts, and it stays centred on the region as it grows or shrinks.
    void place();

    ScrollCaptureChromeDeps m_deps;
    std::unique_ptr<Window> m_window;
    QRectF m_region;
    QRectF m_visible;
};

} // namespace tulvo
