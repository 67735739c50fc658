#include "pinsession/PinnedImageSessionController.h"

#include "pin/PinnedImagePlacement.h"
#include "pin/PinnedStickerZoomGeometry.h"
#include "pinsession/PinWindowHandle.h"
#include "pinsession/PinnedImageTransformAnimating.h"
#include "pinsession/PinnedImageZoomHUDPresenting.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace tulvo {

namespace {

// Opacity steps per scrolled unit: trackpads report many small deltas, wheels a few large ones.
constexpr double preciseOpacityScrollStep = 0.015;
constexpr double wheelOpacityScrollStep = 0.005;
constexpr double preciseFontSizeScrollStep = 0.25;
constexpr double wheelFontSizeScrollStep = 0.08;
// Exponents of a zoom step per scrolled unit.
constexpr double preciseZoomScrollRate = 0.01;
constexpr double wheelZoomScrollRate = 0.1;
constexpr double zoomStepFactor = 1.1;
// The smallest factor a pinch applies, so a fast pinch never reaches zero.
constexpr double minimumMagnifyFactor = 0.01;
// Backing factor assumed while there is no window.
constexpr double defaultBackingFactor = 2.0;

bool differs(double a, double b)
{
    return std::abs(a - b) > PinnedImageSessionController::changeTolerance;
}

int percentOf(double scale)
{
    return static_cast<int>(std::round(scale * 100.0));
}

// Viewport rectangles compare exactly: any change, however small, is shown.
bool sameViewport(const std::optional<QRectF>& a, const std::optional<QRectF>& b)
{
    if (!a || !b) return !a && !b;
    return a->x() == b->x() && a->y() == b->y() && a->width() == b->width() && a->height() == b->height();
}

QSizeF roundedAtLeastOne(QSizeF size)
{
    return {std::max(1.0, std::round(size.width())), std::max(1.0, std::round(size.height()))};
}

} // namespace

PinnedImageSessionController::PinnedImageSessionController(
    QSizeF initialSize, double initialScale, std::unique_ptr<PinnedImageZoomHUDPresenting> zoomHUD,
    QObject* parent)
    : QObject(parent), m_percent(percentOf(initialScale)), m_scale(initialScale), m_initialSize(initialSize),
      m_zoomHUD(std::move(zoomHUD))
{
    Q_ASSERT(m_zoomHUD);
}

PinnedImageSessionController::~PinnedImageSessionController() = default;

// ---- publishing -------------------------------------------------------------------------------

void PinnedImageSessionController::publishPercent(int percent)
{
    if (percent == m_percent) return;
    m_percent = percent;
    Q_EMIT percentChanged(percent);
}

void PinnedImageSessionController::publishScale(double scale)
{
    if (!differs(scale, m_scale)) return;
    m_scale = scale;
    Q_EMIT scaleChanged(scale);
}

void PinnedImageSessionController::publishRotation(int turns)
{
    if (turns == m_rotationQuarterTurns) return;
    m_rotationQuarterTurns = turns;
    Q_EMIT rotationQuarterTurnsChanged(turns);
}

void PinnedImageSessionController::publishFlipHorizontal(bool flipped)
{
    if (flipped == m_flipHorizontal) return;
    m_flipHorizontal = flipped;
    Q_EMIT flipHorizontalChanged(flipped);
}

void PinnedImageSessionController::publishFlipVertical(bool flipped)
{
    if (flipped == m_flipVertical) return;
    m_flipVertical = flipped;
    Q_EMIT flipVerticalChanged(flipped);
}

void PinnedImageSessionController::publishEditingText(bool editing)
{
    if (editing == m_isEditingText) return;
    m_isEditingText = editing;
    Q_EMIT isEditingTextChanged(editing);
}

void PinnedImageSessionController::publishSelectingImageText(bool selecting)
{
    if (selecting == m_isSelectingImageText) return;
    m_isSelectingImageText = selecting;
    Q_EMIT isSelectingImageTextChanged(selecting);
}

void PinnedImageSessionController::publishCodeText(bool isCode)
{
    if (isCode == m_isCodeText) return;
    m_isCodeText = isCode;
    Q_EMIT isCodeTextChanged(isCode);
}

