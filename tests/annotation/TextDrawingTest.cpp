#include "annotation/TextDrawing.h"

#include "PixelChecks.h"
#include "annotation/AnnotationElement.h"
#include "annotation/AnnotationFonts.h"
#include "annotation/ArrowDrawing.h"
#include "annotation/ElementBounds.h"
#include "annotation/LeaderSupport.h"
#include "annotation/StepBadgeLabel.h"
#include "annotation/WatermarkLayout.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QUuid>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

namespace tulvo::annotation {
namespace text_drawing_test {

using namespace ElementDrawing;

constexpr int kAlphaSeen = 32;

QImage render(QSize size, const std::function<void(QPainter&)>& drawing)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawing(painter);
    painter.end();
    return image;
}

// The box of the pixels at least `threshold` opaque; null when there are none.
QRect inkBounds(const QImage& image, int threshold = kAlphaSeen)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) >= threshold) bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// The box of the pixels where two images differ.
QRect differenceBounds(const QImage& a, const QImage& b)
{
    QRect bounds;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// The rows of a picture that hold ink, as runs [first, last].
std::vector<std::pair<int, int>> inkRowRuns(const QImage& image)
{
    std::vector<std::pair<int, int>> runs;
    bool inRun = false;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = qAlpha(image.pixel(x, y)) >= kAlphaSeen;
        if (ink && !inRun) runs.push_back({y, y});
        if (ink) runs.back().second = y;
        inRun = ink;
    }
    return runs;
}

using pixel_checks::isNear;

AnnotationElement textElement(const QString& text, Point at, double fontSize)
{
    AnnotationStyle style;
    style.fontSize = fontSize;
    style.textOutline = false;
    return {QUuid::createUuid(), AnnotationKind::text(text), Geometry::point(at), style};
}

AnnotationElement badge(Point at, double fontSize)
{
    AnnotationStyle style;
    style.fontSize = fontSize;
    style.textOutline = false;
    return {QUuid::createUuid(), AnnotationKind::stepBadge(QStringLiteral("1")), Geometry::point(at), style};
}

AnnotationElement watermark(const QString& text, Size canvas)
{
    AnnotationStyle style;
    style.fontSize = 20;
    style.textOutline = false;
    style.watermarkAngle = 0;
    return {QUuid::createUuid(), AnnotationKind::watermark(text),
            Geometry::rect(Rect(0, 0, canvas.width, canvas.height)), style};
}

AnnotationElement translated(const TranslatedBlock& block, const Rect& box)
{
    AnnotationStyle style;
    style.fontSize = 16;
    style.strokeColor = colors::black;
    return {QUuid::createUuid(), AnnotationKind::translatedText(block), Geometry::rect(box), style};
}

TranslatedBlock block(const QString& source, const QString& target)
{
    TranslatedBlock result;
    result.source = source;
    result.target = target;
    result.targetLanguage = QStringLiteral("en");
    return result;
}

// ---- Free text ----

TEST(TextDrawingTest, TextLinesStartAtTheAnchorAndAnEmptyLineKeepsItsPlace)
{
    const Point anchor{30, 20};
    const QImage image = render({400, 200}, [&](QPainter& painter) {
        drawTextGlyphs(painter, textElement(QStringLiteral("HEH\n\nHEH"), anchor, 20));
    });
    const std::vector<std::pair<int, int>> runs = inkRowRuns(image);
    ASSERT_EQ(runs.size(), 2u) << "two drawn lines, the empty one between them blank";
    const double advance = ElementBounds::lineHeight(20) * 1.25;
    EXPECT_NEAR(runs[1].first - runs[0].first, 2 * advance, 1.0);
    // Capitals reach up to their cap height, below the ascent that starts at the anchor.
    const double ascent =
        AnnotationFonts::lineMetrics(AnnotationFonts::helvetica).ascent * AnnotationFonts::scale(20);
    EXPECT_GE(runs[0].first, anchor.y);
    EXPECT_LT(runs[0].first, anchor.y + ascent / 2);
    EXPECT_NEAR(runs[0].second, anchor.y + ascent, 1.0) << "the baseline lies one ascent below the anchor";
    EXPECT_NEAR(inkBounds(image).left(), anchor.x, 3);
}

