#pragma once

// What the windows of presentation mode share, made once by the application: the texts, the one
// tooltip bubble of the toolbars, the look, whether the desktop composites, the sharing type chrome
// windows take when shown, and the screen reading the magnifier uses.

#include "settings/CaptureProcessVisibility.h"
#include "ui/PanelTheme.h"

#include <functional>
#include <memory>

namespace tulvo {
class DesktopCompositing;
class Localizer;
class MainQueue;
class ScreenFrameSource;
} // namespace tulvo
namespace tulvo::editorview {
class AnnotationTooltip;
}

namespace tulvo::presentationview {

struct PresentationViewContext {
    const Localizer* texts = nullptr;
    editorview::AnnotationTooltip* tooltip = nullptr;
    // Asked each time a window shows: without a compositing manager a window is shaped to what it
    // draws instead of being translucent. Null counts as composited.
    DesktopCompositing* compositing = nullptr;
    // The look of the toolbar and the accent of the frame indicator.
    std::function<PanelTheme()> theme;
    // The sharing type of the toolbar and frame indicators, asked at every show.
    std::function<CaptureSharingType()> sharingType;
    // Where the magnifier reads the display; null leaves the lens empty.
    ScreenFrameSource* frames = nullptr;
    // Brings the magnifier's frames from the reading thread to the main thread.
    std::shared_ptr<MainQueue> mainQueue;

    bool composites() const;
    PanelTheme currentTheme() const { return theme ? theme() : PanelTheme(); }
    CaptureSharingType currentSharingType() const
    {
        return sharingType ? sharingType() : CaptureSharingType::none;
    }
};

} // namespace tulvo::presentationview