void PinnedImageSessionController::setShowsFontSizeSlider(bool shows)
{
    if (shows == m_showsFontSizeSlider) return;
    m_showsFontSizeSlider = shows;
    Q_EMIT showsFontSizeSliderChanged(shows);
}

void PinnedImageSessionController::setBrowsingContent(bool browsing)
{
    if (browsing == m_isBrowsingContent) return;
    m_isBrowsingContent = browsing;
    Q_EMIT isBrowsingContentChanged(browsing);
}

// ---- opacity ----------------------------------------------------------------------------------

void PinnedImageSessionController::setOpacity(double opacity)
{
    const double clamped = opacity <= 0.0 ? 0.0 : std::min(opacity, 1.0);
    if (!differs(clamped, m_opacity)) return;
    m_opacity = clamped;
    Q_EMIT opacityChanged(clamped);
    // A pin that can be seen again no longer needs revealing.
    if (clamped > changeTolerance && m_isCommandRevealingTransparentSticker) {
        m_isCommandRevealingTransparentSticker = false;
        Q_EMIT isCommandRevealingTransparentStickerChanged(false);
    }
    if (onOpacityDidChange) onOpacityDidChange(clamped);
}

void PinnedImageSessionController::applyOpacityScroll(double deltaY, bool precise)
{
    const double step = precise ? preciseOpacityScrollStep : wheelOpacityScrollStep;
    setOpacity(std::clamp(m_opacity + deltaY * step, 0.0, 1.0));
}

void PinnedImageSessionController::resetOpacityTo100()
{
    setOpacity(1.0);
}

// ---- text -------------------------------------------------------------------------------------

void PinnedImageSessionController::setTextFontSize(double size)
{
    const double clamped = std::clamp(size, minimumTextFontSize, maximumTextFontSize);
    if (!differs(clamped, m_textFontSize)) return;
    m_textFontSize = clamped;
    Q_EMIT textFontSizeChanged(clamped);
}

void PinnedImageSessionController::applyFontSizeScroll(double deltaY, bool precise)
{
    const double step = precise ? preciseFontSizeScrollStep : wheelFontSizeScrollStep;
    setTextFontSize(m_textFontSize + deltaY * step);
}

void PinnedImageSessionController::setInitialText(const QString& text, bool isCode)
{
    m_isTextSticker = true;
    if (!m_textContent.isEmpty()) return;
    setTextContent(text);
    if (!isCode) return;
    publishCodeText(true);
    if (m_textFontSize != codeTextFontSize) {
        m_textFontSize = codeTextFontSize;
        Q_EMIT textFontSizeChanged(m_textFontSize);
    }
}

void PinnedImageSessionController::setCodeText(bool isCode)
{
    if (!m_isTextSticker) return;
    publishCodeText(isCode);
}

void PinnedImageSessionController::setTextContent(const QString& text)
{
    if (text == m_textContent) return;
    m_textContent = text;
    Q_EMIT textContentChanged(text);
}

// ---- modes ------------------------------------------------------------------------------------

void PinnedImageSessionController::toggleTextEditing()
{
    publishEditingText(!m_isEditingText);
}
void PinnedImageSessionController::beginTextEditing()
{
    publishEditingText(true);
}
void PinnedImageSessionController::finishTextEditing()
{
    publishEditingText(false);
}

void PinnedImageSessionController::beginImageTextSelection()
{
    if (m_isSelectingImageText || m_isAnimatingTransform) return;
    // Selection works on the whole image at a scale a window can hold.
    exitViewportZoomIfNeeded();
    publishSelectingImageText(true);
}

void PinnedImageSessionController::toggleImageTextSelection()
{
    if (m_isSelectingImageText) {
        publishSelectingImageText(false);
        return;
    }
    beginImageTextSelection();
}

void PinnedImageSessionController::finishImageTextSelection()
{
    publishSelectingImageText(false);
}

void PinnedImageSessionController::exitTransientInteractionModes()
{
    publishEditingText(false);
    publishSelectingImageText(false);
}

void PinnedImageSessionController::setCommandRevealingTransparentSticker(bool revealing)
{
    if (revealing == m_isCommandRevealingTransparentSticker) return;
    m_isCommandRevealingTransparentSticker = revealing;
    Q_EMIT isCommandRevealingTransparentStickerChanged(revealing);
}

void PinnedImageSessionController::dismissZoomHUD()
{
    m_zoomHUD->hide();
}

