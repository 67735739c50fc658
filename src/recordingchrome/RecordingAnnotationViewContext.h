#pragma once

// What the windows of live drawing during a recording share, made once by the application: the
// texts, the one tooltip bubble of the toolbars, the look, whether the desktop composites, the
// toolbar's sharing type, the canvas's timers, clock and element clipboard, and the screen picture the
// overlay shows behind the ink where the desktop does not composite.

#include "ui/CaptureChromeWindow.h"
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

namespace tulvo::recordingchrome {

struct RecordingAnnotationViewContext {
    // Null: keys stand for their texts and the canvas offers no context menu.
    const Localizer* texts = nullptr;
    widgets::AnnotationTooltip* tooltip = nullptr;
    // Asked when a window shows; null counts as composited.
    DesktopCompositing* compositing = nullptr;
    std::function<PanelTheme()> theme;
    // The sharing type the toolbar takes, asked each time a toolbar is shown; none when not given.
    std::function<CaptureSharingType()> sharingType;
    std::shared_ptr<MainQueue> mainQueue;
    std::shared_ptr<const Clock> clock;
    editor::AnnotationElementClipboard* elementClipboard = nullptr;
    // A picture of the desktop inside a global frame as it shows now; none when it cannot be had.
    std::function<std::optional<QImage>(const QRect& frame)> grabScreen;

    bool composites() const;
    PanelTheme currentTheme() const { return theme ? theme() : PanelTheme(); }
    CaptureSharingType currentSharingType() const
    {
        return sharingType ? sharingType() : CaptureSharingType::none;
    }
};

} // namespace tulvo::recordingchrome
