#include "pinimage/PinnedImageInteractiveHostView.h"

#include "livetext/ImageAnalysisOverlayView.h"
#include "livetext/LiveTextImageAnalyzer.h"
#include "livetext/LiveTextImageSupport.h"
#include "media/MediaPlayer.h"
#include "pinimage/PinnedImageCropGeometry.h"
#include "pinimage/PinnedImagePicture.h"
#include "pinsession/PinnedImageTransformAnimating.h"

#include <QApplication>
#include <QCursor>
#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tulvo {

// Forwards the session state's requests to the view while it lives; the view drops it when it goes,
// so the session's weak reference runs out with the view.
class PinnedImageInteractiveHostView::Animator final : public PinnedImageTransformAnimating {
public:
    explicit Animator(PinnedImageInteractiveHostView* view) : m_view(view) {}

    void applyViewportUnitRect(const std::optional<QRectF>& unitRect) override
    {
        if (m_view) m_view->setViewportUnitRect(unitRect);
    }
    void animateRotation90Clockwise(const QRectF& targetWindowFrame, std::function<void()> onSpinFinished,
                                    std::function<void()> completion) override
    {
        if (m_view)
            m_view->animateRotation90Clockwise(targetWindowFrame, std::move(onSpinFinished),
                                               std::move(completion));
    }
    void animateFlipHorizontal(std::function<void()> completion) override
    {
        if (m_view) m_view->animateFlipHorizontal(std::move(completion));
    }
    void animateFlipVertical(std::function<void()> completion) override
    {
        if (m_view) m_view->animateFlipVertical(std::move(completion));
    }
    void commitDisplayedTransform(int rotationQuarterTurns, bool flipHorizontal, bool flipVertical) override
    {
        if (m_view) m_view->commitDisplayedTransform(rotationQuarterTurns, flipHorizontal, flipVertical);
    }

private:
    QPointer<PinnedImageInteractiveHostView> m_view;
};

namespace {

Qt::CursorShape cursorFor(std::optional<PinnedImageResizeEdge> edge)
{
    if (!edge) return Qt::ArrowCursor;
    switch (*edge) {
    case PinnedImageResizeEdge::left:
    case PinnedImageResizeEdge::right: return Qt::SizeHorCursor;
    case PinnedImageResizeEdge::top:
    case PinnedImageResizeEdge::bottom: return Qt::SizeVerCursor;
    case PinnedImageResizeEdge::topLeft:
    case PinnedImageResizeEdge::bottomRight: return Qt::SizeFDiagCursor;
    case PinnedImageResizeEdge::topRight:
    case PinnedImageResizeEdge::bottomLeft: return Qt::SizeBDiagCursor;
    }
    return Qt::ArrowCursor;
}

QPainterPath roundedPath(const QRectF& rect)
{
    QPainterPath path;
    path.addRoundedRect(rect, PinnedImageInteractiveHostView::kCornerRadius,
                        PinnedImageInteractiveHostView::kCornerRadius);
    return path;
}

} // namespace

PinnedImageInteractiveHostView::PinnedImageInteractiveHostView(const PinnedImageViewServices& services,
                                                               QWidget* parent)
    : QWidget(parent), m_animator(std::make_shared<Animator>(this)),
      m_picture(PinnedImagePicture::holding({})), m_mainQueue(services.mainQueue)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    if (services.liveText && services.liveText->isSupported() && services.mainQueue && services.executor) {
        m_liveTextAnalyzer = std::make_unique<LiveTextImageAnalyzer>(*services.liveText, *services.mainQueue,
                                                                     *services.executor);
        m_liveTextOverlay = new ImageAnalysisOverlayView(services.texts, this);
        m_liveTextOverlay->setPasteboard(services.pasteboard, services.ownWrites);
        m_liveTextOverlay->setGeometry(rect());
        // Moves the overlay leaves alone reach this view, so pointer nearness keeps reporting.
        m_liveTextOverlay->setMouseTracking(true);
        m_liveTextOverlay->installEventFilter(this);
        m_liveTextOverlay->hide();
    }
}

