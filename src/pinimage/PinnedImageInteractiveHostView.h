#pragma once

// The widget that shows an image pin's picture and turns the pointer into pin operations.
//
// Display: the whole image, fitted into the widget keeping its proportions (plain display); or,
// while the pin is zoomed inside itself (a viewport), turned or mirrored, only the visible part of
// the turned and mirrored image, stretched over the widget (crop display). Both have rounded corners
// of 8. A video pin's frames are drawn over the image; the playback is told whether the window is
// visible, so a hidden or minimised pin pauses and resumes by itself.
//
// Pointer: a plain drag moves the window (or pans the viewport while zoomed), a drag from an edge
// (reach 8) or a corner (reach 12) resizes, the wheel zooms, a double click closes, a secondary click
// asks for the context menu, a click that moved at most 2 pixels toggles a video. The view decides
// none of these; it measures the gesture and reports it through its callbacks. While Live Text
// selection is on, the Live Text overlay on top takes the pointer instead; a click there on no text
// while nothing is selected dismisses the text's highlight, which ends the selection mode.
//
// It also animates quarter turns (a spinning snapshot in a window grown to hold it) and mirrors on
// behalf of the pin's session state, through animator().
//
// The picture is held decoded only while the view may need it whole: while the pointer is over it,
// its window has the keyboard, Live Text selection is on or an animation runs, and for a moment
// after; at rest the window's backing store holds what it shows, and the picture lets its decoded
// copy go (PinnedImagePicture). A paint that finds it let go decodes a small picture at once, and a
// large one in the background, showing the picture's place empty until it is there.
//
// Coordinates are Qt's, y down; screen points are global logical coordinates. GUI thread only.

#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "pin/PinnedImageResizeGeometry.h"
#include "ui/MediaPlayback.h"

#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QVariantAnimation;

namespace tulvo {

class BackgroundExecutor;
class GeneralPasteboard;
class ImageAnalysisOverlayView;
class LiveTextImageAnalyzer;
class LiveTextImageSupport;
class Localizer;
class MainQueue;
class OwnPasteboardLedger;
class PinnedImagePicture;
class PinnedImageTransformAnimating;

// What an image pin's view needs of the application.
struct PinnedImageViewServices {
    const Localizer& texts;
    // Live Text; without support (or without it given) the view has no Live Text overlay.
    const LiveTextImageSupport* liveText = nullptr;
    MainQueue* mainQueue = nullptr;
    BackgroundExecutor* executor = nullptr;
    // Where the overlay's Copy writes.
    GeneralPasteboard* pasteboard = nullptr;
    OwnPasteboardLedger* ownWrites = nullptr;
};

class PinnedImageInteractiveHostView : public QWidget {
    Q_OBJECT

public:
    // Reach of the resize bands outside and inside the edges.
    static constexpr double kEdgeReach = 8;
    static constexpr double kCornerReach = 12;
    // A press that moves no farther than this on either axis is still a click.
    static constexpr double kClickSlop = 2;
    // Nearness to the top edge falls from 1 to 0 over this distance (or the height, when lower).
    static constexpr double kNearnessDistance = 90;
    static constexpr double kCornerRadius = 8;
    static constexpr int kSpinMilliseconds = 220;
    static constexpr int kMirrorMilliseconds = 187;
    // The wheel's zoom steps per notch (one eighth of a degree each, 120 to a notch).
    static constexpr double kWheelNotch = 120;
    // How long a view at rest keeps its decoded picture: a pointer that passes out and back, or a
    // menu that takes it for a moment, finds it still there.
    static constexpr double kRestSeconds = 1.0;

    // Every given service must outlive the view.
    explicit PinnedImageInteractiveHostView(const PinnedImageViewServices& services,
                                            QWidget* parent = nullptr);
    ~PinnedImageInteractiveHostView() override;

    // The object the session state animates through; it forwards here while the view lives.
    std::shared_ptr<PinnedImageTransformAnimating> animator() const;

    const PinnedImagePicture& picture() const { return *m_picture; }
    // A picture held decoded for good.
    void setSourceImage(const QImage& image);
    void setPicture(std::shared_ptr<PinnedImagePicture> picture);
    // The playback of a video pin (not owned); none for a still image.
    MediaPlayback* videoPlayback() const { return m_videoPlayback; }
    void setVideoPlayback(MediaPlayback* playback);

    int rotationQuarterTurns() const { return m_rotationQuarterTurns; }
    void setRotationQuarterTurns(int turns);
    bool flipHorizontal() const { return m_flipHorizontal; }
    void setFlipHorizontal(bool flipped);
    bool flipVertical() const { return m_flipVertical; }
    void setFlipVertical(bool flipped);
    // The visible part of the turned and mirrored image in unit coordinates (origin top-left).
    const std::optional<QRectF>& viewportUnitRect() const { return m_viewportUnitRect; }
    void setViewportUnitRect(const std::optional<QRectF>& unitRect);

    bool isSelectingImageText() const { return m_isSelectingImageText; }
    void setSelectingImageText(bool selecting);
    bool contentHiddenForTransparentReveal() const { return m_contentHidden; }
    void setContentHiddenForTransparentReveal(bool hidden);
    // The opacity the content is drawn with.
    double contentOpacity() const { return m_contentOpacity; }
    void setContentOpacity(double opacity);
    bool showsShadow() const { return m_showsShadow; }
    // The window draws the shadow; this only keeps whether it should.
    void setShadowVisible(bool visible);

