#include "annotation/DocumentRenderer.h"

#include "annotation/AnnotationDocument.h"
#include "annotation/AnnotationImage.h"
#include "annotation/ElementLayerCache.h"
#include "annotation/LeaderSupport.h"
#include "annotation/MosaicEngine.h"
#include "annotation/WatermarkLayout.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace tulvo::annotation {
namespace document_renderer_test {

// Each pixel names its own place: red is x, green is y (both below 256).
QImage coordinates(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, 90));
    return image;
}

QImage decoded(const std::optional<QByteArray>& png)
{
    if (!png) return {};
    return QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST(DocumentRendererTest, ADocumentWithoutElementsRendersItsBaseImage)
{
    const QImage base = coordinates(200, 150);
    const std::optional<QImage> image = DocumentRenderer::render(AnnotationDocument(base, 2));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->convertToFormat(QImage::Format_ARGB32_Premultiplied), base);
    EXPECT_EQ(decoded(DocumentRenderer::renderPNG(AnnotationDocument(base, 2))), base);
}

TEST(DocumentRendererTest, AnOpaquePictureIsWrittenWithoutAlphaAndASeeThroughOneKeepsIt)
{
    QImage base = coordinates(40, 30);
    const QImage opaque = QImage::fromData(*DocumentRenderer::renderPNG(AnnotationDocument(base, 1)), "PNG");
    EXPECT_FALSE(opaque.hasAlphaChannel());
    EXPECT_EQ(opaque.convertToFormat(QImage::Format_ARGB32_Premultiplied), base);

    // One pixel at the far corner that lets the desktop through is enough to keep the channel.
    base.setPixel(39, 29, qRgba(0, 0, 0, 0));
    const QImage seeThrough =
        QImage::fromData(*DocumentRenderer::renderPNG(AnnotationDocument(base, 1)), "PNG");
    EXPECT_TRUE(seeThrough.hasAlphaChannel());
    EXPECT_EQ(seeThrough.convertToFormat(QImage::Format_ARGB32_Premultiplied), base);
}

// An opaque picture is written as its RGB32 conversion would be, byte for byte, metadata included,
// whatever format with alpha it comes in.
TEST(DocumentRendererTest, AnOpaquePictureIsWrittenAsItsOpaqueConversion)
{
    QImage picture = coordinates(40, 30);
    picture.setColorSpace(QColorSpace::SRgb);
    picture.setDotsPerMeterX(5669);
    picture.setDotsPerMeterY(3780);
    picture.setText(QStringLiteral("Title"), QStringLiteral("region"));
    for (const QImage::Format format :
         {QImage::Format_ARGB32_Premultiplied, QImage::Format_ARGB32, QImage::Format_RGBA8888}) {
        SCOPED_TRACE(format);
        const QImage converted = picture.convertToFormat(format);
        const std::optional<QByteArray> png = DocumentRenderer::encodePNG(converted);
        ASSERT_TRUE(png);
        EXPECT_EQ(*png, DocumentRenderer::encodePNG(converted.convertToFormat(QImage::Format_RGB32)));
        const QImage read = QImage::fromData(*png, "PNG");
        EXPECT_FALSE(read.hasAlphaChannel());
        EXPECT_EQ(read.text(QStringLiteral("Title")), QStringLiteral("region"));
    }
}

TEST(DocumentRendererTest, TheCropGrowsToWholePixelsAndStaysInsideTheImage)
{
    struct Case {
        const char* what;
        Rect crop;
        QRect pixels;
    };
    const Case cases[] = {
        {"grown outward", Rect(10.4, 20.6, 100, 50), QRect(10, 20, 101, 51)},
        {"stored upside down", Rect(110.4, 70.6, -100, -50), QRect(10, 20, 101, 51)},
        {"partly outside", Rect(-20, -30, 50.5, 60), QRect(0, 0, 31, 30)},
        {"past the far corner", Rect(180, 140, 100, 100), QRect(180, 140, 20, 10)},
        {"outside: ignored", Rect(500, 500, 10, 10), QRect(0, 0, 200, 150)},
        {"touching the edge: ignored", Rect(200, 0, 10, 10), QRect(0, 0, 200, 150)},
        {"no width: ignored", Rect(20, 20, 0, 40), QRect(0, 0, 200, 150)},
    };
    const QImage base = coordinates(200, 150);
    for (const Case& c : cases) {
        const std::optional<QImage> image = DocumentRenderer::render(AnnotationDocument(base, 1, c.crop));
        ASSERT_TRUE(image) << c.what;
        EXPECT_EQ(image->convertToFormat(QImage::Format_ARGB32_Premultiplied), base.copy(c.pixels)) << c.what;
    }
}