PinnedImageInteractiveHostView::~PinnedImageInteractiveHostView()
{
    // A view that goes mid-animation calls back nobody.
    if (m_animation) {
        m_animation->disconnect(this);
        m_animation->stop();
    }
    if (m_videoPlayback) m_videoPlayback->player().setFrameReceiver({});
    if (m_liveTextAnalyzer) m_liveTextAnalyzer->cancel();
    if (m_restTask) m_restTask->cancel();
}

std::shared_ptr<PinnedImageTransformAnimating> PinnedImageInteractiveHostView::animator() const
{
    return m_animator;
}

// ---- inputs ------------------------------------------------------------------------------------

void PinnedImageInteractiveHostView::setSourceImage(const QImage& image)
{
    const QImage& shown = m_picture->image();
    if (image.cacheKey() == shown.cacheKey() && image.isNull() == shown.isNull()) return;
    setPicture(PinnedImagePicture::holding(image));
}

void PinnedImageInteractiveHostView::setPicture(std::shared_ptr<PinnedImagePicture> picture)
{
    if (!picture || picture == m_picture) return;
    m_picture = std::move(picture);
    refreshDisplayedImage();
}

void PinnedImageInteractiveHostView::setVideoPlayback(MediaPlayback* playback)
{
    if (playback == m_videoPlayback) return;
    if (m_videoPlayback) m_videoPlayback->player().setFrameReceiver({});
    m_videoPlayback = playback;
    m_videoFrame = {};
    if (playback) {
        QPointer<PinnedImageInteractiveHostView> self(this);
        playback->player().setFrameReceiver([self](const QImage& frame) {
            if (!self) return;
            self->m_videoFrame = frame;
            self->update();
        });
        reportWindowVisibility();
    }
    update();
}

void PinnedImageInteractiveHostView::setRotationQuarterTurns(int turns)
{
    if (turns == m_rotationQuarterTurns) return;
    m_rotationQuarterTurns = turns;
    if (!m_suppressTransformPropertyRefresh) refreshDisplayedImage();
}

void PinnedImageInteractiveHostView::setFlipHorizontal(bool flipped)
{
    if (flipped == m_flipHorizontal) return;
    m_flipHorizontal = flipped;
    if (!m_suppressTransformPropertyRefresh) refreshDisplayedImage();
}

void PinnedImageInteractiveHostView::setFlipVertical(bool flipped)
{
    if (flipped == m_flipVertical) return;
    m_flipVertical = flipped;
    if (!m_suppressTransformPropertyRefresh) refreshDisplayedImage();
}

void PinnedImageInteractiveHostView::setViewportUnitRect(const std::optional<QRectF>& unitRect)
{
    if (unitRect == m_viewportUnitRect) return;
    m_viewportUnitRect = unitRect;
    refreshDisplayedImage();
}

void PinnedImageInteractiveHostView::setSelectingImageText(bool selecting)
{
    if (selecting == m_isSelectingImageText) return;
    m_isSelectingImageText = selecting;
    updateLiveTextMode();
}

void PinnedImageInteractiveHostView::setContentHiddenForTransparentReveal(bool hidden)
{
    if (hidden == m_contentHidden) return;
    m_contentHidden = hidden;
    update();
}

void PinnedImageInteractiveHostView::setContentOpacity(double opacity)
{
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (opacity == m_contentOpacity) return;
    m_contentOpacity = opacity;
    update();
}

void PinnedImageInteractiveHostView::setShadowVisible(bool visible)
{
    m_showsShadow = visible;
}

// ---- display -----------------------------------------------------------------------------------

void PinnedImageInteractiveHostView::refreshDisplayedImage()
{
    if (m_isAnimatingLayerTransform) return;
    m_cropDisplay = !m_picture->isNull() &&
                    PinnedImageCropGeometry::needsCropDisplay(m_viewportUnitRect, m_rotationQuarterTurns,
                                                              m_flipHorizontal, m_flipVertical);
    if (!m_cropDisplay) refreshLiveTextAnalysisIfNeeded();
    m_mirrorScale = {1, 1};
    update();
}

