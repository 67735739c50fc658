#pragma once

// What the windows of presentation mode share, made once by the application: the texts, the one
// tooltip bubble of the toolbars, the look, whether the desktop composites, the sharing type chrome
// windows take when shown, and the screen reading the magnifier uses.

#include "system/CaptureProcessVisibility.h"
#include "ui/PanelTheme.h"

#include <QImage>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>

namespace tulvo {
class DesktopCompositing;
class Clock;
class Localizer;
class MainQueue;
class ScreenFrameSource;
} // namespace tulvo
namespace tulvo::widgets {
class AnnotationTooltip;
}
namespace tulvo::editor {
class AnnotationElementClipboard;
}

namespace tulvo::presentationview {

struct PresentationViewContext {
    const Localizer* texts = nullptr;
    widgets::AnnotationTooltip* tooltip = nullptr;
    // Asked each time a window shows: without a compositing manager a window is shaped to what it
    // draws instead of being translucent. Null counts as composited.
    DesktopCompositing* compositing = nullptr;
    // The look of the toolbar and the accent of the frame indicator.
    std::function<PanelTheme()> theme;
    // The sharing type of the toolbar and frame indicators, asked at every show.
    std::function<CaptureSharingType()> sharingType;
    // Where the magnifier reads the display; null leaves the lens empty.
    ScreenFrameSource* frames = nullptr;
    // Brings the magnifier's frames from the reading thread to the main thread; runs the timers of
    // the canvases and effects.
    std::shared_ptr<MainQueue> mainQueue;
    std::shared_ptr<const Clock> clock;
    // The element clipboard the canvases share with the annotation editor.
    editor::AnnotationElementClipboard* elementClipboard = nullptr;
    // A picture of the display inside a global frame as the desktop shows it now; none when it
    // cannot be had. Without a compositing manager a drawing surface shows it behind the ink.
    std::function<std::optional<QImage>(const QRect& frame)> grabScreen;

    bool composites() const;
    PanelTheme currentTheme() const { return theme ? theme() : PanelTheme(); }
    CaptureSharingType currentSharingType() const
    {
        return sharingType ? sharingType() : CaptureSharingType::none;
    }
};

} // namespace tulvo::presentationview
