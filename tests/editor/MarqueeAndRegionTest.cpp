// Choosing elements with a rubber band, moving the annotated region onto a new image, inserting
// pictures, and how steps that do not come from the pointer become undo steps.

#include "EditorFixture.h"
#include "RegionEditElements.h"

#include "annotation/AnnotationStyle.h"

#include <QBuffer>

namespace tulvo::editor_testing {

namespace marquee_region_tests {

using namespace tulvo::region_edit_elements;

class MarqueeTest : public EditorFixture {
protected:
    void SetUp() override { load(controller(), {left, rotated, right, cover}); }

    // A Ctrl-press on empty canvas starts the band; each drag step chooses anew.
    void band(Point from) { controller().pointerDown(from, false, false, true); }
    void dragTo(Point to) { controller().pointerDragged(to, false, false); }

    std::set<QUuid> selection()
    {
        std::set<QUuid> all = controller().coSelectedIDs();
        if (controller().selectedID()) all.insert(*controller().selectedID());
        return all;
    }

    AnnotationElement left = rectangle(Rect(100, 100, 100, 100));
    // Lies along x from 300 to 500 at y 600..620; turned a quarter it covers x 390..410, y 510..710.
    AnnotationElement rotated = [] {
        AnnotationElement element = rectangle(Rect(300, 600, 200, 20));
        element.style.rotation = 90;
        return element;
    }();
    AnnotationElement right = rectangle(Rect(600, 100, 100, 100));
    AnnotationElement cover = watermark(QStringLiteral("DRAFT"), Rect(0, 0, 1000, 800));
};

TEST_F(MarqueeTest, TouchingAnEdgeSelectsAndTheFrontMostTouchedElementBecomesPrimary)
{
    band({50, 50});
    dragTo({100, 100});
    EXPECT_EQ(selection(), std::set<QUuid>{left.id});
    EXPECT_EQ(controller().selectedID(), left.id);

    dragTo({650, 150});
    EXPECT_EQ(selection(), (std::set<QUuid>{left.id, right.id}));
    EXPECT_EQ(controller().selectedID(), right.id) << "the last touched in drawing order leads";
    EXPECT_EQ(controller().coSelectedIDs(), std::set<QUuid>{left.id});

    // Back off both: they drop out again; the watermark under everything never joins.
    dragTo({60, 60});
    EXPECT_TRUE(selection().empty());
    EXPECT_FALSE(controller().selectedID().has_value());
}

TEST_F(MarqueeTest, AnElementSelectedBeforeTheBandStaysSelectedAndPrimary)
{
    controller().selectedID = right.id;
    band({50, 700});
    dragTo({250, 150});
    EXPECT_EQ(controller().selectedID(), right.id);
    EXPECT_EQ(controller().coSelectedIDs(), std::set<QUuid>{left.id});

    dragTo({40, 690});
    EXPECT_EQ(controller().selectedID(), right.id);
    EXPECT_TRUE(controller().coSelectedIDs().empty());
}

TEST_F(MarqueeTest, ATurnedElementIsFoundByItsTurnedBoundsAsWellAsItsOwnBox)
{
    // Outside the unturned box (y 600..620), inside the turned one (x 390..410, y 510..710).
    band({395, 520});
    dragTo({400, 530});
    EXPECT_EQ(selection(), std::set<QUuid>{rotated.id});

    // Inside the unturned box only, starting from nothing selected.
    controller().selectedID = std::nullopt;
    band({305, 605});
    dragTo({310, 610});
    EXPECT_EQ(selection(), std::set<QUuid>{rotated.id});
}

TEST_F(MarqueeTest, WithoutABandUnderWayApplyingARectangleChangesNothing)
{
    controller().selectedID = right.id;
    controller().applyMarqueeSelection(Rect(0, 0, 1000, 800));
    EXPECT_EQ(controller().selectedID(), right.id);
    EXPECT_TRUE(controller().coSelectedIDs().empty());
}

class RegionAdjustTest : public EditorFixture {
protected:
    void SetUp() override
    {
        bent.style.midPoints = std::vector<Point>{{150, 80}, {200, 120}};
        callout.style.leaderTip = Point{500, 500};
        callout.style.midPoints = std::vector<Point>{{450, 420}};
        load(controller(), {bent, callout, cover});
        controller().document.modify(
            [](AnnotationDocument& document) { document.cropRect = Rect(10, 20, 300, 200); });
    }

