#pragma once

// What a selection overlay needs of the rest of the program: its settings, the desktop's
// accessibility elements, the in-place editor, the clipboard, the beep, the toast and the pointer. The
// application makes one set per session and hands it to every overlay through the factory; tests
// hand in fakes.
//
// Main thread only.

#include "core/MainQueue.h"

#include <QPoint>
#include <QString>

#include <memory>

namespace tulvo {

class BackgroundExecutor;
class ElementDetecting;
class InPlaceAnnotationEditorFactory;
class Localizer;
class OverlayCommands;
class RecordingArming;
class SettingsService;

// The requests an overlay makes of the desktop outside its own window.
class OverlayDesktop {
public:
    virtual ~OverlayDesktop() = default;

    // The system beep (nothing to take, nothing to copy).
    virtual void beep() = 0;
    // Puts `text` on the clipboard as the program's own write, derived from a capture (so the
    // history records it once); whether the clipboard took it.
    virtual bool copyText(const QString& text) = 0;
    // A short note on screen, as after the program's other copies.
    virtual void showToast(const QString& text) = 0;
    // Moves the pointer to `global` (the desktop's logical pixels).
    virtual void warpPointer(QPoint global) = 0;
    // Where the pointer is now (the desktop's logical pixels).
    virtual QPoint pointerPosition() const = 0;

protected:
    OverlayDesktop() = default;
    OverlayDesktop(const OverlayDesktop&) = default;
    OverlayDesktop& operator=(const OverlayDesktop&) = default;
};

struct OverlayServices {
    std::shared_ptr<MainQueue> mainQueue = nullptr;
    // The loupe's zoom, the last region and the hint panel's switch (the overlay group), element
    // snapping and the drop shadow (screen capture's). Outlives every overlay; none: nothing is
    // remembered and snapping stays on.
    SettingsService* settings = nullptr;
    std::shared_ptr<OverlayDesktop> desktop = nullptr;
    // None where the desktop's accessibility service is missing: no element mode, no element snapping.
    std::shared_ptr<ElementDetecting> elements = nullptr;
    // Where window pictures are fetched and a region marked up in place is rendered, off the main
    // thread. Outlives every overlay.
    BackgroundExecutor* executor = nullptr;
    // Makes the editor a chosen region is marked up in, in place. Outlives every overlay; none: a
    // region taken in annotate mode is copied as it is at once.
    InPlaceAnnotationEditorFactory* editors = nullptr;
    // This program's process: its own windows are never offered as capture targets.
    qint64 ownPid = 0;
    // The application's texts (the hint panel, the notices). Outlives every overlay; none: no hint
    // panel.
    const Localizer* texts = nullptr;
    // The commands of the overlay's keys and the hint panel's mode chips. Outlives every overlay;
    // none: no mode key switches and the panel shows no chip.
    OverlayCommands* commands = nullptr;
    // Arms a region picked in record mode: the options' model, the armed bar and the previews.
    // Outlives every overlay; none: record mode only reports a cancel.
    RecordingArming* recording = nullptr;
};

} // namespace tulvo
