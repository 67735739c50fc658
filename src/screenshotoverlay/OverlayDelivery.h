#pragma once

// How an overlay's choice becomes an image and reaches its mode, and everything that happens to the
// region once it is marked up in place.
//
// A chosen rectangle (drawn, a window, the whole display) is delivered as the best picture there
// is: a drawn region as the frozen display cut to it; a window as its picture taken in advance
// (without its transparent shadow margin, the region shrinking to the window), else a picture taken
// now, else the frozen crop. In annotate mode the picture becomes a one-layer composition and the
// region is handed to the in-place editor (the overlay then annotates); in text-capture mode it is
// handed to the text capture, once per overlay.
//
// While annotating, the region can be moved, resized, zoomed and nudged (each change re-crops the
// current base and moves the editor onto it, its marks keeping their place on screen); Ctrl-click
// adds the window under the pointer to a multi-window composition (the region grows to take it in,
// the base becomes the composite), a remove badge takes one out again. Finishing renders the
// editor's document (with transparent rounded corners when the region is rounded), remembers the
// region for the last-region keys and reports the picture, not yet encoded (its PNG is made off the
// main thread where it is delivered), with the region's global rectangle.
//
// Coordinates are the overlay's logical pixels from its display's top-left corner, y down; pixel
// rectangles are the frozen picture's. Main thread only.

#include "annotation/AnnotationAction.h"
#include "capture/CaptureComposition.h"
#include "capture/PickableWindow.h"
#include "capture/ScreenshotOverlay.h"
#include "capture/WindowComposite.h"
#include "capture/WindowImageTrimmer.h"
#include "core/BackgroundExecutor.h"
#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "screenshotoverlay/AnnotatingRegion.h"
#include "screenshotoverlay/HintPanelDriver.h"
#include "screenshotoverlay/InPlaceAnnotationSession.h"

#include <QColor>
#include <QImage>
#include <QRectF>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QWidget;

namespace tulvo {

class SettingsService;

class OverlayDelivery final : private AnnotatingRegion::Host {
public:
    // Takes a window's picture now; `done` gets it (nothing when it cannot be had) on the main
    // thread, later.
    using WindowImageRequest =
        std::function<void(std::uint32_t windowID, std::function<void(std::optional<QImage>)> done)>;

    // A request over a blocking grab (ScreenshotOverlay::Callbacks::captureWindowImage): the grab runs
    // on `executor`, its answer comes back through `mainQueue`.
    static WindowImageRequest
    backgroundWindowImages(std::shared_ptr<BackgroundExecutor> executor, std::shared_ptr<MainQueue> mainQueue,
                           std::function<std::optional<QImage>(std::uint32_t windowID)> grab);

    struct Setup {
        // The display's frame on the desktop (logical pixels): reported rectangles are global.
        QRectF displayFrame;
        // Device pixels per logical pixel.
        double scale = 1;
        ScreenshotOverlay::Mode mode = ScreenshotOverlay::Mode::annotate;
        std::shared_ptr<MainQueue> mainQueue;
        // Where the finished region's picture is rendered (lent: it outlives the delivery); none, or
        // no main queue: on the main thread, inside finish().
        BackgroundExecutor* executor = nullptr;
        // "screenshot.lastRegionGlobal"; none: the region is not remembered.
        SettingsService* settings = nullptr;
        // The view the editor's widgets go into and the editor's factory; without them an annotate
        // delivery is finished at once as the plain picture, copied.
        QWidget* view = nullptr;
        InPlaceAnnotationEditorFactory* editors = nullptr;
        // The label of the region badge's drop-shadow switch.
        std::optional<QString> badgeToggleLabel;
        // The region's border and handles.
        QColor accent = QColor(0, 122, 255);
    };