TEST(DocumentRendererTest, AnEmptyBaseImageRendersNothing)
{
    for (const QImage& base : {QImage(), QImage(0, 10, QImage::Format_ARGB32_Premultiplied)}) {
        const AnnotationDocument document(base, 1, Rect(0, 0, 10, 10));
        EXPECT_FALSE(DocumentRenderer::render(document));
        EXPECT_FALSE(DocumentRenderer::renderPNG(document));
    }
}

TEST(DocumentRendererTest, APixelRatioOnTheBaseImageIsIgnored)
{
    QImage base = coordinates(120, 80);
    base.setDevicePixelRatio(2);
    const std::optional<QImage> image = DocumentRenderer::render(AnnotationDocument(base, 2));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->size(), QSize(120, 80));
    EXPECT_EQ(image->pixel(110, 70), qRgb(110, 70, 90));
}

AnnotationElement make(AnnotationKind kind, Geometry geometry, AnnotationStyle style = {})
{
    return AnnotationElement{QUuid::createUuid(), std::move(kind), std::move(geometry), std::move(style)};
}

QImage white(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

QImage rendered(const AnnotationDocument& document)
{
    const std::optional<QImage> image = DocumentRenderer::render(document);
    return image ? image->convertToFormat(QImage::Format_ARGB32_Premultiplied) : QImage();
}

// The box of every pixel that differs between the two images; empty when none does.
QRect differences(const QImage& a, const QImage& b)
{
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) box |= QRect(x, y, 1, 1);
    return box;
}

TEST(DocumentRendererTest, TheDimmingLiesWhereTheFirstSpotlightStands)
{
    AnnotationStyle spot;
    spot.cornerRadius = 0;
    spot.textOutline = false;
    AnnotationStyle arrowStyle;
    arrowStyle.lineWidth = 12;
    const AnnotationElement below =
        make(AnnotationKind::spotlight(), Geometry::rect(Rect(10, 10, 60, 60)), spot);
    const AnnotationElement arrow =
        make(AnnotationKind::arrow(), Geometry::segment({40, 150}, {360, 150}), arrowStyle);
    const AnnotationElement above =
        make(AnnotationKind::spotlight(), Geometry::rect(Rect(300, 10, 60, 60)), spot);
    const QRgb red = colors::red.qColor().rgba();

    const QImage spotlightFirst =
        rendered(AnnotationDocument(white(400, 200), 1, std::nullopt, {below, arrow, above}));
    EXPECT_EQ(spotlightFirst.pixel(150, 150), red) << "drawn over the dimming";
    EXPECT_EQ(spotlightFirst.pixel(40, 40), qRgb(255, 255, 255)) << "first hole";
    EXPECT_EQ(spotlightFirst.pixel(330, 40), qRgb(255, 255, 255)) << "second hole";
    EXPECT_NEAR(qRed(spotlightFirst.pixel(200, 40)), 128, 1) << "dimmed once";

    const QImage arrowFirst =
        rendered(AnnotationDocument(white(400, 200), 1, std::nullopt, {arrow, below, above}));
    EXPECT_LT(qRed(arrowFirst.pixel(150, 150)), qRed(red) - 60) << "dimmed with the image";
    EXPECT_EQ(arrowFirst.pixel(330, 40), qRgb(255, 255, 255));
}

TEST(DocumentRendererTest, TheElementBeingEditedIsDrawnWithoutItsText)
{
    AnnotationStyle withLeader;
    withLeader.fontSize = 40;
    withLeader.leaderTip = Point{60, 250};
    const AnnotationElement badge =
        make(AnnotationKind::stepBadge(QStringLiteral("8")), Geometry::point({100, 100}), withLeader);
    const AnnotationElement text =
        make(AnnotationKind::text(QStringLiteral("WWWW")), Geometry::point({250, 60}), withLeader);
    const AnnotationDocument document(white(480, 300), 1, std::nullopt, {badge, text});
    MosaicEngine mosaic(document.base);
    AnnotationImageDecodeCache images;
    const auto draw = [&](std::optional<QUuid> editing) {
        QImage canvas = white(480, 300);
        QPainter painter(&canvas);
        DocumentRenderer::draw(document, painter, mosaic, images, false, editing);
        painter.end();
        return canvas;
    };
    const QImage everything = draw(std::nullopt);
    EXPECT_EQ(draw(QUuid::createUuid()), everything) << "an id of no element hides nothing";

    // The badge keeps its circle and leader; only its label goes, inside the circle.
    const QImage badgeEdited = draw(badge.id);
    const QRect badgeChange = differences(everything, badgeEdited);
    ASSERT_FALSE(badgeChange.isEmpty());
    const Rect circle = LeaderSupport::bodyRect(badge);
    EXPECT_TRUE(circle.toQt().toAlignedRect().contains(badgeChange)) << "only the label changes";
    EXPECT_EQ(badgeEdited.pixel(100, 100), everything.pixel(100 - int(circle.width() / 2) + 3, 100))
        << "the middle of the circle shows the circle's own colour";

    // The text keeps only its leader: its glyphs' box is bare, the leader's far end still drawn.
    const QImage textEdited = draw(text.id);
    const Rect body = LeaderSupport::bodyRect(text);
    const QRect change = differences(everything, textEdited);
    ASSERT_FALSE(change.isEmpty());
    EXPECT_TRUE(body.toQt().adjusted(-4, -4, 4, 4).toAlignedRect().contains(change));
    EXPECT_NE(textEdited.pixel(62, 246), qRgb(255, 255, 255)) << "the leader's tip";
}