TEST(TextDrawingTest, TextIsInkedInItsColourWithAHaloWhenOutlined)
{
    AnnotationElement plain = textElement(QStringLiteral("I"), {50, 20}, 60);
    plain.style.strokeColor = colors::blue;
    AnnotationElement outlined = plain;
    outlined.style.textOutline = true;
    const QImage bare = render({200, 120}, [&](QPainter& painter) { drawTextGlyphs(painter, plain); });
    const QImage haloed = render({200, 120}, [&](QPainter& painter) { drawTextGlyphs(painter, outlined); });

    const QRect stem = inkBounds(bare, 255);
    ASSERT_FALSE(stem.isNull());
    EXPECT_TRUE(isNear(bare.pixel(stem.center()), plain.style.strokeColor.qColor()));
    // A blue text gets the light halo, 3 wide outside its glyphs (half of the default 6).
    const QRect halo = inkBounds(haloed);
    EXPECT_NEAR(stem.left() - halo.left(), 3, 1);
    EXPECT_NEAR(halo.right() - stem.right(), 3, 1);
    EXPECT_TRUE(isNear(haloed.pixel(stem.left() - 2, stem.center().y()), QColor(255, 255, 255, 230)));
    EXPECT_EQ(haloed.pixel(stem.center()), bare.pixel(stem.center())) << "the glyph is drawn over its halo";
    EXPECT_EQ(qAlpha(bare.pixel(stem.left() - 2, stem.center().y())), 0);

    AnnotationElement wide = outlined;
    wide.style.outlineWidth = 12;
    const QImage wider = render({200, 120}, [&](QPainter& painter) { drawTextGlyphs(painter, wide); });
    EXPECT_NEAR(stem.left() - inkBounds(wider).left(), 6, 1);
}

TEST(TextDrawingTest, AnEmptyTextOrAKindWithoutTextDrawsNoGlyphs)
{
    AnnotationElement empty = textElement(QString(), {10, 10}, 20);
    empty.style.textOutline = true;
    AnnotationElement arrowKind = textElement(QStringLiteral("x"), {10, 10}, 20);
    arrowKind.kind = AnnotationKind::arrow();
    for (const AnnotationElement& element : {empty, arrowKind}) {
        const QImage image = render({100, 60}, [&](QPainter& painter) { drawTextGlyphs(painter, element); });
        EXPECT_TRUE(inkBounds(image, 1).isNull());
    }
}

TEST(TextDrawingTest, ARotatedTextTurnsAboutItsBody)
{
    AnnotationElement flat = textElement(QStringLiteral("HHHHHH"), {60, 90}, 20);
    AnnotationElement turned = flat;
    turned.style.rotation = 90;
    const QRect across =
        inkBounds(render({300, 300}, [&](QPainter& painter) { drawTextGlyphs(painter, flat); }));
    const QRect upright =
        inkBounds(render({300, 300}, [&](QPainter& painter) { drawTextGlyphs(painter, turned); }));
    EXPECT_GT(across.width(), 3 * across.height());
    EXPECT_GT(upright.height(), 3 * upright.width());
    EXPECT_NEAR(upright.center().x(), across.center().x(), 8);
    EXPECT_NEAR(upright.center().y(), across.center().y(), 8);
}

// ---- Text leaders ----

TEST(TextDrawingTest, ATextLeaderRunsFromTheBodyToTheTipWithoutTheGlyphs)
{
    AnnotationElement element = textElement(QStringLiteral("Note"), {20, 20}, 20);
    element.style.leaderTip = Point{250, 160};
    const QImage leader = render({300, 200}, [&](QPainter& painter) { drawTextLeader(painter, element); });
    const std::optional<Point> start = LeaderSupport::leaderStart(element);
    ASSERT_TRUE(start);
    const QRect ink = inkBounds(leader);
    EXPECT_NEAR(ink.right(), 250, 2);
    EXPECT_NEAR(ink.bottom(), 160, 2);
    EXPECT_GE(ink.left(), start->x - 12) << "nothing of the leader inside the text";
    // On the leader's axis halfway along: solid body colour.
    const Point middle = (*start + Point{250, 160}) * 0.5;
    EXPECT_TRUE(isNear(leader.pixel(int(middle.x), int(middle.y)), element.style.strokeColor.qColor()));
}

