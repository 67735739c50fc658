#include "LiveCoreCanvasFixture.h"

#include "annotation/ElementRotation.h"

namespace tulvo::live_core_test {

class LiveCanvasEditingTest : public LiveCoreCanvas {
protected:
    // Four squares side by side, bottom to top: A, B, C, D.
    std::vector<QUuid> fourSquares()
    {
        return place({box({100, 100, 50, 50}), box({200, 100, 50, 50}), box({300, 100, 50, 50}),
                      box({400, 100, 50, 50})});
    }
    // Selects the squares at these positions (0 = A) with Ctrl clicks on their left edges.
    void selectSquares(std::initializer_list<int> positions)
    {
        canvas().clearSelection();
        for (const int position : positions)
            click({100.0 + 100 * position, 125}, kCtrl);
    }
};

TEST_F(LiveCanvasEditingTest, LayerChangesMoveTheSelectionAsOneBlock)
{
    struct Case {
        std::initializer_list<int> selected;
        bool forward;
        bool toEdge;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {{1, 2}, true, false, {0, 3, 1, 2}}, {{1, 2}, false, false, {1, 2, 0, 3}},
        {{1, 2}, true, true, {0, 3, 1, 2}},  {{1, 2}, false, true, {1, 2, 0, 3}},
        {{0, 2}, true, false, {1, 3, 0, 2}}, {{1, 3}, false, false, {1, 3, 0, 2}},
    };
    for (const Case& c : cases) {
        renew();
        const std::vector<QUuid> squares = fourSquares();
        selectSquares(c.selected);
        canvas().changeSelectionLayer(c.forward, c.toEdge);
        std::vector<QUuid> expected;
        for (const int position : c.expected)
            expected.push_back(squares[std::size_t(position)]);
        EXPECT_EQ(order(), expected) << c.forward << c.toEdge << *c.selected.begin();
        canvas().undo();
        EXPECT_EQ(order(), squares);
    }
}

TEST_F(LiveCanvasEditingTest, ALayerChangeThatMovesNothingRecordsAndRedrawsNothing)
{
    const std::vector<QUuid> squares = fourSquares();
    selectSquares({2});
    canvas().changeSelectionLayer(true, false);
    ASSERT_EQ(order(), (std::vector<QUuid>{squares[0], squares[1], squares[3], squares[2]}));
    const std::size_t displays = rig->displays.size();
    canvas().changeSelectionLayer(true, false);
    canvas().changeSelectionLayer(true, true);
    EXPECT_EQ(rig->displays.size(), displays);
    canvas().undo();
    EXPECT_EQ(order(), squares);
}

TEST_F(LiveCanvasEditingTest, ARunOfNudgesIsOneUndoStepCommittedAfterHalfASecond)
{
    const QUuid id = place({box({100, 100, 50, 50})}).front();
    canvas().selectAllElements();
    for (int step = 0; step < 5; ++step) {
        canvas().nudgeSelection(10, -1);
        rig->clock->advance(0.1);
    }
    EXPECT_EQ(*byID(id).geometry.asRect(), Rect(150, 95, 50, 50));
    EXPECT_TRUE(state().wheelBaseline.has_value());
    rig->clock->advance(0.4);
    EXPECT_FALSE(state().wheelBaseline.has_value());
    EXPECT_FALSE(state().wheelCommitTimer.has_value());
    canvas().undo();
    EXPECT_EQ(*byID(id).geometry.asRect(), Rect(100, 100, 50, 50));
    canvas().undo();
    EXPECT_TRUE(elements().empty());
}

TEST_F(LiveCanvasEditingTest, UndoRightAfterANudgeCommitsItFirst)
{
    const QUuid id = place({box({100, 100, 50, 50})}).front();
    canvas().selectAllElements();
    canvas().nudgeSelection(0, 10);
    canvas().undo();
    EXPECT_EQ(*byID(id).geometry.asRect(), Rect(100, 100, 50, 50));
    canvas().redo();
    EXPECT_EQ(*byID(id).geometry.asRect(), Rect(100, 110, 50, 50));
    // The cancelled commit never fires.
    EXPECT_EQ(rig->clock->pendingWorkCount(), 0);
}

TEST_F(LiveCanvasEditingTest, DuplicatesLandOffsetOnTopAndBecomeTheSelection)
{
    AnnotationElement badge = live_canvas_rig::LiveCanvasRig::badge(u"1"_qs, {300, 300});
    badge.style.leaderTip = Point{400, 380};
    const std::vector<QUuid> originals = place({box({100, 100, 50, 50}), badge});
    canvas().selectAllElements();
    canvas().duplicateSelection();
    ASSERT_EQ(elements().size(), 4u);
    const std::set<QUuid> copies{elements()[2].id, elements()[3].id};
    EXPECT_EQ(*byID(elements()[2].id).geometry.asRect(), Rect(116, 116, 50, 50));
    EXPECT_EQ(elements()[3].geometry, Geometry::point({316, 316}));
    EXPECT_EQ(elements()[3].style.leaderTip, (Point{400, 380}));
    EXPECT_EQ(state().selectedID, elements()[3].id);
    std::set<QUuid> selected = state().coSelectedIDs;
    selected.insert(*state().selectedID);
    EXPECT_EQ(selected, copies);
    canvas().undo();
    EXPECT_EQ(order(), originals);
}

TEST_F(LiveCanvasEditingTest, ABentArrowPastedFromTheEditorKeepsItsBendWhenNudgedOrDuplicated)
{
    AnnotationElement arrow{QUuid::createUuid(), AnnotationKind::arrow(),
                            Geometry::segment({100, 100}, {300, 100}), AnnotationStyle{}};
    arrow.style.midPoints = std::vector<Point>{{150, 60}, {250, 140}};
    const QUuid id = place({arrow}).front();
    canvas().selectAllElements();
    canvas().nudgeSelection(10, 0);
    EXPECT_EQ(byID(id).style.midPoints, (std::vector<Point>{{160, 60}, {260, 140}}));
    canvas().duplicateSelection();
    ASSERT_EQ(elements().size(), 2u);
    EXPECT_EQ(elements()[1].geometry, Geometry::segment({126, 116}, {326, 116}));
    EXPECT_EQ(elements()[1].style.midPoints, (std::vector<Point>{{176, 76}, {276, 156}}));
}

TEST_F(LiveCanvasEditingTest, EditingATurnedTextPastedFromTheEditorKeepsItsCornerInPlace)
{
    AnnotationElement turned{QUuid::createUuid(), AnnotationKind::text(QStringLiteral("Hi")),
                             Geometry::point({300, 300}), AnnotationStyle{}};
    turned.style.rotation = 30;
    const QUuid id = place({turned}).front();
    const Point cornerBefore = annotation::ElementRotation::toWorld({300, 300}, byID(id));
    canvas().beginTextEditing(byID(id));
    canvas().textFieldDidChange(QStringLiteral("A much longer text\nover two lines"));
    canvas().commitTextEditing();

    const AnnotationElement& edited = byID(id);
    ASSERT_EQ(*edited.kind.string(), QStringLiteral("A much longer text\nover two lines"));
    const Point anchor = *edited.geometry.asPoint();
    EXPECT_NE(anchor, (Point{300, 300})) << "the bigger box turns about another centre";
    const Point cornerAfter = annotation::ElementRotation::toWorld(anchor, edited);
    EXPECT_NEAR(cornerAfter.x, cornerBefore.x, 1e-6);
    EXPECT_NEAR(cornerAfter.y, cornerBefore.y, 1e-6);
    canvas().undo();
    EXPECT_EQ(byID(id).geometry, Geometry::point({300, 300}));
}

TEST_F(LiveCanvasEditingTest, UndoLeavesOnlySelectedElementsThatStillExist)
{
    const QUuid a = place({box({100, 100, 50, 50})}).front();
    canvas().selectAllElements();
    canvas().deleteSelection();
    EXPECT_TRUE(elements().empty());
    canvas().undo();
    EXPECT_EQ(order(), std::vector<QUuid>{a});
    EXPECT_FALSE(canvas().hasSelection());

    canvas().tool = annotation::AnnotationTool::rectangle;
    drag({300, 300}, {400, 400});
    const QUuid b = elements().back().id;
    click({100, 125}, kCtrl);
    click({300, 350}, kCtrl);
    ASSERT_EQ(state().selectedID, b);
    canvas().undo();
    EXPECT_EQ(state().selectedID, a);
    EXPECT_TRUE(state().coSelectedIDs.empty());
}

TEST_F(LiveCanvasEditingTest, DeleteAndClearAreOneStepEachAndTellTheHost)
{
    const std::vector<QUuid> ids = place({box({100, 100, 50, 50}), box({300, 100, 50, 50})});
    int changes = rig->documentChanges;
    canvas().deleteSelection();
    EXPECT_EQ(rig->documentChanges, changes);

    click({100, 125});
    canvas().deleteSelection();
    EXPECT_EQ(order(), std::vector<QUuid>{ids[1]});
    EXPECT_EQ(rig->documentChanges, changes + 2);

    canvas().selectAllElements();
    changes = rig->documentChanges;
    canvas().clear();
    EXPECT_TRUE(elements().empty());
    EXPECT_FALSE(canvas().hasSelection());
    EXPECT_TRUE(state().birthdays.empty());
    EXPECT_EQ(rig->documentChanges, changes + 1);
    canvas().undo();
    EXPECT_EQ(order(), std::vector<QUuid>{ids[1]});
    canvas().undo();
    EXPECT_EQ(order(), ids);
}

TEST_F(LiveCanvasEditingTest, ClearingAnEmptyCanvasOnlyDropsTheLaserTrail)
{
    canvas().tool = annotation::AnnotationTool::laser;
    drag({100, 100}, {200, 150});
    ASSERT_FALSE(state().laserStrokes.empty());
    const int changes = rig->documentChanges;
    canvas().clear();
    EXPECT_TRUE(state().laserStrokes.empty());
    EXPECT_FALSE(canvas().canUndo());
    EXPECT_EQ(rig->documentChanges, changes);
}

TEST_F(LiveCanvasEditingTest, SelectAllMakesTheTopmostPrimaryAndLeavesAnEmptyCanvasAlone)
{
    canvas().beginTextEditing(Point{50, 50});
    canvas().selectAllElements();
    EXPECT_TRUE(canvas().isEditingText());
    EXPECT_FALSE(canvas().hasSelection());
    canvas().cancelTextEditing();

    const std::vector<QUuid> ids =
        place({box({100, 100, 50, 50}), box({300, 100, 50, 50}), box({500, 100, 50, 50})});
    canvas().selectAllElements();
    EXPECT_EQ(state().selectedID, ids[2]);
    EXPECT_EQ(state().coSelectedIDs, (std::set<QUuid>{ids[0], ids[1]}));
    EXPECT_EQ(canvas().allSelectedIDs().back(), ids[2]);
}

TEST_F(LiveCanvasEditingTest, WhileTextIsTypedUndoOnlyDiscardsItAndRedoDoesNothing)
{
    place({box({100, 100, 50, 50})});
    canvas().beginTextEditing(Point{400, 400});
    canvas().undo();
    EXPECT_FALSE(canvas().isEditingText());
    EXPECT_EQ(elements().size(), 1u);
    EXPECT_TRUE(canvas().canUndo());

    canvas().undo();
    canvas().beginTextEditing(Point{400, 400});
    canvas().redo();
    EXPECT_TRUE(canvas().isEditingText());
    EXPECT_TRUE(elements().empty());
    canvas().cancelTextEditing();
}

class LiveCanvasWheelTest : public LiveCoreCanvas {};

TEST_F(LiveCanvasWheelTest, QuickWheelStepsOnASelectionAreOneUndoStep)
{
    const QUuid id = place({arrow({100, 100}, {300, 100})}).front();
    canvas().selectAllElements();
    for (int step = 0; step < 3; ++step) {
        wheel(1);
        rig->clock->advance(0.2);
    }
    EXPECT_EQ(byID(id).style.lineWidth, 9);
    EXPECT_TRUE(state().wheelBaseline.has_value());
    rig->clock->advance(0.3);
    EXPECT_FALSE(state().wheelBaseline.has_value());
    canvas().undo();
    EXPECT_EQ(byID(id).style.lineWidth, 6);
    canvas().undo();
    EXPECT_TRUE(elements().empty());
}

TEST_F(LiveCanvasWheelTest, APressCommitsAPendingWheelEditBeforeItsOwnGesture)
{
    const QUuid id = place({arrow({100, 100}, {300, 100})}).front();
    canvas().selectAllElements();
    wheel(1);
    canvas().tool = annotation::AnnotationTool::rectangle;
    drag({400, 400}, {500, 500});
    ASSERT_EQ(elements().size(), 2u);
    canvas().undo();
    EXPECT_EQ(elements().size(), 1u);
    EXPECT_EQ(byID(id).style.lineWidth, 7);
    canvas().undo();
    EXPECT_EQ(byID(id).style.lineWidth, 6);
}

TEST_F(LiveCanvasWheelTest, WheelEditsStayWithinTheirRanges)
{
    struct Case {
        AnnotationElement element;
        double delta;
        LiveModifiers modifiers;
        bool precise;
        double AnnotationStyle::*field;
        double expected;
    };
    AnnotationElement faded = box({100, 100, 50, 50});
    faded.style.opacity = 0.1;
    const Case cases[] = {
        {box({100, 100, 50, 50}), 5, kCtrl, false, &AnnotationStyle::opacity, 1},
        {faded, -10, kCtrl, false, &AnnotationStyle::opacity, 0.05},
        {faded, 1, kCtrl, false, &AnnotationStyle::opacity, 0.1 + 0.02},
        {box({100, 100, 50, 50}), 100, {}, false, &AnnotationStyle::lineWidth, 50},
        {box({100, 100, 50, 50}), -100, {}, false, &AnnotationStyle::lineWidth, 1},
        {box({100, 100, 50, 50}), 2, kShift, false, &AnnotationStyle::lineWidth, 24},
        {box({100, 100, 50, 50}), 25, {}, true, &AnnotationStyle::lineWidth, 6.5},
        {live_canvas_rig::LiveCanvasRig::text(u"Hi"_qs, {100, 100}),
         200,
         {},
         false,
         &AnnotationStyle::fontSize,
         120},
        {live_canvas_rig::LiveCanvasRig::text(u"Hi"_qs, {100, 100}),
         -200,
         {},
         false,
         &AnnotationStyle::fontSize,
         8},
        {live_canvas_rig::LiveCanvasRig::text(u"Hi"_qs, {100, 100}),
         200,
         {},
         false,
         &AnnotationStyle::lineWidth,
         4},
        {live_canvas_rig::LiveCanvasRig::badge(u"1"_qs, {100, 100}),
         3,
         {},
         false,
         &AnnotationStyle::lineWidth,
         7},
        {live_canvas_rig::LiveCanvasRig::badge(u"1"_qs, {100, 100}),
         3,
         {},
         false,
         &AnnotationStyle::fontSize,
         18},
    };
    for (const Case& c : cases) {
        renew();
        place({c.element});
        canvas().selectAllElements();
        wheel(c.delta, c.modifiers, c.precise);
        EXPECT_DOUBLE_EQ(elements()[0].style.*c.field, c.expected) << c.delta;
    }
}

TEST_F(LiveCanvasWheelTest, WithNothingSelectedTheWheelSetsTheToolsSizeAndShowsIt)
{
    wheel(25, {}, true, {200, 200});
    EXPECT_EQ(state().pendingSizes.at(annotation::AnnotationTool::freehand), 6.5);
    std::optional<LiveAnnotationCanvas::SizeHintLayout> hint = canvas().sizeHintLayout({20, 16});
    ASSERT_TRUE(hint.has_value());
    EXPECT_EQ(hint->label, u"7"_qs);
    EXPECT_FALSE(hint->letter);
    EXPECT_EQ(canvas().currentStyle(annotation::AnnotationTool::freehand).lineWidth, 6.5);
    EXPECT_FALSE(canvas().canUndo());

    canvas().tool = annotation::AnnotationTool::text;
    wheel(1);
    EXPECT_EQ(state().pendingSizes.at(annotation::AnnotationTool::text), 19);
    wheel(500);
    EXPECT_EQ(state().pendingSizes.at(annotation::AnnotationTool::text), 160);
    wheel(-500);
    EXPECT_EQ(state().pendingSizes.at(annotation::AnnotationTool::text), 10);
    EXPECT_TRUE(canvas().sizeHintLayout({20, 16})->letter);

    for (const annotation::AnnotationTool sizeless :
         {annotation::AnnotationTool::laser, annotation::AnnotationTool::eraser}) {
        canvas().tool = sizeless;
        wheel(5);
        EXPECT_FALSE(state().pendingSizes.contains(sizeless));
    }
}

TEST_F(LiveCanvasWheelTest, TheHintsSampleIsCappedAndItsPlateNeverLowerThan34)
{
    struct Case {
        std::vector<double> wheelSteps;
        double sample;
        double plateHeight;
        QString label;
    };
    const Case cases[] = {{{1, -1}, 4, 34, u"4"_qs}, {{100}, 44, 64, u"60"_qs}, {{20}, 24, 44, u"24"_qs}};
    const annotation::Size labelSize{20, 16};
    for (const Case& c : cases) {
        renew();
        for (const double step : c.wheelSteps)
            wheel(step, {}, false, {200, 300});
        const std::optional<LiveAnnotationCanvas::SizeHintLayout> hint = canvas().sizeHintLayout(labelSize);
        ASSERT_TRUE(hint.has_value());
        EXPECT_EQ(hint->sampleSize, c.sample);
        EXPECT_EQ(hint->plate.height(), c.plateHeight);
        EXPECT_EQ(hint->label, c.label);
        // Right of the pointer, its lower edge 20 below it.
        EXPECT_EQ(hint->plate.minX(), 222);
        EXPECT_EQ(hint->plate.maxY(), 320);
        EXPECT_EQ(hint->plate.width(), labelSize.width + c.sample + 30);
        EXPECT_EQ(hint->labelOrigin, (Point{222 + 20 + c.sample, hint->plate.midY() - 8}));
    }
}

TEST_F(LiveCanvasWheelTest, TheHintFadesInItsLastMomentsAndItsTimerStops)
{
    wheel(1);
    rig->clock->advance(0.5);
    EXPECT_EQ(canvas().sizeHintLayout({20, 16})->alpha, 1);
    rig->clock->advance(0.4);
    EXPECT_NEAR(canvas().sizeHintLayout({20, 16})->alpha, 0.2 / 0.35, 1e-6);
    const std::size_t displays = rig->displays.size();
    rig->clock->advance(0.25);
    EXPECT_FALSE(canvas().sizeHintLayout({20, 16}).has_value());
    EXPECT_FALSE(state().sizeHint.has_value());
    EXPECT_FALSE(state().sizeHintTimer.has_value());
    // It redrew while fading out.
    EXPECT_GT(rig->displays.size(), displays);
    EXPECT_EQ(rig->clock->pendingWorkCount(), 0);
}

TEST_F(LiveCanvasWheelTest, WhileDrawingIsOffTheWheelIsPassedOn)
{
    const QUuid id = place({arrow({100, 100}, {300, 100})}).front();
    canvas().selectAllElements();
    canvas().isDrawingEnabled = false;
    EXPECT_FALSE(canvas().scrollWheel({{200, 200}, 0, 3, false, {}}));
    EXPECT_EQ(byID(id).style.lineWidth, 6);
    canvas().clearSelection();
    EXPECT_FALSE(canvas().scrollWheel({{200, 200}, 0, 3, false, {}}));
    EXPECT_TRUE(state().pendingSizes.empty());
}

} // namespace tulvo::live_core_test
