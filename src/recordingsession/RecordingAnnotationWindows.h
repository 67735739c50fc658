#pragma once

// The windows of live drawing during a recording, as interfaces: the drawing controller works only
// through these, so tests drive it with in-memory doubles, and the window area implements them with
// Qt widgets on X11.
//
// Coordinates are global logical pixels as Qt and RecordingTarget give them (origin at the top-left
// corner of the desktop, y down); the toolbar's placement rule is written in them too
// (RecordingAnnotationToolbarPlacement.h), so there is no y-up geometry on this side. Main thread only.

#include "annotation/RGBAColor.h"
#include "liveoverlay/LiveAnnotationTool.h"

#include <QRect>
#include <QSize>
#include <Qt>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class LiveAnnotationCanvas;
class LiveAnnotationToolbarModel;

// Whoever takes the keys typed into the overlay while it holds the keyboard.
class RecordingAnnotationKeyTaking {
public:
    virtual ~RecordingAnnotationKeyTaking() = default;

    // A Qt key with its modifiers; true when it was handled, so the overlay swallows it.
    virtual bool handleOwnKey(int key, Qt::KeyboardModifiers modifiers) = 0;

protected:
    RecordingAnnotationKeyTaking() = default;
    RecordingAnnotationKeyTaking(const RecordingAnnotationKeyTaking&) = default;
    RecordingAnnotationKeyTaking& operator=(const RecordingAnnotationKeyTaking&) = default;
};

// The transparent window over the recorded region that holds the live canvas. The recording
// includes it (its window id goes to the engine), so the ink is part of the movie. It is shown when
// made and lets every click through until told otherwise.
class RecordingAnnotationOverlay {
public:
    virtual ~RecordingAnnotationOverlay() = default;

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
    // Gives the keyboard back without hiding the window.
    virtual void resignKeyWithoutHiding() = 0;
    // The X window's id; none while it has none.
    virtual std::optional<std::uint32_t> windowID() const = 0;
    // Hides the window and drops its content; it is not used again.
    virtual void close() = 0;

protected:
    RecordingAnnotationOverlay() = default;
    RecordingAnnotationOverlay(const RecordingAnnotationOverlay&) = default;
    RecordingAnnotationOverlay& operator=(const RecordingAnnotationOverlay&) = default;
};

// What the drawing toolbar's buttons do.
struct RecordingAnnotationToolbarActions {
    std::function<void(LiveAnnotationTool)> selectTool;
    std::function<void(const annotation::RGBAColor&)> selectColor;
    std::function<void()> undo;
    // Clears all ink (a double click on the eraser).
    std::function<void()> clear;
    std::function<void()> cycleBackdrop;
};

// The small floating bar of tools, colours, undo and backdrop shown while drawing. It never takes
// the focus and stays out of the recording (outside the recorded area where it can be).
class RecordingAnnotationToolbarWindow {
public:
    virtual ~RecordingAnnotationToolbarWindow() = default;

    // Builds the bar over `model` (which outlives the window), places it next to `near` and shows
    // it. Called once per toolbar.
    virtual void show(LiveAnnotationToolbarModel& model, RecordingAnnotationToolbarActions actions,
                      const QRect& near) = 0;
    // Keeps the size, moves to the placement next to a new anchor; nothing before show().
    virtual void reposition(const QRect& near) = 0;
    // Shows (without taking the focus) or hides the panel; nothing before show().
    virtual void setVisible(bool visible) = 0;
    // Whether the panel exists (between show() and close()).
    virtual bool hasPanel() const = 0;
    // Hides the panel and drops it.
    virtual void close() = 0;

protected:
    RecordingAnnotationToolbarWindow() = default;
    RecordingAnnotationToolbarWindow(const RecordingAnnotationToolbarWindow&) = default;
    RecordingAnnotationToolbarWindow& operator=(const RecordingAnnotationToolbarWindow&) = default;
};

// Makes the windows of live drawing and answers what the controller asks of the desktop.
class RecordingAnnotationWindowFactory {
public:
    virtual ~RecordingAnnotationWindowFactory() = default;

    // The overlay over `region`; `keys` takes the keys typed into it and outlives it.
    virtual std::unique_ptr<RecordingAnnotationOverlay> makeOverlay(const QRect& region,
                                                                    RecordingAnnotationKeyTaking& keys) = 0;
    virtual std::unique_ptr<RecordingAnnotationToolbarWindow> makeToolbar() = 0;
    // Whether a live context menu is open now.
    virtual bool isLiveMenuTracking() const = 0;
    // The modifiers held down now.
    virtual Qt::KeyboardModifiers keyboardModifiers() const = 0;

protected:
    RecordingAnnotationWindowFactory() = default;
    RecordingAnnotationWindowFactory(const RecordingAnnotationWindowFactory&) = default;
    RecordingAnnotationWindowFactory& operator=(const RecordingAnnotationWindowFactory&) = default;
};

} // namespace tulvo