TEST(TextDrawingTest, TextLeadersNeedATipAndAStartOutsideTheText)
{
    AnnotationElement noTip = textElement(QStringLiteral("Note"), {20, 20}, 20);
    AnnotationElement tipInside = noTip;
    tipInside.style.leaderTip = Point{30, 30};
    ASSERT_FALSE(LeaderSupport::leaderStart(tipInside));
    AnnotationElement badgeKind = badge({60, 60}, 20);
    badgeKind.style.leaderTip = Point{250, 160};
    for (const AnnotationElement& element : {noTip, tipInside, badgeKind}) {
        const QImage image = render({300, 200}, [&](QPainter& painter) { drawTextLeader(painter, element); });
        EXPECT_TRUE(inkBounds(image, 1).isNull());
    }
}

TEST(TextDrawingTest, LeaderHalosAndDashes)
{
    // A horizontal leader from a one-letter text, so that its axis is one row.
    AnnotationElement element = textElement(QStringLiteral("N"), {20, 40}, 20);
    element.style.leaderTip = Point{380, 52};
    element.style.strokeColor = colors::black;
    const std::optional<Point> start = LeaderSupport::leaderStart(element);
    ASSERT_TRUE(start);
    const double axisAt200 = start->y + (52 - start->y) * (200 - start->x) / (380 - start->x);

    const QImage plain = render({400, 100}, [&](QPainter& painter) { drawTextLeader(painter, element); });
    // Shaft 8 wide: 4 to either side of the axis, whole pixels tested.
    const int inside = int(std::floor(axisAt200 + 1.5));
    const int haloBand = int(std::ceil(axisAt200 + 4.2));
    const int beyond = int(std::ceil(axisAt200 + 6.6));
    EXPECT_EQ(qAlpha(plain.pixel(200, inside)), 255);
    EXPECT_EQ(qAlpha(plain.pixel(200, haloBand)), 0);

    AnnotationElement haloed = element;
    haloed.style.textOutline = true;
    const QImage halo = render({400, 100}, [&](QPainter& painter) { drawTextLeader(painter, haloed); });
    // A black leader gets the light halo, 2.4 wide.
    EXPECT_TRUE(isNear(halo.pixel(200, haloBand), QColor(255, 255, 255, 230)));
    EXPECT_EQ(qAlpha(halo.pixel(200, beyond)), 0);

    AnnotationElement dashed = element;
    dashed.style.dashed = true;
    dashed.style.dashLength = 20;
    const QImage dashes = render({400, 100}, [&](QPainter& painter) { drawTextLeader(painter, dashed); });
    int gaps = 0;
    int inked = 0;
    for (int x = int(start->x) + 6; x < 340; ++x) {
        const double y = start->y + (52 - start->y) * (x - start->x) / (380 - start->x);
        (qAlpha(dashes.pixel(x, int(std::round(y)))) == 0 ? gaps : inked) += 1;
    }
    EXPECT_GT(gaps, 40) << "gaps of 18 less the round caps";
    EXPECT_GT(inked, 100);
    EXPECT_GT(qAlpha(dashes.pixel(372, 52)), 200) << "the head stays whole";
}

// ---- Step badges ----

TEST(TextDrawingTest, BadgeRadiusAndRing)
{
    struct Case {
        double fontSize;
        bool outline;
        std::optional<double> outlineWidth;
        double radius; // of the ink
    };
    for (const Case c : {
             Case{8, false, std::nullopt, 12},
             Case{30, false, std::nullopt, 30},
             // A ring of 3 for radius 30, half of it outside the disc.
             Case{30, true, std::nullopt, 31.5},
             Case{30, true, 8, 34},
         }) {
        AnnotationElement element = badge({50, 50}, c.fontSize);
        element.style.textOutline = c.outline;
        element.style.outlineWidth = c.outlineWidth;
        const QImage image = render({100, 100}, [&](QPainter& painter) {
            drawStepBadge(painter, QStringLiteral("1"), element, true);
        });
        const QRect ink = inkBounds(image, 128);
        EXPECT_NEAR(ink.width(), 2 * c.radius, 1.5) << c.fontSize << " " << c.outline;
        EXPECT_NEAR(ink.height(), 2 * c.radius, 1.5) << c.fontSize << " " << c.outline;
    }
}

