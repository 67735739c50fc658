#pragma once

// What one selection overlay knows and decides, without a window: the display it covers and its
// frozen picture, the windows that can be picked, the region being dragged out, the window under the
// pointer, the loupe and its zoom, a region summoned from the keyboard, and how a chosen region
// becomes the finished image. The window in front of it feeds it pointer, wheel and key input and
// paints what it reads here; tests drive it with made-up input.
//
// The state joins what happens across its concerns (a press takes the picked element, else the
// summoned region, else starts a drag); each concern keeps its own facts and rules: the drawn
// region (OverlayRegionSelection), the windows and the hovered one (OverlayWindowPicking), the
// loupe (OverlayLoupe), the keys (OverlayKeyboard, with ScreenshotOverlayKeys.cpp) and element
// mode (OverlayElementControl).
//
// Coordinates: "local" ones are the overlay's own, logical pixels from the display's top-left corner,
// y down; "global" ones (the rectangle reported with a finished image, the pointer of the desktop,
// the stored last region) are the desktop's logical pixels, y down.
// Main thread only.

#include "capture/PickableWindow.h"
#include "capture/ScreenshotOverlay.h"
#include "core/Lifetime.h"
#include "core/Subscription.h"
#include "screenshotoverlay/ColorTexts.h"
#include "screenshotoverlay/OverlayDelivery.h"
#include "screenshotoverlay/OverlayElementControl.h"
#include "screenshotoverlay/OverlayKeyboard.h"
#include "screenshotoverlay/OverlayLoupe.h"
#include "screenshotoverlay/OverlayRegionSelection.h"
#include "screenshotoverlay/OverlayServices.h"
#include "screenshotoverlay/OverlayWindowPicking.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <Qt>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class RecordArmingBar;
class RecordingArmedModel;

class ScreenshotOverlayState {
public:
    // Choosing a region; marking the chosen region up in place (input goes to the region and its
    // editor); or done: an outcome went out (or a text capture took the region) and every later
    // input is ignored.
    enum class Phase { drawing, annotating, finished };

    // Element mode and edge snapping, as OverlayElementControl keeps them.
    using ElementMode = OverlayElementControl::ElementMode;
    using EdgeSnap = OverlayElementControl::EdgeSnap;

    // `displayBounds`: the frames of every active display (logical pixels), against which windows as
    // large as a display are told apart. `controlHeldAtStart`: Ctrl was down when the overlay
    // opened, so element mode waits until it has been released once.
    ScreenshotOverlayState(CaptureScreen screen, std::optional<QImage> frozen, double scale,
                           ScreenshotOverlay::Mode mode, std::vector<QRectF> displayBounds,
                           OverlayServices services, bool controlHeldAtStart = false);
    ~ScreenshotOverlayState();

    ScreenshotOverlayState(const ScreenshotOverlayState&) = delete;
    ScreenshotOverlayState& operator=(const ScreenshotOverlayState&) = delete;

    void setCallbacks(ScreenshotOverlay::Callbacks callbacks);
    // Receives the overlay's log lines (what it could pick, what it could not do).
    void setLog(std::function<void(const QString& line)> log);
    // Element mode and edge snapping. The state makes its own over the desktop's elements when the
    // services have them; these replace them (not owned, each outlives the state or is set back to
    // null).
    void setElementMode(ElementMode* elementMode);
    void setEdgeSnap(EdgeSnap* edgeSnap);
    // The widget the in-place editor's canvas and toolbar go into (the overlay's view); without one,
    // a region taken in annotate mode is copied as it is.
    void setEditorParent(QWidget* parent);
    // Repaints the view; called when something drawn changes outside the view's own input handlers
    // (an element answer arrives, the editor's region changes).
    void setRepaint(std::function<void()> repaint);
    // Takes the view off the screen and lets go of what its window holds; called once the region
    // marked up in place is taken, before its picture is rendered (the outcome follows).
    void setReleaseWindow(std::function<void()> releaseWindow);
    // Brings the hint panel up to date; called once per turn of the main loop however often the
    // overlay asks (mode switched, panel shown or hidden).
    void setHintRefresh(std::function<void()> refresh);

    const CaptureScreen& screen() const { return m_screen; }
    double scale() const { return m_scale; }
    ScreenshotOverlay::Mode mode() const { return m_mode; }
    Phase phase() const { return m_phase; }
    // Switches to `mode` while choosing a region (the mode commands).
    void switchMode(ScreenshotOverlay::Mode mode);
    // Where the chosen region goes; none before a region was chosen.
    const OverlayDelivery* delivery() const { return m_delivery.get(); }
    // The overlay's own rectangle: the display's size at the origin.
    QRectF bounds() const;