    struct Hooks {
        // The overlay's outcome (a finished image with its global rectangle, or a cancel); the owner
        // closes the overlay.
        std::function<void(const AnnotationResult& result, const std::optional<QRectF>& rect)> onFinish;
        // Text-capture mode: read the text of this picture.
        std::function<void(const QImage& image)> captureText;
        // Translate mode: translate this picture of this region (global).
        std::function<void(const QImage& image, const QRectF& rect)> translateRegion;
        // Scrolling-capture mode: capture this region (global), of this window when one was picked,
        // starting from the frozen picture of it (null without one).
        std::function<void(const QRectF& rect, std::optional<std::uint32_t> windowID, const QImage& seen)>
            scrollRegion;
        // The toolbar of the region annotated in place switches its capture, the marks dropped, to
        // a screen recording or to a scrolling capture of the committed region; none: it does not
        // offer that switch. The owner may take this delivery away from inside the call.
        std::function<void()> switchToRecording;
        std::function<void()> switchToScrollCapture;
        // The region is being annotated in place now.
        std::function<void()> onBeganAnnotation;
        // The annotated region is about to be rendered and the overlay is over: its window can go
        // off the screen and let go of what it holds (a display-sized frame) first, so that the
        // region's picture is not made on top of it. None: the window stays until the owner closes it.
        std::function<void()> releaseWindow;
        // The annotated region was dropped by a Ctrl-drag outside it: the overlay draws again, a
        // drag from `anchor` (Shift and Alt as at the press) now at `current`.
        std::function<void(QPointF anchor, QPointF current, bool constrained, bool fromCenter)> onReselect;
        // A live picture of a window; none: only pictures taken in advance are used.
        WindowImageRequest requestWindowImage;
        // The windows that can be picked, frontmost first.
        std::function<std::vector<PickableWindow>()> pickableWindows;
        // Edge snapping of a handle drag; none: the pointer is used as it is.
        std::function<void()> beginSnapping;
        std::function<QPointF(QPointF point, AnnotatingRegion::Modifiers modifiers)> snappedDragPoint;
        // Something drawn changed.
        std::function<void()> update;
        std::function<void(const QString& line)> log;
    };

    // A window's picture and the rectangle it fills (logical pixels).
    struct Delivered {
        QImage image;
        QRectF rect;
    };

    OverlayDelivery(Setup setup, Hooks hooks);
    ~OverlayDelivery() override;

    OverlayDelivery(const OverlayDelivery&) = delete;
    OverlayDelivery& operator=(const OverlayDelivery&) = delete;

    // What the overlay was given; the same rules as the overlay's own (the first frozen picture
    // stays; `replace` false keeps a window's picture).
    void attachFrozen(const QImage& image);
    void addPreCapturedWindowImages(const std::map<std::uint32_t, QImage>& images, bool replace);
    void addPreCapturedTrims(const std::map<std::uint32_t, TrimmedWindowImage>& trims);

    // Delivers a chosen rectangle (snapped to pixels already) to the mode; `windowID` names the
    // window it shows. Needs the frozen picture for every crop.
    void completeSelection(const QRectF& rect, std::optional<std::uint32_t> windowID);

    // The frozen picture under `rect` (this display's logical pixels) cut as the scrolling capture
    // streams it: origin and size each rounded from logical to device pixels. Null without a frozen
    // picture or where the rectangle leaves it.
    QImage frozenAsStreamed(const QRectF& rect) const;

    // Whether the region is being annotated in place.
    bool isAnnotating() const { return m_region.isActive(); }
    std::optional<QRectF> committedRegion() const { return m_region.region(); }
    // What the hints say about the editor over the region; none before it is there.
    std::optional<HintEditorFacts> hintEditorFacts() const;
    AnnotatingRegion& region() { return m_region; }
    const AnnotatingRegion& region() const { return m_region; }
    InPlaceAnnotationSession* session() const { return m_session.get(); }
    const CaptureComposition& composition() const { return m_composition; }
    bool hasCompositeBase() const { return m_compositeBase.has_value(); }

    // What the overlay's pointer routing needs while annotating.
    OverlayPointerRouting::AnnotatingState pointerRoutingState(bool controlHeld, QPointF point) const;
    std::vector<annotation::AnnotationElement> documentElements() const;

