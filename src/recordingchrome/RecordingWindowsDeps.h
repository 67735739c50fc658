#pragma once

// What the windows of a screen recording need from the rest of the program. Made by the application
// and shared by every window QtRecordingWindowFactory makes. Main thread.

#include <QPointF>

#include <functional>
#include <memory>

namespace tulvo {

class AnnotationEditorServices;
class DesktopAppearance;
class DesktopCompositing;
class Localizer;
class MainQueue;
class SettingsService;

namespace widgets {
class PointerScreens;
}

struct RecordingWindowsDeps {
    // The texts (required); must outlive every window.
    const Localizer* texts = nullptr;
    // Whether the windows may be seen by other programs' captures (required); must outlive every window.
    const SettingsService* settings = nullptr;
    // The countdown's ticks (required).
    std::shared_ptr<MainQueue> mainQueue;
    // The pointer and the screens in the desktop's order, primary first (required).
    std::shared_ptr<widgets::PointerScreens> screens;
    // Whether the desktop looks dark, read when a window is made; none: light.
    const DesktopAppearance* appearance = nullptr;
    // Whether the desktop composites windows (see-through corners and a fading border); none: it does not.
    std::shared_ptr<DesktopCompositing> compositing;
    // The editors' shared parts, whose one tooltip bubble the bar's controls use; none: no tooltips.
    AnnotationEditorServices* editors = nullptr;
    // Puts the pointer at a global point (y down); Qt's cursor when empty.
    std::function<void(QPointF)> warpPointer;
};

} // namespace tulvo