TEST(TextDrawingTest, BadgeLabelsContrastWithTheBadgeAndCanBeHidden)
{
    struct Case {
        RGBAColor body;
        QColor label;
    };
    for (const Case c : {Case{colors::yellow, Qt::black}, Case{colors::white, Qt::black},
                         Case{colors::blue, Qt::white}, Case{colors::red, Qt::white}}) {
        AnnotationElement element = badge({50, 50}, 30);
        element.style.strokeColor = c.body;
        int labelPixels = 0;
        const QImage shown = render({100, 100}, [&](QPainter& painter) {
            drawStepBadge(painter, QStringLiteral("8"), element, false);
        });
        for (int y = 30; y < 70; ++y)
            for (int x = 30; x < 70; ++x)
                labelPixels += isNear(shown.pixel(x, y), c.label, 2) ? 1 : 0;
        EXPECT_GT(labelPixels, 60) << c.label.name().toStdString();

        // Hidden, the disc is the body colour throughout.
        const QImage hidden = render({100, 100}, [&](QPainter& painter) {
            drawStepBadge(painter, QStringLiteral("8"), element, true);
        });
        for (int y = 30; y < 70; ++y)
            for (int x = 30; x < 70; ++x)
                ASSERT_TRUE(isNear(hidden.pixel(x, y), c.body.qColor(), 1)) << x << "," << y;
        // An empty label draws just the disc too.
        EXPECT_EQ(
            render({100, 100}, [&](QPainter& painter) { drawStepBadge(painter, QString(), element, false); }),
            hidden);
    }
}

TEST(TextDrawingTest, BadgeLabelLinesAreCentredOnTheBadge)
{
    AnnotationElement element = badge({60, 60}, 40);
    element.style.strokeColor = colors::black;
    for (const QString& label : {QStringLiteral("8"), QStringLiteral("H\nH")}) {
        const QImage image =
            render({120, 120}, [&](QPainter& painter) { drawStepBadge(painter, label, element, false); });
        QRect white;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 120; ++x)
                if (isNear(image.pixel(x, y), Qt::white, 100)) white |= QRect(x, y, 1, 1);
        ASSERT_FALSE(white.isNull());
        EXPECT_NEAR(white.center().x(), 60, 2) << label.toStdString();
        // The block of line boxes is centred: the last baseline lies (n / 2 - 1) line heights
        // plus one ascent below the centre.
        const double scale = AnnotationFonts::scale(StepBadgeLabel::fittedFontSize(label, 40));
        const AnnotationFonts::LineMetrics metrics =
            AnnotationFonts::lineMetrics(AnnotationFonts::helveticaBold);
        const double lines = label.count(QLatin1Char('\n')) + 1;
        const double lastBaseline = 60 - lines * metrics.lineHeight() * scale / 2 + metrics.ascent * scale +
                                    (lines - 1) * metrics.lineHeight() * scale;
        EXPECT_NEAR(white.bottom() + 1, lastBaseline, 1.0) << label.toStdString();
    }
}

TEST(TextDrawingTest, BadgeLeadersStartUnderTheCircle)
{
    AnnotationElement near = badge({100, 100}, 20);
    near.style.leaderTip = Point{100.5, 100.5};
    EXPECT_FALSE(stepBadgeLeaderStart(near));
    EXPECT_FALSE(stepBadgeLeaderStart(badge({100, 100}, 20)));

    AnnotationElement far = badge({100, 100}, 20);
    far.style.leaderTip = Point{300, 100};
    const std::optional<Point> leaves = LeaderSupport::leaderStart(far);
    ASSERT_TRUE(leaves);
    std::optional<Point> start = stepBadgeLeaderStart(far);
    ASSERT_TRUE(start);
    EXPECT_NEAR(distance(*leaves, {100, 100}) - distance(*start, {100, 100}), 8, 1e-9);
    EXPECT_NEAR(start->y, 100, 1e-9);

    far.style.leaderWidth = 3;
    start = stepBadgeLeaderStart(far);
    ASSERT_TRUE(start);
    EXPECT_NEAR(distance(*leaves, {100, 100}) - distance(*start, {100, 100}), 3, 1e-9);
    far.style.leaderWidth = 0.2;
    start = stepBadgeLeaderStart(far);
    ASSERT_TRUE(start);
    EXPECT_NEAR(distance(*leaves, {100, 100}) - distance(*start, {100, 100}), 1, 1e-9);

    // A tip under the badge: the leader starts at the centre.
    AnnotationElement inside = badge({100, 100}, 20);
    inside.style.leaderTip = Point{110, 100};
    ASSERT_FALSE(LeaderSupport::leaderStart(inside));
    start = stepBadgeLeaderStart(inside);
    ASSERT_TRUE(start);
    EXPECT_EQ(*start, (Point{100, 100}));
}