TEST(DocumentRendererTest, TheWatermarkTileBeingEditedIsLeftOut)
{
    AnnotationStyle style;
    style.fontSize = 30;
    style.strokeColor = colors::blue;
    const AnnotationElement watermark =
        make(AnnotationKind::watermark(QStringLiteral("DRAFT")), Geometry::rect(Rect(0, 0, 600, 400)), style);
    const AnnotationDocument document(white(600, 400), 1, std::nullopt, {watermark});
    MosaicEngine mosaic(document.base);
    AnnotationImageDecodeCache images;
    const auto draw = [&](bool hideCenterTile) {
        QImage canvas = white(600, 400);
        QPainter painter(&canvas);
        DocumentRenderer::draw(document, painter, mosaic, images, hideCenterTile, std::nullopt);
        painter.end();
        return canvas;
    };
    const QRect change = differences(draw(false), draw(true));
    ASSERT_FALSE(change.isEmpty());
    QPolygonF tile;
    for (const Point corner : WatermarkLayout::centerTileCorners(
             QStringLiteral("DRAFT"), 30, style.watermarkAngle, style.watermarkOffset, Size{600, 400}))
        tile << corner.toQt();
    EXPECT_TRUE(tile.boundingRect().adjusted(-4, -4, 4, 4).toAlignedRect().contains(change));
}