    bool hasFrozen() const { return m_frozen.has_value(); }
    // The frozen picture in device pixels; null without one.
    QImage frozen() const { return m_frozen.value_or(QImage()); }
    // Keeps the first picture only; a pick that waited for it completes now. Whether it was taken.
    bool attachFrozen(const QImage& image);

    void addPreCapturedWindowImages(const std::map<std::uint32_t, QImage>& images, bool replace);
    void addPreCapturedTrims(const std::map<std::uint32_t, TrimmedWindowImage>& trims);
    // Shrinks each pickable window whose picture matches its rectangle to that picture's trimmed
    // content.
    void tightenPickableWindows();
    // The pickable windows from the desktop's window list (frontmost first), by the rules of
    // PickableWindowList; none of this program's own windows.
    void snapshotOnScreenWindows(const WindowList& windows);
    const std::vector<PickableWindow>& pickableWindows() const { return m_windows.windows(); }
    // The pickable window `windowID` with its place from the front, if there is one.
    std::optional<WindowPick> pick(std::optional<std::uint32_t> windowID) const;

    // Pointer input, in local coordinates; `shift`, `alt`: the modifiers held.
    // The pointer moved without a button over this overlay, or was routed here from another display.
    void pointerMoved(QPointF local);
    void pointerMoved(QPointF local, bool controlHeld);
    // The pointer left the display.
    void pointerLeft();
    // The pointer moved or Ctrl changed anywhere on the desktop (`global`): this overlay hovers what
    // lies under it when it is on this display, else lets go of its hover.
    void routeDrawingCursor(QPoint global, bool controlHeld);
    // Hovers what lies under the pointer (`global`) before it first moves.
    void seedInitialHover(QPoint global);
    // `clickCount`: 2 for a double-click (it finishes an annotated region with copy).
    void pressed(QPointF local, bool shift, bool alt = false, int clickCount = 1);
    void dragged(QPointF local, bool shift, bool alt = false);
    void released(QPointF local, bool shift, bool alt = false);
    void rightPressed();
    // Ctrl went down or up.
    void controlChanged(bool held);
    // A key; whether the overlay used it.
    bool keyPressed(const OverlayKey& key);
    bool keyPressed(int key) { return keyPressed(OverlayKey{.key = key}); }
    // Whether a single key's action can run now (its command is enabled), and running it.
    bool canPerform(OverlayKeyAction action) const;
    void perform(OverlayKeyAction action);
    // The wheel turned by `dy` (positive: away from the user): touchpad pixels when `precise`, else
    // wheel lines. Whether the overlay used it.
    bool scrolled(double dy, bool precise);
    // A touchpad pinch by `magnification` (the change of scale since the last report, positive when
    // spreading): while the loupe is shown it zooms the loupe, about two thirds of a unit to a level.
    // Whether the overlay used it.
    bool pinched(double magnification);
    // Ends the session without a region, as Escape does.
    void cancel();
    // Element mode put the picked element's text on the clipboard: the capture ends without an
    // image.
    void elementTextCopied();
    // Element mode changed what it shows (its chain, its level): the whole view is repainted.
    void elementModeChanged();
    // Asks for the hint panel to be brought up to date on the next turn of the main loop (the
    // overlay's size or its hold on the keyboard changed); many asks make one refresh.
    void scheduleHintRefresh();