    static std::vector<Point> shifted(const std::vector<Point>& points, Size by)
    {
        std::vector<Point> result;
        for (Point point : points)
            result.push_back({point.x + by.width, point.y + by.height});
        return result;
    }

    AnnotationElement bent = arrow({100, 100}, {300, 100});
    AnnotationElement callout = text(QStringLiteral("Look"), {400, 400});
    AnnotationElement cover = watermark(QStringLiteral("DRAFT"), Rect(0, 0, 1000, 800));
    QImage newBase = plainImage(600, 500, Qt::white);
};

TEST_F(RegionAdjustTest, ElementsTheirBendsLeadersAndTheCropMoveByTheOffsetAndWatermarksCoverTheNewImage)
{
    auto& editor = controller();
    const Size offset{-30, 20};
    editor.adjustRegion(newBase, offset);

    EXPECT_EQ(editor.document->base.size(), QSize(600, 500));
    EXPECT_EQ(editor.mosaic().baseImage().size(), QSize(600, 500))
        << "the censor sources come from the new image";
    const auto movedArrow = find(editor, bent.id);
    ASSERT_TRUE(movedArrow);
    EXPECT_EQ(movedArrow->geometry, Geometry::segment({70, 120}, {270, 120}));
    // A bent arrow keeps its shape: its bend points travel with its ends.
    EXPECT_EQ(movedArrow->style.midPoints, shifted(*bent.style.midPoints, offset));
    const auto movedText = find(editor, callout.id);
    ASSERT_TRUE(movedText);
    EXPECT_EQ(movedText->geometry, Geometry::point({370, 420}));
    EXPECT_EQ(movedText->style.leaderTip, (Point{470, 520}));
    EXPECT_EQ(movedText->style.midPoints, shifted(*callout.style.midPoints, offset));
    EXPECT_EQ(find(editor, cover.id)->geometry, Geometry::rect(Rect(0, 0, 600, 500)));
    EXPECT_EQ(editor.document->cropRect, Rect(-20, 40, 300, 200));
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(editor.canUndo) << "moving the region is not undoable";
}

TEST_F(RegionAdjustTest, AZeroOffsetSwapsTheImageAndRefitsWatermarksOnly)
{
    auto& editor = controller();
    const auto before = editor.document->elements;
    editor.adjustRegion(newBase, {0, 0});

    EXPECT_EQ(editor.document->base.size(), QSize(600, 500));
    EXPECT_EQ(find(editor, bent.id), before[0]);
    EXPECT_EQ(find(editor, callout.id), before[1]);
    EXPECT_EQ(find(editor, cover.id)->geometry, Geometry::rect(Rect(0, 0, 600, 500)));
    EXPECT_EQ(editor.document->cropRect, Rect(10, 20, 300, 200));
    EXPECT_EQ(changes, 1);
}

TEST_F(RegionAdjustTest, UndoAfterwardsLandsInTheNewFrameBendPointsIncluded)
{
    auto& editor = controller();
    // One step to undo: the arrow is bent further.
    editor.selectedID = bent.id;
    editor.beginStyleGesture();
    editor.document.modify([&](AnnotationDocument& document) {
        document.elements[0].style.midPoints = std::vector<Point>{{150, 40}};
    });
    editor.endStyleGesture();
    ASSERT_TRUE(editor.canUndo);

    const Size offset{25, -10};
    editor.adjustRegion(newBase, offset);
    editor.performUndo();

    const auto restored = find(editor, bent.id);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->geometry, Geometry::segment({125, 90}, {325, 90}));
    EXPECT_EQ(restored->style.midPoints, shifted(*bent.style.midPoints, offset));
    EXPECT_EQ(find(editor, cover.id)->geometry, Geometry::rect(Rect(0, 0, 600, 500)));
    EXPECT_EQ(editor.document->cropRect, Rect(35, 10, 300, 200));