// The editor keeps one engine for its document, so the pictures of shadowed and composited elements,
// the watermark's tiles and whole pattern and the pictures of texts' outlines survive from one redraw
// to the next: whatever changed in between, a redraw must show exactly what a first drawing of the
// same document shows.
namespace kept_pictures {

// Watermarks, the second with tiles so close that their halos overlap; texts drawn directly, with a
// halo, without one, in a see-through colour, in a long line and turned; a bordered region, a dashed
// stroke, a see-through shape and numbered badges, one with a dashed leader, drawn directly; regions
// and a lens casting their own shadows, upright and turned; a solid and a dashed arrow and a bent line,
// all with halos.
std::vector<AnnotationElement> elements()
{
    AnnotationStyle shadowed;
    shadowed.shadow = true;
    shadowed.fillColor = colors::yellow.withAlpha(0.5);
    AnnotationStyle turned = shadowed;
    turned.rotation = 25;
    AnnotationStyle halfOpaque;
    halfOpaque.opacity = 0.5;
    halfOpaque.fillColor = colors::blue;
    AnnotationStyle marker = shadowed;
    marker.lineWidth = 6;
    AnnotationStyle watermark;
    watermark.fontSize = 12;
    watermark.strokeColor = colors::white.withAlpha(0.4);
    AnnotationStyle crowded = watermark;
    crowded.strokeColor = colors::black.withAlpha(0.5);
    crowded.watermarkSpacing = 0.1;
    crowded.outlineWidth = 8;
    crowded.watermarkAngle = 20;
    AnnotationStyle label;
    label.fontSize = 18;
    AnnotationStyle plain = label;
    plain.textOutline = false;
    plain.strokeColor = colors::blue;
    AnnotationStyle seeThrough = label;
    seeThrough.strokeColor = colors::white.withAlpha(0.6);
    AnnotationStyle leaning = label;
    leaning.rotation = -15;
    AnnotationStyle dashed;
    dashed.dashed = true;
    AnnotationStyle pointing;
    pointing.leaderTip = Point{300, 110};
    AnnotationStyle dashedPointing = pointing;
    dashedPointing.dashed = true;
    AnnotationStyle outlined;
    outlined.outline = true;
    outlined.strokeColor = colors::red.withAlpha(0.8);
    AnnotationStyle dashedOutlined = outlined;
    dashedOutlined.dashed = true;
    AnnotationStyle bent = outlined;
    bent.curvature = 0.4;
    AnnotationStyle framed;
    framed.fillColor = colors::green.withAlpha(0.3);
    framed.strokeColor = colors::blue.withAlpha(0.7);
    return {
        make(AnnotationKind::watermark(QStringLiteral("DRAFT")), Geometry::rect(Rect(0, 0, 400, 300)),
             watermark),
        make(AnnotationKind::rectangle(), Geometry::rect(Rect(20, 20, 120, 80)), shadowed),
        make(AnnotationKind::blur(), Geometry::rect(Rect(200, 40, 120, 90)), turned),
        make(AnnotationKind::ellipse(), Geometry::rect(Rect(60, 150, 100, 70)), halfOpaque),
        make(AnnotationKind::highlighter(), Geometry::path({{200, 200}, {350, 210}}), marker),
        make(AnnotationKind::text(QStringLiteral("Kept")), Geometry::point({230, 240}), shadowed),
        make(AnnotationKind::text(QStringLiteral("Two lines\nof halo")), Geometry::point({20, 110}), label),
        make(AnnotationKind::text(QStringLiteral("Plain")), Geometry::point({150, 20}), plain),
        make(AnnotationKind::text(QStringLiteral("A long see-through line of text")),
             Geometry::point({10, 255}), seeThrough),
        make(AnnotationKind::text(QStringLiteral("Leaning")), Geometry::point({300, 150}), leaning),
        make(AnnotationKind::freehand(), Geometry::path({{250, 60}, {280, 90}, {300, 70}, {340, 100}}),
             dashed),
        make(AnnotationKind::rectangle(), Geometry::rect(Rect(330, 200, 50, 60)), framed),
        make(AnnotationKind::stepBadge(QStringLiteral("7")), Geometry::point({360, 40}), pointing),
        make(AnnotationKind::stepBadge(QStringLiteral("8")), Geometry::point({40, 270}), dashedPointing),
        make(AnnotationKind::mosaic(), Geometry::rect(Rect(150, 120, 140, 60)), shadowed),
        make(AnnotationKind::magnifier(), Geometry::rect(Rect(20, 180, 70, 60)), turned),
        make(AnnotationKind::arrow(), Geometry::segment({170, 280}, {260, 190}), outlined),
        make(AnnotationKind::arrow(), Geometry::segment({380, 290}, {330, 140}), dashedOutlined),
        make(AnnotationKind::line(), Geometry::segment({100, 20}, {190, 110}), bent),
        make(AnnotationKind::watermark(QStringLiteral("COPY")), Geometry::rect(Rect(0, 0, 400, 300)),
             crowded),
    };
}

constexpr std::size_t kWatermark = 0;
constexpr std::size_t kShadowedText = 5;
constexpr std::size_t kHaloText = 6;
constexpr std::size_t kPlainText = 7;
constexpr std::size_t kSeeThroughText = 8;
constexpr std::size_t kLeaningText = 9;
constexpr std::size_t kStroke = 10;
constexpr std::size_t kShape = 11;
constexpr std::size_t kBadge = 12;
constexpr std::size_t kTurnedRegion = 2;
constexpr std::size_t kUprightRegion = 14;
constexpr std::size_t kLens = 15;
constexpr std::size_t kArrow = 16;
constexpr std::size_t kDashedArrow = 17;
constexpr std::size_t kLine = 18;

struct Case {
    const char* what;
    std::function<void(std::vector<AnnotationElement>&)> change;
    double zoom = 1;
    bool hideWatermarkTile = false;
    // The element whose text is being edited in place.
    std::optional<std::size_t> editing{};
    QPointF shift{};
    // The canvas's device pixel ratio.
    int ratio = 1;
};

QImage draw(const AnnotationDocument& document, MosaicEngine& mosaic, const Case& c)
{
    AnnotationImageDecodeCache images;
    QImage canvas = white(400 * c.ratio, 300 * c.ratio);
    canvas.setDevicePixelRatio(c.ratio);
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.translate(c.shift);
    painter.scale(c.zoom, c.zoom);
    DocumentRenderer::draw(document, painter, mosaic, images, c.hideWatermarkTile,
                           c.editing ? std::optional(document.elements[*c.editing].id) : std::nullopt);
    painter.end();
    return canvas;
}

} // namespace kept_pictures

