#pragma once

// The camera bubble: a small frameless window that shows the live camera picture, cut to a circle or a
// rounded rectangle, over the region being recorded, so that the recording captures it with the
// screen. The controller opens the camera, hands its frames to the renderer, places the bubble's
// window inside the region, keeps the capture configured for the options and the stage, and turns
// the gestures of the bubble into options, settings and preferences.
//
// One controller serves the whole program (the application makes it and hands it to the armed bar,
// the selection overlay and the recording session). It shows one bubble in one of two stages:
// `arming`, a live preview above the selection overlay while the user picks the region, and
// `recording`. The session takes the running armed preview over (takeArmedPreview()) and moves it to
// the recording stage without closing the camera.
//
// Coordinates: every rectangle and point of this interface is in global screen points with the origin
// at the bottom left of the primary screen and y growing upwards, as the layout arithmetic of
// RecordingCameraLayout uses them. The window implementation (RecordingCameraBubbleWindow) converts to
// Qt's y-down coordinates once, in its own code; so does the desktop (menu, pointer, screens).
//
// Main thread only. Camera frames arrive on the renderer's worker and reach the bubble on the main
// thread through the main queue, bound to the controller's lifetime.

#include "core/Lifetime.h"
#include "recordingsession/RecordingCameraStage.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tulvo {

class CameraSource;
class Localizer;
class MainQueue;
class RecordingCameraRenderer;
class ScreenshotDiagnostics;
class SettingsService;
struct RecordingCameraAction;
struct RecordingCameraMenuNode;
struct RecordingCameraOptions;
enum class RecordingCameraCorner;

// Stacking levels of the bubble: above the selection overlay while arming, at the main-menu level while
// recording, and at most the pop-up menu level while its menu is up. The window keeps the number for
// the program's stacking; on X11 it stays on top and is raised whenever it is ordered front.
inline constexpr int kRecordingCameraArmingLevel = 103;
inline constexpr int kRecordingCameraRecordingLevel = 24;
inline constexpr int kRecordingCameraMenuLevel = 101;

// The bubble's window and its content view. Frameless, never focused, always on top, and included in
// the recording. Geometry in y-up global points.
class RecordingCameraBubbleWindow {
public:
    // What the pointer does over the picture, reported raw; the controller decides what it means.
    struct Gestures {
        std::function<void()> onDragBegan;
        // Pointer movement since the button went down, y up.
        std::function<void(QSizeF)> onDrag;
        std::function<void()> onDragEnded;
        // Pointer movement since the previous event while Alt-dragging, y up.
        std::function<void(QSizeF)> onPan;
        // Size change in points from the wheel.
        std::function<void(double)> onScrollSize;
        // Zoom change from the wheel with Alt.
        std::function<void(double)> onScrollZoom;
        std::function<bool()> canPan;
        // A pinch step: magnification, whether Alt is held, pointer in global y-up points. True: used.
        std::function<bool(double magnification, bool alt, QPointF pointer)> onMagnify;
        std::function<void()> onMenu;
        // The picture was laid out anew (its size may have changed).
        std::function<void()> onContentSizeChange;
    };

    virtual ~RecordingCameraBubbleWindow() = default;

    virtual void setGestures(Gestures gestures) = 0;
    // Shape, border, shadow and background; a new shape clears the picture until the next frame.
    virtual void apply(const RecordingCameraOptions& options) = 0;
    // The window's frame (picture + 10 points on each side), y up. Animated: a short move.
    virtual void setFrame(QRectF frame, bool animated) = 0;
    virtual QRectF frame() const = 0;
    virtual void setLevel(int level) = 0;
    virtual int level() const = 0;
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    virtual bool isVisible() const = 0;
    // Shows a camera frame and hides the person placeholder.
    virtual void showFrame(const QImage& frame) = 0;
    // Pause glyph and dimmed picture (opacity 0.55), without animation.
    virtual void setPaused(bool paused) = 0;
    // The size of the picture (the frame without its shadow margin), in points.
    virtual QSizeF pictureSize() const = 0;
    // Device pixels per point of the screen the window is on.
    virtual double backingScale() const = 0;
    // The X11 window id, for the recording's included windows; none before the window exists.
    virtual std::optional<std::uint32_t> windowID() const = 0;
    // Whether no other window of the program lies above the bubble at `point` (y up).
    virtual bool isFrontmostAt(QPointF point) const = 0;
};

// The desktop services the controller needs besides the bubble: making bubble windows, the camera
// menu, the pointer, the screens and the beep.
class RecordingCameraDesktop {
public:
    virtual ~RecordingCameraDesktop() = default;

