#pragma once

// The overlay of one presented display: a frameless window above other windows covering the whole
// display, holding (bottom to top) the backdrop, the spotlight, the pointer effects and the live
// canvas, each filling the window. It is shown when made and lets every click through (an empty
// input shape) until drawing is switched on.
//
// With a compositing manager the window is translucent and the live screen shows through wherever
// nothing is drawn. Without one, transparent pixels would show as black: while clicks pass through,
// the window is shaped to what its layers draw (recomputed after each repaint, at most once an
// animation frame), so everything else is the live screen; a backdrop or a visible spotlight wash
// covers the display and needs no shape. While drawing, the window must take every click, so it
// cannot be shaped: it shows a picture of the display taken when drawing was switched on behind the
// ink, until clicks pass through again.
//
// Frames are Qt's global rectangles (logical pixels, y down). Main thread only.

#include "presentation/PresentationPlatform.h"
#include "presentationview/PresentationViewContext.h"

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QTimer>

#include <memory>

namespace tulvo::liveoverlayview {
class KeyableOverlayPanel;
class LiveAnnotationCanvasView;
class LiveBackdropView;
class LiveSpotlightView;
} // namespace tulvo::liveoverlayview
namespace tulvo {
class RecordingEffectsView;
}

namespace tulvo::presentationview {

class PresentationSurfaceWindow final : public PresentationSurface {
public:
    // `keys`, when given, takes the keys typed into the surface and outlives it.
    PresentationSurfaceWindow(const PresentationViewContext& context, const PresentationScreen& screen,
                              PresentationKeyTaking* keys = nullptr);
    ~PresentationSurfaceWindow() override;

    PresentationDisplayID displayID() const override { return m_displayID; }
    QRect frame() const override;
    void setFrame(const QRect& frame) override;
    LiveAnnotationCanvas& canvas() override;
    void setIgnoresMouseEvents(bool ignores) override;
    void setAllowsKey(bool allows) override;
    bool isKeyWindow() const override;
    void resignKeyWithoutHiding() override;
    void setDrawingCursor(bool drawing) override;
    std::optional<std::uint32_t> windowID() const override;
    PresentationEffectsLayer& effects() override;
    PresentationSpotlightLayer& spotlight() override;
    void applyBackdrop(LiveAnnotationBackdrop backdrop) override;
    void close() override;

    // The window and its layers while it exists (tests and the effects look at them).
    liveoverlayview::KeyableOverlayPanel* panel() const { return m_panel; }
    liveoverlayview::LiveAnnotationCanvasView* canvasView() const { return m_canvasView; }
    RecordingEffectsView* effectsView() const { return m_effectsView; }
    liveoverlayview::LiveSpotlightView* spotlightView() const { return m_spotlightView; }
    liveoverlayview::LiveBackdropView* backdropView() const { return m_backdropView; }
    bool ignoresMouseEvents() const { return m_ignoresMouse; }

    // The shape the window has now; empty when it is not shaped.
    QRegion shape() const;
    // Recomputes the shape at once (it is otherwise recomputed on the next animation frame).
    void refreshShape();
    // The area the layers draw on, in window coordinates.
    QRegion paintedRegion() const;

private:
    class Effects;
    class Spotlight;
    class Container;
    void scheduleShape();

    PresentationViewContext m_context;
    PresentationDisplayID m_displayID;
    QPointer<liveoverlayview::KeyableOverlayPanel> m_panel;
    Container* m_container = nullptr;
    liveoverlayview::LiveBackdropView* m_backdropView = nullptr;
    liveoverlayview::LiveSpotlightView* m_spotlightView = nullptr;
    RecordingEffectsView* m_effectsView = nullptr;
    liveoverlayview::LiveAnnotationCanvasView* m_canvasView = nullptr;
    std::unique_ptr<Effects> m_effects;
    std::unique_ptr<Spotlight> m_spotlight;
    bool m_ignoresMouse = true;
    QTimer m_shapeTimer;
};

} // namespace tulvo::presentationview
