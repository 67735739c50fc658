#pragma once

// The observable state of one pin and the operations that change it and its window: zoom about an
// anchor, zoom inside the window beyond what a window can hold (the viewport), quarter turns and
// mirror flips, edge resizing, opacity, the text of a text pin and its font size, the text-editing
// and text-selection modes, and restoring a saved transform. Every input path of a pin (wheel,
// pinch, keys, menu, chrome, edge drags) ends here, so they all change the pin the same way.
//
// Published values emit their change signal only when they really change; floating-point values
// only when they move by more than 0.0001, so steps that change nothing wake nobody.
//
// Geometry is in Qt's global logical coordinates, y growing downward. The window's backing store is
// kept within 12,000 device pixels per side: a pin that supports viewport zoom goes beyond that by
// showing only the part of its virtual frame (the frame the whole content would take at the current
// scale) that lies on its screen, and publishes that part as `viewportUnitRect` (unit coordinates of
// the displayed content, origin at its top-left corner).
//
// GUI thread only. The window and the animation host are held weakly; operations that need them do
// nothing without them. Animation completions hold this object through a QPointer.

#include "pin/PinnedImageResizeGeometry.h"
#include "pin/PinnedStickerAppearance.h"
#include "pinsession/PinnedStickerRestoreState.h"

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class PinWindowHandle;
class PinnedImageTransformAnimating;
class PinnedImageZoomHUDPresenting;

class PinnedImageSessionController : public QObject {
    Q_OBJECT

public:
    // Scale limits of every zoom.
    static constexpr double minimumScale = 0.05;
    static constexpr double maximumScale = 5.0;
    // Largest side of a window's backing store, in device pixels.
    static constexpr double textureLimitPixels = 12000.0;
    static constexpr double minimumTextFontSize = 10.0;
    static constexpr double maximumTextFontSize = 100.0;
    static constexpr double defaultTextFontSize = 15.0;
    static constexpr double codeTextFontSize = 13.0;
    // Changes of published floating-point values up to this size are ignored.
    static constexpr double changeTolerance = 0.0001;

    // `zoomHUD` is the pin's own zoom display (required). The scale is taken as given, unclamped.
    PinnedImageSessionController(QSizeF initialSize, double initialScale,
                                 std::unique_ptr<PinnedImageZoomHUDPresenting> zoomHUD,
                                 QObject* parent = nullptr);
    ~PinnedImageSessionController() override;

    // Published values.
    int percent() const { return m_percent; }
    double opacity() const { return m_opacity; }
    double scale() const { return m_scale; }
    double textFontSize() const { return m_textFontSize; }
    const QString& textContent() const { return m_textContent; }
    bool isCodeText() const { return m_isCodeText; }
    bool isEditingText() const { return m_isEditingText; }
    bool isSelectingImageText() const { return m_isSelectingImageText; }
    int rotationQuarterTurns() const { return m_rotationQuarterTurns; }
    bool flipHorizontal() const { return m_flipHorizontal; }
    bool flipVertical() const { return m_flipVertical; }
    bool isCommandRevealingTransparentSticker() const { return m_isCommandRevealingTransparentSticker; }
    bool showsFontSizeSlider() const { return m_showsFontSizeSlider; }
    void setShowsFontSizeSlider(bool shows);
    bool isBrowsingContent() const { return m_isBrowsingContent; }
    void setBrowsingContent(bool browsing);
    const std::optional<QRectF>& viewportUnitRect() const { return m_viewportUnitRect; }

    // Further state.
    QSizeF minimumResizeSize() const { return m_minimumResizeSize; }
    void setMinimumResizeSize(QSizeF size) { m_minimumResizeSize = size; }
    bool supportsViewportZoom() const { return m_supportsViewportZoom; }
    void setSupportsViewportZoom(bool supports) { m_supportsViewportZoom = supports; }
    std::shared_ptr<PinWindowHandle> window() const { return m_window.lock(); }
    void setWindow(std::weak_ptr<PinWindowHandle> window) { m_window = std::move(window); }
    std::shared_ptr<PinnedImageTransformAnimating> animationHost() const { return m_animationHost.lock(); }
    void setAnimationHost(std::weak_ptr<PinnedImageTransformAnimating> host)
    {
        m_animationHost = std::move(host);
    }
    // Called to find the animation host while none is set.
    std::function<std::shared_ptr<PinnedImageTransformAnimating>()> resolveAnimationHost;
    QSizeF initialSize() const { return m_initialSize; }
    bool isAnimatingTransform() const { return m_isAnimatingTransform; }
    const std::optional<QPointF>& lastZoomHUDAnchor() const { return m_lastZoomHUDAnchor; }
    PinnedImageZoomHUDPresenting& zoomHUD() const { return *m_zoomHUD; }
    bool isTextSticker() const { return m_isTextSticker; }
    // An image pin's window size always follows the base size times the scale.
    bool isImageGeometry() const { return m_isImageGeometry; }
    void setImageGeometry(bool image) { m_isImageGeometry = image; }

    std::function<void()> onTransformAnimationWillStart;
    std::function<void()> onTransformAnimationDidFinish;
    // After every real opacity change, with the new value.
    std::function<void(double)> onOpacityDidChange;
    // After the geometry operations have set a new window frame.
    std::function<void()> onFrameDidChange;

    // Opacity, 0...1.
    void setOpacity(double opacity);
    // Positive deltaY (scrolling up) makes the pin more opaque.
    void applyOpacityScroll(double deltaY, bool precise);
    void resetOpacityTo100();

    // Text font size, 10...100.
    void setTextFontSize(double size);
    void applyFontSizeScroll(double deltaY, bool precise);