TEST(TextDrawingTest, ABadgeDrawsItsLeaderToTheTipAndHalosTheWhole)
{
    AnnotationElement element = badge({60, 60}, 20);
    element.style.leaderTip = Point{260, 60};
    element.style.strokeColor = colors::black;
    const QImage plain = render(
        {300, 120}, [&](QPainter& painter) { drawStepBadge(painter, QStringLiteral("1"), element, true); });
    EXPECT_GT(qAlpha(plain.pixel(150, 60)), 250);
    EXPECT_GT(qAlpha(plain.pixel(257, 60)), 128);
    EXPECT_EQ(qAlpha(plain.pixel(150, 60 + 6)), 0) << "a shaft of 8";

    AnnotationElement haloed = element;
    haloed.style.textOutline = true; // ring 2 at radius 20
    const QImage halo = render(
        {300, 120}, [&](QPainter& painter) { drawStepBadge(painter, QStringLiteral("1"), haloed, true); });
    EXPECT_TRUE(isNear(halo.pixel(150, 60 + 5), QColor(255, 255, 255, 230), 30)) << "around the leader";
    EXPECT_TRUE(isNear(halo.pixel(60, 60 - 21), QColor(255, 255, 255, 230), 30)) << "around the circle";
    EXPECT_EQ(qAlpha(halo.pixel(60, 60 - 23)), 0);
    EXPECT_TRUE(isNear(halo.pixel(81, 60), Qt::black, 2)) << "where the leader meets the circle, no seam";

    AnnotationElement dashed = element;
    dashed.style.dashed = true;
    const QImage dashes = render(
        {300, 120}, [&](QPainter& painter) { drawStepBadge(painter, QStringLiteral("1"), dashed, true); });
    int gaps = 0;
    for (int x = 82; x < 230; ++x)
        gaps += qAlpha(dashes.pixel(x, 60)) == 0 ? 1 : 0;
    EXPECT_GT(gaps, 20);
    EXPECT_GT(qAlpha(dashes.pixel(257, 60)), 128);
}

// ---- Watermarks ----

TEST(TextDrawingTest, HidingTheCentreTileLeavesOutExactlyTheTileAtTheAnchor)
{
    const Size canvas{400, 300};
    AnnotationElement element = watermark(QStringLiteral("DRAFT"), canvas);
    element.style.watermarkOffset = Size{37, -21};
    // A rectangle that does not start at the origin: the anchor alone places the pattern.
    element.geometry = Geometry::rect(Rect(50, 40, 300, 200));
    for (const double angle : {0.0, -45.0}) {
        element.style.watermarkAngle = angle;
        const QImage all = render({400, 300}, [&](QPainter& painter) {
            drawWatermark(painter, QStringLiteral("DRAFT"), element, canvas, false);
        });
        const QImage hidden = render({400, 300}, [&](QPainter& painter) {
            drawWatermark(painter, QStringLiteral("DRAFT"), element, canvas, true);
        });
        const std::array<Point, 4> corners = WatermarkLayout::centerTileCorners(
            QStringLiteral("DRAFT"), 20, angle, element.style.watermarkOffset, canvas);
        QPolygonF tile;
        for (const Point corner : corners)
            tile << corner.toQt();
        const QRect changed = differenceBounds(all, hidden);
        ASSERT_FALSE(changed.isNull());
        EXPECT_TRUE(tile.boundingRect().adjusted(-1, -1, 1, 1).contains(QRectF(changed))) << angle;
        // Every pixel that differs lies on the centre tile, and every other tile is drawn.
        for (int y = 0; y < 300; ++y) {
            for (int x = 0; x < 400; ++x) {
                if (all.pixel(x, y) == hidden.pixel(x, y)) continue;
                ASSERT_TRUE(WatermarkLayout::centerTileHitTest(QStringLiteral("DRAFT"), 20, angle,
                                                               element.style.watermarkOffset, canvas,
                                                               {x + 0.5, y + 0.5}, 1.5))
                    << x << "," << y;
            }
        }
        EXPECT_GT(inkBounds(hidden).width(), 300);
    }
}

