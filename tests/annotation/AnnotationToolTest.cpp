#include "annotation/AnnotationTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace tulvo::annotation {
namespace annotation_tool_test {

void expectRect(const Rect& actual, const Rect& expected, const char* label)
{
    EXPECT_EQ(actual.origin, expected.origin) << label;
    EXPECT_EQ(actual.size, expected.size) << label;
}

Point atDegrees(double degrees, double length = 100)
{
    const double radians = degrees * std::numbers::pi / 180;
    return {length * std::cos(radians), length * std::sin(radians)};
}

std::optional<AnnotationElement> draft(AnnotationTool tool, Point start, Point current,
                                       bool constrained = false, bool fromCenter = false)
{
    return ToolDraft::element(tool, start, current, AnnotationStyle::defaultStyle(), QStringLiteral("7"),
                              constrained, fromCenter, QUuid::createUuid());
}

TEST(AnnotationToolTest, RawNamesAreExactAndDragCreationFollowsTheTool)
{
    EXPECT_EQ(fromRaw<AnnotationTool>(u"Arrow"), std::nullopt);
    EXPECT_EQ(fromRaw<AnnotationTool>(u"stepBadge"), AnnotationTool::stepBadge);
    EXPECT_EQ(rawName(AnnotationTool::highlighter), QStringLiteral("highlighter"));
    const auto tools = allCases<AnnotationTool>();
    ASSERT_EQ(tools.size(), 15u);
    EXPECT_EQ(tools.front(), AnnotationTool::select);
    EXPECT_EQ(tools.back(), AnnotationTool::crop);
    int dragCreated = 0;
    for (const AnnotationTool tool : tools) {
        if (isDragCreated(tool)) ++dragCreated;
        EXPECT_EQ(fromRaw<AnnotationTool>(rawName(tool)), tool);
    }
    EXPECT_EQ(dragCreated, 10);
    for (const AnnotationTool placed :
         {AnnotationTool::select, AnnotationTool::text, AnnotationTool::stepBadge, AnnotationTool::watermark,
          AnnotationTool::crop})
        EXPECT_FALSE(isDragCreated(placed)) << rawName(placed).toStdString();
}

TEST(ToolDraftTest, DragRectangleModes)
{
    using ToolDraft::dragRect;
    expectRect(dragRect({10, 10}, {4, 30}, false, false), Rect(4, 10, 6, 20), "free");
    expectRect(dragRect({10, 10}, {4, 30}, true, false), Rect(-10, 10, 20, 20), "constrained");
    expectRect(dragRect({10, 10}, {4, 30}, true, true), Rect(-10, -10, 40, 40), "constrained from centre");
    expectRect(dragRect({10, 10}, {4, 30}, false, true), Rect(4, -10, 12, 40), "from centre");
    expectRect(dragRect({10, 10}, {10, 25}, true, false), Rect(10, 10, 15, 15), "zero x counts as positive");
    for (const bool constrained : {false, true})
        for (const bool fromCenter : {false, true})
            expectRect(dragRect({7, 8}, {7, 8}, constrained, fromCenter), Rect(7, 8, 0, 0), "click");
    expectRect(ToolDraft::rect({5, 1}, {2, 9}), Rect(2, 1, 3, 8), "spanned");
}

TEST(ToolDraftTest, SnapsOnlyWithinTheTolerance)
{
    using ToolDraft::snappedToAngle;
    const Point snapped = snappedToAngle({0, 0}, {100, 3}, 30, 2);
    EXPECT_NEAR(snapped.x, 100.04499, 1e-5);
    EXPECT_NEAR(snapped.y, 0, 1e-12);
    EXPECT_EQ(snappedToAngle({0, 0}, {100, 10}, 30, 2), (Point{100, 10}));
    EXPECT_EQ(snappedToAngle({3, 4}, {3, 4}, 30, 2), (Point{3, 4}));

    // Both sides of a negative multiple, and the half-step between two multiples.
    const Point below = snappedToAngle({10, 10}, Point{10, 10} + atDegrees(-61), 30, 2);
    EXPECT_NEAR(below.x, 10 + atDegrees(-60).x, 1e-9);
    EXPECT_NEAR(below.y, 10 + atDegrees(-60).y, 1e-9);
    EXPECT_EQ(snappedToAngle({0, 0}, atDegrees(15), 30, 2), atDegrees(15));
}

TEST(ToolDraftTest, ConstrainedSegmentsSnapTo30Degrees)
{
    struct Case {
        AnnotationTool tool;
        double degrees;
        bool constrained;
        double expectedDegrees;
    };
    for (const Case& c :
         {Case{AnnotationTool::arrow, 31, true, 30}, Case{AnnotationTool::arrow, 33, true, 33},
          Case{AnnotationTool::line, 31, true, 30}, Case{AnnotationTool::line, 31, false, 31},
          Case{AnnotationTool::arrow, 178.5, true, 180}}) {
        const auto e = draft(c.tool, {0, 0}, atDegrees(c.degrees), c.constrained);
        ASSERT_TRUE(e.has_value());
        const Geometry::Segment* segment = e->geometry.asSegment();
        ASSERT_NE(segment, nullptr);
        EXPECT_EQ(segment->from, (Point{0, 0}));
        EXPECT_NEAR(segment->to.x, atDegrees(c.expectedDegrees).x, 1e-9) << c.degrees;
        EXPECT_NEAR(segment->to.y, atDegrees(c.expectedDegrees).y, 1e-9) << c.degrees;
    }
}

TEST(ToolDraftTest, EachToolDraftsItsKindAndGeometry)
{
    const Point start{50, 50};
    const Point current{53, 46};
    struct Case {
        AnnotationTool tool;
        std::optional<AnnotationKind> kind;
        std::optional<Geometry> geometry;
    };
    const Geometry dragged = Geometry::rect(Rect(50, 46, 3, 4));
    const std::vector<Case> cases{
        {AnnotationTool::arrow, AnnotationKind::arrow(), Geometry::segment(start, current)},
        {AnnotationTool::line, AnnotationKind::line(), Geometry::segment(start, current)},
        {AnnotationTool::rectangle, AnnotationKind::rectangle(), dragged},
        {AnnotationTool::ellipse, AnnotationKind::ellipse(), dragged},
        {AnnotationTool::freehand, AnnotationKind::freehand(), Geometry::path({start, current})},
        {AnnotationTool::highlighter, AnnotationKind::highlighter(), Geometry::path({start, current})},
        {AnnotationTool::stepBadge, AnnotationKind::stepBadge("7"), Geometry::point(start)},
        {AnnotationTool::mosaic, AnnotationKind::mosaic(), dragged},
        {AnnotationTool::blur, AnnotationKind::blur(), dragged},
        {AnnotationTool::magnifier, AnnotationKind::magnifier(), Geometry::rect(Rect(46, 46, 8, 8))},
        {AnnotationTool::spotlight, AnnotationKind::spotlight(), dragged},
        {AnnotationTool::select, std::nullopt, std::nullopt},
        {AnnotationTool::text, std::nullopt, std::nullopt},
        {AnnotationTool::watermark, std::nullopt, std::nullopt},
        {AnnotationTool::crop, std::nullopt, std::nullopt},
    };
    AnnotationStyle style;
    style.lineWidth = 9;
    const QUuid id = QUuid::createUuid();
    for (const Case& c : cases) {
        const auto e = ToolDraft::element(c.tool, start, current, style, "7", false, false, id);
        const std::string name = rawName(c.tool).toStdString();
        if (!c.kind) {
            EXPECT_FALSE(e.has_value()) << name;
            continue;
        }
        ASSERT_TRUE(e.has_value()) << name;
        EXPECT_EQ(e->id, id) << name;
        EXPECT_EQ(e->kind, *c.kind) << name;
        EXPECT_EQ(e->geometry, *c.geometry) << name;
        EXPECT_EQ(e->style, style) << name;
    }

    const auto constrainedFreehand = draft(AnnotationTool::freehand, {0, 0}, atDegrees(31), true);
    EXPECT_EQ(constrainedFreehand->geometry, Geometry::path({{0, 0}, atDegrees(31)})) << "never snapped";
    const auto centredMagnifier = draft(AnnotationTool::magnifier, start, current, true, true);
    EXPECT_EQ(centredMagnifier->geometry, Geometry::rect(Rect(46, 46, 8, 8))) << "modifiers do not apply";
    const auto centredBox = draft(AnnotationTool::rectangle, start, current, true, true);
    EXPECT_EQ(centredBox->geometry, Geometry::rect(Rect(46, 46, 8, 8)));
}

TEST(ToolDraftTest, TranslateMovesByTheOffset)
{
    EXPECT_EQ(ToolDraft::translate(Geometry::path({{1, 2}, {0, 0}, {5, 5}}), Size{1, -1}),
              Geometry::path({{2, 1}, {1, -1}, {6, 4}}));
    EXPECT_EQ(ToolDraft::translate(Geometry::rect(Rect(0, 0, 4, 4)), Size{-2, 3}),
              Geometry::rect(Rect(-2, 3, 4, 4)));
}

} // namespace annotation_tool_test
} // namespace tulvo::annotation
