#pragma once

// What the windows of a scrolling capture (the region's border, the heads-up bar and the live
// preview) share: the services they are made with, the screens they are placed on, and how they
// become capture chrome. Each is a frameless top-level above other windows that never takes the
// keyboard nor activates the program, marked as part of the capture interface and shown with the
// sharing type the settings give at that moment.
//
// An X server cannot leave our own windows out of a grab of the screen, so these windows stay
// outside the captured region: the border lies just outside its edge, the bar and the preview beside
// it. Only where the screen leaves no room do they overlap it; their owners then say so
// (overlapsRegion) and the session hides them while it grabs.
//
// Rectangles are global screen coordinates of Qt (logical pixels, y down). Main thread.

#include "system/CaptureProcessVisibility.h"

#include <QColor>
#include <QRectF>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace tulvo {

class DesktopAppearance;
class DesktopCompositing;
class Localizer;

namespace widgets {
class AnnotationTooltip;
}

struct ScrollCaptureChromeDeps {
    // The texts of the bar (required); must outlive every window.
    const Localizer* texts = nullptr;
    // The capture toolbars' one tooltip bubble, for the bar's buttons; none: no tooltips.
    widgets::AnnotationTooltip* tooltip = nullptr;
    // The sharing type a window takes each time it is shown; empty: none.
    std::function<CaptureSharingType()> sharingType;
    // Whether the desktop looks dark; none: light.
    const DesktopAppearance* appearance = nullptr;
    // Whether the desktop composites windows, so rounded corners can be see-through; none: it does not
    // (the windows are then cut to their rounded shape).
    std::shared_ptr<DesktopCompositing> compositing;
};

// One screen as the placement rules see it.
struct ScrollChromeScreen {
    // The whole screen.
    QRectF frame;
    // Without the desktop's panels and docks.
    QRectF available;
    bool operator==(const ScrollChromeScreen&) const = default;
};

namespace ScrollCaptureChrome {

// The screens as Qt reports them, the primary one first.
std::vector<ScrollChromeScreen> qtScreens();

// The area the windows of a region are placed in: the available area of the first screen whose frame
// meets the region, or the region itself when none does.
QRectF visibleFrame(const QRectF& region, const std::vector<ScrollChromeScreen>& screens);

// The window flags of every window here; `inputTransparent` for those that let clicks through.
void prepareWindow(QWidget& window, bool inputTransparent);
// Marks a window being shown as capture chrome with the sharing type of the moment.
void applySharing(QWidget& window, const ScrollCaptureChromeDeps& deps);
bool isDark(const ScrollCaptureChromeDeps& deps);
// The colour of a capture that runs (the capture toolbars' accent) and of one that waits (the
// desktop's orange), for the border and the bar's status.
QColor runningColor(bool dark);
QColor waitingColor(bool dark);
bool composites(const ScrollCaptureChromeDeps& deps);

} // namespace ScrollCaptureChrome
} // namespace tulvo
