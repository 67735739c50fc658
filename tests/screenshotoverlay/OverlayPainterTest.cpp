#include "screenshotoverlay/OverlayPainter.h"

#include "capture/CaptureComposition.h"
#include "screenshotoverlay/LoupeGeometry.h"

#include "GeometryPrinting.h"
#include "OverlayPaintingSupport.h"
#include "OverlayTestSupport.h"

#include <QColorSpace>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace tulvo::overlay_painter_test {

using annotation::RectHandle;
using overlay_painting_testing::pixelAt;
using overlay_painting_testing::render;
using Mode = ScreenshotOverlay::Mode;
using Phase = OverlayPaintModel::Phase;

const QRectF kBounds(0, 0, 400, 300);

// The overlay of a display of kBounds at `scale`, its frozen picture the test pattern.
struct Overlay {
    explicit Overlay(double scale = 1, RegionChromeDrawing chrome = {}) : painter(std::move(chrome))
    {
        model.bounds = kBounds;
        model.scale = scale;
        model.frozen = true;
        frozen = overlay_testing::pattern((kBounds.size() * scale).toSize());
        painter.setFrozen(frozen);
    }

    PixelColor frozenPixel(QPoint pixel) const
    {
        const QColor color = frozen.pixelColor(pixel);
        return PixelColor{static_cast<std::uint8_t>(color.red()), static_cast<std::uint8_t>(color.green()),
                          static_cast<std::uint8_t>(color.blue())};
    }

    OverlayPainter painter;
    OverlayPaintModel model;
    QImage frozen;
};

template <typename T> std::vector<T> piecesOf(const std::vector<OverlayPainter::ScenePiece>& scene)
{
    std::vector<T> found;
    for (const auto& piece : scene)
        if (const auto* typed = std::get_if<T>(&piece.piece)) found.push_back(*typed);
    return found;
}

PixelColor colorOf(const QColor& color)
{
    return PixelColor{static_cast<std::uint8_t>(color.red()), static_cast<std::uint8_t>(color.green()),
                      static_cast<std::uint8_t>(color.blue())};
}

void PrintTo(const PixelColor& color, std::ostream* out)
{
    *out << "rgb(" << int(color.red) << ", " << int(color.green) << ", " << int(color.blue) << ")";
}

class OverlayPixelRead : public overlay_painting_testing::PaintingTest {};

TEST_F(OverlayPixelRead, ThePixelUnderAPointIsThePointTimesTheScaleCountedFromTheTop)
{
    struct Case {
        double scale;
        QPointF point;
        std::optional<QPoint> pixel;
    };
    const std::vector<Case> cases{
        {1, {10.3, 20.7}, QPoint(10, 20)},
        {2, {10.3, 20.7}, QPoint(20, 41)},
        {2, {0, 0}, QPoint(0, 0)},
        {2, {399.9, 299.9}, QPoint(799, 599)},
        // The right and bottom edges lie just outside the picture.
        {1, {400, 10}, std::nullopt},
        {2, {10, 300}, std::nullopt},
        {1, {-0.1, 10}, std::nullopt},
    };
    for (const Case& c : cases) {
        Overlay overlay(c.scale);
        const auto color = overlay.painter.pixelColor(c.point, c.scale);
        SCOPED_TRACE(::testing::Message()
                     << "scale " << c.scale << " at " << c.point.x() << ", " << c.point.y());
        ASSERT_EQ(color.has_value(), c.pixel.has_value());
        if (c.pixel) {
            EXPECT_EQ(*color, overlay.frozenPixel(*c.pixel));
        }
    }
}

TEST_F(OverlayPixelRead, APictureInAnotherColourSpaceReadsAsSRGBAndNoPictureReadsNothing)
{
    QImage wide(4, 4, QImage::Format_RGB32);
    wide.fill(QColor(200, 100, 50));
    wide.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    OverlayPainter painter;
    painter.setFrozen(wide);
    const QImage converted = wide.convertedToColorSpace(QColorSpace(QColorSpace::SRgb));
    const auto color = painter.pixelColor(QPointF(1, 1), 1);
    ASSERT_TRUE(color);
    EXPECT_EQ(*color, colorOf(converted.pixelColor(1, 1)));
    EXPECT_NE(*color, (PixelColor{200, 100, 50}));

    EXPECT_FALSE(OverlayPainter().pixelColor(QPointF(1, 1), 1));
}

class OverlayLoupe : public overlay_painting_testing::PaintingTest {};

