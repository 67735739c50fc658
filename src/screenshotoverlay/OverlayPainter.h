#pragma once

// What the selection overlay paints itself, from a plain description of what is to be seen
// (`OverlayPaintModel`) over the frozen picture: the picture under a dark veil; the region being
// dragged out, or the window, element or region a click would take, cleared of the veil and
// labelled with its size; the dashed guides of a drag; the loupe with its pixel position and the
// colour under the pointer; the notice when elements cannot be picked; and, while the committed
// region is moved or resized, the annotations inside it and its corner-radius grip. The region's
// border and handles are RegionSelectionChrome's, drawn through `RegionChromeDrawing`.
//
// It also gives the part of the overlay a change of the description repaints, so that a pointer
// move repaints the loupe and nothing else, and it paints the chrome layer above the annotation
// canvas (border, handles, radius grip, the outlines of a composition's windows).
//
// Coordinates are the overlay's logical pixels from the display's top-left corner, y growing
// downward; the frozen picture's pixel under a point p is p × scale. Main thread (fonts).

#include "annotation/SelectionHandles.h"
#include "capture/ScreenshotOverlay.h"
#include "screenshotoverlay/ColorTexts.h"
#include "screenshotoverlay/RegionBadgeLayout.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QPainter;
class QWidget;

namespace tulvo {

class CaptureComposition;

namespace annotation {
class AnnotationDocument;
class AnnotationImageDecodeCache;
class MosaicEngine;
} // namespace annotation

// Draws the annotation document's elements in the document's pixels (the painter is set up so that
// they land on the committed region). The editor provides it; tests provide their own.
class OverlayElementsDrawing {
public:
    virtual ~OverlayElementsDrawing() = default;
    virtual void drawElements(QPainter& painter) const = 0;

protected:
    OverlayElementsDrawing() = default;
    OverlayElementsDrawing(const OverlayElementsDrawing&) = default;
    OverlayElementsDrawing& operator=(const OverlayElementsDrawing&) = default;
};

// The elements of `document` through the annotation renderer, with the editor's own mosaic engine
// and picture cache (all outlive the returned object). The engine is asked for at each drawing: the
// editor makes a new one for a moved region and lets the old one go.
std::shared_ptr<const OverlayElementsDrawing>
documentElements(const annotation::AnnotationDocument& document,
                 std::function<annotation::MosaicEngine&()> mosaic,
                 annotation::AnnotationImageDecodeCache& images);

// The region's border and its eight handles, which RegionSelectionChrome draws. Either may be left
// empty, and nothing is drawn for it.
struct RegionChromeDrawing {
    std::function<void(QPainter&, const QRectF& region, double cornerRadius)> strokeBorder;
    std::function<void(QPainter&, const QRectF& region, std::optional<annotation::RectHandle> highlight)>
        drawHandles;
    // How far outside the region the border and the handles may paint.
    double reach = 8;
};

// Everything the overlay's painting reads. The overlay fills it from its state on each change.
struct OverlayPaintModel {
    enum class Phase { drawing, annotating };

    static constexpr auto permissionNoticeTextKey = "element.detect.permission";

    QRectF bounds;
    double scale = 1;
    ScreenshotOverlay::Mode mode = ScreenshotOverlay::Mode::annotate;
    Phase phase = Phase::drawing;
    // Whether the frozen picture is there; without it only the veil is painted.
    bool frozen = false;

    // Choosing a region.
    // The region being dragged out (ScreenshotSelectionGeometry::liveSelection), and the drag's
    // current point, through which the guides run; `dragging` from the press to the release.
    std::optional<QRectF> selection;
    std::optional<QPointF> dragPoint;
    bool dragging = false;
    // Candidates, the first present wins: the region waiting for the frozen picture, the element
    // under the pointer (element mode), the keyboard's candidate, the window under the pointer.
    std::optional<QRectF> pendingCaptureRect;
    std::optional<QRectF> elementRect;
    std::optional<QRectF> keyboardCandidate;
    std::optional<QRectF> hoveredWindowRect;
    bool elementMode = false;
    // Element mode found nothing because the accessibility service is off: this text (the
    // localization's `permissionNoticeTextKey`) is shown in the middle of the display.
    bool elementNeedsPermission = false;
    QString permissionNotice;
    std::optional<QPointF> loupePoint;
    double loupeZoom = 8;

