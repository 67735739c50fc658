#pragma once

// What one selection overlay knows and decides, without a window: the display it covers and its
// frozen picture, the windows that can be picked, the region being dragged out, the window under the
// pointer, the loupe and its zoom, a region summoned from the keyboard, and how a chosen region
// becomes the finished image. The window in front of it feeds it pointer, wheel and key input and
// paints what it reads here; tests drive it with made-up input.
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
#include "screenshotoverlay/LoupeGeometry.h"
#include "screenshotoverlay/OverlayDelivery.h"
#include "screenshotoverlay/OverlayElementSource.h"
#include "screenshotoverlay/OverlayServices.h"
#include "screenshotoverlay/OverlayTextCapture.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QString>
#include <Qt>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

// One key press as the overlay reads it.
struct OverlayKey {
    // Qt::Key, as the active layout names the key.
    int key = 0;
    Qt::KeyboardModifiers modifiers = {};
    // The X11 key code of the key's position; 0 when the platform does not tell it (the key is then
    // matched by `key`).
    std::uint32_t keyCode = 0;
};

// What the overlay's single keys do; each is an overlay command (OverlayCommands) that runs on the
// overlay in front.
enum class OverlayKeyAction : std::uint8_t {
    // Return: take what a click would take (annotating: copy and close).
    take,
    // Esc: end without a region (annotating: drop the marked-up region).
    cancel,
    // Tab: take the last region at once.
    takeLastRegion,
    // D and F: show the last region or the whole display as the candidate.
    lastRegion,
    wholeScreen,
    // C, Shift+C, Alt+C: the picked element's text, else the colour under the loupe as hex, rgb or
    // hsl.
    copy,
    copyRGB,
    copyHSL,
    // = and −: the loupe's zoom.
    loupeZoomIn,
    loupeZoomOut,
    // ] and [: the next larger or smaller interface element.
    largerElement,
    smallerElement,
    // Ctrl+/: shows or hides the hint panel.
    toggleHints,
};

class ScreenshotOverlayState {
public:
    // Choosing a region; marking the chosen region up in place (input goes to the region and its
    // editor); or done: an outcome went out (or a text capture took the region) and every later
    // input is ignored.
    enum class Phase { drawing, annotating, finished };

    // Picking the interface element under the pointer while Ctrl is held. The overlay tells it when
    // Ctrl goes down or up and where the pointer goes, and asks it what is picked; it keeps the
    // element chain and answers the accessibility service. Without one, the overlay has no element
    // mode.
    class ElementMode {
    public:
        virtual ~ElementMode() = default;
        virtual bool isActive() const = 0;
        // Ctrl went down while choosing with no drag running (and Ctrl was seen released since the
        // overlay opened): turn on and detect at `local`. Whether element mode is on now.
        virtual bool enter(QPointF local) = 0;
        // Ctrl went up, or the overlay's mode changed: turn off.
        virtual void exit() = 0;
        // The pointer moved to `local` while element mode is on.
        virtual void pointerMoved(QPointF local) = 0;
        // The pointer left the display: forget the chain.
        virtual void clear() = 0;
        // The picked element's frame (local), when there is one.
        virtual std::optional<QRectF> pickedFrame() const = 0;
        virtual bool hasChain() const = 0;
        // Found nothing because the accessibility service does not answer.
        virtual bool needsPermission() const = 0;
        // Picks the element `delta` levels further out (positive) or in, within the chain.
        virtual void stepLevel(int delta) = 0;
        // Puts the picked element's text on the clipboard once it is read (a beep when it has
        // none), then tells the overlay through elementTextCopied().
        virtual void copyPickedText() = 0;

    protected:
        ElementMode() = default;
        ElementMode(const ElementMode&) = default;
        ElementMode& operator=(const ElementMode&) = default;
    };