// ---- saved state ------------------------------------------------------------------------------

PinnedStickerRestoreState PinnedImageSessionController::restoreState() const
{
    PinnedStickerRestoreState state;
    state.baseSize = m_initialSize;
    state.scale = m_scale;
    state.rotationQuarterTurns = m_rotationQuarterTurns;
    state.flipHorizontal = m_flipHorizontal;
    state.flipVertical = m_flipVertical;
    if (m_isTextSticker) {
        state.textFontSize = m_textFontSize;
        state.textIsCode = m_isCodeText;
    }
    if (const auto window = m_window.lock()) state.frameSize = window->frame().size();
    return state;
}

void PinnedImageSessionController::restore(const PinnedStickerRestoreState& state)
{
    const auto window = m_window.lock();
    if (!window) return;
    if (state.baseSize && state.baseSize->width() >= 1 && state.baseSize->height() >= 1)
        m_initialSize = *state.baseSize;
    publishRotation(((state.rotationQuarterTurns % 4) + 4) % 4);
    publishFlipHorizontal(state.flipHorizontal);
    publishFlipVertical(state.flipVertical);
    if (m_isTextSticker) {
        if (state.textFontSize) setTextFontSize(*state.textFontSize);
        if (state.textIsCode) publishCodeText(*state.textIsCode);
    }
    double maximum = textureSafeMaxScale();
    if (m_supportsViewportZoom) {
        const QSizeF base = rotatedBaseSize(m_rotationQuarterTurns);
        maximum = textureLimitPoints() / std::max({1.0, base.width(), base.height()});
    }
    // A restored pin never starts in viewport zoom.
    publishScale(std::min(std::max(state.scale, minimumScale), std::min(maximumScale, maximum)));
    publishPercent(percentOf(m_scale));
    m_contentOrigin = {};
    setViewportUnitRect(std::nullopt);
    const bool sizeFromScale = m_supportsViewportZoom || !state.frameSize || state.frameSize->width() < 1 ||
                               state.frameSize->height() < 1 || m_isImageGeometry;
    const QSizeF size = sizeFromScale ? windowSize(m_scale) : *state.frameSize;
    // The window keeps its top-left corner.
    window->setFrame(QRectF(window->frame().topLeft(), size), PinnedStickerScaleAnimation::immediate);
    frameDidChange();
}

// ---- sizes and limits -------------------------------------------------------------------------

QSizeF PinnedImageSessionController::rotatedBaseSize(int quarterTurns) const
{
    return quarterTurns % 2 != 0 ? m_initialSize.transposed() : m_initialSize;
}

double PinnedImageSessionController::backingFactor() const
{
    const auto window = m_window.lock();
    return window ? window->backingScaleFactor() : defaultBackingFactor;
}

double PinnedImageSessionController::textureLimitPoints() const
{
    return textureLimitPixels / backingFactor();
}

QSizeF PinnedImageSessionController::windowSize(double scale, std::optional<int> quarterTurns) const
{
    return roundedAtLeastOne(rotatedBaseSize(quarterTurns.value_or(m_rotationQuarterTurns)) * scale);
}

double PinnedImageSessionController::textureSafeMaxScale() const
{
    const double pixels = backingFactor() * std::max(m_initialSize.width(), m_initialSize.height());
    if (pixels <= 0) return maximumScale;
    return std::max(textureLimitPixels / pixels, minimumScale);
}

QSizeF PinnedImageSessionController::viewportWindowSize(int quarterTurns) const
{
    QSizeF size = windowSize(m_scale, quarterTurns);
    if (m_supportsViewportZoom) size = size.boundedTo(QSizeF(textureLimitPoints(), textureLimitPoints()));
    return size;
}

std::optional<QRectF> PinnedImageSessionController::screenFrame(QPointF near) const
{
    const auto window = m_window.lock();
    if (!window) return std::nullopt;
    for (const PinnedStickerScreenBounds& screen : window->screens())
        if (screen.frame.contains(near)) return screen.frame;
    return window->currentScreenFrame();
}

void PinnedImageSessionController::setViewportUnitRect(const std::optional<QRectF>& unitRect)
{
    if (!sameViewport(unitRect, m_viewportUnitRect)) {
        m_viewportUnitRect = unitRect;
        Q_EMIT viewportUnitRectChanged(unitRect);
    }
    if (const auto host = resolvedAnimationHost()) host->applyViewportUnitRect(unitRect);
}