TEST(TextDrawingTest, WatermarkTilesAreCentredAndTurnWithTheAngle)
{
    const Size canvas{300, 300};
    AnnotationElement element = watermark(QStringLiteral("WWWWW"), canvas);
    element.style.watermarkSpacing = 10; // one tile on the canvas
    const auto centreTile = [&](double angle) {
        element.style.watermarkAngle = angle;
        return differenceBounds(render({300, 300},
                                       [&](QPainter& painter) {
                                           drawWatermark(painter, QStringLiteral("WWWWW"), element, canvas,
                                                         false);
                                       }),
                                render({300, 300}, [&](QPainter& painter) {
                                    drawWatermark(painter, QStringLiteral("WWWWW"), element, canvas, true);
                                }));
    };
    const QRect flat = centreTile(0);
    const QRect upright = centreTile(90);
    EXPECT_GT(flat.width(), 3 * flat.height());
    EXPECT_GT(upright.height(), 3 * upright.width());
    // The line box is centred on the anchor: the baseline lies half a line height less an ascent
    // below it.
    const double scale = AnnotationFonts::scale(20);
    const AnnotationFonts::LineMetrics metrics = AnnotationFonts::lineMetrics(AnnotationFonts::helvetica);
    EXPECT_NEAR(flat.center().x(), 150, 1.5);
    EXPECT_NEAR(flat.bottom() + 1, 150 - metrics.lineHeight() * scale / 2 + metrics.ascent * scale, 1.0);
    // A quarter turn clockwise about the anchor.
    EXPECT_NEAR(upright.center().x(), 150 - (flat.center().y() - 150), 1.5);
    EXPECT_NEAR(upright.center().y(), 150 + (flat.center().x() - 150), 1.5);
}

TEST(TextDrawingTest, ADensePatternDrawsEveryTileAsASparseOneDrawsItsTile)
{
    // Hundreds of tiles are copied from pictures made once; a lone tile is filled in place. Both
    // put the centre tile within a quarter pixel of the anchor, here at a fractional place.
    const Size canvas{300, 300};
    const auto centreTile = [&](double spacing) {
        AnnotationElement element = watermark(QStringLiteral("Mark"), canvas);
        element.style.watermarkAngle = -30;
        element.style.watermarkSpacing = spacing;
        element.style.watermarkOffset = Size{0.3, 0.6};
        element.style.textOutline = true;
        const QImage all = render({300, 300}, [&](QPainter& painter) {
            drawWatermark(painter, QStringLiteral("Mark"), element, canvas, false);
        });
        const QImage hidden = render({300, 300}, [&](QPainter& painter) {
            drawWatermark(painter, QStringLiteral("Mark"), element, canvas, true);
        });
        QImage tile(300, 300, QImage::Format_ARGB32_Premultiplied);
        tile.fill(Qt::transparent);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 300; ++x)
                if (all.pixel(x, y) != hidden.pixel(x, y)) tile.setPixel(x, y, all.pixel(x, y));
        return std::pair{tile, inkBounds(hidden).isNull()};
    };
    const auto [dense, denseHasOnlyOneTile] = centreTile(0.2);
    const auto [sparse, sparseHasOnlyOneTile] = centreTile(10);
    EXPECT_FALSE(denseHasOnlyOneTile);
    EXPECT_TRUE(sparseHasOnlyOneTile);
    const QRect denseInk = inkBounds(dense);
    const QRect sparseInk = inkBounds(sparse);
    ASSERT_FALSE(sparseInk.isNull());
    EXPECT_LE(std::abs(denseInk.left() - sparseInk.left()), 1);
    EXPECT_LE(std::abs(denseInk.top() - sparseInk.top()), 1);
    EXPECT_LE(std::abs(denseInk.right() - sparseInk.right()), 1);
    EXPECT_LE(std::abs(denseInk.bottom() - sparseInk.bottom()), 1);
    double difference = 0;
    int inked = 0;
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 300; ++x) {
            const int a = qAlpha(dense.pixel(x, y));
            const int b = qAlpha(sparse.pixel(x, y));
            if (a == 0 && b == 0) continue;
            ++inked;
            difference += std::abs(a - b);
        }
    }
    EXPECT_LT(difference / inked, 20) << "a shift of a quarter pixel at most";
}