TEST(DocumentRendererTest, ARedrawWithAKeptEngineMatchesAFirstDrawing)
{
    using namespace kept_pictures;
    const std::vector<AnnotationElement> all = elements();
    const AnnotationDocument original(coordinates(400, 300), 1, std::nullopt, all);
    const Case cases[] = {
        {"nothing changed", [](auto&) {}},
        {"a shape moved", [](auto& e) { e[1].geometry = Geometry::rect(Rect(30, 60, 120, 80)); }},
        {"a region turned further", [](auto& e) { e[2].style.rotation = 40; }},
        {"a fill changed colour", [](auto& e) { e[3].style.fillColor = colors::red; }},
        {"the watermark turned", [](auto& e) { e[kWatermark].style.watermarkAngle = 10; }},
        {"the watermark's text changed",
         [](auto& e) { e[kWatermark].kind = AnnotationKind::watermark(QStringLiteral("FINAL")); }},
        {"the watermark faded", [](auto& e) { e[kWatermark].style.opacity = 0.5; }},
        {"the watermark's tiles drew apart", [](auto& e) { e[kWatermark].style.watermarkSpacing = 2; }},
        {"the text changed",
         [](auto& e) { e[kShadowedText].kind = AnnotationKind::text(QStringLiteral("Changed")); }},
        {"a text moved",
         [](auto& e) {
             e[kHaloText].geometry = Geometry::point({24, 113.5});
         }},
        {"a text's halo widened", [](auto& e) { e[kHaloText].style.outlineWidth = 3; }},
        {"a text changed colour", [](auto& e) { e[kSeeThroughText].style.strokeColor = colors::yellow; }},
        {"a text turned further", [](auto& e) { e[kLeaningText].style.rotation = 30; }},
        {"a text faded", [](auto& e) { e[kLeaningText].style.opacity = 0.5; }},
        {"a text without a halo faded", [](auto& e) { e[kPlainText].style.opacity = 0.5; }},
        {"a stroke bent",
         [](auto& e) {
             e[kStroke].geometry = Geometry::path({{250, 60}, {290, 80}, {340, 100}});
         }},
        {"a shape's outline thickened", [](auto& e) { e[kShape].style.lineWidth = 9; }},
        {"a shape's outline became a hairline", [](auto& e) { e[kShape].style.lineWidth = 0; }},
        {"a region's border changed colour", [](auto& e) { e[2].style.strokeColor = colors::green; }},
        {"zoomed in", [](auto&) {}, 1.5},
        {"moved by half a pixel", [](auto&) {}, 1, false, std::nullopt, QPointF(0.5, 0)},
        {"on a display of twice the pixels", [](auto&) {}, 1, false, std::nullopt, QPointF(), 2},
        {"the watermark tile hidden", [](auto&) {}, 1, true},
        {"the text hidden while edited", [](auto&) {}, 1, false, kShadowedText},
        {"the badge's number hidden while edited", [](auto&) {}, 1, false, kBadge},
        {"a badge's leader turned dashed", [](auto& e) { e[kBadge].style.dashed = true; }},
        {"a region's shadow fell farther",
         [](auto& e) {
             e[kTurnedRegion].style.shadowOffset = Size{6, -9};
         }},
        {"a region's shadow softened", [](auto& e) { e[kUprightRegion].style.shadowRadius = 14; }},
        {"a region grew",
         [](auto& e) { e[kUprightRegion].geometry = Geometry::rect(Rect(150, 120, 190, 75)); }},
        {"a region's corners rounded", [](auto& e) { e[kUprightRegion].style.cornerRadius = 12; }},
        {"a region lost its shadow", [](auto& e) { e[kUprightRegion].style.shadow = false; }},
        {"a region faded", [](auto& e) { e[kUprightRegion].style.opacity = 0.5; }},
        {"the lens turned back", [](auto& e) { e[kLens].style.rotation = 0; }},
        {"a text pointed somewhere",
         [](auto& e) {
             e[kHaloText].style.leaderTip = Point{200, 280};
         }},
        {"a plain text pointed somewhere",
         [](auto& e) {
             e[kPlainText].style.leaderTip = Point{60, 60};
         }},
        {"a text pointed with dashes",
         [](auto& e) {
             e[kHaloText].style.leaderTip = Point{200, 280};
             e[kHaloText].style.dashed = true;
         }},
        {"an arrow turned",
         [](auto& e) {
             e[kArrow].geometry = Geometry::segment({170, 280}, {280, 230});
         }},
        {"an arrow lost its halo", [](auto& e) { e[kArrow].style.outline = false; }},
        {"an arrow's dashes lengthened", [](auto& e) { e[kDashedArrow].style.dashLength = 14; }},
        {"a line bent further", [](auto& e) { e[kLine].style.curvature = -0.7; }},
        {"a line thinned to a hairline", [](auto& e) { e[kLine].style.lineWidth = 0; }},
        {"a pointing text edited in place",
         [](auto& e) {
             e[kHaloText].style.leaderTip = Point{200, 280};
         },
         1, false, kHaloText},
        {"the lens moved by a fraction of a pixel",
         [](auto& e) { e[kLens].geometry = Geometry::rect(Rect(20.25, 180.5, 70, 60)); }},
    };
    MosaicEngine kept(original.base);
    for (const Case& c : cases) {
        draw(original, kept, Case{});
        std::vector<AnnotationElement> changed = all;
        c.change(changed);
        const AnnotationDocument document(original.base, 1, std::nullopt, changed);
        MosaicEngine fresh(document.base);
        const QImage expected = draw(document, fresh, c);
        // Three times: drawn afresh, then drawn while its pictures are made, then from what was kept.
        for (int redraw = 0; redraw < 3; ++redraw)
            EXPECT_TRUE(differences(draw(document, kept, c), expected).isEmpty())
                << c.what << ", redraw " << redraw;
    }
    EXPECT_GT(kept.layers().count(), 0u);
}