TEST_F(OverlayLoupe, TheMiddleOfTheLoupeShowsThePixelUnderThePointerMagnified)
{
    struct Case {
        double scale;
        double zoom;
        int sampled;
    };
    for (const Case& c : std::vector<Case>{{1, 8, 15}, {2, 8, 29}, {1, 32, 5}, {2, 2, 111}}) {
        SCOPED_TRACE(::testing::Message() << "scale " << c.scale << " zoom " << c.zoom);
        Overlay overlay(c.scale);
        overlay.model.loupePoint = QPointF(150.3, 160.6);
        overlay.model.loupeZoom = c.zoom;
        const auto layout =
            overlay.painter.loupeLayout(*overlay.model.loupePoint, overlay.model, std::nullopt, true);
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->sampled.size(), QSize(c.sampled, c.sampled));

        const QImage image = render(overlay.painter, overlay.model);
        const QPoint under(static_cast<int>(150.3 * c.scale), static_cast<int>(160.6 * c.scale));
        const QPointF middle = layout->circle.center();
        EXPECT_EQ(colorOf(pixelAt(image, middle)), overlay.frozenPixel(under));
        // One magnified pixel up and right of the middle, clear of the crosshair.
        const double side = c.zoom / c.scale;
        EXPECT_EQ(colorOf(pixelAt(image, middle + QPointF(side, -side))),
                  overlay.frozenPixel(under + QPoint(1, -1)));
    }
}

TEST_F(OverlayLoupe, NearThePicturesEdgeTheSampleStopsAtTheEdge)
{
    Overlay overlay(2);
    overlay.model.loupeZoom = 8;
    const auto layout = overlay.painter.loupeLayout(QPointF(1, 1), overlay.model, std::nullopt, false);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->sampled, QRect(0, 0, 29, 29));
    const QImage image = render(overlay.painter, [&] {
        auto model = overlay.model;
        model.loupePoint = QPointF(1, 1);
        return model;
    }());
    // The middle shows the sample's middle pixel, no longer the one under the pointer.
    EXPECT_EQ(colorOf(pixelAt(image, layout->circle.center())), overlay.frozenPixel(QPoint(14, 14)));
}

TEST_F(OverlayLoupe, TheLoupeStandsBesideThePointerInsideTheDisplayAndClearOfTheSelection)
{
    Overlay overlay;
    const double d = OverlayPainter::kLoupeDiameter;
    struct Case {
        const char* what;
        QPointF pointer;
        std::optional<QRectF> avoiding;
        QRectF circle;
    };
    const std::vector<Case> cases{
        {"up and right", {150, 200}, std::nullopt, QRectF(172, 200 - 22 - d, d, d)},
        {"near the top-right corner: down and left", {390, 10}, std::nullopt, QRectF(390 - 22 - d, 32, d, d)},
        {"a selection over the square up and right: up and left",
         {200, 200},
         QRectF(210, 20, 150, 170),
         QRectF(200 - 22 - d, 200 - 22 - d, d, d)},
    };
    for (const Case& c : cases) {
        const auto layout = overlay.painter.loupeLayout(c.pointer, overlay.model, c.avoiding, false);
        ASSERT_TRUE(layout) << c.what;
        EXPECT_EQ(layout->circle, c.circle) << c.what;
        // The coordinates hang centred 4 below the circle.
        EXPECT_DOUBLE_EQ(layout->labelFrame.top(), layout->circle.bottom() + 4) << c.what;
        EXPECT_NEAR(layout->labelFrame.center().x(), layout->circle.center().x(), 0.01) << c.what;
    }
    // A display too small for any square: moved inside the margin.
    overlay.model.bounds = QRectF(0, 0, 120, 120);
    overlay.painter.setFrozen(overlay_testing::pattern(QSize(120, 120)));
    const auto tiny = overlay.painter.loupeLayout(QPointF(60, 60), overlay.model, std::nullopt, false);
    ASSERT_TRUE(tiny);
    EXPECT_EQ(tiny->circle.topLeft(), QPointF(2, 2));
}