    virtual std::unique_ptr<RecordingCameraBubbleWindow>
    makeBubbleWindow(const RecordingCameraOptions& options) = 0;
    // Height in points of the menu for these nodes, to place it above or below a rectangle.
    virtual double menuHeight(const std::vector<RecordingCameraMenuNode>& nodes) = 0;
    // Shows the menu with its top-left corner at `topLeft` (y up) and returns once it closes: the
    // action chosen, none when nothing was chosen.
    virtual std::optional<RecordingCameraAction> popUpMenu(const std::vector<RecordingCameraMenuNode>& nodes,
                                                           QPointF topLeft) = 0;
    virtual QPointF pointerLocation() const = 0;
    // Each screen's frame and its visible frame (without panels), y up, in the desktop's order.
    virtual std::vector<std::pair<QRectF, QRectF>> screens() const = 0;
    virtual void beep() = 0;
};

class RecordingCameraController {
public:
    struct Deps {
        SettingsService& settings;
        CameraSource& camera;
        RecordingCameraDesktop& desktop;
        const Localizer& localizer;
        ScreenshotDiagnostics& diagnostics;
        std::shared_ptr<MainQueue> mainQueue;
        // Makes the frame renderer for one opening of the camera.
        std::function<std::unique_ptr<RecordingCameraRenderer>()> makeRenderer;
    };

    explicit RecordingCameraController(Deps deps);
    ~RecordingCameraController();
    RecordingCameraController(const RecordingCameraController&) = delete;
    RecordingCameraController& operator=(const RecordingCameraController&) = delete;

    // Called when the bubble appeared or disappeared during a reconfiguration, and when the capture
    // failed.
    std::function<void()> onEnabledChange;
    // Called when overlayWindowID() changed during a reconfiguration, and when the capture failed.
    std::function<void()> onOverlayWindowsChanged;

    // --- Data, reconfiguration, window and capture (RecordingCameraController.cpp)

    // The bubble window's id while it shows.
    std::optional<std::uint32_t> overlayWindowID() const;
    // Result of the last usability test.
    bool isAvailable() const;
    const RecordingCameraOptions& options() const;
    RecordingCameraStage stage() const;
    QRectF regionRect() const;
    bool isPaused() const;

    // Reconfigures with the current stage; logs when the camera is on but cannot be used.
    void prepare(QRectF region, const RecordingCameraOptions& options);
    // The one entry that applies region, options and stage.
    void reconfigure(QRectF region, const RecordingCameraOptions& options, RecordingCameraStage stage);
    void hideBubble();
    void close() { hideBubble(); }
    void setTemporarilyHidden(bool hidden);
    void bringToFront();
    bool isShowing() const;
    std::optional<QRectF> bubbleFrame() const;

    // Whether a camera can be used: a device exists (the options' or the default one) and a picture of
    // at least 72 points fits the region.
    bool isUsable(QRectF region, const RecordingCameraOptions& options) const;
    // Whether the camera may be used: a camera device exists. The answer comes on a later turn of the
    // main loop, and only while the camera setting is still on: an answer that finds the setting
    // turned off meanwhile is dropped, so it never brings a preview back.
    void prepareCamera(std::function<void(bool ready)> answer);
    // (id, name) of every camera, in the desktop's order.
    std::vector<std::pair<QString, QString>> availableCameras() const;

    // --- Armed preview (RecordingCameraController.cpp)

    // Whether the bubble is the armed preview (not yet taken by a recording).
    bool hasArmedPreview() const;
    void showArmedPreview(QRectF region, const RecordingCameraOptions& options);
    void updateArmedPreview(QRectF region);
    void suspendArmedPreview();
    void resumeArmedPreview(QRectF region);
    void handOffArmedPreview();
    void endArmedPreview(bool force);
    // The recording takes the preview over: true when a preview was running (its camera stays open);
    // later endArmedPreview() calls leave the bubble alone.
    bool takeArmedPreview();

    // --- User-facing operations (RecordingCameraInteractions.cpp)

    void toggle();
    void setEnabled(bool enabled);
    void setPaused(bool paused);
    void adjustSize(double delta);
    void adjustZoom(double delta);
    // Pointer movement since the previous pan event, y up.
    void panBy(QSizeF delta);
    void moveToCorner(RecordingCameraCorner corner);
    void follow(QRectF regionRect);
    // At the pointer without a rectangle; else below (or above) the rectangle.
    void presentMenu(std::optional<QRectF> near = std::nullopt);
    // True while the camera menu is up.
    bool isMenuOpen() const;

private:
    struct State;

    // Reconfiguration steps (RecordingCameraController.cpp).
    void showBubble();
    void applyGeometry();
    void applyRendererParameters();
    void applyQuality();
    void startCapture();
    void captureFailed();

    // Gesture steps (RecordingCameraInteractions.cpp).
    void dragBegan();
    void dragBubble(QSizeF delta);
    void dragEnded();
    bool canPan() const;
    bool handleMagnify(double magnification, bool alt, QPointF pointer);
    void handleMenu(const RecordingCameraAction& action);
    void writeEnabled(bool on);

    std::shared_ptr<State> m_state;
    Lifetime m_lifetime;
};

} // namespace tulvo