std::shared_ptr<PinnedImageTransformAnimating> PinnedImageSessionController::resolvedAnimationHost()
{
    auto host = m_animationHost.lock();
    if (!host && resolveAnimationHost) {
        host = resolveAnimationHost();
        m_animationHost = host;
    }
    return host;
}

QPointF PinnedImageSessionController::defaultZoomAnchor() const
{
    const auto window = m_window.lock();
    if (!window) return {};
    const QRectF frame = window->frame();
    const QPointF pointer = window->cursorPosition();
    return frame.contains(pointer) ? pointer : frame.center();
}

void PinnedImageSessionController::adoptViewport(const QRectF& windowFrame, const QRectF& virtualFrame)
{
    const QSizeF virtualSize = virtualFrame.size();
    if (PinnedStickerViewportGeometry::isCropped(virtualSize, windowFrame.size()) &&
        virtualSize.width() > 0 && virtualSize.height() > 0) {
        m_contentOrigin = windowFrame.topLeft() - virtualFrame.topLeft();
        setViewportUnitRect(
            QRectF(m_contentOrigin.x() / virtualSize.width(), m_contentOrigin.y() / virtualSize.height(),
                   windowFrame.width() / virtualSize.width(), windowFrame.height() / virtualSize.height()));
        return;
    }
    m_contentOrigin = {};
    setViewportUnitRect(std::nullopt);
}

void PinnedImageSessionController::frameDidChange()
{
    if (onFrameDidChange) onFrameDidChange();
}

// ---- zoom -------------------------------------------------------------------------------------

void PinnedImageSessionController::setScale(double scale, QPointF anchorScreen,
                                            PinnedStickerScaleAnimation animation)
{
    const double maximum =
        m_supportsViewportZoom ? maximumScale : std::min(maximumScale, textureSafeMaxScale());
    const double newScale = std::min(std::max(scale, minimumScale), maximum);
    if (!differs(newScale, m_scale)) return;
    const double ratio = newScale / m_scale;
    publishScale(newScale);
    publishPercent(percentOf(newScale));
    applyZoomToWindow(anchorScreen, ratio, animation);
    m_lastZoomHUDAnchor = anchorScreen;
    m_zoomHUD->show(m_percent, anchorScreen);
}

void PinnedImageSessionController::applyZoomToWindow(QPointF anchorScreen, double scaleRatio,
                                                     PinnedStickerScaleAnimation animation)
{
    const auto window = m_window.lock();
    if (!window) return;
    const QRectF frame = window->frame();
    if (frame.width() <= 0 || frame.height() <= 0) return;

    // The content point under the anchor stays under it.
    QRectF virtualFrame = PinnedStickerViewportGeometry::virtualFrameKeepingAnchor(
        anchorScreen, frame, frame.topLeft() - m_contentOrigin, scaleRatio, windowSize(m_scale));
    const std::optional<QRectF> screen = screenFrame(anchorScreen);
    QRectF newFrame = virtualFrame;
    if (m_supportsViewportZoom) {
        newFrame = PinnedStickerViewportGeometry::windowFrame(virtualFrame, screen, textureLimitPoints());
    } else if (screen) {
        newFrame = PinnedStickerScaleGeometry::frameShifted(*screen, virtualFrame);
        virtualFrame = newFrame;
    }
    adoptViewport(newFrame, virtualFrame);
    if (newFrame == frame) return;

    if (animation != PinnedStickerScaleAnimation::immediate && !m_viewportUnitRect) {
        // An animated zoom reports its frame at the start and again at the end.
        window->setFrame(newFrame, animation, [self = QPointer(this)] {
            if (self) self->frameDidChange();
        });
    } else {
        window->setFrame(newFrame, PinnedStickerScaleAnimation::immediate);
    }
    frameDidChange();
}

void PinnedImageSessionController::applyScroll(double deltaY, bool precise, QPointF anchorScreen)
{
    const double rate = precise ? preciseZoomScrollRate : wheelZoomScrollRate;
    setScale(m_scale * std::exp(deltaY * rate), anchorScreen,
             precise ? PinnedStickerScaleAnimation::immediate : PinnedStickerScaleAnimation::interactive);
}