TEST_F(OverlayLoupe, TheColourTagSitsAboveTheLoupeElseBelowItAndInsideTheDisplay)
{
    const PixelColor color{255, 128, 0};
    const double d = OverlayPainter::kLoupeDiameter;
    const QRectF middle(140, 100, d, d);
    const QRectF tag = OverlayPainter::colorTagFrame(color, middle, kBounds);
    EXPECT_DOUBLE_EQ(tag.bottom(), middle.top() - 8);
    EXPECT_NEAR(tag.center().x(), middle.center().x(), 0.01);

    const QRectF atTop = OverlayPainter::colorTagFrame(color, QRectF(140, 10, d, d), kBounds);
    EXPECT_DOUBLE_EQ(atTop.top(), 10 + d + 30);

    EXPECT_DOUBLE_EQ(OverlayPainter::colorTagFrame(color, QRectF(-40, 100, d, d), kBounds).left(), 4);
    EXPECT_DOUBLE_EQ(OverlayPainter::colorTagFrame(color, QRectF(330, 100, d, d), kBounds).right(), 396);
}

TEST_F(OverlayLoupe, TheColourIsReadOutWhileAimingInAnnotateModeOnly)
{
    struct Case {
        const char* what;
        Mode mode;
        bool dragging;
        bool tag;
    };
    for (const Case& c : std::vector<Case>{{"aiming", Mode::annotate, false, true},
                                           {"dragging", Mode::annotate, true, false},
                                           {"capturing text", Mode::captureText, false, false}}) {
        Overlay overlay;
        overlay.model.mode = c.mode;
        overlay.model.dragging = c.dragging;
        overlay.model.loupePoint = QPointF(100, 200);
        const auto loupes = piecesOf<OverlayPainter::Loupe>(overlay.painter.scene(overlay.model));
        ASSERT_EQ(loupes.size(), 1u) << c.what;
        EXPECT_EQ(loupes.front().showColor, c.tag) << c.what;

        // The tag's swatch shows the colour under the pointer.
        const auto layout = overlay.painter.loupeLayout(QPointF(100, 200), overlay.model, std::nullopt, true);
        ASSERT_TRUE(layout && layout->color);
        const QImage image = render(overlay.painter, overlay.model);
        const QPointF swatch(layout->tagFrame.left() + 5 + 6, layout->tagFrame.center().y());
        EXPECT_EQ(colorOf(pixelAt(image, swatch)) == overlay.frozenPixel(QPoint(100, 200)), c.tag) << c.what;
    }
}

class OverlayScene : public overlay_painting_testing::PaintingTest {};