    // Region changes while annotating: the region moved, resized, nudged or zoomed to `rect`.
    void commitRegionResize(const QRectF& rect);
    // Drops the region and its editor; the overlay draws again.
    void abandonCommittedRegion();
    // Hides what lies over the region while it changes (and shows it again).
    void hideRegionChrome() { setChromeHidden(true); }
    // Makes `composition` the base over `region` (its union, or grown by a window).
    void applyComposition(const CaptureComposition& composition, const QRectF& region);
    // Adds a window to the composition (a Ctrl-click on it).
    void appendWindow(const WindowPick& pick);

    // Renders the annotated region and reports its picture with `action`; without an editor, a cancel.
    // The overlay's window is let go of first (Hooks::releaseWindow); with an executor the picture is
    // rendered there and reported on a later turn of the main queue, once. Until then neither another
    // finish nor a cancel is taken.
    void finish(AnnotationAction action);
    // Ends without a result (Escape, the toolbar's cancel).
    void cancel();

    // Draws the region while it changes (the chrome is hidden then): its border and handles.
    void paintPendingRegion(QPainter& painter) const;
    // Draws the chrome of the annotated region: border, handles and the corner-radius grip.
    void paintChrome(QPainter& painter) const;

    // The pixels of the frozen picture under a rectangle: CGRectIntegral of it times the scale.
    QRect pixelRect(const QRectF& rect) const;
    // The current base (the composite when there is one, else the frozen picture) under `rect`.
    std::optional<QImage> croppedImage(const QRectF& rect) const;
    // A window's picture placed at the picked rectangle; trimmed of its shadow margin when it is the
    // window's picture taken in advance and a trim is known for it.
    Delivered trimmedWindowDelivery(const QImage& image, const QRectF& pickedRect,
                                    std::optional<std::uint32_t> windowID) const;

private:
    using Deliver =
        std::function<void(const QImage& image, const QRectF& rect, const CaptureComposition::Layer& layer)>;

    // AnnotatingRegion::Host
    std::optional<std::uint32_t> removeBadgeAt(QPointF point, bool controlHeld) const override;
    void removeWindow(std::uint32_t id) override;
    std::optional<OverlayPointerRouting::EditorState> editorState() const override;
    void setChromeHidden(bool hidden) override;
    void finishWithCopy() override { finish(AnnotationAction::copy); }
    void addWindowAt(QPointF point) override;
    void reselect(QPointF anchor, QPointF current, bool constrained, bool fromCenter) override;
    void beginSnapping() override;
    QPointF snappedDragPoint(QPointF point, AnnotatingRegion::Modifiers modifiers) override;
    bool scrollZoomsRegion() const override;
    void focusCanvas() override;
    void update() override;

    Deliver deliveryForMode();
    void beginAnnotation(const QRectF& rect, const QImage& image);
    void applyRegionChange(const QRectF& from, const QRectF& to, const QImage& newBase);
    void grabLayer(const WindowPick& pick,
                   std::function<void(std::optional<CaptureComposition::Layer>)> done);
    std::optional<WindowPick> pickFor(std::uint32_t id) const;
    void saveLastRegion(const QRectF& rect);
    void report(const AnnotationResult& result, const std::optional<QRectF>& rect);
    void reportRendered(std::optional<QImage> picture, AnnotationAction action,
                        const std::optional<QRectF>& rect);
    QRectF global(const QRectF& rect) const;
    QSizeF bounds() const { return m_setup.displayFrame.size(); }
    void log(const QString& line) const;

    Setup m_setup;
    Hooks m_hooks;
    std::optional<QImage> m_frozen;
    std::map<std::uint32_t, QImage> m_windowImages;
    std::map<std::uint32_t, TrimmedWindowImage> m_trims;
    CaptureComposition m_composition;
    std::optional<WindowComposite::Layer> m_compositeBase;
    bool m_textCaptureInFlight = false;
    // The region's picture is being rendered: nothing more is reported but that.
    bool m_finishing = false;
    AnnotatingRegion m_region;
    std::unique_ptr<InPlaceAnnotationSession> m_session;
    Lifetime m_lifetime;
};

} // namespace tulvo