void PinnedImageInteractiveHostView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    if (m_isAnimatingRotation) {
        if (m_spinSnapshot.isNull()) return;
        painter.translate(bounds.center());
        painter.rotate(m_spinAngle);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF size = m_rotationAnimationContentSize;
        painter.drawPixmap(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size), m_spinSnapshot,
                           QRectF(m_spinSnapshot.rect()));
        return;
    }
    if (m_contentHidden || m_picture->isNull()) return;
    if (!m_picture->decodeIfSmall()) {
        // The place stays empty for the moment the background needs to decode a large picture.
        m_picture->whenDecoded(m_lifetime.bind([this] { update(); }));
        return;
    }
    scheduleRest();
    const QImage& image = m_picture->image();
    painter.setOpacity(m_contentOpacity);
    if (m_mirrorScale != QPointF(1, 1)) {
        painter.translate(bounds.center());
        painter.scale(m_mirrorScale.x(), m_mirrorScale.y());
        painter.translate(-bounds.center());
    }
    if (m_cropDisplay) {
        painter.setClipPath(roundedPath(bounds));
        PinnedImageCropGeometry::drawVisiblePart(painter, image, m_rotationQuarterTurns, m_flipHorizontal,
                                                 m_flipVertical,
                                                 m_viewportUnitRect.value_or(QRectF(0, 0, 1, 1)), bounds);
    } else {
        const QRectF target = PinnedImageCropGeometry::fittedRect(image.deviceIndependentSize(), bounds);
        painter.setClipPath(roundedPath(target));
        painter.setRenderHint(QPainter::SmoothPixmapTransform, target.size() != QSizeF(image.size()));
        painter.drawImage(target, image);
    }
    if (m_videoPlayback && !m_videoFrame.isNull()) {
        const QRectF target = PinnedImageCropGeometry::fittedRect(m_videoFrame.size(), bounds);
        painter.setClipPath(roundedPath(bounds));
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_videoFrame);
    }
}

void PinnedImageInteractiveHostView::resizeEvent(QResizeEvent*)
{
    if (m_liveTextOverlay) {
        m_liveTextOverlay->setGeometry(rect());
        m_liveTextOverlay->setImageRect(
            PinnedImageCropGeometry::fittedRect(m_picture->deviceIndependentSize(), QRectF(rect())));
    }
}

bool PinnedImageInteractiveHostView::isInUse() const
{
    const QWidget* top = window();
    return isVisible() && (m_pointerInside || top->isActiveWindow() || m_isSelectingImageText ||
                           m_isAnimatingLayerTransform || m_videoPlayback);
}

void PinnedImageInteractiveHostView::scheduleRest()
{
    if (!m_mainQueue || m_picture->keepsDecoded()) return;
    if (m_restTask) m_restTask->cancel();
    m_restTask = m_mainQueue->after(kRestSeconds, m_lifetime, [this] {
        m_restTask.reset();
        if (!isInUse()) m_picture->release();
    });
}

// ---- Live Text ---------------------------------------------------------------------------------

void PinnedImageInteractiveHostView::updateLiveTextMode()
{
    if (!m_liveTextOverlay) return;
    if (m_isSelectingImageText) {
        m_liveTextOverlay->setGeometry(rect());
        m_liveTextOverlay->show();
        m_liveTextOverlay->raise();
        refreshLiveTextAnalysisIfNeeded();
    } else {
        m_liveTextOverlay->hide();
        m_liveTextAnalyzer->clear(m_liveTextOverlay);
    }
}

void PinnedImageInteractiveHostView::refreshLiveTextAnalysisIfNeeded()
{
    if (!m_isSelectingImageText || !m_liveTextOverlay || m_picture->isNull()) return;
    if (!m_picture->isDecoded()) {
        m_picture->whenDecoded(m_lifetime.bind([this] { refreshLiveTextAnalysisIfNeeded(); }));
        return;
    }
    m_liveTextOverlay->setImageRect(
        PinnedImageCropGeometry::fittedRect(m_picture->deviceIndependentSize(), QRectF(rect())));
    m_liveTextAnalyzer->analyze(m_picture->image(), m_liveTextOverlay);
}

// ---- pointer -----------------------------------------------------------------------------------

std::optional<PinnedImageResizeEdge> PinnedImageInteractiveHostView::resizeEdge(QPointF point) const
{
    if (m_viewportUnitRect) return std::nullopt;
    return PinnedImageResizeHitTester::edge(QRectF(rect()), point, kEdgeReach, kCornerReach);
}