TEST_F(OverlayScene, TheFirstCandidatePresentIsHighlighted)
{
    const QRectF pending(10, 10, 50, 50), element(20, 20, 50, 50), keyboard(30, 30, 50, 50),
        hovered(40, 40, 50, 50);
    struct Case {
        const char* what;
        std::function<void(OverlayPaintModel&)> set;
        std::optional<QRectF> highlighted;
    };
    const std::vector<Case> cases{
        {"all",
         [&](auto& m) {
             m.pendingCaptureRect = pending;
             m.elementMode = true;
             m.elementRect = element;
             m.keyboardCandidate = keyboard;
             m.hoveredWindowRect = hovered;
         },
         pending},
        {"element mode",
         [&](auto& m) {
             m.elementMode = true;
             m.elementRect = element;
             m.keyboardCandidate = keyboard;
         },
         element},
        {"an element outside element mode",
         [&](auto& m) {
             m.elementRect = element;
             m.hoveredWindowRect = hovered;
         },
         hovered},
        {"keyboard",
         [&](auto& m) {
             m.keyboardCandidate = keyboard;
             m.hoveredWindowRect = hovered;
         },
         keyboard},
        {"a selection hides every candidate",
         [&](auto& m) {
             m.selection = QRectF(100, 100, 40, 40);
             m.hoveredWindowRect = hovered;
         },
         std::nullopt},
        {"nothing", [](auto&) {}, std::nullopt},
    };
    for (const Case& c : cases) {
        Overlay overlay;
        c.set(overlay.model);
        const auto veils = piecesOf<OverlayPainter::CandidateVeil>(overlay.painter.scene(overlay.model));
        if (!c.highlighted) {
            EXPECT_TRUE(veils.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(veils.size(), 1u) << c.what;
        EXPECT_EQ(veils.front().rect, *c.highlighted) << c.what;
    }
}

TEST_F(OverlayScene, TheRegionIsClearTheCandidateLightlyVeiledAndTheRestDark)
{
    for (const double scale : {1.0, 2.0}) {
        Overlay overlay(scale);
        overlay.model.hoveredWindowRect = QRectF(50, 60, 100, 80);
        const QImage image = render(overlay.painter, overlay.model);
        const QColor frozen = overlay.frozen.pixelColor(QPoint(100, 100) * scale);
        const QColor candidate = pixelAt(image, QPointF(100, 100));
        const QColor veiled = pixelAt(image, QPointF(300, 250));
        EXPECT_NEAR(candidate.red(), frozen.red() * (1 - 0.18), 2);
        const QColor frozenOut = overlay.frozen.pixelColor(QPoint(300, 250) * scale);
        EXPECT_NEAR(veiled.red(), frozenOut.red() * (1 - 0.45), 2);

        overlay.model.hoveredWindowRect.reset();
        overlay.model.selection = QRectF(50, 60, 100, 80);
        EXPECT_EQ(pixelAt(render(overlay.painter, overlay.model), QPointF(100, 100)), frozen);
    }
}

// An armed recording's region has no canvas over it: it shows clear in the veil, as the recording
// will see it, in record mode only (annotate mode's canvas covers its region itself).
TEST_F(OverlayScene, TheArmedRecordingsRegionIsClearInTheVeil)
{
    for (const bool frozen : {true, false}) {
        SCOPED_TRACE(frozen ? "frozen" : "live");
        Overlay overlay;
        overlay.model.frozen = frozen;
        if (!frozen) overlay.painter.setFrozen(QImage());
        overlay.model.phase = Phase::annotating;
        overlay.model.committedSelection = QRectF(50, 60, 100, 80);
        // What a veiled and a clear pixel look like at (100, 100).
        const QColor picture = overlay.frozen.pixelColor(QPoint(100, 100));
        const QColor clear = frozen ? picture : QColor(0, 0, 0, 0);
        const auto veiled = [&](const QColor& seen) {
            if (!frozen) return seen.alpha() == 115;
            return std::abs(seen.red() - picture.red() * (1 - 0.45)) <= 2;
        };

        overlay.model.mode = Mode::record;
        const QColor armed = pixelAt(render(overlay.painter, overlay.model), QPointF(100, 100));
        EXPECT_EQ(frozen ? armed : QColor(0, 0, 0, armed.alpha()), clear);
        overlay.model.mode = Mode::annotate;
        EXPECT_TRUE(veiled(pixelAt(render(overlay.painter, overlay.model), QPointF(100, 100))))
            << "the editor's canvas shows the region there";
    }
}

TEST_F(OverlayScene, WithoutAFrozenPictureOnlyTheVeilIsPaintedWithClearHoles)
{
    Overlay overlay;
    overlay.model.frozen = false;
    overlay.painter.setFrozen(QImage());
    overlay.model.selection = QRectF(50, 60, 100, 80);
    overlay.model.loupePoint = QPointF(200, 200);
    const auto scene = overlay.painter.scene(overlay.model);
    EXPECT_TRUE(piecesOf<OverlayPainter::Loupe>(scene).empty());
    const QImage image = render(overlay.painter, overlay.model);
    EXPECT_EQ(pixelAt(image, QPointF(100, 100)).alpha(), 0);
    const QColor veil = pixelAt(image, QPointF(300, 20));
    EXPECT_EQ(veil.alpha(), 115);
    EXPECT_EQ(veil.red() + veil.green() + veil.blue(), 0);
}

TEST_F(OverlayScene, ThePermissionNoticeShowsInElementModeUntilAnElementIsFound)
{
    Overlay overlay;
    overlay.model.elementMode = true;
    overlay.model.elementNeedsPermission = true;
    overlay.model.permissionNotice = QStringLiteral("Turn on accessibility");
    overlay.model.loupePoint = QPointF(100, 100);
    auto scene = overlay.painter.scene(overlay.model);
    ASSERT_EQ(piecesOf<OverlayPainter::Notice>(scene).size(), 1u);
    // Element mode shows no loupe.
    EXPECT_TRUE(piecesOf<OverlayPainter::Loupe>(scene).empty());
    const QImage image = render(overlay.painter, overlay.model);
    // The notice's dark box in the middle of the display.
    EXPECT_LT(pixelAt(image, kBounds.center() + QPointF(0, 9)).lightness(), 60);

    overlay.model.elementRect = QRectF(10, 10, 40, 40);
    EXPECT_TRUE(piecesOf<OverlayPainter::Notice>(overlay.painter.scene(overlay.model)).empty());
}

TEST_F(OverlayScene, TheSizeLabelReadsDevicePixelsAndFollowsTheBadgeCorner)
{
    Overlay overlay(2);
    overlay.model.selection = QRectF(100, 50, 100.6, 50.2);
    auto labels = piecesOf<OverlayPainter::SizeLabel>(overlay.painter.scene(overlay.model));
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels.front().text, QStringLiteral("201 \u00D7 100"));
    EXPECT_DOUBLE_EQ(labels.front().frame.bottom(), 50 - 4);
    EXPECT_DOUBLE_EQ(labels.front().frame.left(), 100);

    struct Case {
        const char* what;
        QRectF region;
        std::optional<QRectF> toolbar;
        std::function<void(const QRectF&, const QRectF&)> check;
    };
    const std::vector<Case> cases{
        {"no room below: above, right-aligned", QRectF(100, 200, 150, 100), std::nullopt,
         [](const QRectF& label, const QRectF& region) {
             EXPECT_DOUBLE_EQ(label.bottom(), region.top() - 4);
             EXPECT_DOUBLE_EQ(label.right(), region.right());
         }},
        {"no room on either side: inside the corner", QRectF(100, 0, 150, 300), std::nullopt,
         [](const QRectF& label, const QRectF& region) {
             EXPECT_DOUBLE_EQ(label.bottom(), region.bottom() - 4);
             EXPECT_DOUBLE_EQ(label.right(), region.right() - 4);
         }},
        {"the toolbar below: above", QRectF(100, 100, 150, 100), QRectF(0, 200, 400, 40),
         [](const QRectF& label, const QRectF& region) {
             EXPECT_DOUBLE_EQ(label.bottom(), region.top() - 4);
         }},
    };
    overlay.model.badgeCorner = RegionBadgeLayout::Corner::bottomRight;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        overlay.model.selection = c.region;
        overlay.model.shownToolbar = c.toolbar;
        labels = piecesOf<OverlayPainter::SizeLabel>(overlay.painter.scene(overlay.model));
        ASSERT_EQ(labels.size(), 1u);
        c.check(labels.front().frame, c.region);
    }
}

