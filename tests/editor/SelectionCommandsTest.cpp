// The selection commands both hosts share, under each host's rule.

#include "editor/SelectionCommands.h"

#include "EditorTestElements.h"

#include <gtest/gtest.h>

using namespace tulvo;
using namespace tulvo::editor;
using namespace tulvo::editor_testing;
using annotation::AnnotationElement;
using annotation::Point;
using annotation::Rect;
using annotation::Size;
using SelectionCommands::LayerOrder;

namespace {

// Bottom to top: a mosaic M, then the rectangles A, B, C, D.
struct Stack {
    std::vector<AnnotationElement> elements{
        mosaicElement({0, 0, 50, 50}), rectangleElement({100, 0, 50, 50}), rectangleElement({200, 0, 50, 50}),
        rectangleElement({300, 0, 50, 50}), rectangleElement({400, 0, 50, 50})};
    QUuid at(int position) const { return elements[std::size_t(position)].id; }
};

} // namespace

TEST(SelectionCommands, LayerChangesFollowTheHostsRule)
{
    enum { M, A, B, C, D };
    struct Case {
        const char* name;
        LayerOrder rule;
        std::vector<int> co;
        int primary;
        bool forward;
        bool toEdge;
        std::vector<int> expected; // bottom to top; empty when nothing changes
    };
    const Case cases[] = {
        {"block forward steps past the next unselected",
         LayerOrder::wholeSelectionAsBlock,
         {A},
         C,
         true,
         false,
         {M, B, D, A, C}},
        {"block backward steps below the previous unselected",
         LayerOrder::wholeSelectionAsBlock,
         {B},
         D,
         false,
         false,
         {M, B, D, A, C}},
        {"block to the front", LayerOrder::wholeSelectionAsBlock, {M}, B, true, true, {A, C, D, M, B}},
        {"block to the back passes effects too",
         LayerOrder::wholeSelectionAsBlock,
         {},
         C,
         false,
         true,
         {C, M, A, B, D}},
        {"block already on top", LayerOrder::wholeSelectionAsBlock, {C}, D, true, false, {}},
        {"primary alone moves one place",
         LayerOrder::primaryKeepingEffectsBelow,
         {A},
         C,
         true,
         false,
         {M, A, B, D, C}},
        {"primary to the back stays above effects",
         LayerOrder::primaryKeepingEffectsBelow,
         {},
         C,
         false,
         true,
         {M, C, A, B, D}},
        {"primary never steps below an effect",
         LayerOrder::primaryKeepingEffectsBelow,
         {},
         A,
         false,
         false,
         {}},
        {"an effect never rises above the others",
         LayerOrder::primaryKeepingEffectsBelow,
         {},
         M,
         true,
         true,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stack stack;
        const std::vector<QUuid> before = idsOf(stack.elements);
        std::vector<QUuid> selected;
        for (const int position : c.co)
            selected.push_back(stack.at(position));
        selected.push_back(stack.at(c.primary));
        const bool changed = SelectionCommands::changeLayer(stack.elements, stack.at(c.primary), selected,
                                                            c.forward, c.toEdge, c.rule);
        std::vector<QUuid> expected;
        for (const int position : c.expected)
            expected.push_back(before[std::size_t(position)]);
        EXPECT_EQ(changed, !c.expected.empty());
        EXPECT_EQ(idsOf(stack.elements), c.expected.empty() ? before : expected);
    }
}

TEST(SelectionCommands, DuplicateCopiesTheChosenScopeWithBendsAlong)
{
    AnnotationElement arrow = bentArrowElement();
    AnnotationElement badge = makeElement(annotation::AnnotationKind::stepBadge(QStringLiteral("1")),
                                          annotation::Geometry::point({300, 300}));
    badge.style.leaderTip = Point{400, 380};
    badge.style.midPoints = std::vector<Point>{{350, 340}};
    const AnnotationElement mosaic = mosaicElement({0, 0, 50, 50});
    const std::vector<AnnotationElement> original{mosaic, arrow, badge};
    const std::vector<QUuid> selection{mosaic.id, arrow.id, badge.id};

    // Live drawing: the whole selection, on top, a badge's leader still on its target.
    std::vector<AnnotationElement> live = original;
    const std::vector<QUuid> liveCopies = SelectionCommands::duplicate(
        live, badge.id, selection, SelectionCommands::DuplicateScope::selection,
        SelectionCommands::CopiedLeader::keepsItsTarget, SelectionCommands::Placement::onTop, Size{16, 16});
    ASSERT_EQ(liveCopies.size(), 3u);
    ASSERT_EQ(live.size(), 6u);
    EXPECT_EQ(idsOf(std::vector(live.begin() + 3, live.end())), liveCopies);
    EXPECT_EQ(live[4].style.midPoints, (std::vector<Point>{{166, 76}, {266, 156}}));
    EXPECT_EQ(live[5].geometry, annotation::Geometry::point({316, 316}));
    EXPECT_EQ(live[5].style.leaderTip, badge.style.leaderTip);
    EXPECT_EQ(live[5].style.midPoints, badge.style.midPoints);

    // The editor: only the primary, its leader along, an effect right above the other effects.
    std::vector<AnnotationElement> edited = original;
    const std::vector<QUuid> editorCopies =
        SelectionCommands::duplicate(edited, mosaic.id, selection, SelectionCommands::DuplicateScope::primary,
                                     SelectionCommands::CopiedLeader::movesAlong,
                                     SelectionCommands::Placement::effectsStayBelow, Size{16, 16});
    ASSERT_EQ(editorCopies.size(), 1u);
    EXPECT_EQ(idsOf(edited), (std::vector<QUuid>{mosaic.id, editorCopies[0], arrow.id, badge.id}));
    EXPECT_EQ(*edited[1].geometry.asRect(), Rect(16, 16, 50, 50));

    std::vector<AnnotationElement> withLeader = original;
    SelectionCommands::duplicate(withLeader, badge.id, selection, SelectionCommands::DuplicateScope::primary,
                                 SelectionCommands::CopiedLeader::movesAlong,
                                 SelectionCommands::Placement::onTop, Size{16, 16});
    EXPECT_EQ(withLeader.back().style.leaderTip, (Point{416, 396}));
    EXPECT_EQ(withLeader.back().style.midPoints, (std::vector<Point>{{366, 356}}));

    // Gone elements are not copied.
    std::vector<AnnotationElement> none = original;
    EXPECT_TRUE(SelectionCommands::duplicate(none, QUuid::createUuid(), {QUuid::createUuid()},
                                             SelectionCommands::DuplicateScope::selection,
                                             SelectionCommands::CopiedLeader::keepsItsTarget,
                                             SelectionCommands::Placement::onTop, Size{16, 16})
                    .empty());
    EXPECT_EQ(none, original);
}

TEST(SelectionCommands, NudgeMovesBendsAndShiftsAWatermarkWithinTheCanvas)
{
    const Size canvas{200, 100};
    AnnotationElement arrow = bentArrowElement();
    SelectionCommands::nudge(arrow, {10, -1}, canvas);
    EXPECT_EQ(arrow.geometry, annotation::Geometry::segment({110, 99}, {310, 99}));
    EXPECT_EQ(arrow.style.midPoints, (std::vector<Point>{{160, 59}, {260, 139}}));

    AnnotationElement badge = makeElement(annotation::AnnotationKind::stepBadge(QStringLiteral("1")),
                                          annotation::Geometry::point({30, 30}));
    badge.style.leaderTip = Point{90, 80};
    badge.style.midPoints = std::vector<Point>{{60, 60}};
    SelectionCommands::nudge(badge, {0, 10}, canvas);
    EXPECT_EQ(badge.geometry, annotation::Geometry::point({30, 40}));
    EXPECT_EQ(badge.style.leaderTip, (Point{90, 80}));
    EXPECT_EQ(badge.style.midPoints, (std::vector<Point>{{60, 60}}));

    AnnotationElement watermark = watermarkElement(QStringLiteral("draft"), {0, 0, 200, 100});
    SelectionCommands::nudge(watermark, {90, -10}, canvas);
    SelectionCommands::nudge(watermark, {30, -50}, canvas);
    EXPECT_EQ(*watermark.geometry.asRect(), Rect(0, 0, 200, 100));
    EXPECT_EQ(watermark.style.watermarkOffset, (Size{100, -50}));
}

TEST(SelectionCommands, EraseSaysWhetherAnythingWent)
{
    Stack stack;
    const QUuid gone = QUuid::createUuid();
    EXPECT_FALSE(SelectionCommands::erase(stack.elements, {gone}));
    EXPECT_EQ(stack.elements.size(), 5u);
    EXPECT_TRUE(SelectionCommands::erase(stack.elements, {gone, stack.at(1), stack.at(3)}));
    EXPECT_EQ(stack.elements.size(), 3u);
}