    // A committed region.
    std::optional<QRectF> committedSelection;
    // The committed region while it is moved, resized or re-rounded.
    std::optional<QRectF> pendingRegion;
    double regionCornerRadius = 8;
    std::optional<annotation::RectHandle> hoveredRegionHandle;
    std::optional<annotation::RectHandle> activeHandle;
    std::optional<QPointF> resizeGuidePoint;
    bool adjustingRadius = false;
    bool radiusGripHovered = false;
    // Another window a click would take instead of the committed region.
    std::optional<QRectF> reselectHoverRect;
    std::shared_ptr<const OverlayElementsDrawing> elements;
    // The frames of the composition's windows (overlay coordinates) while they can be taken away,
    // which `compositionFrames` gives.
    std::vector<QRectF> compositionWindowFrames;
    bool commandHeldWhileAnnotating = false;

    // Where the size label stands: the region badge's corner, clear of the toolbar while it shows.
    RegionBadgeLayout::Corner badgeCorner = RegionBadgeLayout::Corner::topLeft;
    std::optional<QRectF> shownToolbar;

    bool operator==(const OverlayPaintModel&) const = default;
};

// The overlay's painting over one frozen picture. Cheap to keep; one per overlay.
class OverlayPainter {
public:
    // The veils, the size label and the loupe (alphas of 0 ... 1, lengths in logical pixels).
    static constexpr double kVeilAlpha = 0.45;
    static constexpr double kCandidateVeilAlpha = 0.18;
    static constexpr double kLabelAlpha = 0.75;
    static constexpr double kLoupeDiameter = 110;
    static constexpr double kLoupeRingWidth = 1.5;
    static constexpr double kLoupeShadowBlur = 6;
    static constexpr double kLoupeShadowDrop = 2;
    static constexpr double kLoupeShadowAlpha = 0.3;
    static constexpr double kCrosshairAlpha = 0.45;
    // The smallest corner a radius grip sits in, and its size.
    static constexpr double kGripMinimumCorner = 14;
    static constexpr double kGripRadius = 4;
    static constexpr double kGripHighlightedRadius = 5.5;
    // A composition window's remove badge: its size, its distance into the window's top-left corner
    // (and from the display's edges), and how far from its centre a click still hits it.
    static constexpr double kRemoveBadgeDiameter = 18;
    static constexpr double kRemoveBadgeInset = 12;
    static constexpr double kRemoveBadgeHitRadius = 11;

    explicit OverlayPainter(RegionChromeDrawing chrome = {});

    // The frozen picture in device pixels (null for none).
    void setFrozen(QImage frozen);
    const QImage& frozen() const { return m_frozen; }

    // Paints what `model` shows into the part `dirty` of the overlay.
    void paint(QPainter& painter, const OverlayPaintModel& model, const QRegion& dirty) const;
    // The part of the overlay that must be repainted when `before` becomes `after`.
    QRegion dirtyRegion(const OverlayPaintModel& before, const OverlayPaintModel& after) const;

    // The chrome layer's content above the annotation canvas while annotating: the committed
    // region's border and handles, the composition's outlines and the radius grip. `origin` is where
    // the layer's top-left corner lies in the overlay.
    void paintChrome(QPainter& painter, const OverlayPaintModel& model, QPointF origin = {}) const;

    // The colour of the frozen picture's pixel under `point` as sRGB; none without a picture or
    // outside it.
    std::optional<PixelColor> pixelColor(QPointF point, double scale) const;

    // Geometry the painting follows, for the overlay's hit testing and for tests.
    // The size label beside `rect`.
    static QRectF labelFrame(const QRectF& rect, const OverlayPaintModel& model);
    // The loupe's square, the frozen pixels it shows, the label under it and the colour tag beside
    // it (when the colour is read out).
    struct LoupeLayout {
        QRectF circle;
        QRect sampled;
        QRectF drawnSquare;
        QString label;
        QRectF labelFrame;
        std::optional<PixelColor> color;
        QRectF tagFrame;
        // Everything it paints, its shadow included.
        QRectF area() const;
    };
    std::optional<LoupeLayout> loupeLayout(QPointF point, const OverlayPaintModel& model,
                                           const std::optional<QRectF>& avoiding, bool showColor) const;
    // The colour tag of `color` beside a loupe standing in `loupe`, on a display of `bounds`.
    static QRectF colorTagFrame(PixelColor color, const QRectF& loupe, const QRectF& bounds);
    // The centre of the radius grip of `region`.
    static QPointF radiusGripCenter(const QRectF& region, double cornerRadius);
    // The centre of the remove badge of a composition window at `frame`.
    static QPointF removeBadgeCenter(const QRectF& frame, const QRectF& bounds);
    // The frames of the composition's windows (for `compositionWindowFrames`), while one of them can
    // be taken away; none otherwise.
    static std::vector<QRectF> compositionFrames(const CaptureComposition& composition);

