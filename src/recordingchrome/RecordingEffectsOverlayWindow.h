#pragma once

// The window of a recording's effects: a frameless, always-on-top top-level over the recorded
// region that never takes the focus and lets every click through (input-transparent), holding,
// back to front, the live-drawing backdrop, the dimmed spotlight and the effects layer (glow,
// rings, key pill). On X11 the recording is a grab of the screen, so the window is in the movie
// wherever it lies.
//
// Without a compositing manager a translucent window cannot blend with what lies below: the window
// is then shaped to what the effects draw now (the glow's disc, the rings, the pill), and covers
// the whole region only while a backdrop or the dim wash shows. The shape follows the effects at
// each change of their drawing, before it is painted, and the dim wash at most once per animation
// frame.
//
// Coordinates: the frame is global, y down (Qt's); the layers' points are local to the window.
// Main thread only.

#include "recordingsession/RecordingEffectsController.h"

#include <QRegion>
#include <QTimer>

#include <memory>

class QWidget;

namespace tulvo {

class Clock;
class DesktopCompositing;
class Localizer;
class MainQueue;
class LiveSpotlightLayer;
class RecordingEffectsLayer;
class RecordingEffectsView;

namespace liveoverlayview {
class LiveBackdropView;
class LiveSpotlightView;
} // namespace liveoverlayview

namespace recordingchrome {

class RecordingEffectsOverlayWindow final : public RecordingEffectsOverlay {
public:
    struct Context {
        // Run the effects layer's animations.
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<MainQueue> mainQueue;
        // Asked when the window is made; null counts as composited.
        DesktopCompositing* compositing = nullptr;
        // The window's title; null: the window has none.
        const Localizer* texts = nullptr;
    };

    // Made shown over `frame`.
    RecordingEffectsOverlayWindow(const Context& context, const QRect& frame, RecordingCameraStage stage);
    ~RecordingEffectsOverlayWindow() override;
    RecordingEffectsOverlayWindow(const RecordingEffectsOverlayWindow&) = delete;
    RecordingEffectsOverlayWindow& operator=(const RecordingEffectsOverlayWindow&) = delete;

    PresentationEffectsLayer& effects() override;
    PresentationSpotlightLayer& spotlight() override;
    void applyBackdrop(LiveAnnotationBackdrop backdrop) override;
    QRect frame() const override;
    void setFrame(const QRect& frame) override;
    void orderFront() override;
    void orderOut() override;
    std::optional<std::uint32_t> windowID() const override;

    // For tests and pictures.
    QWidget& window() const { return *m_panel; }
    RecordingEffectsView& effectsView() const { return *m_effectsView; }
    // The window's shape now; empty when it is not shaped (composited, or covering the region).
    QRegion shape() const;
    // The shape the window takes for what is drawn now, as refreshShape() sets it.
    QRegion drawnRegion() const;
    // Sets the shape at once instead of at the next frame.
    void refreshShape();

private:
    class Container;

    void scheduleShape();

    bool m_composites = true;
    QWidget* m_panel = nullptr;
    Container* m_container = nullptr;
    liveoverlayview::LiveBackdropView* m_backdropView = nullptr;
    liveoverlayview::LiveSpotlightView* m_spotlightView = nullptr;
    RecordingEffectsView* m_effectsView = nullptr;
    std::unique_ptr<RecordingEffectsLayer> m_effects;
    std::unique_ptr<LiveSpotlightLayer> m_spotlight;
    QTimer m_shapeTimer;
};

// Makes the effects windows.
class QtRecordingEffectsOverlays final : public RecordingEffectsOverlayFactory {
public:
    explicit QtRecordingEffectsOverlays(RecordingEffectsOverlayWindow::Context context);

    std::unique_ptr<RecordingEffectsOverlay> makeOverlay(const QRect& frame,
                                                         RecordingCameraStage stage) override;

private:
    RecordingEffectsOverlayWindow::Context m_context;
};

} // namespace recordingchrome
} // namespace tulvo