void PinnedImageSessionController::applyMagnify(double magnification, QPointF anchorScreen)
{
    if (magnification == 0) return;
    setScale(m_scale * std::max(1.0 + 2.0 * magnification, minimumMagnifyFactor), anchorScreen,
             PinnedStickerScaleAnimation::immediate);
}

void PinnedImageSessionController::zoomIn(std::optional<QPointF> anchorScreen)
{
    setScale(m_scale * zoomStepFactor, anchorScreen.value_or(defaultZoomAnchor()),
             PinnedStickerScaleAnimation::discrete);
}

void PinnedImageSessionController::zoomOut(std::optional<QPointF> anchorScreen)
{
    setScale(m_scale / zoomStepFactor, anchorScreen.value_or(defaultZoomAnchor()),
             PinnedStickerScaleAnimation::discrete);
}

void PinnedImageSessionController::resetZoomTo100(std::optional<QPointF> anchorScreen)
{
    setScale(1.0, anchorScreen.value_or(defaultZoomAnchor()), PinnedStickerScaleAnimation::discrete);
}

void PinnedImageSessionController::exitViewportZoomIfNeeded()
{
    if (!m_viewportUnitRect) return;
    // At this scale the whole content fits a window, so the viewport ends.
    setScale(std::min(m_scale, textureSafeMaxScale()), defaultZoomAnchor(),
             PinnedStickerScaleAnimation::discrete);
}

// ---- viewport ---------------------------------------------------------------------------------

void PinnedImageSessionController::dragViewport(QPointF screenDelta)
{
    if (!m_viewportUnitRect) return;
    const auto window = m_window.lock();
    if (!window) return;
    const QRectF frame = window->frame();
    const QRectF virtualFrame(frame.topLeft() - m_contentOrigin + screenDelta, windowSize(m_scale));
    const QRectF newFrame = PinnedStickerViewportGeometry::windowFrame(
        virtualFrame, screenFrame(window->cursorPosition()), textureLimitPoints());
    adoptViewport(newFrame, virtualFrame);
    if (newFrame == frame) return;
    window->setFrame(newFrame, PinnedStickerScaleAnimation::immediate);
    frameDidChange();
}

void PinnedImageSessionController::adoptBaseSize(QSizeF size)
{
    m_initialSize = size;
    publishRotation(0);
    publishFlipHorizontal(false);
    publishFlipVertical(false);
    m_contentOrigin = {};
    setViewportUnitRect(std::nullopt);
}

// ---- rotation and flips -----------------------------------------------------------------------

void PinnedImageSessionController::applyRotatedViewport(int quarterTurns, QSizeF windowSize)
{
    if (m_supportsViewportZoom) {
        const QSizeF virtualSize = roundedAtLeastOne(rotatedBaseSize(quarterTurns) * m_scale);
        if (PinnedStickerViewportGeometry::isCropped(virtualSize, windowSize)) {
            // The window shows the middle of the turned content.
            m_contentOrigin = QPointF(std::max(0.0, (virtualSize.width() - windowSize.width()) / 2),
                                      std::max(0.0, (virtualSize.height() - windowSize.height()) / 2));
            setViewportUnitRect(
                QRectF(m_contentOrigin.x() / virtualSize.width(), m_contentOrigin.y() / virtualSize.height(),
                       windowSize.width() / virtualSize.width(), windowSize.height() / virtualSize.height()));
            return;
        }
    }
    m_contentOrigin = {};
    setViewportUnitRect(std::nullopt);
}

void PinnedImageSessionController::rotate90DegreesClockwise()
{
    const auto window = m_window.lock();
    if (!window || m_isAnimatingTransform) return;
    exitTransientInteractionModes();
    const auto host = resolvedAnimationHost();

    const int turns = (m_rotationQuarterTurns + 1) % 4;
    const QSizeF size = viewportWindowSize(turns);
    // The window turns about its centre.
    const QPointF centre = window->frame().center();
    const QRectF target(
        QPointF(std::round(centre.x() - size.width() / 2), std::round(centre.y() - size.height() / 2)), size);

    if (!host) {
        publishRotation(turns);
        applyRotatedViewport(turns, size);
        window->setFrame(target, PinnedStickerScaleAnimation::immediate);
        frameDidChange();
        return;
    }
    m_isAnimatingTransform = true;
    if (onTransformAnimationWillStart) onTransformAnimationWillStart();
    const QPointer self(this);
    host->animateRotation90Clockwise(
        target,
        [self, turns, size] {
            if (!self) return;
            self->publishRotation(turns);
            self->applyRotatedViewport(turns, size);
            if (const auto current = self->resolvedAnimationHost())
                current->commitDisplayedTransform(self->m_rotationQuarterTurns, self->m_flipHorizontal,
                                                  self->m_flipVertical);
        },
        [self] {
            if (!self) return;
            self->m_isAnimatingTransform = false;
            if (self->onTransformAnimationDidFinish) self->onTransformAnimationDidFinish();
            self->frameDidChange();
        });
}