TEST_F(OverlayScene, TheRegionsBorderAndHandlesAreTheChromesWithTheRightHighlight)
{
    struct Call {
        QRectF region;
        double radius = -1;
        std::optional<RectHandle> highlight;
        bool handles = false;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    RegionChromeDrawing chrome;
    chrome.strokeBorder = [&](QPainter&, const QRectF& r, double radius) {
        calls.push_back({r, radius, {}, false});
    };
    chrome.drawHandles = [&](QPainter&, const QRectF& r, std::optional<RectHandle> h) {
        calls.push_back({r, -1, h, true});
    };
    Overlay overlay(1, chrome);
    const QRectF region(50, 60, 100, 80);
    overlay.model.selection = region;
    render(overlay.painter, overlay.model);
    EXPECT_EQ(calls, (std::vector<Call>{{region, 0, {}, false}}));

    calls.clear();
    overlay.model = OverlayPaintModel{};
    overlay.model.bounds = kBounds;
    overlay.model.frozen = true;
    overlay.model.phase = Phase::annotating;
    overlay.model.committedSelection = region;
    overlay.model.pendingRegion = region.translated(10, 0);
    overlay.model.regionCornerRadius = 12;
    overlay.model.activeHandle = RectHandle::right;
    render(overlay.painter, overlay.model);
    EXPECT_EQ(calls, (std::vector<Call>{{region.translated(10, 0), 12, {}, false},
                                        {region.translated(10, 0), -1, RectHandle::right, true}}));

    calls.clear();
    overlay.model.hoveredRegionHandle = RectHandle::topLeft;
    render(overlay.painter, overlay.model);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].highlight, RectHandle::topLeft);
}

