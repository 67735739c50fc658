#pragma once

// The window one pin lives in, as its session state and the pin manager drive it. The pin window of
// the window layer implements it over its frameless top-level; tests use an in-memory fake.
//
// Coordinates are Qt's global logical coordinates (y grows downward). Everything runs on the GUI
// thread. Holders other than the pin's window controller keep it as a std::weak_ptr and do nothing
// once it is gone.

#include "pin/PinnedImagePlacement.h"
#include "pin/PinnedStickerAppearance.h"

#include <QPointF>
#include <QRectF>

#include <functional>
#include <optional>
#include <vector>

namespace tulvo {

// Window levels of pin panels: above ordinary windows, and at the normal level while a pin shows a
// modal dialog so that the dialog is not covered.
inline constexpr int pinnedStickerWindowLevel = 25;
inline constexpr int pinnedStickerLoweredWindowLevel = 0;

class PinWindowHandle {
public:
    virtual ~PinWindowHandle() = default;

    virtual QRectF frame() const = 0;
    // Moves and resizes the window. `immediate` sets the frame at once; `interactive` and
    // `discrete` animate it with an ease-out curve over the animation's duration. `completion`, when
    // given, is called once the frame has reached its target (at once for `immediate`), on the GUI
    // thread; a window that goes away before that drops it uncalled.
    virtual void setFrame(const QRectF& frame, PinnedStickerScaleAnimation animation,
                          std::function<void()> completion = {}) = 0;
    // Device pixels per logical pixel of the screen the window is on.
    virtual qreal backingScaleFactor() const = 0;
    // The full frame of the screen the window is on, if any.
    virtual std::optional<QRectF> currentScreenFrame() const = 0;
    // Every attached screen, in the desktop's screen order (the primary screen first); empty when
    // there is none.
    virtual std::vector<PinnedStickerScreenBounds> screens() const = 0;
    // The pointer's global position.
    virtual QPointF cursorPosition() const = 0;

    // Whether the window is on screen.
    virtual bool isVisible() const = 0;
    // Takes the window off screen without closing it.
    virtual void orderOut() = 0;
    // Brings the window on screen and to the front without activating it.
    virtual void orderFrontRegardless() = 0;
    virtual void setLevel(int level) = 0;
    virtual int level() const = 0;
    // Sets the key-focus gate: the window refuses keyboard focus until the user clicks it.
    virtual void suppressPassiveKeyRestoration() = 0;
    // Closes the window; its controller reports the close to whoever made it.
    virtual void close() = 0;
};

} // namespace tulvo
