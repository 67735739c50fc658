#pragma once

// The zoom and pan arithmetic of the image preview, without any widget.
//
// Coordinates. The document is the picture at magnification 1: its size in points (the natural
// size) is the image's pixel size divided by the screen's device pixel ratio, so magnification 1
// ("100%") puts one image pixel on one device pixel. The viewport shows the document scaled by the
// magnification; `origin` is the document point at the viewport's top-left corner (negative when
// the picture is smaller than the viewport and centred). Viewport points are widget coordinates.
//
// Fit: the largest magnification (never above 1) that shows the whole picture with 32 points kept
// free on every side; it is also the smallest magnification, and 8 times max(1, fit) the largest.
// Until the user zooms, every change of viewport refits (and recentres, until the user pans); after
// that the magnification is only kept within the new limits. A new image starts over.
//
// Pan limit: the view may move past the picture's edges, but a strip of at least 20 points of the
// picture (less when viewport or picture is smaller) stays visible on every side.

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace tulvo {

class ImageZoomController {
public:
    static constexpr double fitPadding = 32;
    static constexpr double panMargin = 20;
    static constexpr double maximumZoomFactor = 8;
    static constexpr double pinchGain = 2.5;
    // Wheel zoom: e^(delta × rate), per line of a mouse wheel or per pixel of a precise device.
    static constexpr double lineWheelZoomRate = 0.1;
    static constexpr double preciseWheelZoomRate = 0.01;
    // A horizontal mouse wheel pans this many points per line.
    static constexpr double linePanPoints = 16;
    // The toggle counts a magnification this close to 1 as 100%.
    static constexpr double hundredPercentTolerance = 0.01;

    // A new picture of that pixel size (a size that is not positive counts as 1 x 1): the user's
    // zoom and pan are forgotten and the picture is fitted and centred.
    void setImagePixelSize(QSizeF pixelSize);
    // The viewport's size in points and the screen's device pixel ratio; refits only when either
    // changed.
    void setViewport(QSizeF size, double devicePixelRatio);

    QSizeF pixelSize() const { return m_pixelSize; }
    QSizeF naturalSize() const { return m_naturalSize; }
    QSizeF viewportSize() const { return m_viewport; }
    double devicePixelRatio() const { return m_scale; }
    double magnification() const { return m_magnification; }
    double fitMagnification() const { return m_fit; }
    double minimumMagnification() const { return m_fit; }
    double maximumMagnification() const;
    // The magnification in percent, rounded half away from zero.
    int percent() const;
    QPointF origin() const { return m_origin; }
    bool didUserZoom() const { return m_didUserZoom; }
    bool didUserPan() const { return m_didUserPan; }

    // Where the whole picture lies in viewport points.
    QRectF imageRect() const;
    // The part of the document the viewport shows, clipped to the document (may be empty).
    QRectF visibleDocumentRect() const;
    // Viewport point to document point and back.
    QPointF documentPoint(QPointF viewportPoint) const;

    // User zooms. Each clamps to the limits, keeps the document point under `anchor` (a viewport
    // point; the viewport's middle when none) in place, keeps the pan limit and marks the zoom as
    // the user's; false when the magnification did not change (zoomTo still marks the zoom).
    bool zoomTo(double magnification, std::optional<QPointF> anchor = std::nullopt);
    bool zoomBy(double factor, QPointF anchor);
    // A pinch step: magnification × (1 + delta × pinchGain). Nothing for a delta of 0.
    bool applyMagnify(double delta, QPointF anchor);
    // A wheel step of `delta` lines (mouse wheel) or pixels (precise).
    bool wheelZoom(double delta, bool precise, QPointF anchor);
    // Fit <-> 100%: to fit when now within 0.01 of 1 (then recentred, the pan forgotten), else to 1
    // around `anchor`.
    void toggle(std::optional<QPointF> anchor = std::nullopt);
    // Moves the picture by a screen delta in points (the picture follows a drag); false when the
    // pan limit left it where it was.
    bool pan(QPointF screenDelta);
    void centerDocument();

    // The pan limit: the proposed visible rectangle (document points, at `magnification`) moved so
    // that the limit holds; its size is kept.
    static QRectF constrain(const QRectF& proposed, QSizeF document, double magnification);

private:
    void recomputeFit();
    void setMagnificationAround(double magnification, QPointF anchor);
    void constrainOrigin();

    QSizeF m_pixelSize{1, 1};
    QSizeF m_naturalSize{1, 1};
    QSizeF m_viewport;
    double m_scale = 1;
    double m_fit = 1;
    double m_magnification = 1;
    QPointF m_origin;
    bool m_didUserZoom = false;
    bool m_didUserPan = false;
};

// The sharp full-resolution crop: when the zoom shows more device pixels than the display image
// holds, the full image is loaded once and only its visible part is drawn over the display image.
namespace SharpCrop {

// Whether to load the full image: its longer side (pixels) exceeds what the display image shows,
// min(full, downsampleMaxPixel), and the magnification asks for more pixels than that.
bool needsFullResolution(double fullLongSide, int downsampleMaxPixel, double magnification);
// The magnification from which the display image is no longer sharp: shown / full (0 for no size).
double threshold(double fullLongSide, int downsampleMaxPixel);
// Whether the crop shows at this magnification: from 0.98 × threshold upwards.
bool showsAt(double magnification, double threshold);

struct Crop {
    // Whole pixels of the full bitmap, rows from the top.
    QRect source;
    // Where those pixels lie, in document points.
    QRectF destination;

    bool operator==(const Crop&) const = default;
};

// The crop of a bitmap of `bitmap` pixels laid over a document of `document` points that covers
// `visible` (document points): the visible rectangle scaled to pixels, widened to whole pixels and
// clipped to the bitmap; none when that is empty.
std::optional<Crop> cropFor(const QRectF& visible, QSizeF document, QSize bitmap);

} // namespace SharpCrop

} // namespace tulvo