TEST_F(OverlayScene, AHandleBeingDraggedShowsTheGuidesOfTheEdgesItMovesAndTheLoupe)
{
    struct Case {
        RectHandle handle;
        bool vertical;
        bool horizontal;
    };
    const std::vector<Case> cases{{RectHandle::top, false, true},    {RectHandle::bottom, false, true},
                                  {RectHandle::left, true, false},   {RectHandle::right, true, false},
                                  {RectHandle::topLeft, true, true}, {RectHandle::bottomRight, true, true}};
    for (const Case& c : cases) {
        Overlay overlay;
        overlay.model.phase = Phase::annotating;
        overlay.model.committedSelection = QRectF(100, 100, 100, 80);
        overlay.model.pendingRegion = QRectF(100, 100, 120, 80);
        overlay.model.activeHandle = c.handle;
        overlay.model.loupePoint = QPointF(220, 140);
        overlay.model.resizeGuidePoint = QPointF(220, 150);
        const auto scene = overlay.painter.scene(overlay.model);
        const auto guides = piecesOf<OverlayPainter::Guides>(scene);
        ASSERT_EQ(guides.size(), 1u);
        EXPECT_EQ(guides.front(), (OverlayPainter::Guides{QPointF(220, 150), c.vertical, c.horizontal}));
        // Painted across the display, away from the region and the loupe.
        const QImage image = render(overlay.painter, overlay.model);
        const auto guideDots = [&](QRect area) {
            int dots = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    if (image.pixelColor(x, y).blue() > 200 && image.pixelColor(x, y).red() < 120) ++dots;
            return dots;
        };
        EXPECT_EQ(guideDots(QRect(219, 240, 3, 60)) > 10, c.vertical);
        EXPECT_EQ(guideDots(QRect(360, 149, 40, 3)) > 10, c.horizontal);
        const auto loupes = piecesOf<OverlayPainter::Loupe>(scene);
        ASSERT_EQ(loupes.size(), 1u);
        EXPECT_EQ(loupes.front(),
                  (OverlayPainter::Loupe{QPointF(220, 150), 8, QRectF(100, 100, 120, 80), false}));
    }
}

TEST_F(OverlayScene, TheElementsFollowThePictureWhileTheClipFollowsTheRegion)
{
    struct Fill final : OverlayElementsDrawing {
        void drawElements(QPainter& painter) const override
        {
            // The whole committed region, in the document's pixels.
            painter.fillRect(QRectF(0, 0, 200, 120), Qt::green);
        }
    };
    Overlay overlay(2);
    overlay.model.phase = Phase::annotating;
    overlay.model.committedSelection = QRectF(100, 100, 100, 60);
    overlay.model.pendingRegion = QRectF(150, 100, 100, 60);
    overlay.model.regionCornerRadius = 0;
    overlay.model.elements = std::make_shared<Fill>();
    const QImage image = render(overlay.painter, overlay.model);
    EXPECT_EQ(pixelAt(image, QPointF(160, 130)), QColor(Qt::green));
    EXPECT_EQ(pixelAt(image, QPointF(240, 130)), overlay.frozen.pixelColor(QPoint(480, 260)));
    // Outside the region, under the veil.
    EXPECT_NE(pixelAt(image, QPointF(120, 130)), QColor(Qt::green));

    // A rounded region leaves its corners to the veil.
    overlay.model.regionCornerRadius = 20;
    overlay.model.pendingRegion = QRectF(110, 100, 80, 60);
    const QImage rounded = render(overlay.painter, overlay.model);
    EXPECT_NE(pixelAt(rounded, QPointF(111, 101)), QColor(Qt::green));
    EXPECT_EQ(pixelAt(rounded, QPointF(150, 130)), QColor(Qt::green));
}

// Where two pictures of the same size first differ by more than `tolerance` in a channel, leaving
// out the device pixels of `skip` (overlay coordinates at `scale`).
std::optional<QPoint> firstDifference(const QImage& a, const QImage& b, int tolerance,
                                      const QRegion& skip = {}, double scale = 1)
{
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (skip.contains(QPoint(static_cast<int>(x / scale), static_cast<int>(y / scale)))) continue;
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance || std::abs(qAlpha(p) - qAlpha(q)) > tolerance)
                return QPoint(x, y);
        }
    }
    return std::nullopt;
}

class OverlayDirtyArea : public overlay_painting_testing::PaintingTest {};