    // Moving a dragged point onto the edges of the interface elements and the window under it.
    class EdgeSnap {
    public:
        virtual ~EdgeSnap() = default;
        // A new drag begins, or a nudge ends snapping for this one: forget the edges found so far.
        virtual void reset() = 0;
        // Where a drag's point (local, inside the display) lands.
        virtual QPointF snapped(QPointF local) = 0;

    protected:
        EdgeSnap() = default;
        EdgeSnap(const EdgeSnap&) = default;
        EdgeSnap& operator=(const EdgeSnap&) = default;
    };

    // A region summoned from the keyboard stays while the pointer keeps this close to where it was
    // then.
    static constexpr double kCandidateAnchorReach = 12;
    // A stored last region narrower or lower than this is not offered.
    static constexpr double kLastRegionMinimumSide = 8;
    // Scroll deltas per loupe zoom step: precise (touchpad pixels) and wheel lines.
    static constexpr double kPreciseScrollStep = 0.01;
    static constexpr double kLinesPerZoomStep = 6;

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
    const std::vector<PickableWindow>& pickableWindows() const { return m_windows; }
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
    std::optional<QRectF> keyboardCandidate() const { return m_keyboardCandidate; }
    // The window under the pointer while choosing with no drag, and its id.
    std::optional<QRectF> hoveredWindowRect() const { return m_hoveredRect; }
    std::optional<std::uint32_t> hoveredWindowID() const { return m_hoveredWindowID; }
    // The picked interface element's frame while element mode is on.
    std::optional<QRectF> elementRect() const;
    bool isElementModeActive() const;
    // Element mode is on and finds nothing because the accessibility service does not answer.
    bool elementNeedsPermission() const;
    // Where the loupe magnifies and the crosshair guides cross: the pointer while it is over the
    // display (during a drag, the drag's unsnapped point); none hides them.
    std::optional<QPointF> loupePoint() const { return m_loupePoint; }
    // The loupe's magnification, one of LoupeGeometry::zoomLevels.
    double loupeZoom() const { return m_zoom.zoom(); }
    // The frozen picture's colour under the loupe, when it can be read.
    std::optional<PixelColor> loupeColor() const;
    // The colour of the frozen picture's pixel under a local point, in sRGB; none without a picture
    // or outside it.
    std::optional<PixelColor> pixelColor(QPointF local) const;
    bool isDragging() const { return m_start.has_value(); }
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
    bool controlHeld() const { return m_controlHeld; }
    // The cursor the annotated region asks for; none leaves it to the widget under the pointer.
    std::optional<Qt::CursorShape> annotatingCursor() const;

    // The frozen picture's pixels under a local rectangle: its edges pushed out to whole device
    // pixels and clipped to the picture.
    QRect pixelRect(const QRectF& local) const;

    // The last region stored by a finished capture, moved into this display: none when none is
    // stored, it is smaller than kLastRegionMinimumSide either way or it misses this display.
    std::optional<QRectF> lastRegionLocal() const;
    // Whether a dragged point may snap to edges: elements can be detected and the setting allows it.
    bool elementSnapEnabled() const;

private:
    struct Pending {
        QRectF rect;
        std::optional<std::uint32_t> windowID;
    };
    enum class ColorForm { hex, rgb, hsl };

    QPointF clamped(QPointF local) const;
    // A chosen region on whole device pixels.
    QRectF snapped(const QRectF& local) const;
    // The hover for the pointer at `local`: the loupe follows it, the window under it is the
    // candidate, element mode detects there.
    void performDrawingHover(QPointF local);
    // Lets go of the hover, the loupe and a summoned region as the pointer leaves.
    void clearDrawingHover();
    void clearHover();
    void setHover(std::optional<QRectF> rect, std::optional<std::uint32_t> id);
    const PickableWindow* windowAt(QPointF local) const;
    void enterElementMode();
    void exitElementMode();
    std::optional<QRectF> pickedElement() const;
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
    // The delivery's outcome: the overlay is done.
    void finish(const AnnotationResult& result, const std::optional<QRectF>& globalRect);
    void beganAnnotation();
    void startTextCapture(const QImage& image);
    // A Ctrl-drag outside the annotated region dropped it: drawing again, from `anchor`.
    void reselect(QPointF anchor, QPointF current, bool constrained, bool fromCenter);
    void reportCancel();
    void repaint();
    // The pointer moved (or Ctrl changed) while annotating: repaints what a Ctrl-click would add.
    void trackAnnotatingPointer(std::optional<QPointF> local, bool controlHeld);
    void setUpElementParts();
    void log(const QString& line) const;