    editor.performRedo();
    EXPECT_EQ(find(editor, bent.id)->style.midPoints, (std::vector<Point>{{175, 30}}));
}

TEST_F(RegionAdjustTest, AnEditOpenWhileTheRegionMovesIsCancelledIntoTheNewFrame)
{
    auto& editor = controller();
    ASSERT_TRUE(editor.inlineText().beginTextEdit(callout.id));
    editor.adjustRegion(newBase, {-30, 20});
    editor.inlineText().cancelTextEdit();

    const auto restored = find(editor, callout.id);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->geometry, Geometry::point({370, 420}));
    EXPECT_EQ(restored->style.leaderTip, (Point{470, 520}));
    EXPECT_EQ(find(editor, cover.id)->geometry, Geometry::rect(Rect(0, 0, 600, 500)));
}

class ImageInsertTest : public EditorFixture {
protected:
    static AnnotationImage picture(int width, int height)
    {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        plainImage(width, height, Qt::green).save(&buffer, "PNG");
        return AnnotationImage(QUuid::createUuid(), png, width, height);
    }
};

TEST_F(ImageInsertTest, TheNewPictureIsSelectedBesideTheCoSelectionAsOneUndoStep)
{
    auto& editor = controller();
    const AnnotationElement kept = rectangle(Rect(10, 10, 50, 50));
    const AnnotationElement other = rectangle(Rect(100, 10, 50, 50));
    load(editor, {kept, other});
    editor.selectedID = kept.id;
    editor.coSelectedIDs = std::set<QUuid>{other.id};

    const AnnotationImage payload = picture(40, 30);
    const QUuid id = editor.insertImage(payload, Point{200, 200});

    const auto inserted = find(editor, id);
    ASSERT_TRUE(inserted);
    ASSERT_NE(inserted->kind.imagePayload(), nullptr);
    EXPECT_EQ(*inserted->kind.imagePayload(), payload);
    EXPECT_EQ(editor.selectedID(), id);
    EXPECT_EQ(editor.coSelectedIDs(), std::set<QUuid>{other.id});
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(editor.canUndo);

    editor.performUndo();
    EXPECT_FALSE(find(editor, id));
    EXPECT_EQ(editor.document->elements.size(), 2u);
}

TEST_F(ImageInsertTest, APictureFitsHalfTheDocumentAroundItsPointInsideTheEdgesAndIsNeverEnlarged)
{
    struct Case {
        Size picture;
        std::optional<Point> at;
        Rect expected;
    };
    const Case cases[] = {
        // 1000 x 800 document: a quarter of 4000 x 3000 would overflow, an eighth fits; pushed inside.
        {{4000, 3000}, Point{950, 780}, Rect(500, 425, 500, 375)},
        {{10, 10}, Point{100, 100}, Rect(95, 95, 10, 10)},
        {{200, 100}, std::nullopt, Rect(400, 350, 200, 100)},
    };
    auto& editor = controller();
    for (const Case& c : cases) {
        const QUuid id = editor.insertImage(
            AnnotationImage(QUuid::createUuid(), QByteArray("png"), c.picture.width, c.picture.height), c.at);
        const auto inserted = find(editor, id);
        ASSERT_TRUE(inserted);
        EXPECT_EQ(inserted->geometry, Geometry::rect(c.expected))
            << c.picture.width << "x" << c.picture.height;
    }
}

struct UndoGroupingTest : EditorFixture {
    const AnnotationElement shape = rectangle(Rect(10, 10, 100, 100));

    // One step of a burst: the first element one pixel wider.
    void widen()
    {
        controller().transientChange([&] {
            controller().document.modify(
                [](AnnotationDocument& document) { document.elements[0].style.lineWidth += 1; });
        });
    }
};

TEST_F(UndoGroupingTest, ABurstOfStepsIsOneUndoStepAndABurstAfterARestIsAnother)
{
    auto& editor = controller();
    load(editor, {shape});
    editor.selectedID = shape.id;

    for (int step = 0; step < 5; ++step) {
        widen();
        advance(0.2);
    }
    EXPECT_TRUE(editor.canUndo) << "the burst so far is one step";
    advance(AnnotationEditorController::kStyleGestureEndDelay - 0.2 - 0.01);
    widen(); // just before the rest ends: still the same burst

    // After a rest, a new burst is a second step.
    advance(AnnotationEditorController::kStyleGestureEndDelay + 0.01);
    widen();
    EXPECT_EQ(undoAll(editor), 2);
    EXPECT_EQ(find(editor, shape.id)->style.lineWidth, shape.style.lineWidth);
}