double PinnedImageInteractiveHostView::topNearness(double y, double height)
{
    const double distance = std::min(height, kNearnessDistance);
    if (distance <= 0) return 0;
    return std::clamp(1 - y / distance, 0.0, 1.0);
}

void PinnedImageInteractiveHostView::enterEvent(QEnterEvent*)
{
    // A pointer over the pin comes to zoom, turn or edit it: the picture is decoded ahead of that.
    m_pointerInside = true;
    m_picture->whenDecoded({});
    if (onHoverChanged) onHoverChanged(true);
}

void PinnedImageInteractiveHostView::leaveEvent(QEvent*)
{
    m_pointerInside = false;
    scheduleRest();
    if (onHoverChanged) onHoverChanged(false);
}

void PinnedImageInteractiveHostView::updateResizeCursor(QPointF local)
{
    setCursor(cursorFor(resizeEdge(local)));
}

void PinnedImageInteractiveHostView::clearPress()
{
    m_dragStartScreenLocation.reset();
    m_dragStartWindowOrigin.reset();
    m_lastPanScreenLocation.reset();
    m_resizeStart.reset();
}

void PinnedImageInteractiveHostView::mousePressEvent(QMouseEvent* event)
{
    m_dismissedByFirstClick = false;
    if (m_isSelectingImageText) {
        event->ignore();
        return;
    }
    QWidget* top = window();
    if (event->button() == Qt::RightButton) {
        top->activateWindow();
        if (onRightClick) onRightClick(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    top->activateWindow();
    const QPointF screen = event->globalPosition();
    if (const auto edge = resizeEdge(event->position())) {
        m_resizeStart = ResizeStart{*edge, QRectF(top->geometry()), screen};
        setCursor(cursorFor(edge));
        return;
    }
    m_dragStartScreenLocation = screen;
    m_dragStartWindowOrigin = top->pos();
    m_lastPanScreenLocation.reset();
    m_didDragWindowSinceMouseDown = false;
    if (onDragStarted) onDragStarted();
    setCursor(Qt::ClosedHandCursor);
}

void PinnedImageInteractiveHostView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second click of a double click whose first one dismissed Live Text does not close the pin.
    if (m_isSelectingImageText || event->button() != Qt::LeftButton ||
        std::exchange(m_dismissedByFirstClick, false)) {
        event->ignore();
        return;
    }
    if (onDoubleClick) onDoubleClick();
    clearPress();
}

void PinnedImageInteractiveHostView::mouseMoveEvent(QMouseEvent* event)
{
    if (onPointerMoved) onPointerMoved(topNearness(event->position().y(), height()));
    const QPointF m = event->globalPosition();
    if (m_resizeStart) {
        if (onResizeEdge)
            onResizeEdge(m_resizeStart->windowFrame, m_resizeStart->edge, m_resizeStart->screenLocation, m);
        return;
    }
    if (m_dragStartScreenLocation && m_dragStartWindowOrigin) {
        const QPointF s = *m_dragStartScreenLocation;
        if (std::abs(m.x() - s.x()) > kClickSlop || std::abs(m.y() - s.y()) > kClickSlop)
            m_didDragWindowSinceMouseDown = true;
        if (!m_viewportUnitRect) {
            window()->move(*m_dragStartWindowOrigin + (m - s).toPoint());
        } else {
            const QPointF delta = m - m_lastPanScreenLocation.value_or(s);
            if (onPan) onPan(delta);
            m_lastPanScreenLocation = m;
        }
        return;
    }
    if (!m_isSelectingImageText) updateResizeCursor(event->position());
}

void PinnedImageInteractiveHostView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    bool isClick = false;
    if (m_dragStartScreenLocation) {
        isClick = !m_didDragWindowSinceMouseDown && !m_resizeStart;
    } else if (!m_dragStartWindowOrigin && !m_resizeStart) {
        return;
    }
    clearPress();
    updateResizeCursor(event->position());
    if (isClick && onToggleVideoPlayback) onToggleVideoPlayback();
}