    // Whether the crop display is shown (else the plain one).
    bool isCropDisplay() const { return m_cropDisplay; }
    // Whether a turn or mirror animation runs.
    bool isAnimatingTransform() const { return m_isAnimatingLayerTransform; }
    bool isAnimatingRotation() const { return m_isAnimatingRotation; }
    // The Live Text overlay, when Live Text is supported.
    ImageAnalysisOverlayView* liveTextOverlay() const { return m_liveTextOverlay; }

    // The edge or corner under `point` (view coordinates); none while zoomed inside.
    std::optional<PinnedImageResizeEdge> resizeEdge(QPointF point) const;
    // Nearness of a point `y` pixels below the top to the top edge, 0...1.
    static double topNearness(double y, double height);

    // Callbacks (may be empty).
    // The wheel's delta (positive zooms in), whether it is a precise (pixel) delta, the pointer.
    std::function<void(double delta, bool precise, QPointF screen)> onScroll;
    // A pan step of a zoomed pin, in screen pixels.
    std::function<void(QPointF delta)> onPan;
    std::function<void(const QRectF& startFrame, PinnedImageResizeEdge edge, QPointF start, QPointF current)>
        onResizeEdge;
    std::function<void()> onDragStarted;
    std::function<void()> onDoubleClick;
    std::function<void(bool inside)> onHoverChanged;
    std::function<void(double nearness)> onPointerMoved;
    std::function<void()> onToggleVideoPlayback;
    std::function<void(QPoint screen)> onRightClick;
    // While Live Text selection is on, the user dismissed the highlight of the image's text.
    std::function<void()> onLiveTextHighlightDismissed;

    // The session state's animation requests.
    void animateRotation90Clockwise(const QRectF& targetWindowFrame, std::function<void()> onSpinFinished,
                                    std::function<void()> completion);
    void animateFlipHorizontal(std::function<void()> completion);
    void animateFlipVertical(std::function<void()> completion);
    void commitDisplayedTransform(int rotationQuarterTurns, bool flipHorizontal, bool flipVertical);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct ResizeStart {
        PinnedImageResizeEdge edge;
        QRectF windowFrame;
        QPointF screenLocation;
    };

    void refreshDisplayedImage();
    // Whether the view may soon need its picture whole.
    bool isInUse() const;
    // Lets the decoded picture go once the view has been at rest for kRestSeconds.
    void scheduleRest();
    void updateLiveTextMode();
    void refreshLiveTextAnalysisIfNeeded();
    void updateResizeCursor(QPointF local);
    void finishRotationAnimation(const QRectF& targetWindowFrame);
    void animateFlip(bool horizontal, std::function<void()> completion);
    void stopMirror();
    void watchWindow();
    void reportWindowVisibility();
    void clearPress();
    // Follows a click on the Live Text overlay; true when it dismissed the highlight.
    bool trackLiveTextClick(const QEvent& event);

    class Animator;

    std::shared_ptr<Animator> m_animator;
    std::shared_ptr<PinnedImagePicture> m_picture;
    MainQueue* m_mainQueue = nullptr;
    std::optional<Cancellable> m_restTask;
    bool m_pointerInside = false;
    QPointer<MediaPlayback> m_videoPlayback;
    QImage m_videoFrame;
    QPointer<QWidget> m_watchedWindow;
    int m_rotationQuarterTurns = 0;
    bool m_flipHorizontal = false;
    bool m_flipVertical = false;
    std::optional<QRectF> m_viewportUnitRect;
    bool m_isSelectingImageText = false;
    bool m_contentHidden = false;
    double m_contentOpacity = 1;
    bool m_showsShadow = true;
    bool m_cropDisplay = false;

    // Press state.
    std::optional<QPointF> m_dragStartScreenLocation;
    std::optional<QPoint> m_dragStartWindowOrigin;
    std::optional<QPointF> m_lastPanScreenLocation;
    std::optional<ResizeStart> m_resizeStart;
    bool m_didDragWindowSinceMouseDown = false;

    // Animations.
    bool m_isAnimatingLayerTransform = false;
    bool m_isAnimatingRotation = false;
    bool m_suppressTransformPropertyRefresh = false;
    QPixmap m_spinSnapshot;
    QSizeF m_rotationAnimationContentSize;
    double m_spinAngle = 0;
    // The mirror's scale of the drawn content, 1 to -1 on the mirrored axis.
    QPointF m_mirrorScale{1, 1};
    QPointer<QVariantAnimation> m_animation;
    // The running mirror's completion.
    std::function<void()> m_mirrorCompletion;

    ImageAnalysisOverlayView* m_liveTextOverlay = nullptr;
    std::unique_ptr<LiveTextImageAnalyzer> m_liveTextAnalyzer;
    // A press on the overlay that dismisses the highlight when it ends as a click: on no text, with
    // nothing selected.
    std::optional<QPointF> m_liveTextDismissPress;
    // The last click dismissed the highlight: a double click it starts closes nothing.
    bool m_dismissedByFirstClick = false;
    // Ends first: the rest and the decoded picture's arrival are bound to it.
    Lifetime m_lifetime;
};

} // namespace tulvo