// What a redraw keeps is what it lays next time: a kept picture spoilt on purpose shows.
TEST(DocumentRendererTest, ARedrawLaysTheWatermarkAndOutlinePicturesItKept)
{
    using namespace kept_pictures;
    const std::vector<AnnotationElement> all = elements();
    const AnnotationDocument document(coordinates(400, 300), 1, std::nullopt,
                                      {all[kWatermark], all[kHaloText], all.back()});
    MosaicEngine kept(document.base);
    for (int redraw = 0; redraw < 2; ++redraw)
        draw(document, kept, Case{});
    QImage device = white(400, 300);
    QPainter painter(&device);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const auto stateOf = [&](const AnnotationElement& element) {
        return ElementLayerState{
            element,         {400, 300}, false, false, false, QTransform(), painter.renderHints(),
            QSize(400, 300), 1};
    };
    // Tiles that overlap are never laid from one picture.
    EXPECT_TRUE(kept.layers().watermark(stateOf(document.elements[2])).whole.isNull());
    WatermarkPictures& watermark = kept.layers().watermark(stateOf(document.elements[0]));
    ASSERT_FALSE(watermark.whole.isNull());
    watermark.whole.fill(Qt::transparent);
    OutlinePictures& text = kept.layers().outlines(stateOf(document.elements[1]));
    ASSERT_TRUE(text.complete);
    ASSERT_FALSE(text.outlines.empty());
    const QPoint textCorner = text.outlines.front().area.topLeft();
    for (OutlinePicture& outline : text.outlines)
        outline.image.fill(Qt::transparent);
    text.outlines.front().image.setPixel(0, 0, qRgb(255, 0, 255));
    text.outlines.front().opacity = 1;

    // Without the crowded watermark over them, neither the pattern nor the text is left.
    const AnnotationDocument bare(document.base, 1, std::nullopt, {all[kWatermark], all[kHaloText]});
    const QImage redrawn = draw(bare, kept, Case{});
    EXPECT_EQ(redrawn.pixel(textCorner), qRgb(255, 0, 255));
    EXPECT_EQ(differences(redrawn, document.base), QRect(textCorner, QSize(1, 1)));
}

// A region's shadow is laid from the pieces kept last time: with them spoilt on purpose, the region
// shows without its shadow.
TEST(DocumentRendererTest, ARedrawLaysTheRegionShadowsItKept)
{
    using namespace kept_pictures;
    const std::vector<AnnotationElement> all = elements();
    // The hints the canvas's painter draws with, the ones of a new painter among them.
    QImage device = white(400, 300);
    QPainter painter(&device);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QPainter::RenderHints hints = painter.renderHints();
    painter.end();
    for (const std::size_t index : {kTurnedRegion, kUprightRegion, kLens}) {
        const AnnotationDocument document(coordinates(400, 300), 1, std::nullopt, {all[index]});
        MosaicEngine kept(document.base);
        for (int redraw = 0; redraw < 2; ++redraw)
            draw(document, kept, Case{});
        const ElementLayerState state{document.elements.front(), {}, false, false, false, QTransform(), hints,
                                      QSize(400, 300),           1};
        OutlinePictures& shadow = kept.layers().shadows(state);
        ASSERT_TRUE(shadow.complete) << index;
        ASSERT_FALSE(shadow.outlines.empty()) << index;
        for (OutlinePicture& piece : shadow.outlines)
            piece.image.fill(Qt::transparent);

        std::vector<AnnotationElement> unshadowed{all[index]};
        unshadowed.front().style.shadow = false;
        MosaicEngine fresh(document.base);
        const QImage expected =
            draw(AnnotationDocument(document.base, 1, std::nullopt, unshadowed), fresh, Case{});
        ASSERT_FALSE(differences(draw(document, fresh, Case{}), expected).isEmpty()) << index;
        EXPECT_TRUE(differences(draw(document, kept, Case{}), expected).isEmpty()) << index;
    }
}

// Arrows, lines and a pointing text are laid from the pictures kept last time, leader and glyphs
// alike: with them cleared on purpose, nothing of the element shows.
TEST(DocumentRendererTest, ARedrawLaysTheStrokePicturesItKept)
{
    using namespace kept_pictures;
    std::vector<AnnotationElement> all = elements();
    all[kHaloText].style.leaderTip = Point{200, 280};
    QImage device = white(400, 300);
    QPainter painter(&device);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QPainter::RenderHints hints = painter.renderHints();
    painter.end();
    for (const std::size_t index : {kArrow, kDashedArrow, kLine, kHaloText}) {
        const AnnotationDocument document(coordinates(400, 300), 1, std::nullopt, {all[index]});
        MosaicEngine kept(document.base);
        for (int redraw = 0; redraw < 2; ++redraw)
            draw(document, kept, Case{});
        ASSERT_FALSE(differences(draw(document, kept, Case{}), document.base).isEmpty()) << index;
        OutlinePictures& pictures = kept.layers().outlines(ElementLayerState{document.elements.front(),
                                                                             {400, 300},
                                                                             false,
                                                                             false,
                                                                             false,
                                                                             QTransform(),
                                                                             hints,
                                                                             QSize(400, 300),
                                                                             1});
        ASSERT_TRUE(pictures.complete) << index;
        for (OutlinePicture& picture : pictures.outlines)
            picture.image.fill(Qt::transparent);
        EXPECT_TRUE(differences(draw(document, kept, Case{}), document.base).isEmpty()) << index;
    }
}

