// The canvas's draw pass: what lies where on screen, the chrome over the image, and the pictures it
// keeps between redraws.

#include "CanvasTestSupport.h"

#include "annotation/AnnotationImage.h"
#include "annotation/DocumentRenderer.h"
#include "annotation/MosaicEngine.h"
#include "editorview/CanvasDocumentLayers.h"
#include "editorview/CanvasSlowDrawReport.h"

#include <QDir>

namespace tulvo::canvas_testing {

using editorview::CanvasDocumentLayers;

namespace {

const QColor kWindow(236, 236, 236);
const QColor kAccent(10, 132, 255);

bool near(const QColor& a, const QColor& b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Where tests that look at the pictures keep them: TULVO_CANVAS_SNAPSHOTS names a folder.
void keep(const QImage& image, const QString& name)
{
    const QByteArray folder = qgetenv("TULVO_CANVAS_SNAPSHOTS");
    if (!folder.isEmpty())
        image.save(QDir(QString::fromLocal8Bit(folder)).filePath(name + QStringLiteral(".png")));
}

// The largest difference of one channel between two pictures of the same size.
int worstDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

} // namespace

class CanvasDrawTest : public CanvasFixture {};

TEST_F(CanvasDrawTest, TheCheckerboardLiesOnlyUnderTheImage)
{
    QImage clear(200, 100, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    baseImage = clear;
    viewSize = {400, 400};
    const QImage image = rendered(kWindow);
    // The content rectangle is (0, 100, 400, 200); the cells are 11 points square from its corner.
    EXPECT_EQ(image.pixelColor(5, 50), kWindow);
    EXPECT_EQ(image.pixelColor(5, 350), kWindow);
    EXPECT_FALSE(near(image.pixelColor(5, 105), kWindow, 0)) << "a filled cell";
    EXPECT_EQ(image.pixelColor(16, 105), kWindow) << "a clear cell";
    EXPECT_FALSE(near(image.pixelColor(16, 116), kWindow, 0));
}

TEST_F(CanvasDrawTest, ACropDimsTheImageOutsideItUnlessTheHostDrawsTheCrop)
{
    baseImage = editor_testing::plainImage(1000, 800, Qt::white);
    controller().document.modify([](AnnotationDocument& d) { d.cropRect = Rect(200, 200, 400, 300); });
    const QImage cropped = rendered(kWindow, kAccent);
    EXPECT_TRUE(near(cropped.pixelColor(100, 100), QColor(127, 127, 127), 2)) << "half brightness";
    EXPECT_EQ(cropped.pixelColor(400, 350), QColor(Qt::white));
    EXPECT_TRUE(near(cropped.pixelColor(400, 200), kAccent, 40)) << "the crop's border";
    canvas().isCropRegionMode = true;
    const QImage hosted = rendered(kWindow, kAccent);
    EXPECT_EQ(hosted.pixelColor(100, 100), QColor(Qt::white));
}

TEST_F(CanvasDrawTest, ASingleSelectionShowsADashedFrameAndItsHandles)
{
    baseImage = editor_testing::plainImage(1000, 800, Qt::white);
    const AnnotationElement box = rectangleAt(Rect(200, 200, 400, 300));
    addElements({box});
    const QImage plain = rendered(kWindow, kAccent);
    controller().selectedID = box.id;
    const QImage selected = rendered(kWindow, kAccent);
    keep(selected, QStringLiteral("selected-rectangle"));
    // The top edge's handle: a white disc ringed in the accent over the red stroke.
    EXPECT_EQ(selected.pixelColor(400, 200), QColor(Qt::white));
    EXPECT_FALSE(near(plain.pixelColor(400, 200), QColor(Qt::white)));
    EXPECT_GT(selected.pixelColor(403, 200).blue(), selected.pixelColor(403, 200).red()) << "its ring";
    EXPECT_EQ(selected.pixelColor(600, 350), QColor(Qt::white)) << "the right edge's handle";
    EXPECT_NE(plain.pixelColor(600, 350), QColor(Qt::white));
    // Between the handles the frame runs dashed over the stroke: some of it accent, some not.
    int accented = 0;
    for (int x = 420; x < 480; ++x)
        accented += selected.pixelColor(x, 200).blue() > 150 ? 1 : 0;
    EXPECT_GT(accented, 15);
    EXPECT_LT(accented, 50);
}

TEST_F(CanvasDrawTest, HoveringASelectedElementDrawsNoHoverOutline)
{
    baseImage = editor_testing::plainImage(1000, 800, Qt::white);
    const AnnotationElement box = rectangleAt(Rect(200, 200, 400, 300));
    const AnnotationElement other = rectangleAt(Rect(700, 600, 100, 100));
    addElements({box, other});
    controller().selectedID = box.id;
    // Inside the unfilled rectangle, then on its stroke: only the hovered element differs.
    hover({300, 230});
    ASSERT_FALSE(canvas().hoveredID().has_value());
    const QImage before = rendered(kWindow, kAccent);
    hover({300, 200});
    ASSERT_EQ(canvas().hoveredID(), box.id);
    ASSERT_FALSE(canvas().hoveredHandle().has_value());
    EXPECT_EQ(rendered(kWindow, kAccent), before);
    hover({700, 650});
    ASSERT_EQ(canvas().hoveredID(), other.id);
    EXPECT_NE(rendered(kWindow, kAccent), before) << "another element is outlined";
}

TEST_F(CanvasDrawTest, TheOpacityReadoutSitsBelowThePointerOrAboveItNearTheBottom)
{
    baseImage = editor_testing::plainImage(1000, 800, Qt::white);
    canvas().showOpacityReadout(0.5, {500, 100});
    QImage image = rendered(kWindow);
    // Left of the centred text, inside the pill's padding.
    EXPECT_LT(image.pixelColor(486, 126).lightness(), 120) << "the pill below";
    EXPECT_EQ(image.pixelColor(486, 80), QColor(Qt::white));
    canvas().showOpacityReadout(0.5, {500, 790});
    image = rendered(kWindow);
    EXPECT_LT(image.pixelColor(486, 764).lightness(), 120) << "the pill above";
    EXPECT_EQ(image.pixelColor(486, 800 - 1), QColor(Qt::white));
    canvas().showOpacityReadout(0.5, {0, 400});
    image = rendered(kWindow);
    EXPECT_EQ(image.pixelColor(1, 426), QColor(Qt::white)) << "2 points in from the edge";
    EXPECT_LT(image.pixelColor(4, 426).lightness(), 120);
}

TEST_F(CanvasDrawTest, TheSavedPictureLooksLikeTheCanvasDrawingOfTheDocument)
{
    const QImage base = editor_testing::plainImage(240, 160, QColor(30, 90, 160));
    AnnotationStyle filled;
    filled.fillColor = colors::yellow;
    AnnotationStyle bent;
    bent.curvature = 18;
    AnnotationStyle plain;
    plain.textOutline = false;
    const std::vector<AnnotationElement> elements{
        makeElement(AnnotationKind::ellipse(), Geometry::rect(Rect(15, 12, 90, 60))),
        rectangleAt(Rect(120, 20, 100, 50), filled),
        arrowFrom({20, 140}, {110, 90}),
        makeElement(AnnotationKind::line(), Geometry::segment({130, 140}, {225, 95}), bent),
        makeElement(AnnotationKind::freehand(), Geometry::path({{30, 100}, {60, 80}, {90, 120}})),
        makeElement(AnnotationKind::text(QStringLiteral("Sow")), Geometry::point({140, 100}), plain),
        makeElement(AnnotationKind::stepBadge(QStringLiteral("3")), Geometry::point({200, 130})),
        makeElement(AnnotationKind::mosaic(), Geometry::rect(Rect(60, 20, 40, 30))),
    };
    const AnnotationDocument document(base, 1, std::nullopt, elements);

    CanvasDocumentLayers::Frame frame;
    frame.content = QRectF(QPointF(0, 0), base.size());
    frame.viewSize = base.size();
    QImage shown(frame.viewSize, QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::transparent);
    {
        MosaicEngine mosaic(base);
        AnnotationImageDecodeCache images;
        CanvasDocumentLayers layers;
        QPainter painter(&shown);
        layers.draw(painter, QRect(QPoint(0, 0), frame.viewSize), document, {}, frame, mosaic, images);
    }
    const std::optional<QByteArray> png = DocumentRenderer::renderPNG(document);
    ASSERT_TRUE(png);
    const QImage saved = QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(saved.size(), shown.size());
    keep(shown, QStringLiteral("canvas"));
    keep(saved, QStringLiteral("saved"));
    EXPECT_LE(worstDifference(saved, shown), 2);
}

TEST_F(CanvasDrawTest, ADraggedElementIsDrawnOverPicturesThatTheDragLeavesAlone)
{
    const QImage base = editor_testing::plainImage(800, 600, QColor(30, 90, 160));
    AnnotationStyle filled;
    filled.fillColor = colors::yellow;
    AnnotationStyle shadowed;
    shadowed.shadow = true;
    std::vector<AnnotationElement> elements{
        rectangleAt(Rect(50, 50, 300, 200), filled),
        arrowFrom({100, 400}, {500, 300}, shadowed),
        rectangleAt(Rect(200, 100, 300, 300)),
        makeElement(AnnotationKind::mosaic(), Geometry::rect(Rect(400, 50, 200, 150))),
        makeElement(AnnotationKind::text(QStringLiteral("Over")), Geometry::point({300, 200})),
    };
    AnnotationDocument document(base, 1, std::nullopt, elements);
    MosaicEngine mosaic(base);
    AnnotationImageDecodeCache images;
    CanvasDocumentLayers::Frame frame;
    frame.content = QRectF(20, 10, 400, 300);
    frame.scale = 0.5;
    frame.viewSize = {440, 320};
    const auto direct = [&](const AnnotationDocument& doc) {
        QImage image(frame.viewSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(frame.content.topLeft());
        painter.scale(frame.scale, frame.scale);
        MosaicEngine own(base);
        DocumentRenderer::draw(doc, painter, own, images, false, std::nullopt);
        return image;
    };
    const auto layered = [&](CanvasDocumentLayers& layers, const AnnotationDocument& doc,
                             const std::set<QUuid>& live) {
        QImage image(frame.viewSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        layers.draw(painter, QRect(QPoint(0, 0), frame.viewSize), doc, live, frame, mosaic, images);
        return image;
    };
    const auto differs = worstDifference;

    CanvasDocumentLayers layers;
    const std::set<QUuid> dragged{elements[1].id};
    EXPECT_LE(differs(layered(layers, document, dragged), direct(document)), 2);
    const int drawnOnce = layers.redrawCount();
    EXPECT_EQ(drawnOnce, 2) << "below and above";
    for (int step = 1; step <= 5; ++step) {
        document.elements[1].geometry = document.elements[1].geometry.translated({step * 7.0, step * 3.0});
        EXPECT_LE(differs(layered(layers, document, dragged), direct(document)), 2) << step;
    }
    EXPECT_EQ(layers.redrawCount(), drawnOnce) << "moving the dragged element redraws no picture";
    document.elements[3].geometry = document.elements[3].geometry.translated({-40, 10});
    EXPECT_LE(differs(layered(layers, document, dragged), direct(document)), 2);
    EXPECT_EQ(layers.redrawCount(), drawnOnce + 1) << "only the picture above changed";

    // Edited elements apart from each other cannot be stacked: drawn whole, still right.
    const std::set<QUuid> apart{elements[0].id, elements[4].id};
    EXPECT_LE(differs(layered(layers, document, apart), direct(document)), 2);
}

TEST_F(CanvasDrawTest, ABaseOnWholeDevicePixelsIsDrawnWhereItLiesWithoutAPictureOfItsOwn)
{
    // An editor laid over a screen region: the base falls one to one on device pixels, so a picture
    // of it would only double it (133 MB for a region of an 8K display). Elsewhere it is kept.
    const QImage base = editor_testing::plainImage(300, 200, QColor(30, 90, 160));
    AnnotationStyle filled;
    filled.fillColor = colors::yellow;
    const std::vector<AnnotationElement> elements{rectangleAt(Rect(40, 30, 120, 80), filled),
                                                  arrowFrom({20, 180}, {250, 40})};
    struct Case {
        const char* name;
        QRectF content;
        double scale;
        QSize viewSize;
        double devicePixelRatio;
        bool keepsBase;
    };
    const std::vector<Case> cases{
        {"one to one", QRectF(0, 0, 300, 200), 1, {300, 200}, 1, false},
        {"one to one beside a margin", QRectF(10, 5, 300, 200), 1, {320, 210}, 1, false},
        {"two device pixels a point", QRectF(0, 0, 150, 100), 0.5, {150, 100}, 2, false},
        {"scaled down", QRectF(0, 0, 150, 100), 0.5, {150, 100}, 1, true},
        {"off whole pixels", QRectF(0.5, 0, 300, 200), 1, {301, 200}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasDocumentLayers::Frame frame;
        frame.content = c.content;
        frame.scale = c.scale;
        frame.viewSize = c.viewSize;
        frame.devicePixelRatio = c.devicePixelRatio;
        const QSize pixels = (QSizeF(c.viewSize) * c.devicePixelRatio).toSize();
        const auto drawn = [&](const AnnotationDocument& document, CanvasDocumentLayers* layers) {
            QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(c.devicePixelRatio);
            image.fill(Qt::transparent);
            MosaicEngine mosaic(base);
            AnnotationImageDecodeCache images;
            QPainter painter(&image);
            if (layers) {
                layers->draw(painter, QRect(QPoint(0, 0), c.viewSize), document, {elements[0].id}, frame,
                             mosaic, images);
            } else {
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.translate(c.content.topLeft());
                painter.scale(c.scale, c.scale);
                DocumentRenderer::draw(document, painter, mosaic, images, false, std::nullopt);
            }
            return image;
        };
        for (const auto& shown : {std::vector<AnnotationElement>{}, elements}) {
            const AnnotationDocument document(base, 1, std::nullopt, shown);
            CanvasDocumentLayers layers;
            EXPECT_LE(worstDifference(drawn(document, &layers), drawn(document, nullptr)), 2);
            // The edited element lies at the bottom: below it is the base alone; above it, the arrow.
            const int pictures = (c.keepsBase ? 1 : 0) + (shown.size() > 1 ? 1 : 0);
            EXPECT_EQ(layers.redrawCount(), pictures) << shown.size() << " elements";
        }
    }
}

TEST_F(CanvasDrawTest, EveryKindShowsItsChromeInLightAndDark)
{
    baseImage = editor_testing::plainImage(1000, 800, QColor(200, 210, 225));
    AnnotationStyle thick;
    thick.lineWidth = 6;
    AnnotationStyle bent = thick;
    bent.midPoints = std::vector<Point>{{330, 90}};
    const AnnotationElement arrow = arrowFrom({80, 160}, {560, 120}, bent);
    const AnnotationElement box = rectangleAt(Rect(80, 260, 260, 170), thick);
    const AnnotationElement text =
        makeElement(AnnotationKind::text(QStringLiteral("Click here")), Geometry::point({420, 300}));
    AnnotationStyle badgeStyle;
    badgeStyle.strokeColor = colors::blue;
    const AnnotationElement badge =
        makeElement(AnnotationKind::stepBadge(QStringLiteral("1")), Geometry::point({740, 330}), badgeStyle);
    const AnnotationElement lens =
        makeElement(AnnotationKind::magnifier(), Geometry::rect(Rect(640, 480, 260, 200)));
    const AnnotationElement spot =
        makeElement(AnnotationKind::spotlight(), Geometry::rect(Rect(60, 480, 420, 260)));
    addElements({spot, arrow, box, text, badge, lens});

    const struct {
        const char* name;
        QColor window;
        QColor accent;
    } themes[] = {{"light", QColor(236, 236, 236), QColor(10, 132, 255)},
                  {"dark", QColor(40, 40, 44), QColor(100, 170, 255)}};
    for (const auto& theme : themes) {
        // The arrow alone, with the rectangle under the pointer.
        controller().selectedID = arrow.id;
        controller().coSelectedIDs = std::set<QUuid>{};
        hover({80, 340});
        QImage image = rendered(theme.window, theme.accent);
        keep(image, QStringLiteral("canvas-arrow-%1").arg(QLatin1String(theme.name)));
        EXPECT_EQ(image.pixelColor(560, 120), QColor(Qt::white)) << "the arrow's end handle";
        EXPECT_EQ(image.pixelColor(330, 90), QColor(Qt::white)) << "its bend point";
        hover({950, 50});
        const QImage unhovered = rendered(theme.window, theme.accent);
        EXPECT_GT(image.pixelColor(210, 260).blue(), unhovered.pixelColor(210, 260).blue() + 40)
            << "the hover outline over the rectangle's stroke";

        // Four together: dashed frames and the arrow's faint handles.
        controller().selectedID = box.id;
        controller().coSelectedIDs = std::set<QUuid>{arrow.id, text.id, badge.id};
        hover({950, 50});
        image = rendered(theme.window, theme.accent);
        keep(image, QStringLiteral("canvas-several-%1").arg(QLatin1String(theme.name)));
        EXPECT_NE(image.pixelColor(560, 120), QColor(Qt::white)) << "no handle at full strength";

        // A marquee dragged with Ctrl over empty canvas.
        controller().pointerDown({940, 20}, false, false, true);
        controller().pointerDragged({700, 240}, false, false);
        ASSERT_TRUE(controller().marqueeRect().has_value());
        image = rendered(theme.window, theme.accent);
        keep(image, QStringLiteral("canvas-marquee-%1").arg(QLatin1String(theme.name)));
        EXPECT_TRUE(near(image.pixelColor(939, 100), theme.accent, 60)) << "the marquee's edge";
        controller().pointerUp();
        EXPECT_FALSE(controller().marqueeRect().has_value());

        // The magnifier under the pointer: ring, knob and pan handle.
        controller().selectedID = lens.id;
        controller().coSelectedIDs = std::set<QUuid>{};
        hover({770, 500});
        ASSERT_TRUE(canvas().selectedRectHovered());
        image = rendered(theme.window, theme.accent);
        keep(image, QStringLiteral("canvas-magnifier-%1").arg(QLatin1String(theme.name)));
        const Point centre = LensDial::center(Rect(640, 480, 260, 200));
        EXPECT_TRUE(near(image.pixelColor(QPointF(centre.x, centre.y).toPoint() + QPoint(7, 0)),
                         QColor(Qt::white), 30))
            << "the pan handle's fill";
    }
}

TEST(CanvasSlowDrawReportTest, OnlySlowRedrawsOfTranslatedTextAreNotedAndAtMostTenTimes)
{
    TranslatedBlock block;
    block.source = QStringLiteral("Hallo");
    block.target = QStringLiteral("Hello");
    block.targetLanguage = QStringLiteral("en");
    const auto translated =
        makeElement(AnnotationKind::translatedText(block), Geometry::rect(Rect(0, 0, 50, 20)));
    const auto box = rectangleAt(Rect(0, 0, 10, 10));
    const std::vector<AnnotationElement> mixed{translated, box, translated, box, box};
    namespace Report = editorview::CanvasSlowDrawReport;
    EXPECT_EQ(Report::line(0.05, mixed),
              QStringLiteral("note  SLOW canvas redraw: 50ms with 2 translated block(s) of 5 element(s)"));
    EXPECT_FALSE(Report::line(0.03, mixed).has_value());
    EXPECT_FALSE(Report::line(0.05, {box, box}).has_value());

    Report::Limiter limiter;
    std::vector<QString> written;
    const auto write = [&](const QString& line) { written.push_back(line); };
    EXPECT_FALSE(limiter.report(0.5, {box}, write)) << "does not count";
    for (int redraw = 0; redraw < 12; ++redraw)
        limiter.report(0.05, mixed, write);
    EXPECT_EQ(written.size(), 10u);
}

} // namespace tulvo::canvas_testing