TEST(TextDrawingTest, AWatermarkEndingInALineBreakSitsHalfALineHigher)
{
    const Size canvas{300, 300};
    const auto centreTile = [&](const QString& text) {
        AnnotationElement element = watermark(text, canvas);
        element.style.watermarkSpacing = 10;
        return differenceBounds(
            render({300, 300},
                   [&](QPainter& painter) { drawWatermark(painter, text, element, canvas, false); }),
            render({300, 300},
                   [&](QPainter& painter) { drawWatermark(painter, text, element, canvas, true); }));
    };
    const QRect one = centreTile(QStringLiteral("MARK"));
    const QRect two = centreTile(QStringLiteral("MARK\n"));
    const double lineHeight = ElementBounds::lineHeight(20);
    EXPECT_NEAR(one.top() - two.top(), lineHeight / 2, 1.0);
    EXPECT_EQ(one.height(), two.height()) << "the space line shows nothing";
}

TEST(TextDrawingTest, AWatermarkWithoutTextOrCanvasDrawsNothing)
{
    const AnnotationElement element = watermark(QStringLiteral("X"), {100, 100});
    for (const auto& [text, canvas] :
         {std::pair{QString(), Size{100, 100}}, std::pair{QStringLiteral("X"), Size{0, 100}}}) {
        const QImage image = render(
            {100, 100}, [&](QPainter& painter) { drawWatermark(painter, text, element, canvas, false); });
        EXPECT_TRUE(inkBounds(image, 1).isNull());
    }
}

TEST(TextDrawingTest, WatermarkHaloSurroundsEveryTile)
{
    const Size canvas{300, 300};
    AnnotationElement element = watermark(QStringLiteral("I"), canvas);
    element.style.fontSize = 60;
    element.style.watermarkSpacing = 10;
    element.style.strokeColor = colors::white;
    const QImage bare = render({300, 300}, [&](QPainter& painter) {
        drawWatermark(painter, QStringLiteral("I"), element, canvas, false);
    });
    element.style.textOutline = true;
    const QImage haloed = render({300, 300}, [&](QPainter& painter) {
        drawWatermark(painter, QStringLiteral("I"), element, canvas, false);
    });
    const QRect stem = inkBounds(bare, 255);
    // Size 60: the halo is 5 wide, 2.5 outside; a white text gets the dark halo.
    EXPECT_NEAR(stem.left() - inkBounds(haloed).left(), 2.5, 1);
    EXPECT_TRUE(isNear(haloed.pixel(stem.left() - 2, stem.center().y()), QColor(0, 0, 0, 217), 30));
}

// ---- Translated text ----

TEST(TextDrawingTest, ATranslatedBlockShowsTheSourceWhenThereIsNoTranslation)
{
    const Rect box(20, 20, 200, 40);
    const auto draw = [&](const TranslatedBlock& b) {
        return render({240, 80},
                      [&](QPainter& painter) { drawTranslatedBlock(painter, b, translated(b, box), false); });
    };
    const QImage untranslated = draw(block(QStringLiteral("Hello"), QString()));
    EXPECT_FALSE(inkBounds(untranslated).isNull());
    EXPECT_EQ(untranslated, draw(block(QStringLiteral("Hello"), QStringLiteral("Hello"))));
    EXPECT_NE(untranslated, draw(block(QStringLiteral("Hello"), QStringLiteral("World"))));
    TranslatedBlock source = block(QStringLiteral("Hello"), QStringLiteral("World"));
    source.showsSource = true;
    EXPECT_EQ(untranslated, draw(source));
}

