#include "LiveCoreCanvasFixture.h"

#include "annotation/StepBadgeLabel.h"

#include <QColorSpace>

namespace tulvo::live_core_test {

class LiveCanvasStateTest : public LiveCoreCanvas {};

TEST_F(LiveCanvasStateTest, ANewCanvasIsEmptyAndTransparent)
{
    EXPECT_TRUE(elements().empty());
    EXPECT_FALSE(canvas().canUndo());
    EXPECT_FALSE(canvas().canRedo());
    EXPECT_FALSE(canvas().hasSelection());
    EXPECT_FALSE(canvas().isEditingText());
    EXPECT_EQ(canvas().nextStepLabel(), u"1"_qs);
    EXPECT_EQ(canvas().document().pixelSize(), (annotation::Size{800, 600}));
    EXPECT_EQ(canvas().document().base.pixelColor(400, 300).alpha(), 0);
}

TEST_F(LiveCanvasStateTest, TransparentBasesRoundTheirSidesToAtLeastOne)
{
    struct Case {
        annotation::Size size;
        QSize expected;
    };
    const Case cases[] = {
        {{0.4, 0.4}, {1, 1}}, {{10.5, 2.49}, {11, 2}}, {{-5, 0}, {1, 1}}, {{1920, 1080}, {1920, 1080}}};
    for (const Case& c : cases) {
        const QImage base = LiveAnnotationCanvas::transparentBase(c.size);
        EXPECT_EQ(base.size(), c.expected) << c.size.width << "x" << c.size.height;
        EXPECT_EQ(base.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(base.colorSpace(), QColorSpace(QColorSpace::SRgb));
        EXPECT_EQ(base.pixelColor(0, 0).alpha(), 0);
    }
}

TEST_F(LiveCanvasStateTest, NextStepLabelCountsOnFromTheLargestNumberOrTheLastLetters)
{
    struct Case {
        std::vector<QString> labels;
        QString expected;
    };
    const Case cases[] = {
        {{u"1"_qs, u"2"_qs, u"7"_qs}, u"8"_qs},
        {{u"7"_qs, u"2"_qs}, u"8"_qs},
        {{u"3"_qs, u"A"_qs}, annotation::StepBadgeLabel::next(u"A"_qs)},
        {{u"5"_qs, u"x"_qs, u""_qs}, u"6"_qs},
        {{u"x"_qs, u""_qs}, u"1"_qs},
        {{u"-4"_qs, u"-9"_qs, u"0"_qs}, u"1"_qs},
        {{u"+7"_qs, u"3"_qs}, u"8"_qs},
        {{u"4"_qs, u"-9"_qs}, u"-9"_qs},
        {{u"+4"_qs, u"007"_qs}, u"8"_qs},
        {{u"12"_qs, u"b"_qs}, annotation::StepBadgeLabel::next(u"b"_qs)},
        // Numbers beyond 64 bits count on exactly instead of repeating or restarting.
        {{u"9223372036854775807"_qs}, u"9223372036854775808"_qs},
        {{u"99999999999999999999"_qs, u"3"_qs}, u"100000000000000000000"_qs},
    };
    for (const Case& c : cases) {
        live_canvas_rig::LiveCanvasRig local;
        std::vector<AnnotationElement> badges;
        for (const QString& label : c.labels)
            badges.push_back(live_canvas_rig::LiveCanvasRig::badge(label, {100, 100}));
        local.paste(badges);
        EXPECT_EQ(local.canvas->nextStepLabel(), c.expected) << c.labels.back().toStdString();
    }
}

TEST_F(LiveCanvasStateTest, ResizingScalesTheElementsAndStartsAFreshHistory)
{
    const QUuid id = place({box({10, 10, 100, 50})}).front();
    const int changes = rig->documentChanges;
    canvas().resizeCanvas({1600, 600});
    EXPECT_EQ(canvas().document().pixelSize(), (annotation::Size{1600, 600}));
    EXPECT_EQ(*byID(id).geometry.asRect(), Rect(20, 10, 200, 50));
    // Widths follow the smaller factor.
    EXPECT_EQ(byID(id).style.lineWidth, 4);
    EXPECT_FALSE(canvas().canUndo());
    EXPECT_EQ(rig->documentChanges, changes);

    // The same rounded size changes nothing, the history included.
    place({box({300, 300, 10, 10})});
    canvas().resizeCanvas({1600.4, 599.6});
    EXPECT_TRUE(canvas().canUndo());

    canvas().resizeCanvas({0.4, 0.4});
    EXPECT_EQ(canvas().document().pixelSize(), (annotation::Size{1, 1}));
}

TEST_F(LiveCanvasStateTest, ResizingScalesEveryGeometryAndTheSizedStyleFields)
{
    AnnotationElement bent = arrow({100, 100}, {200, 300});
    bent.style.curvature = 20;
    AnnotationElement badge = live_canvas_rig::LiveCanvasRig::badge(u"1"_qs, {200, 200});
    badge.style.leaderTip = Point{300, 400};
    const AnnotationElement stroke = made(AnnotationKind::freehand(), Geometry::path({{0, 0}, {100, 60}}));
    const std::vector<QUuid> ids = place({bent, badge, stroke, box({400, 200, -100, -50})});

    canvas().resizeCanvas({400, 300});
    EXPECT_EQ(byID(ids[0]).geometry, Geometry::segment({50, 50}, {100, 150}));
    EXPECT_EQ(byID(ids[0]).style.lineWidth, 3);
    EXPECT_EQ(byID(ids[0]).style.curvature, 10);
    EXPECT_EQ(byID(ids[1]).geometry, Geometry::point({100, 100}));
    EXPECT_EQ(byID(ids[1]).style.leaderTip, (Point{150, 200}));
    EXPECT_EQ(byID(ids[1]).style.fontSize, 9);
    EXPECT_EQ(byID(ids[2]).geometry, Geometry::path({{0, 0}, {50, 30}}));
    // A rectangle stored with a negative size is scaled as its standardized area.
    const Rect scaledBox = *byID(ids[3]).geometry.asRect();
    EXPECT_EQ(scaledBox.origin, (Point{150, 75}));
    EXPECT_EQ(scaledBox.size, (annotation::Size{50, 25}));
}

TEST_F(LiveCanvasStateTest, DestroyingTheCanvasWithAPendingWheelEditStopsItsTimers)
{
    place({arrow({100, 100}, {300, 100})});
    canvas().selectAllElements();
    wheel(2);
    ASSERT_TRUE(state().wheelBaseline.has_value());
    ASSERT_GT(rig->clock->pendingWorkCount(), 0);

    rig->canvas.reset();
    // Sentinel: nothing is left to fire; what would have fired runs on a canvas that is gone.
    EXPECT_EQ(rig->clock->pendingWorkCount(), 0);
    rig->clock->advance(1);
}

class LiveCanvasStyleTest : public LiveCoreCanvas {};

TEST_F(LiveCanvasStyleTest, PresetsWithNothingSelectedSetTheToolsPendingSize)
{
    struct Case {
        annotation::AnnotationTool tool;
        double fontSize;
        LiveSizePreset preset;
        double expected;
    };
    const Case cases[] = {
        {annotation::AnnotationTool::freehand, 18, LiveSizePreset::bold, 8},
        {annotation::AnnotationTool::arrow, 18, LiveSizePreset::thin, 3},
        {annotation::AnnotationTool::arrow, 18, LiveSizePreset::heavy, 18},
        {annotation::AnnotationTool::highlighter, 18, LiveSizePreset::thin, 4},
        {annotation::AnnotationTool::highlighter, 18, LiveSizePreset::heavy, 24},
        {annotation::AnnotationTool::text, 18, LiveSizePreset::thin, 9},
        {annotation::AnnotationTool::text, 18, LiveSizePreset::bold, 36},
        {annotation::AnnotationTool::stepBadge, 18, LiveSizePreset::heavy, 54},
        {annotation::AnnotationTool::text, 28, LiveSizePreset::thin, 14},
        {annotation::AnnotationTool::stepBadge, 28, LiveSizePreset::heavy, 84},
    };
    for (const Case& c : cases) {
        canvas().tool = c.tool;
        canvas().fontSize = c.fontSize;
        canvas().applySize(c.preset);
        EXPECT_EQ(state().pendingSizes.at(c.tool), c.expected) << rawName(c.tool).toStdString();
    }
    const int displays = int(rig->displays.size());
    for (const annotation::AnnotationTool sizeless :
         {annotation::AnnotationTool::laser, annotation::AnnotationTool::eraser}) {
        canvas().tool = sizeless;
        canvas().applySize(LiveSizePreset::heavy);
        EXPECT_FALSE(state().pendingSizes.contains(sizeless));
    }
    EXPECT_EQ(int(rig->displays.size()), displays);
    EXPECT_FALSE(canvas().canUndo());
}

TEST_F(LiveCanvasStyleTest, APresetSizesTheNextStrokeAndRegularBringsItBack)
{
    canvas().setColor(annotation::colors::green);
    canvas().applySize(LiveSizePreset::bold);
    drag({100, 100}, {200, 150});
    ASSERT_EQ(elements().size(), 1u);
    EXPECT_EQ(elements()[0].style.lineWidth, 8);
    EXPECT_EQ(elements()[0].style.fontSize, 18);
    EXPECT_EQ(elements()[0].style.strokeColor, annotation::colors::green);
    canvas().applySize(LiveSizePreset::regular);
    EXPECT_EQ(canvas().currentStyle(annotation::AnnotationTool::freehand).lineWidth, 4);
}

TEST_F(LiveCanvasStyleTest, APresetOnASelectionSizesEachByItsToolsBaseInOneStep)
{
    AnnotationElement text = live_canvas_rig::LiveCanvasRig::text(u"Hi"_qs, {100, 100});
    const AnnotationElement wideArrow = arrow({300, 300}, {400, 300}, 10);
    const AnnotationElement pixelated = made(AnnotationKind::mosaic(), Geometry::rect({500, 100, 80, 80}));
    place({text, wideArrow, pixelated});
    const std::vector<AnnotationElement> before = elements();
    canvas().selectAllElements();
    const int changes = rig->documentChanges;
    canvas().applySize(LiveSizePreset::bold);
    EXPECT_EQ(elements()[0].style.fontSize, 36);
    EXPECT_EQ(elements()[1].style.lineWidth, 12);
    EXPECT_EQ(elements()[2], before[2]);
    EXPECT_EQ(rig->documentChanges, changes + 1);

    canvas().applySize(LiveSizePreset::regular);
    EXPECT_EQ(elements()[1].style.lineWidth, 6);

    canvas().undo();
    canvas().undo();
    EXPECT_EQ(elements(), before);
}

TEST_F(LiveCanvasStyleTest, AColourRecoloursTheSelectionAsOneStepAndOtherwiseOnlyTheNextInk)
{
    place({box({100, 100, 50, 50}), made(AnnotationKind::mosaic(), Geometry::rect({300, 100, 80, 80}))});
    const int displays = int(rig->displays.size());
    canvas().setColor(annotation::colors::blue);
    EXPECT_EQ(state().currentColor, annotation::colors::blue);
    EXPECT_EQ(int(rig->displays.size()), displays);
    EXPECT_EQ(elements()[0].style.strokeColor, annotation::colors::red);

    canvas().selectAllElements();
    canvas().setColor(annotation::colors::yellow);
    EXPECT_EQ(elements()[0].style.strokeColor, annotation::colors::yellow);
    EXPECT_EQ(elements()[1].style.strokeColor, annotation::colors::yellow);
    canvas().undo();
    EXPECT_EQ(elements()[0].style.strokeColor, annotation::colors::red);
    EXPECT_EQ(elements()[1].style.strokeColor, annotation::colors::red);
    EXPECT_EQ(elements().size(), 2u);
}

TEST_F(LiveCanvasStyleTest, AColourOrPresetTheSelectionAlreadyHasAddsNoUndoStep)
{
    place({box({100, 100, 50, 50})});
    canvas().selectAllElements();
    canvas().applySize(LiveSizePreset::bold);
    canvas().undo();
    ASSERT_TRUE(canvas().canRedo());

    // Red and the regular width are what the box has: neither is a step, so the redo survives.
    canvas().selectAllElements();
    canvas().setColor(annotation::colors::red);
    canvas().applySize(LiveSizePreset::regular);
    EXPECT_TRUE(canvas().canRedo());
    canvas().redo();
    EXPECT_EQ(elements()[0].style.lineWidth, 8);
}

TEST_F(LiveCanvasStyleTest, NewElementStyles)
{
    EXPECT_TRUE(canvas().currentStyle(annotation::AnnotationTool::arrow).outline);
    EXPECT_EQ(canvas().currentStyle(annotation::AnnotationTool::arrow).lineWidth, 6);
    for (const annotation::AnnotationTool plain :
         {annotation::AnnotationTool::line, annotation::AnnotationTool::rectangle,
          annotation::AnnotationTool::freehand})
        EXPECT_FALSE(canvas().currentStyle(plain).outline) << rawName(plain).toStdString();
    canvas().tool = annotation::AnnotationTool::text;
    canvas().applySize(LiveSizePreset::bold);
    const AnnotationStyle text = canvas().currentStyle(annotation::AnnotationTool::text);
    EXPECT_EQ(text.fontSize, 36);
    EXPECT_EQ(text.lineWidth, 36);
    // Other tools keep the canvas's font size.
    EXPECT_EQ(canvas().currentStyle(annotation::AnnotationTool::stepBadge).fontSize, 18);
    EXPECT_EQ(canvas().currentStyle(annotation::AnnotationTool::stepBadge).lineWidth, 4);
}

} // namespace tulvo::live_core_test