void PinnedImageInteractiveHostView::wheelEvent(QWheelEvent* event)
{
    const bool precise = !event->pixelDelta().isNull();
    const double delta =
        precise ? double(event->pixelDelta().y()) : double(event->angleDelta().y()) / kWheelNotch;
    if (delta == 0) return;
    if (onScroll) onScroll(delta, precise, event->globalPosition());
    event->accept();
}

// ---- window visibility -------------------------------------------------------------------------

void PinnedImageInteractiveHostView::showEvent(QShowEvent*)
{
    watchWindow();
    reportWindowVisibility();
}

void PinnedImageInteractiveHostView::hideEvent(QHideEvent*)
{
    m_pointerInside = false;
    scheduleRest();
    reportWindowVisibility();
}

void PinnedImageInteractiveHostView::watchWindow()
{
    QWidget* top = window();
    if (top == m_watchedWindow) return;
    if (m_watchedWindow) m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = top;
    if (top != this) top->installEventFilter(this);
}

bool PinnedImageInteractiveHostView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedWindow && (event->type() == QEvent::WindowStateChange ||
                                       event->type() == QEvent::Show || event->type() == QEvent::Hide))
        reportWindowVisibility();
    // A window with the keyboard may be zoomed, turned or edited by a key.
    if (watched == m_watchedWindow && event->type() == QEvent::WindowActivate) m_picture->whenDecoded({});
    if (watched == m_watchedWindow &&
        (event->type() == QEvent::WindowDeactivate || event->type() == QEvent::Hide))
        scheduleRest();
    if (watched == m_liveTextOverlay && trackLiveTextClick(*event)) {
        m_dismissedByFirstClick = true;
        if (onLiveTextHighlightDismissed) onLiveTextHighlightDismissed();
    }
    return QWidget::eventFilter(watched, event);
}

bool PinnedImageInteractiveHostView::trackLiveTextClick(const QEvent& event)
{
    const auto type = event.type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    const auto& mouse = static_cast<const QMouseEvent&>(event);
    const QPointF at = mouse.position();
    if (type == QEvent::MouseButtonPress) {
        m_liveTextDismissPress.reset();
        const std::optional<ImageAnalysis>& analysis = m_liveTextOverlay->analysis();
        if (!m_isSelectingImageText || mouse.button() != Qt::LeftButton || !analysis ||
            m_liveTextOverlay->hasActiveTextSelection())
            return false;
        const auto covers = [&](const QRectF& unitBox) {
            return m_liveTextOverlay->toWidget(unitBox).contains(at);
        };
        for (const RecognizedLine& line : analysis->lines)
            if (covers(line.normalizedBox)) return false;
        for (const DetectedCode& code : analysis->codes)
            if (covers(code.normalizedBox)) return false;
        m_liveTextDismissPress = at;
        return false;
    }
    if (!m_liveTextDismissPress) return false;
    // A press that moves as far as a drag selects instead.
    if ((at - *m_liveTextDismissPress).manhattanLength() >= QApplication::startDragDistance()) {
        m_liveTextDismissPress.reset();
        return false;
    }
    if (type != QEvent::MouseButtonRelease || mouse.button() != Qt::LeftButton) return false;
    m_liveTextDismissPress.reset();
    return m_isSelectingImageText;
}

void PinnedImageInteractiveHostView::reportWindowVisibility()
{
    if (!m_videoPlayback) return;
    const QWidget* top = window();
    m_videoPlayback->setWindowVisible(isVisible() && top->isVisible() && !top->isMinimized());
}

// ---- animations --------------------------------------------------------------------------------