// Painting only the dirty part of the new model over the old picture gives the new picture.
TEST_F(OverlayDirtyArea, RepaintingTheDirtyAreaGivesTheSamePictureAsRepaintingEverything)
{
    RegionChromeDrawing chrome;
    chrome.strokeBorder = [](QPainter& p, const QRectF& r, double) {
        p.setPen(QPen(Qt::cyan, 1));
        p.drawRect(r);
    };
    chrome.drawHandles = [](QPainter& p, const QRectF& r, std::optional<RectHandle>) {
        p.fillRect(QRectF(r.topLeft() - QPointF(4, 4), QSizeF(8, 8)), Qt::white);
    };
    const auto drawing = [](auto&& set) {
        return [set](OverlayPaintModel& m) {
            m.loupePoint = QPointF(120, 200);
            set(m);
        };
    };
    struct Case {
        const char* what;
        std::function<void(OverlayPaintModel&)> before;
        std::function<void(OverlayPaintModel&)> after;
        // A point that must not be repainted.
        std::optional<QPointF> untouched;
    };
    const std::vector<Case> cases{
        {"the pointer moves", drawing([](auto&) {}),
         drawing([](auto& m) { m.loupePoint = QPointF(140, 210); }), QPointF(390, 10)},
        {"the zoom changes", drawing([](auto&) {}), drawing([](auto& m) { m.loupeZoom = 16; }),
         QPointF(390, 10)},
        {"another window under the pointer",
         drawing([](auto& m) { m.hoveredWindowRect = QRectF(10, 10, 100, 80); }),
         drawing([](auto& m) { m.hoveredWindowRect = QRectF(200, 30, 150, 100); }), QPointF(390, 290)},
        {"the selection grows", drawing([](auto& m) {
             m.selection = QRectF(50, 50, 100, 80);
             m.dragPoint = QPointF(150, 130);
             m.dragging = true;
         }),
         drawing([](auto& m) {
             m.selection = QRectF(50, 50, 130, 90);
             m.dragPoint = QPointF(180, 140);
             m.dragging = true;
         }),
         std::nullopt},
        {"the notice appears", [](auto& m) { m.elementMode = true; },
         [](auto& m) {
             m.elementMode = true;
             m.elementNeedsPermission = true;
             m.permissionNotice = QStringLiteral("Allow accessibility");
         },
         QPointF(10, 10)},
        {"the committed region moves",
         [](auto& m) {
             m.phase = Phase::annotating;
             m.committedSelection = QRectF(100, 100, 100, 80);
             m.pendingRegion = QRectF(100, 100, 100, 80);
         },
         [](auto& m) {
             m.phase = Phase::annotating;
             m.committedSelection = QRectF(100, 100, 100, 80);
             m.pendingRegion = QRectF(130, 90, 100, 80);
             m.adjustingRadius = true;
         },
         QPointF(10, 290)},
        {"the badge moves to another corner", drawing([](auto& m) { m.selection = QRectF(50, 50, 100, 80); }),
         drawing([](auto& m) {
             m.selection = QRectF(50, 50, 100, 80);
             m.badgeCorner = RegionBadgeLayout::Corner::bottomRight;
         }),
         QPointF(390, 10)},
    };
    for (const double scale : {1.0, 2.0}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.what << " at scale " << scale);
            Overlay overlay(scale, chrome);
            OverlayPaintModel before = overlay.model;
            OverlayPaintModel after = overlay.model;
            c.before(before);
            c.after(after);
            const QRegion dirty = overlay.painter.dirtyRegion(before, after);
            ASSERT_FALSE(dirty.isEmpty());
            if (c.untouched) {
                EXPECT_FALSE(dirty.contains(c.untouched->toPoint()));
            }

            const QImage old = render(overlay.painter, before);
            const QImage expected = render(overlay.painter, after);
            const QImage repainted = render(overlay.painter, after, dirty, old);
            // Outside the dirty area nothing changed; inside it the repaint matches a full one (to
            // the rounding of blending under a clip).
            EXPECT_EQ(firstDifference(old, expected, 0, dirty, scale), std::nullopt);
            EXPECT_EQ(firstDifference(repainted, expected, 2), std::nullopt);
            EXPECT_TRUE(overlay.painter.dirtyRegion(after, after).isEmpty());
        }
    }
}

TEST_F(OverlayDirtyArea, APointerMoveRepaintsTheLoupesNeighbourhoodOnly)
{
    Overlay overlay;
    overlay.model.bounds = QRectF(0, 0, 2560, 1440);
    overlay.painter.setFrozen(overlay_testing::pattern(QSize(2560, 1440)));
    OverlayPaintModel before = overlay.model;
    before.loupePoint = QPointF(1000, 700);
    OverlayPaintModel after = before;
    after.loupePoint = QPointF(1003, 702);
    const QRect box = overlay.painter.dirtyRegion(before, after).boundingRect();
    EXPECT_LT(box.width(), 350);
    EXPECT_LT(box.height(), 350);
    // A change of the display repaints it all.
    after.frozen = false;
    EXPECT_EQ(overlay.painter.dirtyRegion(before, after), QRegion(0, 0, 2560, 1440));
}

class OverlayChrome : public overlay_painting_testing::PaintingTest {};