TEST_F(UndoGroupingTest, ABurstOnAnElementThatIsNotSelectedIsUndoableToo)
{
    auto& editor = controller();
    load(editor, {shape});
    editor.transientChange([&] {
        editor.document.modify(
            [](AnnotationDocument& document) { document.elements[0].style.opacity = 0.5; });
    });
    advance(AnnotationEditorController::kStyleGestureEndDelay);
    ASSERT_TRUE(editor.canUndo);
    editor.performUndo();
    EXPECT_EQ(find(editor, shape.id)->style.opacity, 1.0);
}

TEST_F(UndoGroupingTest, AStyleGestureRecordsOnlyWhenTheDocumentChanged)
{
    auto& editor = controller();
    load(editor, {shape});
    const auto setWidth = [&](double width) {
        editor.document.modify(
            [&](AnnotationDocument& document) { document.elements[0].style.lineWidth = width; });
    };

    // Nothing selected: no baseline, so no step, whatever happens.
    editor.beginStyleGesture();
    setWidth(9);
    editor.endStyleGesture();
    EXPECT_FALSE(editor.canUndo);

    editor.selectedID = shape.id;
    // Back where it started.
    editor.beginStyleGesture();
    setWidth(20);
    setWidth(9);
    editor.endStyleGesture();
    EXPECT_FALSE(editor.canUndo);

    editor.beginStyleGesture();
    setWidth(20);
    editor.endStyleGesture();
    EXPECT_TRUE(editor.canUndo);
    // The baseline is gone with the gesture: ending again records nothing more.
    editor.endStyleGesture();
    EXPECT_EQ(undoAll(editor), 1);
    EXPECT_EQ(find(editor, shape.id)->style.lineWidth, 9);
}

TEST_F(UndoGroupingTest, ALiveColourChangeIsOneStepUntilItRestsOrIsCommitted)
{
    auto& editor = controller();
    load(editor, {shape});
    editor.selectedID = shape.id;

    editor.style().setStrokeColorLive(colors::blue);
    advance(0.2);
    editor.style().setStrokeColorLive(colors::green);
    advance(AnnotationEditorController::kColorGestureCommitDelay - 0.01);
    editor.style().setStrokeColorLive(colors::yellow); // each change pushes the end back
    EXPECT_TRUE(editor.canUndo);
    EXPECT_EQ(find(editor, shape.id)->style.strokeColor, colors::yellow);

    // After a rest, a change is a step of its own.
    advance(AnnotationEditorController::kColorGestureCommitDelay + 0.01);
    editor.style().setStrokeColorLive(colors::blue);
    // Committed by hand: at once, so the next change is a step of its own too.
    editor.commitColorGesture();
    editor.style().setStrokeColorLive(colors::green);
    EXPECT_EQ(undoAll(editor), 3);
    EXPECT_EQ(find(editor, shape.id)->style.strokeColor, shape.style.strokeColor);
}

TEST_F(UndoGroupingTest, StepsOfOtherKindsInBetweenSplitABurst)
{
    auto& editor = controller();
    load(editor, {shape});
    editor.selectedID = shape.id;

    // A live colour change between two steps of a burst, all well within either window.
    widen();
    editor.style().setStrokeColorLive(colors::blue);
    widen();
    EXPECT_EQ(undoAll(editor), 3);
    EXPECT_EQ(*find(editor, shape.id), shape);

    // An undo between two steps: the step after it is a new one, and the undone one stays redoable
    // until it is replaced.
    widen();
    widen();
    editor.performUndo();
    EXPECT_EQ(*find(editor, shape.id), shape);
    widen();
    EXPECT_FALSE(editor.canRedo);
    EXPECT_EQ(undoAll(editor), 1);
    EXPECT_EQ(*find(editor, shape.id), shape);
}

} // namespace marquee_region_tests

} // namespace tulvo::editor_testing
