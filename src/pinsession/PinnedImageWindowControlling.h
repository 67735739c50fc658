#pragma once

// The pin window controller as the pin manager sees it: one per open pin, owning the pin's window,
// its session state, its chrome and its monitors. The window layer implements it and the factory
// that makes it; tests use fakes.

#include "pinsession/PinnedStickerSnapshot.h"

#include <QRectF>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

struct AnnotationResult;
class PinWindowHandle;
class PinnedImageSessionController;

// An entry the pin's owner adds to a pin's context menu.
struct PinnedStickerExtraMenuItem {
    QString title;
    std::function<void()> action;
};

// What a window controller reports to the manager that made it. Each callback holds the manager
// weakly and does nothing once it is gone.
struct PinnedImageWindowCallbacks {
    // The window is about to close.
    std::function<void()> onClose;
    // The context menu's "hide all" entry.
    std::function<void()> onHideAllRequested;
    // The pin's shortcut that hides or shows every pin.
    std::function<void()> onToggleAllVisibilityRequested;
    // Before and after the pin shows a modal dialog (a save dialog, an alert).
    std::function<void()> onWillPresentModal;
    std::function<void()> onDidDismissModal;
    // The owner's extra context-menu entries for this pin.
    std::function<std::vector<PinnedStickerExtraMenuItem>()> contextMenuExtras;
};

class PinnedImageWindowControlling {
public:
    virtual ~PinnedImageWindowControlling() = default;

    // The pin's window; null once it is gone.
    virtual std::shared_ptr<PinWindowHandle> window() const = 0;
    // What the pin shows. A still picture's payload may hold only its encoded bytes (`data`): the
    // pin's window keeps the decoded image, and not always.
    virtual const PinnedContentPayload& payload() const = 0;
    virtual PinnedImageSessionController& sessionController() const = 0;

    // Shows the window: made key and brought to the front when `allowsInitialKey`, otherwise brought
    // to the front behind the key-focus gate. Resolves the session's animation host, tells a video
    // that it is visible and installs the key, pinch, Ctrl-scroll and Ctrl-reveal monitors.
    virtual void show(bool allowsInitialKey) = 0;
    // Hides the chrome panels around the window at once.
    virtual void hideChrome() = 0;
    // Tells the pin's video, if any, whether its window is on screen.
    virtual void setVideoWindowVisible(bool visible) = 0;

    // In-place annotation.
    virtual bool isEditing() const = 0;
    virtual void setEditAnnotateOrigin(bool origin) = 0;
    virtual void setEditOnResult(std::function<void(const AnnotationResult&)> onResult) = 0;
    virtual void beginEditing() = 0;
    // Whether the annotation editor is in translate mode; none while no editor is open.
    virtual std::optional<bool> editorTranslateMode() const = 0;
    virtual void toggleEditorTranslate() = 0;
};

// The snapshot of a pin under `id`, or none when its window is gone.
std::optional<PinnedStickerSnapshot> snapshotOf(const PinnedImageWindowControlling& controller,
                                                const QUuid& id);

class PinnedImageWindowControllerMaking {
public:
    virtual ~PinnedImageWindowControllerMaking() = default;

    // Builds a pin's window and content for `payload` without showing it. `sourceWindowFrame` is the
    // frame of the window the request came from (it picks the screen when the pointer is on none);
    // `preferredFrame` the frame to open at.
    virtual std::unique_ptr<PinnedImageWindowControlling>
    makeController(const PinnedContentPayload& payload, std::optional<QRectF> sourceWindowFrame,
                   std::optional<QRectF> preferredFrame, PinnedImageWindowCallbacks callbacks) = 0;
};

} // namespace tulvo
