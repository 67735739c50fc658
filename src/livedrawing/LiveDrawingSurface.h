#pragma once

// The window a live canvas draws in over the screen, as an interface: presentation mode's surfaces
// and the recording's drawing overlay are one of these, so their hosts work through it and tests
// drive them with in-memory doubles; the window area implements it with a Qt window on X11.
//
// Frames are Qt's global rectangles (logical pixels, y down). Main thread only.

#include <QRect>
#include <Qt>

#include <cstdint>
#include <optional>

namespace tulvo {

class LiveAnnotationCanvas;

// Whoever takes the keys typed into a drawing surface while it holds the keyboard.
class LiveDrawingKeyTaking {
public:
    virtual ~LiveDrawingKeyTaking() = default;

    // A Qt key with its modifiers; true when it was handled, so the surface swallows it.
    virtual bool handleOwnKey(int key, Qt::KeyboardModifiers modifiers) = 0;

protected:
    LiveDrawingKeyTaking() = default;
    LiveDrawingKeyTaking(const LiveDrawingKeyTaking&) = default;
    LiveDrawingKeyTaking& operator=(const LiveDrawingKeyTaking&) = default;
};

// A transparent window above the other windows that holds a live canvas. It is shown when made and
// lets every click through until told otherwise.
class LiveDrawingSurface {
public:
    virtual ~LiveDrawingSurface() = default;

    // The drawing model of the window's canvas (the canvas's size follows the window's).
    virtual LiveAnnotationCanvas& canvas() = 0;
    virtual QRect frame() const = 0;
    // Moves and resizes the window; the canvas and its ink go with it.
    virtual void setFrame(const QRect& frame) = 0;
    // True: every click goes through to the windows below; false: the window takes the mouse.
    virtual void setIgnoresMouseEvents(bool ignores) = 0;
    // The crosshair over the window while drawing, else the arrow.
    virtual void setDrawingCursor(bool drawing) = 0;
    // Whether the window holds the keyboard focus now (its keys then come through the key taker it
    // was made with, not the desktop-wide watcher).
    virtual bool isKeyWindow() const = 0;
    // Gives the keyboard back to the application below without hiding the window.
    virtual void resignKeyWithoutHiding() = 0;
    // The X window's id; none while it has none.
    virtual std::optional<std::uint32_t> windowID() const = 0;
    // Hides the window and drops its content; it is not used again.
    virtual void close() = 0;

    // Interactive: the window takes the clicks, the canvas draws and the crosshair shows. Else every
    // click goes through, a half-drawn element is committed (not lost) and the keyboard goes back
    // to the application below.
    void applyInteractivity(bool interactive);

protected:
    LiveDrawingSurface() = default;
    LiveDrawingSurface(const LiveDrawingSurface&) = default;
    LiveDrawingSurface& operator=(const LiveDrawingSurface&) = default;
};

} // namespace tulvo
