#pragma once

// The windows of live drawing during a recording, as interfaces (the overlay is the live drawing
// host's surface): the drawing controller works only through these, so tests drive it with
// in-memory doubles, and the window area implements them with Qt widgets on X11.
//
// Coordinates are global logical pixels as Qt and RecordingTarget give them (origin at the top-left
// corner of the desktop, y down); the toolbar's placement rule is written in them too
// (RecordingAnnotationToolbarPlacement.h), so there is no y-up geometry on this side. Main thread only.

#include "livedrawing/LiveDrawingControls.h"
#include "livedrawing/LiveDrawingSurface.h"

#include <QRect>
#include <QSize>
#include <Qt>

#include <memory>

namespace tulvo {

class LiveAnnotationToolbarModel;

// The small floating bar of tools, colours, undo and backdrop shown while drawing. It never takes
// the focus and stays out of the recording (outside the recorded area where it can be).
class RecordingAnnotationToolbarWindow {
public:
    virtual ~RecordingAnnotationToolbarWindow() = default;

    // Builds the bar over `model` (which outlives the window), places it next to `near` and shows
    // it. Called once per toolbar.
    virtual void show(LiveAnnotationToolbarModel& model, LiveDrawingToolbarActions actions,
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

    // The transparent overlay over `region` that holds the live canvas; `keys` takes the keys typed
    // into it and outlives it. The recording includes it (its window id goes to the engine), so the
    // ink is part of the movie.
    virtual std::unique_ptr<LiveDrawingSurface> makeOverlay(const QRect& region,
                                                            LiveDrawingKeyTaking& keys) = 0;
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