TEST(TextDrawingTest, TheTranslatedPlateAndTextAreDrawnOrLeftOutApart)
{
    const Rect box(40, 30, 160, 40);
    const TranslatedBlock b = block(QStringLiteral("Bonjour"), QStringLiteral("Hello"));
    AnnotationElement element = translated(b, box);

    // Without a fill colour: text only, starting at the padded top-left of the block.
    const QImage textOnly =
        render({240, 100}, [&](QPainter& painter) { drawTranslatedBlock(painter, b, element, false); });
    const QRect ink = inkBounds(textOnly);
    ASSERT_FALSE(ink.isNull());
    EXPECT_NEAR(ink.left(), 40 + 0.25 * 16, 2.5);
    EXPECT_GE(ink.top(), std::floor(30 + 0.08 * 16));
    EXPECT_LT(ink.bottom(), 70);

    // With a fill colour and the glyphs hidden: only the plate, 1.28 beyond the block on every side.
    element.style.fillColor = colors::yellow;
    const QImage plateOnly =
        render({240, 100}, [&](QPainter& painter) { drawTranslatedBlock(painter, b, element, true); });
    const QRect plate = inkBounds(plateOnly, 128);
    EXPECT_EQ(plate, QRect(39, 29, 162, 42));
    for (int y = 31; y < 69; ++y)
        for (int x = 41; x < 199; ++x)
            ASSERT_TRUE(isNear(plateOnly.pixel(x, y), colors::yellow.qColor(), 0)) << x << "," << y;

    // Both: the text over the plate.
    const QImage both =
        render({240, 100}, [&](QPainter& painter) { drawTranslatedBlock(painter, b, element, false); });
    const QPoint inked = [&] {
        for (int y = ink.top(); y <= ink.bottom(); ++y)
            for (int x = ink.left(); x <= ink.right(); ++x)
                if (qAlpha(textOnly.pixel(x, y)) == 255) return QPoint(x, y);
        return QPoint();
    }();
    EXPECT_TRUE(isNear(both.pixel(inked), Qt::black, 0));
}

TEST(TextDrawingTest, TranslatedTextIsClippedToItsBlock)
{
    const Rect box(20, 20, 120, 30);
    const TranslatedBlock b =
        block(QStringLiteral("x"),
              QStringLiteral("A long translation that needs many more lines than the block has"));
    const QImage image = render(
        {200, 200}, [&](QPainter& painter) { drawTranslatedBlock(painter, b, translated(b, box), false); });
    const QRect ink = inkBounds(image, 1);
    ASSERT_FALSE(ink.isNull());
    EXPECT_TRUE(QRect(20, 20, 120, 30).contains(ink));
    EXPECT_EQ(ink.bottom(), 49) << "the second line runs on to the block's bottom edge";
}

TEST(TextDrawingTest, ADegenerateBlockDrawsNothingAndATooSmallOneOnlyItsPlate)
{
    const TranslatedBlock b = block(QStringLiteral("Hallo"), QStringLiteral("Hello"));
    AnnotationElement flat = translated(b, Rect(20, 20, 100, 0));
    flat.style.fillColor = colors::yellow;
    EXPECT_TRUE(
        inkBounds(
            render({200, 100}, [&](QPainter& painter) { drawTranslatedBlock(painter, b, flat, false); }), 1)
            .isNull());

    // 6 wide: less than the side padding of 2 × 4, so no text box; the plate stays.
    AnnotationElement narrow = translated(b, Rect(20, 20, 6, 40));
    narrow.style.fillColor = colors::yellow;
    const QImage image =
        render({200, 100}, [&](QPainter& painter) { drawTranslatedBlock(painter, b, narrow, false); });
    EXPECT_FALSE(inkBounds(image).isNull());
    for (int y = 20; y < 60; ++y)
        for (int x = 20; x < 26; ++x)
            ASSERT_TRUE(isNear(image.pixel(x, y), colors::yellow.qColor(), 0)) << x << "," << y;
}

} // namespace text_drawing_test
} // namespace tulvo::annotation
