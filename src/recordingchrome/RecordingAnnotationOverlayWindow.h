#pragma once

// The drawing overlay of a recording: a frameless window above other windows lying exactly over the
// recorded region, holding a live canvas that fills it. It is shown when made and lets every click
// through until drawing is switched on. It takes the keyboard only when clicked while drawing (to
// type text); the keys typed into it go to the key taker first, and one it takes goes no further.
//
// With a compositing manager the window is translucent and the live screen shows through wherever
// nothing is drawn. Without one, transparent pixels would show black: while clicks pass through,
// the window is shaped to the ink (recomputed after each repaint, at most once an animation frame);
// while drawing it must take every click, so it shows a picture of the region taken when drawing was
// switched on behind the ink, until clicks pass through again.
//
// Frames are Qt's global rectangles (logical pixels, y down). Main thread only.

#include "recordingchrome/RecordingAnnotationViewContext.h"
#include "recordingsession/RecordingAnnotationWindows.h"

#include <QPointer>
#include <QRegion>
#include <QTimer>

namespace tulvo::liveoverlayview {
class KeyableOverlayPanel;
class LiveAnnotationCanvasView;
} // namespace tulvo::liveoverlayview

namespace tulvo::recordingchrome {

class RecordingAnnotationOverlayWindow final : public RecordingAnnotationOverlay {
public:
    RecordingAnnotationOverlayWindow(const RecordingAnnotationViewContext& context, const QRect& region,
                                     RecordingAnnotationKeyTaking& keys);
    ~RecordingAnnotationOverlayWindow() override;

    LiveAnnotationCanvas& canvas() override;
    QRect frame() const override;
    void setFrame(const QRect& frame) override;
    void setIgnoresMouseEvents(bool ignores) override;
    void setDrawingCursor(bool drawing) override;
    bool isKeyWindow() const override;
    void resignKeyWithoutHiding() override;
    std::optional<std::uint32_t> windowID() const override;
    void close() override;

    // The window and its canvas while they exist (tests look at them).
    liveoverlayview::KeyableOverlayPanel* panel() const { return m_panel; }
    liveoverlayview::LiveAnnotationCanvasView* canvasView() const { return m_canvasView; }
    bool ignoresMouseEvents() const { return m_ignoresMouse; }
    // The shape the window has now; empty when it is not shaped.
    QRegion shape() const;
    // Recomputes the shape at once (it is otherwise recomputed on the next animation frame).
    void refreshShape();

private:
    class Container;
    void scheduleShape();

    RecordingAnnotationViewContext m_context;
    QPointer<liveoverlayview::KeyableOverlayPanel> m_panel;
    Container* m_container = nullptr;
    liveoverlayview::LiveAnnotationCanvasView* m_canvasView = nullptr;
    bool m_ignoresMouse = true;
    QTimer m_shapeTimer;
};

} // namespace tulvo::recordingchrome