void PinnedImageSessionController::flipHorizontally()
{
    performFlip(true);
}
void PinnedImageSessionController::flipVertically()
{
    performFlip(false);
}

void PinnedImageSessionController::performFlip(bool horizontal)
{
    if (m_isAnimatingTransform) return;
    exitTransientInteractionModes();
    const auto host = resolvedAnimationHost();
    if (!host) {
        if (horizontal)
            publishFlipHorizontal(!m_flipHorizontal);
        else
            publishFlipVertical(!m_flipVertical);
        return;
    }
    m_isAnimatingTransform = true;
    if (onTransformAnimationWillStart) onTransformAnimationWillStart();
    auto completion = [self = QPointer(this), horizontal] {
        if (!self) return;
        if (horizontal)
            self->publishFlipHorizontal(!self->m_flipHorizontal);
        else
            self->publishFlipVertical(!self->m_flipVertical);
        if (const auto current = self->resolvedAnimationHost())
            current->commitDisplayedTransform(self->m_rotationQuarterTurns, self->m_flipHorizontal,
                                              self->m_flipVertical);
        self->m_isAnimatingTransform = false;
        if (self->onTransformAnimationDidFinish) self->onTransformAnimationDidFinish();
    };
    if (horizontal)
        host->animateFlipHorizontal(std::move(completion));
    else
        host->animateFlipVertical(std::move(completion));
}

// ---- edge resize ------------------------------------------------------------------------------

void PinnedImageSessionController::resizeFromEdge(const QRectF& startFrame, PinnedImageResizeEdge edge,
                                                  QPointF startScreenLocation, QPointF currentScreenLocation)
{
    const auto window = m_window.lock();
    if (!window || m_viewportUnitRect) return;
    const QSizeF base = rotatedBaseSize(m_rotationQuarterTurns);
    const QPointF delta = currentScreenLocation - startScreenLocation;
    // Only the plain limits apply here, not the texture limit.
    const double candidate =
        PinnedImageEdgeResizeGeometry::scale(startFrame, edge, base, delta, minimumScale, maximumScale);
    const QRectF newFrame =
        PinnedImageEdgeResizeGeometry::frame(startFrame, edge, base, delta, minimumScale, maximumScale);
    if (newFrame == window->frame() && !differs(candidate, m_scale)) return;
    publishScale(candidate);
    publishPercent(percentOf(candidate));
    window->setFrame(newFrame, PinnedStickerScaleAnimation::immediate);
    frameDidChange();
    m_lastZoomHUDAnchor = newFrame.center();
    m_zoomHUD->show(m_percent, newFrame.center());
}

void PinnedImageSessionController::resizeFrameFromEdge(const QRectF& startFrame, PinnedImageResizeEdge edge,
                                                       QPointF startScreenLocation,
                                                       QPointF currentScreenLocation)
{
    const auto window = m_window.lock();
    if (!window) return;
    const QRectF newFrame = PinnedImageFreeResizeGeometry::frame(
        startFrame, edge, currentScreenLocation - startScreenLocation, m_minimumResizeSize);
    if (newFrame == window->frame()) return;
    window->setFrame(newFrame, PinnedStickerScaleAnimation::immediate);
    // A text pin folds its zoom into the font size: the new window is its new size at scale 1.
    if (m_isTextSticker && differs(m_scale, 1.0)) setTextFontSize(m_textFontSize * m_scale);
    m_initialSize = newFrame.size();
    publishScale(1.0);
    publishPercent(100);
    frameDidChange();
}

} // namespace tulvo