void PinnedImageInteractiveHostView::animateRotation90Clockwise(const QRectF& targetWindowFrame,
                                                                std::function<void()> onSpinFinished,
                                                                std::function<void()> completion)
{
    auto finishAtOnce = [&] {
        if (onSpinFinished) onSpinFinished();
        if (completion) completion();
    };
    if (m_picture->isNull() || width() <= 0 || height() <= 0) return finishAtOnce();
    // The spin starts from a snapshot of the picture as it is drawn.
    if (!m_picture->isDecoded())
        return m_picture->whenDecoded(m_lifetime.bind([this, targetWindowFrame,
                                                       onSpinFinished = std::move(onSpinFinished),
                                                       completion = std::move(completion)]() mutable {
            animateRotation90Clockwise(targetWindowFrame, std::move(onSpinFinished), std::move(completion));
        }));
    const QPixmap snapshot = grab();
    if (snapshot.isNull()) return finishAtOnce();

    stopMirror();
    QWidget* top = window();
    const QRectF frame = top->geometry();
    m_spinSnapshot = snapshot;
    m_isAnimatingLayerTransform = true;
    m_isAnimatingRotation = true;
    m_rotationAnimationContentSize = size();
    m_spinAngle = 0;

    // The window grows to hold the content at 45 degrees, about the same centre.
    const double diagonal = std::numbers::sqrt2 / 2;
    const double w = std::max(1.0, frame.width() * diagonal + frame.height() * diagonal);
    const double h = std::max(1.0, frame.width() * diagonal + frame.height() * diagonal);
    const QPointF centre = frame.center();
    top->setGeometry(int(std::round(centre.x() - w / 2)), int(std::round(centre.y() - h / 2)),
                     int(std::round(w)), int(std::round(h)));
    update();

    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(90.0);
    animation->setDuration(kSpinMilliseconds);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_spinAngle = value.toDouble();
        update();
    });
    connect(animation, &QVariantAnimation::finished, this,
            [this, targetWindowFrame, onSpinFinished = std::move(onSpinFinished),
             completion = std::move(completion)] {
                if (onSpinFinished) onSpinFinished();
                finishRotationAnimation(targetWindowFrame);
                if (completion) completion();
            });
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void PinnedImageInteractiveHostView::finishRotationAnimation(const QRectF& targetWindowFrame)
{
    window()->setGeometry(targetWindowFrame.toRect());
    m_spinSnapshot = {};
    m_isAnimatingRotation = false;
    m_isAnimatingLayerTransform = false;
    m_rotationAnimationContentSize = {};
    refreshDisplayedImage();
}

void PinnedImageInteractiveHostView::animateFlipHorizontal(std::function<void()> completion)
{
    animateFlip(true, std::move(completion));
}

void PinnedImageInteractiveHostView::animateFlipVertical(std::function<void()> completion)
{
    animateFlip(false, std::move(completion));
}

void PinnedImageInteractiveHostView::animateFlip(bool horizontal, std::function<void()> completion)
{
    if (m_isAnimatingRotation) {
        if (completion) completion();
        return;
    }
    if (!m_picture->isDecoded())
        return m_picture->whenDecoded(
            m_lifetime.bind([this, horizontal, completion = std::move(completion)]() mutable {
                animateFlip(horizontal, std::move(completion));
            }));
    stopMirror();
    m_isAnimatingLayerTransform = true;
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(1.0);
    animation->setEndValue(-1.0);
    animation->setDuration(kMirrorMilliseconds);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(animation, &QVariantAnimation::valueChanged, this, [this, horizontal](const QVariant& value) {
        const double s = value.toDouble();
        m_mirrorScale = horizontal ? QPointF(s, 1) : QPointF(1, s);
        update();
    });
    m_mirrorCompletion = std::move(completion);
    connect(animation, &QVariantAnimation::finished, this, [this] { stopMirror(); });
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void PinnedImageInteractiveHostView::stopMirror()
{
    // Ends a running mirror, early or at its end; its completion runs once either way.
    if (m_animation && !m_isAnimatingRotation) {
        m_animation->disconnect(this);
        m_animation->stop();
    }
    m_mirrorScale = {1, 1};
    auto completion = std::exchange(m_mirrorCompletion, {});
    if (!completion) return;
    m_isAnimatingLayerTransform = false;
    update();
    completion();
}

void PinnedImageInteractiveHostView::commitDisplayedTransform(int rotationQuarterTurns, bool flipHorizontal,
                                                              bool flipVertical)
{
    if (!m_isAnimatingRotation) {
        stopMirror();
        m_isAnimatingLayerTransform = false;
    }
    m_suppressTransformPropertyRefresh = true;
    setRotationQuarterTurns(rotationQuarterTurns);
    setFlipHorizontal(flipHorizontal);
    setFlipVertical(flipVertical);
    m_suppressTransformPropertyRefresh = false;
    refreshDisplayedImage();
}

} // namespace tulvo
