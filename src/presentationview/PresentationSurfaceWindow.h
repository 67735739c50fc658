#pragma once

// The overlay of one presented display: the live drawing host's window (LiveDrawingSurfaceWindow)
// covering the whole display, holding (bottom to top) the backdrop, the spotlight, the pointer
// effects and the live canvas, each filling the window. It is shown when made and lets every click
// through until drawing is switched on.
//
// Without a compositing manager the window is shaped to what its layers draw while clicks pass
// through; a backdrop or a visible spotlight wash covers the display and needs no shape.
//
// Frames are Qt's global rectangles (logical pixels, y down). Main thread only.

#include "livedrawingview/LiveDrawingSurfaceWindow.h"
#include "presentation/PresentationPlatform.h"
#include "presentationview/PresentationViewContext.h"

#include <QRegion>

#include <memory>

namespace tulvo::liveoverlayview {
class KeyableOverlayPanel;
class LiveAnnotationCanvasView;
class LiveBackdropView;
class LiveSpotlightView;
} // namespace tulvo::liveoverlayview
namespace tulvo {
class LiveSpotlightLayer;
class RecordingEffectsLayer;
class RecordingEffectsView;
}

namespace tulvo::presentationview {

class PresentationSurfaceWindow final : public PresentationSurface,
                                        private livedrawingview::LiveDrawingLayerCoverage {
public:
    // `keys`, when given, takes the keys typed into the surface and outlives it.
    PresentationSurfaceWindow(const PresentationViewContext& context, const PresentationScreen& screen,
                              LiveDrawingKeyTaking* keys = nullptr);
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
    liveoverlayview::KeyableOverlayPanel* panel() const { return m_window.panel(); }
    liveoverlayview::LiveAnnotationCanvasView* canvasView() const { return m_window.canvasView(); }
    RecordingEffectsView* effectsView() const { return m_effectsView; }
    liveoverlayview::LiveSpotlightView* spotlightView() const { return m_spotlightView; }
    liveoverlayview::LiveBackdropView* backdropView() const { return m_backdropView; }
    bool ignoresMouseEvents() const { return m_window.ignoresMouseEvents(); }

    // The shape the window has now; empty when it is not shaped.
    QRegion shape() const { return m_window.shape(); }
    // Recomputes the shape at once (it is otherwise recomputed on the next animation frame).
    void refreshShape() { m_window.refreshShape(); }
    // The area the layers draw on, in window coordinates.
    QRegion paintedRegion() const { return m_window.paintedRegion(); }

private:
    // A backdrop or the spotlight's wash covers the display.
    bool coversWindow() const override;


    PresentationDisplayID m_displayID;
    livedrawingview::LiveDrawingSurfaceWindow m_window;
    liveoverlayview::LiveBackdropView* m_backdropView = nullptr;
    liveoverlayview::LiveSpotlightView* m_spotlightView = nullptr;
    RecordingEffectsView* m_effectsView = nullptr;
    std::unique_ptr<RecordingEffectsLayer> m_effects;
    std::unique_ptr<LiveSpotlightLayer> m_spotlight;
};

} // namespace tulvo::presentationview
