#pragma once

// What the windows of live drawing (presentation mode's and the recording's) share, made once by the
// application: the texts, the one tooltip bubble of the toolbars, the look, whether the desktop
// composites, the sharing type toolbars take when shown, the canvases' timers, clock and element
// clipboard, and the screen picture a drawing surface shows behind the ink where the desktop does
// not composite.

#include "system/CaptureProcessVisibility.h"
#include "ui/PanelTheme.h"

#include <QImage>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>

namespace tulvo {
class Clock;
class DesktopCompositing;
class Localizer;
class MainQueue;
} // namespace tulvo
namespace tulvo::editor {
class AnnotationElementClipboard;
}
namespace tulvo::widgets {
class AnnotationTooltip;
}

namespace tulvo::livedrawingview {

struct LiveDrawingViewContext {
    // Null: keys stand for their texts and the canvases offer no context menu.
    const Localizer* texts = nullptr;
    widgets::AnnotationTooltip* tooltip = nullptr;
    // Asked each time a window shows: without a compositing manager a window is shaped to what it
    // draws instead of being translucent. Null counts as composited.
    DesktopCompositing* compositing = nullptr;
    // The look of the toolbars.
    std::function<PanelTheme()> theme;
    // The sharing type of the toolbars, asked each time one shows; none when not given.
    std::function<CaptureSharingType()> sharingType;
    // Runs the timers of the canvases (and of the layers beside them).
    std::shared_ptr<MainQueue> mainQueue;
    std::shared_ptr<const Clock> clock;
    // The element clipboard the canvases share with the annotation editor.
    editor::AnnotationElementClipboard* elementClipboard = nullptr;
    // A picture of the desktop inside a global frame as it shows now; none when it cannot be had.
    // Without a compositing manager a drawing surface shows it behind the ink.
    std::function<std::optional<QImage>(const QRect& frame)> grabScreen;

    bool composites() const;
    PanelTheme currentTheme() const { return theme ? theme() : PanelTheme(); }
    CaptureSharingType currentSharingType() const
    {
        return sharingType ? sharingType() : CaptureSharingType::none;
    }
};

} // namespace tulvo::livedrawingview