    // The single pieces, for whoever draws the same things elsewhere.
    static void drawColorTag(QPainter& painter, PixelColor color, const QRectF& loupe, const QRectF& bounds);
    static void drawRemoveBadge(QPainter& painter, QPointF center);
    static void drawRadiusGrip(QPainter& painter, const QRectF& region, double cornerRadius,
                               bool highlighted);

    // What a model paints, in order, each with the part of the overlay it covers.
    struct Punch {
        QRectF rect;
        double radius = 0;
        bool operator==(const Punch&) const = default;
    };
    struct CandidateVeil {
        QRectF rect;
        bool operator==(const CandidateVeil&) const = default;
    };
    struct Border {
        QRectF rect;
        double radius = 0;
        bool operator==(const Border&) const = default;
    };
    struct Handles {
        QRectF rect;
        std::optional<annotation::RectHandle> highlight;
        bool operator==(const Handles&) const = default;
    };
    struct SizeLabel {
        QRectF frame;
        QString text;
        bool operator==(const SizeLabel&) const = default;
    };
    struct Elements {
        QRectF region;
        double radius = 0;
        QRectF committed;
        std::shared_ptr<const OverlayElementsDrawing> drawing;
        bool operator==(const Elements&) const = default;
    };
    struct Grip {
        QRectF region;
        double radius = 0;
        bool highlighted = false;
        bool operator==(const Grip&) const = default;
    };
    struct Guides {
        QPointF point;
        bool vertical = false;
        bool horizontal = false;
        bool operator==(const Guides&) const = default;
    };
    struct Loupe {
        QPointF point;
        double zoom = 8;
        std::optional<QRectF> avoiding;
        bool showColor = false;
        bool operator==(const Loupe&) const = default;
    };
    struct Notice {
        QString text;
        bool operator==(const Notice&) const = default;
    };
    using Piece =
        std::variant<Punch, CandidateVeil, Border, Handles, SizeLabel, Elements, Grip, Guides, Loupe, Notice>;
    struct ScenePiece {
        Piece piece;
        QRegion area;
        bool operator==(const ScenePiece&) const = default;
    };
    std::vector<ScenePiece> scene(const OverlayPaintModel& model) const;

private:
    void drawPiece(QPainter& painter, const Piece& piece, const OverlayPaintModel& model) const;
    void drawFrozen(QPainter& painter, const QRectF& target, const QRectF& bounds) const;
    void drawPunch(QPainter& painter, const Punch& punch, const OverlayPaintModel& model) const;
    void drawLoupe(QPainter& painter, const Loupe& loupe, const OverlayPaintModel& model) const;
    void addCandidate(std::vector<ScenePiece>& pieces, const QRectF& rect,
                      const OverlayPaintModel& model) const;

    RegionChromeDrawing m_chrome;
    QImage m_frozen;
};

// Keeps the annotation canvas inside the region's rounded corners (square when the radius is 0).
void applyCanvasCornerRadius(QWidget& canvas, double radius);

// Logs the first few draws of one overlay that took longer than 100 ms.
class SlowDrawLog {
public:
    static constexpr double kSlowMilliseconds = 100;
    static constexpr int kMaxLines = 3;

    explicit SlowDrawLog(std::function<void(const QString&)> log) : m_log(std::move(log)) {}

    // A draw of `milliseconds` into `dirty` finished.
    void drawFinished(double milliseconds, bool frozen, const QRect& dirty);
    int remaining() const { return m_remaining; }

private:
    std::function<void(const QString&)> m_log;
    int m_remaining = kMaxLines;
};

} // namespace tulvo
