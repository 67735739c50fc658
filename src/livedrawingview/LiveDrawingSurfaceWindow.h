#pragma once

// The window a live canvas draws in: frameless, above other windows, lying over a frame of the
// desktop (a presented display, a recorded region), holding the live canvas on top of whatever
// layers its owner puts beneath it, each filling the window. It is shown when made and lets every
// click through (an empty input shape) until drawing is switched on. The keys typed into it go to
// its key taker first, and one it takes goes no further.
//
// With a compositing manager the window is translucent and the live screen shows through wherever
// nothing is drawn. Without one, transparent pixels would show as black: while clicks pass through,
// the window is shaped to what its layers draw (recomputed after each repaint, at most once an
// animation frame), so everything else is the live screen; layers that cover the window
// (`coversWindow`) need no shape. While drawing, the window must take every click, so it cannot be
// shaped: it shows a picture of its frame taken when drawing was switched on behind the ink, until
// clicks pass through again.
//
// Frames are Qt's global rectangles (logical pixels, y down). Main thread only.

#include "livedrawing/LiveDrawingSurface.h"
#include "livedrawingview/LiveDrawingViewContext.h"
#include "liveoverlayview/KeyableOverlayPanel.h"

#include <QPointer>
#include <QRegion>
#include <QString>
#include <QTimer>


class QWidget;

namespace tulvo::liveoverlayview {
class LiveAnnotationCanvasView;
}

namespace tulvo::livedrawingview {

// What the owner of the layers beneath the canvas tells the window.
class LiveDrawingLayerCoverage {
public:
    virtual ~LiveDrawingLayerCoverage() = default;
    // Whether the layers cover the whole window now.
    virtual bool coversWindow() const = 0;

protected:
    LiveDrawingLayerCoverage() = default;
    LiveDrawingLayerCoverage(const LiveDrawingLayerCoverage&) = default;
    LiveDrawingLayerCoverage& operator=(const LiveDrawingLayerCoverage&) = default;
};

class LiveDrawingSurfaceWindow final : public LiveDrawingSurface {
public:
    // `titleKey` names the window for the desktop; `keys`, when given, takes the keys typed into it
    // and outlives it.
    LiveDrawingSurfaceWindow(const LiveDrawingViewContext& context, const QRect& frame,
                             const QString& titleKey, LiveDrawingKeyTaking* keys);
    ~LiveDrawingSurfaceWindow() override;
    LiveDrawingSurfaceWindow(const LiveDrawingSurfaceWindow&) = delete;
    LiveDrawingSurfaceWindow& operator=(const LiveDrawingSurfaceWindow&) = delete;

    LiveAnnotationCanvas& canvas() override;
    QRect frame() const override;
    void setFrame(const QRect& frame) override;
    void setIgnoresMouseEvents(bool ignores) override;
    void setDrawingCursor(bool drawing) override;
    bool isKeyWindow() const override;
    void resignKeyWithoutHiding() override;
    std::optional<std::uint32_t> windowID() const override;
    void close() override;

    // Whether the window may take the keyboard focus (it may until told otherwise).
    void setAllowsKey(bool allows);

    // Puts `layer` beneath the canvas, above the layers added before it; the window owns it.
    void addLayer(QWidget* layer);
    // Asked whether the layers beneath the canvas cover the whole window now (an opaque backdrop), so
    // it needs no shape; none: they never do. Outlives the window, or is taken away first.
    void setCoverage(const LiveDrawingLayerCoverage* coverage) { m_coverage = coverage; }

    // The window and its canvas while they exist (tests and the owner's layers look at them).
    liveoverlayview::KeyableOverlayPanel* panel() const { return m_panel; }
    liveoverlayview::LiveAnnotationCanvasView* canvasView() const { return m_canvasView; }
    bool ignoresMouseEvents() const { return m_ignoresMouse; }

    // The shape the window has now; empty when it is not shaped.
    QRegion shape() const;
    // Recomputes the shape on the next animation frame, or at once.
    void scheduleShape();
    void refreshShape();
    // The area the layers and the canvas draw on, in window coordinates.
    QRegion paintedRegion() const;

private:
    class Container;

    LiveDrawingViewContext m_context;
    QPointer<liveoverlayview::KeyableOverlayPanel> m_panel;
    Container* m_container = nullptr;
    liveoverlayview::LiveAnnotationCanvasView* m_canvasView = nullptr;
    bool m_ignoresMouse = true;
    const LiveDrawingLayerCoverage* m_coverage = nullptr;
    QTimer m_shapeTimer;
};

} // namespace tulvo::livedrawingview