    // What is drawn.
    // The region being dragged out: the drag's rectangle clipped to the display, none while it is
    // smaller than ScreenshotSelectionGeometry's minimum on either side or no drag runs.
    std::optional<QRectF> liveSelection() const;
    // What a click or Return would take, shown lighter: the region waiting for the frozen picture,
    // else the region summoned from the keyboard, else the picked element, else the window under
    // the pointer. None while a drag shows a selection.
    std::optional<QRectF> candidate() const;
    // The region summoned from the keyboard (the last region, the whole display).
    std::optional<QRectF> keyboardCandidate() const { return m_keyboard.candidate(); }
    // The window under the pointer while choosing with no drag, and its id.
    std::optional<QRectF> hoveredWindowRect() const { return m_windows.hoveredRect(); }
    std::optional<std::uint32_t> hoveredWindowID() const { return m_windows.hoveredID(); }
    // The picked interface element's frame while element mode is on.
    std::optional<QRectF> elementRect() const;
    bool isElementModeActive() const;
    // Element mode is on and finds nothing because the accessibility service does not answer.
    bool elementNeedsPermission() const;
    // Where the loupe magnifies and the crosshair guides cross: the pointer while it is over the
    // display (during a drag, the drag's unsnapped point); none hides them.
    std::optional<QPointF> loupePoint() const { return m_loupe.point(); }
    // The loupe's magnification, one of LoupeGeometry::zoomLevels.
    double loupeZoom() const { return m_loupe.zoom(); }
    // The frozen picture's colour under the loupe, when it can be read.
    std::optional<PixelColor> loupeColor() const;
    // The colour of the frozen picture's pixel under a local point, in sRGB; none without a picture
    // or outside it.
    std::optional<PixelColor> pixelColor(QPointF local) const;
    bool isDragging() const { return m_region.isDragging(); }
    bool isWaitingForFrozen() const { return m_pending.has_value(); }

    // What is drawn while annotating.
    bool isAnnotating() const { return m_phase == Phase::annotating; }
    // The region being marked up, and the rectangle it is being moved or resized to.
    std::optional<QRectF> committedSelection() const;
    std::optional<QRectF> pendingRegion() const;
    double regionCornerRadius() const;
    std::optional<annotation::RectHandle> hoveredRegionHandle() const;
    std::optional<annotation::RectHandle> activeRegionHandle() const;
    // Where a dragged handle stands (its guides cross there).
    std::optional<QPointF> resizeGuidePoint() const;
    bool radiusGripHovered() const;
    bool isAdjustingRadius() const;
    // The window a Ctrl-click outside the annotated region would add, under the pointer.
    std::optional<QRectF> reselectHoverRect() const;
    // The composition's windows and the editor (none without one).
    const CaptureComposition* composition() const;
    InPlaceAnnotationSession* annotationSession() const;
    const annotation::AnnotationDocument* annotationDocument() const;
    bool controlHeld() const { return m_elements.controlHeld(); }
    // The cursor the annotated region asks for; none leaves it to the widget under the pointer.
    std::optional<Qt::CursorShape> annotatingCursor() const;

    // Record mode: a picked region is armed (phase annotating) under the armed bar, with the camera
    // and effects previews over it, until it starts, is cancelled or becomes a screenshot.
    bool isArmed() const { return m_armed.has_value(); }
    // The armed window, when a window was picked.
    std::optional<std::uint32_t> recordWindowID() const;
    // The options of the armed bar: made on first use, then kept for the overlay's life.
    RecordingArmedModel* recordFormatModel() const { return m_recordModel.get(); }
    // The armed bar's container while armed.
    const RecordArmingBar* armedBar() const { return m_armedBar.get(); }
    // Start (the bar's start button, Return, a double-click): remembers the region, logs the
    // options and reports the region (global), the window and the options through onRecordStart.
    void startRecordingFromArmed();
    // Ctrl+R or the bar's camera button: the armed region becomes a screenshot marked up in place.
    void switchToScreenshotMode();
    // The in-place editor's switches (its toolbar, Ctrl+R, Ctrl+L): the region annotated in place,
    // its marks dropped, is armed for a recording, or handed to a scrolling capture (global) through
    // onScrollRegion. Nothing happens unless a region is annotated in annotate mode.
    void switchAnnotationToRecording();
    void switchAnnotationToScrollCapture();
    // The bar's camera menu: opens the preview bubble's menu, turning the camera on first when off.
    void presentCameraMenu();

    // The frozen picture's pixels under a local rectangle: its edges pushed out to whole device
    // pixels and clipped to the picture.
    QRect pixelRect(const QRectF& local) const;

    // The last region stored by a finished capture, moved into this display (by the rules of
    // OverlayKeyboard::lastRegion).
    std::optional<QRectF> lastRegionLocal() const;
    // Whether a dragged point may snap to edges: elements can be detected and the setting allows it.
    bool elementSnapEnabled() const;

private:
    struct Pending {
        QRectF rect;
        std::optional<std::uint32_t> windowID;
    };
    enum class ColorForm { hex, rgb, hsl };

