// Scroll-wheel and size-key steps over the canvas: the size of the selection or of the active tool,
// the opacity of one element and the width of a callout's leader, each burst one undo step.

#include "EditorFixture.h"
#include "RegionEditElements.h"

namespace tulvo::editor_testing {

namespace scroll_adjust_tests {

using namespace tulvo::region_edit_elements;

class ScrollAdjustTest : public EditorFixture {
protected:
    void rest() { advance(AnnotationEditorController::kStyleGestureEndDelay); }

    void select(const std::vector<QUuid>& ids)
    {
        controller().selectedID = ids.front();
        controller().coSelectedIDs = std::set<QUuid>(ids.begin() + 1, ids.end());
    }
};

TEST_F(ScrollAdjustTest, TenWheelStepsOnASelectedArrowAreOneUndoStep)
{
    auto& editor = controller();
    const AnnotationElement pointer = arrow({10, 10}, {200, 200}, 8);
    load(editor, {pointer});
    select({pointer.id});
    for (int step = 0; step < 10; ++step) {
        editor.adjustPrimaryProperty(1);
        advance(0.1);
    }
    EXPECT_EQ(find(editor, pointer.id)->style.lineWidth, 18);
    EXPECT_EQ(editor.style().lineWidth(), 18);
    EXPECT_EQ(changes, 10);
    EXPECT_TRUE(editor.canUndo) << "the steps so far are one step";
    rest();
    EXPECT_EQ(undoAll(editor), 1);
    EXPECT_EQ(find(editor, pointer.id)->style.lineWidth, 8);
}

TEST_F(ScrollAdjustTest, EachKindStepsItsOwnSizeWithinItsRange)
{
    struct Case {
        const char* name;
        AnnotationElement element;
        double step;
        std::function<double(const AnnotationElement&)> size;
        double expected;
    };
    const auto fontSize = [](const AnnotationElement& e) { return e.style.fontSize; };
    const auto width = [](const AnnotationElement& e) { return e.style.lineWidth; };
    const auto block = [](const AnnotationElement& e) { return e.style.mosaicBlockSize; };
    const auto radius = [](const AnnotationElement& e) { return e.style.blurRadius; };
    const auto zoom = [](const AnnotationElement& e) { return e.style.magnifierZoom.value_or(-1); };
    const auto withKind = [](AnnotationKind kind) {
        return make(std::move(kind), Geometry::rect(Rect(0, 0, 80, 80)));
    };
    const auto zoomed = [&](double value) {
        AnnotationElement lens = withKind(AnnotationKind::magnifier());
        lens.style.magnifierZoom = value;
        return lens;
    };
    const Case cases[] = {
        {"text up", text("T", {5, 5}, 40), 1, fontSize, 42},
        {"text floor", text("T", {5, 5}, 40), -100, fontSize, 8},
        {"badge ceiling", badge("1", {5, 5}, 190), 10, fontSize, 200},
        {"translated", translated(40), 1, fontSize, 41},
        {"translated floor", translated(10), -10, fontSize, 6},
        {"arrow floor", arrow({0, 0}, {9, 9}, 3), -5, width, 1},
        {"rectangle ceiling", rectangle(Rect(0, 0, 9, 9)), 100, width, 50},
        {"mosaic", withKind(AnnotationKind::mosaic()), -20, block, 4},
        {"blur", withKind(AnnotationKind::blur()), 100, radius, 60},
        {"lens without zoom", withKind(AnnotationKind::magnifier()), 1, zoom, 5},
        {"lens down", withKind(AnnotationKind::magnifier()), -10, zoom, 1},
        {"lens ceiling", zoomed(7.5), 3, zoom, 8},
    };
    auto& editor = controller();
    for (const Case& c : cases) {
        load(editor, {c.element});
        select({c.element.id});
        editor.adjustPrimaryProperty(c.step);
        EXPECT_EQ(c.size(*find(editor, c.element.id)), c.expected) << c.name;
        rest();
    }
}

TEST_F(ScrollAdjustTest, ATranslatedBlockKeepsTheSizeChosenForIt)
{
    auto& editor = controller();
    const AnnotationElement block = translated(40);
    load(editor, {block});
    select({block.id});
    const double shownBefore = editor.style().textFontSize();
    editor.adjustPrimaryProperty(1);
    EXPECT_TRUE(find(editor, block.id)->kind.translatedBlock()->fontSizeLocked);
    EXPECT_EQ(editor.style().textFontSize(), shownBefore) << "the toolbar's text size is not the block's";
}

TEST_F(ScrollAdjustTest, AMixedSelectionStepsEveryMemberAndTheToolbarShowsTheirNewSizes)
{
    auto& editor = controller();
    const AnnotationElement label = text("T", {5, 5}, 20);
    const AnnotationElement pointer = arrow({0, 0}, {50, 50}, 4);
    const AnnotationElement picture =
        make(AnnotationKind::image(AnnotationImage(QUuid::createUuid(), QByteArray("x"), 4, 4)),
             Geometry::rect(Rect(0, 0, 4, 4)));
    load(editor, {label, pointer, picture});
    select({label.id, pointer.id, picture.id});

    editor.adjustPrimaryProperty(1);
    EXPECT_EQ(find(editor, label.id)->style.fontSize, 22);
    EXPECT_EQ(find(editor, pointer.id)->style.lineWidth, 5);
    EXPECT_EQ(find(editor, picture.id), picture);
    EXPECT_EQ(editor.style().textFontSize(), 22);
    EXPECT_EQ(editor.style().lineWidth(), 5);
}

TEST_F(ScrollAdjustTest, WithNothingThatExistsSelectedTheSizeStepDoesNothing)
{
    auto& editor = controller();
    const AnnotationElement pointer = arrow({0, 0}, {50, 50}, 4);
    load(editor, {pointer});
    editor.selectedID = QUuid::createUuid();
    editor.adjustPrimaryProperty(1);
    rest();
    EXPECT_EQ(find(editor, pointer.id), pointer);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(editor.canUndo);
}

TEST_F(ScrollAdjustTest, OpacityStepsStayWithinZeroAndOneAndMoveTheMatchingControl)
{
    auto& editor = controller();
    AnnotationElement faint = arrow({0, 0}, {50, 50});
    faint.style.opacity = 0.1;
    AnnotationElement almostGone = rectangle(Rect(0, 0, 9, 9));
    almostGone.style.opacity = 0.02;
    AnnotationElement cover = watermark("W", Rect(0, 0, 1000, 800));
    AnnotationElement area = make(AnnotationKind::blur(), Geometry::rect(Rect(0, 0, 9, 9)));
    load(editor, {faint, almostGone, cover, area});

    std::optional<double> shown;
    for (int step = 0; step < 40; ++step)
        shown = editor.adjustOpacity(faint.id, 1);
    EXPECT_EQ(shown, 1.0);
    EXPECT_EQ(find(editor, faint.id)->style.opacity, 1.0);
    EXPECT_EQ(editor.style().elementOpacity(), 1.0);

    EXPECT_EQ(editor.adjustOpacity(almostGone.id, -1), 0.0);
    EXPECT_EQ(editor.style().elementOpacity(), 0.0);

    EXPECT_NEAR(*editor.adjustOpacity(cover.id, -1), 0.97, 1e-9);
    EXPECT_NEAR(editor.style().watermarkOpacity(), 0.97, 1e-9);

    const double elementControl = editor.style().elementOpacity();
    const double watermarkControl = editor.style().watermarkOpacity();
    EXPECT_NEAR(*editor.adjustOpacity(area.id, -2), 0.94, 1e-9);
    EXPECT_EQ(editor.style().elementOpacity(), elementControl);
    EXPECT_EQ(editor.style().watermarkOpacity(), watermarkControl);

    EXPECT_FALSE(editor.adjustOpacity(QUuid::createUuid(), 1).has_value());
}

TEST_F(ScrollAdjustTest, ChangingAnElementThatIsOnlyUnderThePointerCanBeUndone)
{
    auto& editor = controller();
    AnnotationElement callout = text("T", {5, 5});
    callout.style.leaderTip = Point{300, 300};
    const AnnotationElement shape = rectangle(Rect(0, 0, 9, 9));
    load(editor, {callout, shape});
    ASSERT_FALSE(editor.selectedID().has_value());

    editor.adjustOpacity(shape.id, -5);
    editor.adjustLeaderWidth(callout.id, 3);
    rest();
    EXPECT_EQ(undoAll(editor), 1);
    EXPECT_EQ(editor.document->elements, (std::vector<AnnotationElement>{callout, shape}));
}

TEST_F(ScrollAdjustTest, ALeaderWidthStartsFromEightAndStaysWithinItsRange)
{
    auto& editor = controller();
    AnnotationElement callout = text("T", {5, 5});
    callout.style.leaderTip = Point{300, 300};
    AnnotationElement plain = text("P", {50, 50});
    AnnotationElement tipped = rectangle(Rect(0, 0, 9, 9));
    tipped.style.leaderTip = Point{300, 300};
    load(editor, {callout, plain, tipped});

    editor.adjustLeaderWidth(callout.id, 1);
    EXPECT_EQ(find(editor, callout.id)->style.leaderWidth, 9);
    editor.adjustLeaderWidth(callout.id, -100);
    EXPECT_EQ(find(editor, callout.id)->style.leaderWidth, 1.5);
    editor.adjustLeaderWidth(callout.id, 100);
    EXPECT_EQ(find(editor, callout.id)->style.leaderWidth, 60);
    EXPECT_EQ(changes, 3);

    // No leader, or a kind that has none: nothing happens.
    editor.adjustLeaderWidth(plain.id, 1);
    editor.adjustLeaderWidth(tipped.id, 1);
    editor.adjustLeaderWidth(QUuid::createUuid(), 1);
    EXPECT_EQ(find(editor, plain.id), plain);
    EXPECT_EQ(find(editor, tipped.id), tipped);
    EXPECT_EQ(changes, 3);
}

TEST_F(ScrollAdjustTest, TheActiveToolsSizeStepsWithinItsRangeAndChangesNoElement)
{
    struct Case {
        AnnotationTool tool;
        double step;
        std::function<double(AnnotationEditorController&)> shown;
        double expected;
    };
    const Case cases[] = {
        {AnnotationTool::text, -100, [](auto& e) { return e.style().textFontSize(); }, 10},
        {AnnotationTool::watermark, 100, [](auto& e) { return e.style().textFontSize(); }, 200},
        {AnnotationTool::rectangle, -100, [](auto& e) { return e.style().lineWidth(); }, 1},
        {AnnotationTool::line, 100, [](auto& e) { return e.style().lineWidth(); }, 50},
        {AnnotationTool::mosaic, -100, [](auto& e) { return e.style().mosaicBlockSize(); }, 4},
        {AnnotationTool::blur, 100, [](auto& e) { return e.style().blurRadius(); }, 60},
        {AnnotationTool::magnifier, -100, [](auto& e) { return e.style().magnifierZoom(); }, 1},
    };
    auto& editor = controller();
    const AnnotationElement shape = rectangle(Rect(0, 0, 9, 9));
    load(editor, {shape});
    for (const Case& c : cases) {
        editor.setTool(c.tool);
        editor.adjustToolProperty(c.step);
        EXPECT_EQ(c.shown(editor), c.expected) << rawName(c.tool).toStdString();
    }
    EXPECT_EQ(find(editor, shape.id), shape);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(editor.canUndo);
}

TEST_F(ScrollAdjustTest, AToolWidthStepIsRememberedForThatTool)
{
    auto& editor = controller();
    editor.setTool(AnnotationTool::rectangle);
    const double width = editor.style().lineWidth();
    editor.adjustToolProperty(3);
    editor.setTool(AnnotationTool::blur);
    editor.setTool(AnnotationTool::rectangle);
    EXPECT_EQ(editor.style().lineWidth(), std::min(width + 3, 50.0));
}

TEST_F(ScrollAdjustTest, AToolSizeStepIsSavedAtOnceForTheNextEditor)
{
    const auto stored = [&] { return defaults.dataForKey(kStyleKey); };
    auto& editor = controller();
    editor.setTool(AnnotationTool::select);
    storeStyleData(std::nullopt);
    // The select tool has no size: nothing changes, but the defaults are written all the same.
    editor.adjustToolProperty(1);
    EXPECT_TRUE(stored().has_value());

    editor.setTool(AnnotationTool::rectangle);
    editor.adjustToolProperty(5);
    const double width = editor.style().lineWidth();
    AnnotationEditorController next(AnnotationDocument(plainImage(), 1), services(), std::nullopt, true);
    next.setTool(AnnotationTool::rectangle);
    EXPECT_EQ(next.style().lineWidth(), width);
}

} // namespace scroll_adjust_tests

} // namespace tulvo::editor_testing