TEST_F(OverlayChrome, CompositionOutlinesAndRemoveBadgesShowWhileCtrlIsHeldInAnnotateMode)
{
    const QRectF window(40, 50, 120, 90);
    struct Case {
        const char* what;
        bool held;
        Mode mode;
        bool badge;
    };
    for (const Case& c : std::vector<Case>{{"held", true, Mode::annotate, true},
                                           {"not held", false, Mode::annotate, false},
                                           {"capturing text", true, Mode::captureText, false}}) {
        OverlayPainter painter;
        OverlayPaintModel model;
        model.bounds = kBounds;
        model.phase = Phase::annotating;
        model.mode = c.mode;
        model.committedSelection = QRectF(20, 20, 300, 200);
        model.commandHeldWhileAnnotating = c.held;
        model.compositionWindowFrames = {window};
        QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter qp(&image);
            painter.paintChrome(qp, model);
        }
        const QPointF badge = OverlayPainter::removeBadgeCenter(window, kBounds);
        EXPECT_EQ(badge, QPointF(52, 62)) << c.what;
        // Beside the cross, inside the dark circle.
        EXPECT_EQ(pixelAt(image, badge + QPointF(6, 0)).alpha() > 200, c.badge) << c.what;
        // The radius grip is always there.
        EXPECT_EQ(pixelAt(image, OverlayPainter::radiusGripCenter(*model.committedSelection, 8)),
                  QColor(Qt::white))
            << c.what;
    }
}

TEST_F(OverlayChrome, GripAndRemoveBadgeCentres)
{
    // At least 14 into the corner, at most half the shorter side.
    EXPECT_EQ(OverlayPainter::radiusGripCenter(QRectF(10, 20, 200, 100), 8), QPointF(24, 34));
    EXPECT_EQ(OverlayPainter::radiusGripCenter(QRectF(10, 20, 200, 100), 30), QPointF(40, 50));
    EXPECT_EQ(OverlayPainter::radiusGripCenter(QRectF(10, 20, 200, 10), 30), QPointF(15, 25));
    // Kept 12 inside the display.
    EXPECT_EQ(OverlayPainter::removeBadgeCenter(QRectF(-50, -50, 100, 100), kBounds), QPointF(12, 12));
    EXPECT_EQ(OverlayPainter::removeBadgeCenter(QRectF(395, 295, 100, 100), kBounds), QPointF(388, 288));

    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    CaptureComposition composition(CaptureComposition::Layer::backdrop(picture, QRectF(0, 0, 400, 300)));
    EXPECT_TRUE(OverlayPainter::compositionFrames(composition).empty());
    composition.insert(CaptureComposition::Layer{7u, picture, QRectF(10, 20, 40, 40), 0});
    EXPECT_EQ(OverlayPainter::compositionFrames(composition), (std::vector<QRectF>{QRectF(10, 20, 40, 40)}));
}

TEST_F(OverlayChrome, TheCanvasIsClippedToTheRoundedCorners)
{
    QWidget canvas;
    canvas.resize(100, 60);
    applyCanvasCornerRadius(canvas, 10);
    EXPECT_FALSE(canvas.mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(canvas.mask().contains(QPoint(99, 59)));
    EXPECT_TRUE(canvas.mask().contains(QPoint(50, 30)));
    EXPECT_TRUE(canvas.mask().contains(QPoint(0, 30)));
    applyCanvasCornerRadius(canvas, 0);
    EXPECT_TRUE(canvas.mask().isEmpty());
}

TEST(SlowDrawLog, TheFirstThreeDrawsOverATenthOfASecondAreLogged)
{
    std::vector<QString> lines;
    SlowDrawLog log([&](const QString& line) { lines.push_back(line); });
    log.drawFinished(100, true, QRect(0, 0, 10, 10));
    log.drawFinished(40, true, QRect(0, 0, 10, 10));
    EXPECT_TRUE(lines.empty());
    log.drawFinished(150.4, true, QRect(10, 20, 350, 340));
    log.drawFinished(230, false, QRect(0, 0, 2560, 1440));
    log.drawFinished(101, true, QRect());
    log.drawFinished(500, true, QRect());
    EXPECT_EQ(lines,
              (std::vector<QString>{
                  QStringLiteral("slow overlay draw: 150ms (frozen=yes, dirty={{10, 20}, {350, 340}})"),
                  QStringLiteral("slow overlay draw: 230ms (frozen=no, dirty={{0, 0}, {2560, 1440}})"),
                  QStringLiteral("slow overlay draw: 101ms (frozen=yes, dirty={{0, 0}, {0, 0}})"),
              }));
    EXPECT_EQ(log.remaining(), 0);
}

} // namespace tulvo::overlay_painter_test