    // Marks the pin as a text pin; the first non-empty text wins.
    void setInitialText(const QString& text, bool isCode);
    void setCodeText(bool isCode);
    void setTextContent(const QString& text);

    void toggleTextEditing();
    void beginTextEditing();
    void finishTextEditing();
    void beginImageTextSelection();
    void toggleImageTextSelection();
    void finishImageTextSelection();
    void setCommandRevealingTransparentSticker(bool revealing);

    void dismissZoomHUD();

    // The pin's transform as it can be saved and restored.
    PinnedStickerRestoreState restoreState() const;
    // Applies a saved transform; the window keeps its top-left corner. Needs the window.
    void restore(const PinnedStickerRestoreState& state);

    // Zoom. `anchorScreen` is the global point that stays over the same content.
    void setScale(double scale, QPointF anchorScreen, PinnedStickerScaleAnimation animation);
    // Wheel zoom: positive deltaY zooms in.
    void applyScroll(double deltaY, bool precise, QPointF anchorScreen);
    // Pinch zoom; a magnification of exactly 0 is ignored.
    void applyMagnify(double magnification, QPointF anchorScreen);
    // Without an anchor: the pointer when it is over the window, else the window's centre.
    void zoomIn(std::optional<QPointF> anchorScreen = std::nullopt);
    void zoomOut(std::optional<QPointF> anchorScreen = std::nullopt);
    void resetZoomTo100(std::optional<QPointF> anchorScreen = std::nullopt);
    void exitViewportZoomIfNeeded();

    // Pans a zoomed image inside its window; nothing while no viewport is shown.
    void dragViewport(QPointF screenDelta);
    // Takes a new base size after the content was replaced by an edited image.
    void adoptBaseSize(QSizeF size);

    void rotate90DegreesClockwise();
    void flipHorizontally();
    void flipVertically();

    // Aspect-keeping resize of an image pin from an edge or corner (not while a viewport is shown).
    void resizeFromEdge(const QRectF& startFrame, PinnedImageResizeEdge edge, QPointF startScreenLocation,
                        QPointF currentScreenLocation);
    // Free resize of the window of every other pin.
    void resizeFrameFromEdge(const QRectF& startFrame, PinnedImageResizeEdge edge,
                             QPointF startScreenLocation, QPointF currentScreenLocation);

Q_SIGNALS:
    void percentChanged(int percent);
    void opacityChanged(double opacity);
    void scaleChanged(double scale);
    void textFontSizeChanged(double size);
    void textContentChanged(const QString& text);
    void isCodeTextChanged(bool isCode);
    void isEditingTextChanged(bool editing);
    void isSelectingImageTextChanged(bool selecting);
    void rotationQuarterTurnsChanged(int turns);
    void flipHorizontalChanged(bool flipped);
    void flipVerticalChanged(bool flipped);
    void isCommandRevealingTransparentStickerChanged(bool revealing);
    void showsFontSizeSliderChanged(bool shows);
    void isBrowsingContentChanged(bool browsing);
    void viewportUnitRectChanged(const std::optional<QRectF>& unitRect);

private:
    void publishPercent(int percent);
    void publishScale(double scale);
    void publishRotation(int turns);
    void publishFlipHorizontal(bool flipped);
    void publishFlipVertical(bool flipped);
    void publishEditingText(bool editing);
    void publishSelectingImageText(bool selecting);
    void publishCodeText(bool isCode);

    QSizeF rotatedBaseSize(int quarterTurns) const;
    double backingFactor() const;
    double textureLimitPoints() const;
    QSizeF windowSize(double scale, std::optional<int> quarterTurns = std::nullopt) const;
    double textureSafeMaxScale() const;
    QSizeF viewportWindowSize(int quarterTurns) const;
    std::optional<QRectF> screenFrame(QPointF near) const;
    void setViewportUnitRect(const std::optional<QRectF>& unitRect);
    std::shared_ptr<PinnedImageTransformAnimating> resolvedAnimationHost();
    QPointF defaultZoomAnchor() const;
    // Sets contentOrigin and the viewport for a window frame that shows part of a virtual frame.
    void adoptViewport(const QRectF& windowFrame, const QRectF& virtualFrame);
    void applyZoomToWindow(QPointF anchorScreen, double scaleRatio, PinnedStickerScaleAnimation animation);
    void applyRotatedViewport(int quarterTurns, QSizeF windowSize);
    void performFlip(bool horizontal);
    void exitTransientInteractionModes();
    void frameDidChange();

    int m_percent = 100;
    double m_opacity = 1.0;
    double m_scale = 1.0;
    double m_textFontSize = defaultTextFontSize;
    QString m_textContent;
    bool m_isCodeText = false;
    bool m_isEditingText = false;
    bool m_isSelectingImageText = false;
    int m_rotationQuarterTurns = 0;
    bool m_flipHorizontal = false;
    bool m_flipVertical = false;
    bool m_isCommandRevealingTransparentSticker = false;
    bool m_showsFontSizeSlider = false;
    bool m_isBrowsingContent = false;
    std::optional<QRectF> m_viewportUnitRect;

    QSizeF m_minimumResizeSize{160, 90};
    bool m_supportsViewportZoom = false;
    // Offset of the window's top-left corner from the virtual frame's; zero without a viewport.
    QPointF m_contentOrigin;
    std::weak_ptr<PinWindowHandle> m_window;
    std::weak_ptr<PinnedImageTransformAnimating> m_animationHost;
    QSizeF m_initialSize;
    bool m_isAnimatingTransform = false;
    std::optional<QPointF> m_lastZoomHUDAnchor;
    std::unique_ptr<PinnedImageZoomHUDPresenting> m_zoomHUD;
    bool m_isTextSticker = false;
    bool m_isImageGeometry = false;
};

} // namespace tulvo