TEST(DocumentRendererTest, DrawingLeavesThePaintersStateAsItWas)
{
    AnnotationStyle style;
    style.shadow = true;
    style.rotation = 30;
    style.opacity = 0.5;
    const AnnotationDocument document(
        white(200, 200), 1, std::nullopt,
        {make(AnnotationKind::rectangle(), Geometry::rect(Rect(20, 20, 80, 60)), style),
         make(AnnotationKind::blur(), Geometry::rect(Rect(60, 60, 80, 60)), style),
         make(AnnotationKind::spotlight(), Geometry::rect(Rect(100, 100, 60, 60)), style)});
    MosaicEngine mosaic(document.base);
    AnnotationImageDecodeCache images;
    QImage canvas = white(200, 200);
    QPainter painter(&canvas);
    painter.translate(3, 4);
    painter.setOpacity(0.8);
    painter.setClipRect(0, 0, 150, 150);
    const QTransform transform = painter.worldTransform();
    const QRegion clip = painter.clipRegion();
    DocumentRenderer::draw(document, painter, mosaic, images, false, std::nullopt);
    EXPECT_EQ(painter.worldTransform(), transform);
    EXPECT_EQ(painter.opacity(), 0.8);
    EXPECT_EQ(painter.clipRegion(), clip);
    EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver);
    painter.end();
}

TEST(DocumentRendererTest, ElementsAreDrawnInOrderWithoutTheBaseImage)
{
    AnnotationStyle filled;
    filled.fillColor = colors::blue;
    filled.cornerRadius = 0;
    filled.lineWidth = 2;
    AnnotationStyle other = filled;
    other.fillColor = colors::green;
    other.strokeColor = colors::green;
    const AnnotationDocument document(
        white(200, 200), 1, std::nullopt,
        {make(AnnotationKind::rectangle(), Geometry::rect(Rect(20, 20, 100, 100)), filled),
         make(AnnotationKind::rectangle(), Geometry::rect(Rect(60, 60, 100, 100)), other)});
    MosaicEngine mosaic(document.base);
    AnnotationImageDecodeCache images;
    QImage canvas(200, 200, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    DocumentRenderer::drawElements(document, painter, mosaic, images, false, std::nullopt);
    painter.end();
    EXPECT_EQ(canvas.pixel(5, 5), 0u) << "no base image";
    EXPECT_EQ(canvas.pixel(40, 40), colors::blue.qColor().rgba());
    EXPECT_EQ(canvas.pixel(90, 90), colors::green.qColor().rgba()) << "the later element on top";
}

TEST(DocumentRendererTest, AFlattenedDocumentShowsItsRegionsAndPicturesCropped)
{
    QImage stripes(300, 200, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            stripes.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    QImage photo(4, 4, QImage::Format_ARGB32);
    photo.fill(qRgb(0, 200, 0));
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "PNG");
    }
    AnnotationStyle plain;
    plain.textOutline = false;
    plain.cornerRadius = 0;
    const AnnotationDocument document(
        stripes, 1, Rect(50, 50, 200, 100),
        {make(AnnotationKind::mosaic(), Geometry::rect(Rect(60, 60, 40, 40)), plain),
         make(AnnotationKind::image(AnnotationImage(QUuid::createUuid(), png, 4, 4)),
              Geometry::rect(Rect(150, 60, 40, 40)))});
    const QImage image = rendered(document);
    ASSERT_EQ(image.size(), QSize(200, 100));
    const int level = qRed(image.pixel(30, 30));
    EXPECT_GT(level, 60) << "pixelated to grey";
    EXPECT_LT(level, 200);
    EXPECT_EQ(image.pixel(120, 30), qRgb(0, 200, 0));
    EXPECT_EQ(image.pixel(5, 30), stripes.pixel(55, 80));
}

// How many pixels of `image` are neither the background nor the ink: the blends of smoothed edges.
int blendedPixels(const QImage& image, QRgb background, QRgb ink)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QRgb p = image.pixel(x, y); p != background && p != ink) ++count;
    return count;
}

int pixelsOf(const QImage& image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour) ++count;
    return count;
}