    // The hover for the pointer at `local`: the loupe follows it, the window under it is the
    // candidate, element mode detects there.
    void performDrawingHover(QPointF local);
    // Lets go of the hover, the loupe and a summoned region as the pointer leaves.
    void clearDrawingHover();
    // Ctrl is held or not while choosing: element mode starts or ends with it.
    void followControl(bool held);
    void enterElementMode();
    void exitElementMode();
    void beginSelectionDrag(QPointF local, bool shift, bool alt);
    // Where the drag's pointer lands once edges had their say.
    QPointF snappedDragPoint(QPointF local, bool shift, bool alt);
    // Takes a drawn, summoned or picked region for the overlay's mode: now when the frozen picture
    // is there, else once it arrives.
    void commitSelection(const QRectF& rect);
    // Takes a region with the window it shows, now or once the picture arrives.
    void commit(const QRectF& rect, std::optional<std::uint32_t> windowID);
    // Hands a chosen region to the delivery, which takes it to the overlay's mode.
    void complete(const QRectF& rect, std::optional<std::uint32_t> windowID);
    std::unique_ptr<OverlayDelivery> makeDelivery();
    // The region badge's label for its drop-shadow switch; none without the application's texts.
    std::optional<QString> badgeToggleLabel() const;
    // The delivery's outcome: the overlay is done.
    void finish(const AnnotationResult& result, const std::optional<QRectF>& globalRect);
    void beganAnnotation();
    void startTextCapture(const QImage& image);
    void startTranslateRegion(const QImage& image, const QRectF& rect);
    void startScrollCapture(const QRectF& rect, std::optional<std::uint32_t> windowID, const QImage& seen);
    // Record mode: arms the picked region.
    void beginRecordArming(const QRectF& rect, std::optional<std::uint32_t> windowID);
    // Takes the armed bar away and, unless a recording took them over, the previews.
    void endRecordArming(bool startedRecording);
    void updateCameraPreview(bool enabled);
    void refreshEffectsPreview();
    // The armed region on the desktop (global).
    QRectF armedGlobalRect() const;
    // A Ctrl-drag outside the annotated region dropped it: drawing again, from `anchor`.
    void reselect(QPointF anchor, QPointF current, bool constrained, bool fromCenter);
    void reportCancel();
    void repaint();
    // The pointer moved (or Ctrl changed) while annotating: repaints what a Ctrl-click would add.
    void trackAnnotatingPointer(std::optional<QPointF> local, bool controlHeld);
    void log(const QString& line) const;

    // Keys.
    OverlayKeyboard::Situation keySituation() const;
    void toggleHints();
    void commitFromReturn();
    void summonCandidate(std::optional<QRectF> rect);
    bool handleArrowKey(int key, Qt::KeyboardModifiers modifiers);
    void nudgeDrawingDrag(QPointF delta);
    void nudgeHandleDrag(QPointF delta);
    void copyUnderPointer(ColorForm form);
    void copyColorUnderLoupe(ColorForm form);
    // The pointer now, in local coordinates; the origin when the desktop cannot tell.
    QPointF pointerLocal() const;

    CaptureScreen m_screen;
    std::optional<QImage> m_frozen;
    double m_scale = 1.0;
    ScreenshotOverlay::Mode m_mode = ScreenshotOverlay::Mode::annotate;
    OverlayServices m_services;
    ScreenshotOverlay::Callbacks m_callbacks;
    std::function<void(const QString&)> m_log;
    std::function<void()> m_hintRefresh;
    std::function<void()> m_repaint;
    std::function<void()> m_releaseWindow;
    QWidget* m_editorParent = nullptr;

    Phase m_phase = Phase::drawing;
    OverlayWindowPicking m_windows;
    OverlayRegionSelection m_region;
    OverlayLoupe m_loupe;
    OverlayKeyboard m_keyboard;
    std::optional<Pending> m_pending;
    bool m_hintRefreshScheduled = false;
    // The pointer while annotating (local).
    std::optional<QPointF> m_annotatingPointer;

    // Element mode and edge snapping, over the desktop's elements when the services have them.
    OverlayElementControl m_elements;
    // Made for each chosen region; it lives on while the region is annotated.
    std::unique_ptr<OverlayDelivery> m_delivery;
    struct Armed {
        QRectF rect;
        std::optional<std::uint32_t> windowID;
    };
    std::optional<Armed> m_armed;
    std::unique_ptr<RecordingArmedModel> m_recordModel;
    std::unique_ptr<RecordArmingBar> m_armedBar;
    // The camera menu opens as soon as the preview's bubble shows.
    bool m_pendingCameraMenu = false;
    // This overlay is open for the commands until it goes.
    Subscription m_open;
    // Ends first: deferred work stops before the members go.
    Lifetime m_lifetime;
};

} // namespace tulvo