    // Keys.
    bool takeCommandKey(const OverlayKey& key);
    void toggleHints();
    void commitFromReturn();
    void summonCandidate(std::optional<QRectF> rect);
    void dropKeyboardCandidate();
    bool handleArrowKey(int key, Qt::KeyboardModifiers modifiers);
    void nudgeDrawingDrag(QPointF delta);
    void warpPointer(QPointF local);
    void copyUnderPointer(ColorForm form);
    void copyColorUnderLoupe(ColorForm form);
    void adjustLoupeZoom(double steps);
    // The pointer now, in local coordinates; the origin when the desktop cannot tell.
    QPointF pointerLocal() const;

    CaptureScreen m_screen;
    std::optional<QImage> m_frozen;
    double m_scale = 1.0;
    ScreenshotOverlay::Mode m_mode = ScreenshotOverlay::Mode::annotate;
    std::vector<QRectF> m_displayBounds;
    OverlayServices m_services;
    ScreenshotOverlay::Callbacks m_callbacks;
    std::function<void(const QString&)> m_log;
    ElementMode* m_elementMode = nullptr;
    EdgeSnap* m_edgeSnap = nullptr;
    std::function<void()> m_hintRefresh;
    std::function<void()> m_repaint;
    QWidget* m_editorParent = nullptr;

    std::map<std::uint32_t, QImage> m_windowImages;
    std::map<std::uint32_t, TrimmedWindowImage> m_trims;
    std::vector<PickableWindow> m_windows;
    // Each pickable window's rectangle before tightening, in the same order.
    std::vector<QRectF> m_untightened;

    Phase m_phase = Phase::drawing;
    std::optional<QPointF> m_start;
    std::optional<QPointF> m_current;
    bool m_constrained = false;
    bool m_fromCenter = false;
    // Edges are not snapped to for the rest of the drag (an arrow key moved it), or not at all
    // (snapping is off).
    bool m_dragSnapSuppressed = false;
    bool m_dragSnapEnabled = false;
    std::optional<QPointF> m_loupePoint;
    LoupeGeometry::ZoomStepper m_zoom;
    std::optional<QRectF> m_hoveredRect;
    std::optional<std::uint32_t> m_hoveredWindowID;
    std::optional<QRectF> m_keyboardCandidate;
    std::optional<QPointF> m_keyboardCandidateAnchor;
    bool m_controlHeld = false;
    // Element mode may start: Ctrl was not down at the start, or has been released since.
    bool m_elementModeArmed = true;
    std::optional<Pending> m_pending;
    // Where an arrow key moved the pointer (global): the motion the desktop reports for that move
    // lands on whole pixels and must not undo a finer nudge.
    std::optional<QPoint> m_warpedTo;
    bool m_hintRefreshScheduled = false;
    // The pointer while annotating (local).
    std::optional<QPointF> m_annotatingPointer;

    // The desktop's elements under this display, and element mode and edge snapping over them,
    // when the services have elements.
    std::unique_ptr<OverlayElementSource> m_elementSource;
    std::unique_ptr<ElementMode> m_ownElementMode;
    std::unique_ptr<EdgeSnap> m_ownEdgeSnap;
    OverlayTextCapture m_textCapture;
    // Made for each chosen region; it lives on while the region is annotated.
    std::unique_ptr<OverlayDelivery> m_delivery;
    // This overlay is open for the commands until it goes.
    Subscription m_open;
    // Ends first: deferred work stops before the members go.
    Lifetime m_lifetime;
};

} // namespace tulvo