TEST(DocumentRendererTest, ShapesStrokesAndTextAreSmoothedInTheFlattenedPicture)
{
    AnnotationStyle ink;
    ink.strokeColor = colors::black;
    ink.lineWidth = 3;
    ink.textOutline = false;
    AnnotationStyle filled = ink;
    filled.fillColor = colors::black;
    struct Case {
        const char* what;
        AnnotationElement element;
    };
    const Case cases[] = {
        {"ellipse", make(AnnotationKind::ellipse(), Geometry::rect(Rect(20, 15, 60, 45)), ink)},
        {"filled ellipse", make(AnnotationKind::ellipse(), Geometry::rect(Rect(20, 15, 60, 45)), filled)},
        {"rounded rectangle", make(AnnotationKind::rectangle(), Geometry::rect(Rect(20, 15, 60, 45)), ink)},
        {"slanted line", make(AnnotationKind::line(), Geometry::segment({10, 10}, {90, 67}), ink)},
        {"arrow", make(AnnotationKind::arrow(), Geometry::segment({10, 70}, {85, 12}), ink)},
        {"freehand",
         make(AnnotationKind::freehand(), Geometry::path({{10, 40}, {30, 12}, {55, 60}, {88, 25}}), ink)},
        {"text", make(AnnotationKind::text(QStringLiteral("Sow")), Geometry::point({15, 20}), ink)},
    };
    const QRgb background = qRgb(255, 255, 255);
    const QRgb black = qRgb(0, 0, 0);
    for (const Case& c : cases) {
        const AnnotationDocument document(white(100, 80), 1, std::nullopt, {c.element});
        const QImage image = rendered(document);
        ASSERT_FALSE(image.isNull()) << c.what;
        // Solid ink, and a band of blends along its edges rather than two colours only.
        EXPECT_GT(pixelsOf(image, black), 0) << c.what;
        EXPECT_GT(blendedPixels(image, background, black), 20) << c.what;
        // The PNG that is copied and saved is the same picture.
        EXPECT_EQ(decoded(DocumentRenderer::renderPNG(document)), image) << c.what;
    }
}

TEST(DocumentRendererTest, ARegionKeepsItsExactPixelsWhileShapesAreSmoothed)
{
    QImage base(120, 80, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < base.height(); ++y)
        for (int x = 0; x < base.width(); ++x)
            base.setPixel(x, y, qRgb((x * 7) % 256, (y * 11) % 256, 40));
    AnnotationStyle square;
    square.cornerRadius = 0;
    square.mosaicBlockSize = 8;
    square.textOutline = false;
    const Rect region(16, 16, 48, 40);
    const AnnotationDocument document(base, 1, std::nullopt,
                                      {make(AnnotationKind::mosaic(), Geometry::rect(region), square)});
    const QImage image = rendered(document);
    ASSERT_EQ(image.size(), base.size());
    const std::optional<QImage> cells = pixellated(base, 8);
    ASSERT_TRUE(cells);
    const QRect inside = region.toQt().toRect();
    // Inside, the pixelated copy to the pixel; outside, the image untouched: no blend at the edges.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixel(x, y), inside.contains(x, y) ? cells->pixel(x, y) : base.pixel(x, y))
                << x << "," << y;
}

TEST(RoundedPNGTest, TheCornersAreCutByAtMostHalfTheShorterSide)
{
    const QImage image = coordinates(200, 100);
    // A capture's display pixel ratio changes nothing: everything is in pixels.
    QImage atRatio2 = image;
    atRatio2.setDevicePixelRatio(2);
    EXPECT_EQ(decoded(DocumentRenderer::roundedPNG(atRatio2, 1000)),
              decoded(DocumentRenderer::roundedPNG(image, 1000)));
    const QImage rounded = decoded(DocumentRenderer::roundedPNG(image, 1000));
    ASSERT_EQ(rounded.size(), QSize(200, 100));
    // Radius 50: round corners, not elliptic ones 100 wide (which would cut (20, 15) off).
    EXPECT_EQ(qAlpha(rounded.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(rounded.pixel(10, 10)), 0);
    EXPECT_EQ(qAlpha(rounded.pixel(199, 99)), 0);
    EXPECT_EQ(rounded.pixel(20, 15), image.pixel(20, 15));
    EXPECT_EQ(rounded.pixel(100, 50), image.pixel(100, 50));
    EXPECT_EQ(rounded.pixel(100, 0), image.pixel(100, 0));

    const QImage small = decoded(DocumentRenderer::roundedPNG(image, 10));
    EXPECT_EQ(qAlpha(small.pixel(1, 1)), 0);
    EXPECT_EQ(small.pixel(4, 4), image.pixel(4, 4));
    EXPECT_EQ(small.pixel(20, 15), image.pixel(20, 15));
}

TEST(RoundedPNGTest, HalfAPixelOrLessLeavesTheImageSquare)
{
    const QImage image = coordinates(60, 40);
    for (const double radius : {0.5, 0.0, -3.0, std::nan("")})
        EXPECT_EQ(decoded(DocumentRenderer::roundedPNG(image, radius)), image) << radius;
    EXPECT_FALSE(DocumentRenderer::roundedPNG(QImage(), 8));
    EXPECT_FALSE(DocumentRenderer::roundedPNG(QImage(), 0));
}

} // namespace document_renderer_test
} // namespace tulvo::annotation
