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

TEST(AnnotationToolTest, RawNamesAreExact)
{
    EXPECT_EQ(fromRaw<AnnotationTool>(u"Arrow"), std::nullopt);
    EXPECT_EQ(fromRaw<AnnotationTool>(u"stepBadge"), AnnotationTool::stepBadge);
    EXPECT_EQ(rawName(AnnotationTool::highlighter), QStringLiteral("highlighter"));
    const auto tools = allCases<AnnotationTool>();
    ASSERT_EQ(tools.size(), 17u);
    EXPECT_EQ(tools.front(), AnnotationTool::select);
    EXPECT_EQ(tools.back(), AnnotationTool::eraser);
    EXPECT_EQ(rawName(AnnotationTool::laser), QStringLiteral("laser"));
    for (const AnnotationTool tool : tools)
        EXPECT_EQ(fromRaw<AnnotationTool>(rawName(tool)), tool);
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

TEST(ToolDraftTest, TranslateMovesByTheOffset)
{
    EXPECT_EQ(ToolDraft::translate(Geometry::path({{1, 2}, {0, 0}, {5, 5}}), Size{1, -1}),
              Geometry::path({{2, 1}, {1, -1}, {6, 4}}));
    EXPECT_EQ(ToolDraft::translate(Geometry::rect(Rect(0, 0, 4, 4)), Size{-2, 3}),
              Geometry::rect(Rect(-2, 3, 4, 4)));
}

TEST(ToolDraftTest, TinyDraftsByTheHostsRule)
{
    using ToolDraft::TinyBox;
    struct Case {
        const char* name;
        Geometry geometry;
        bool tinyWhenBothShort;
        bool tinyWhenEitherShort;
    };
    const Case cases[] = {
        {"short segment", Geometry::segment({0, 0}, {2, 2}), true, true},
        {"segment of the minimum", Geometry::segment({0, 0}, {3, 0}), false, false},
        {"small box", Geometry::rect(Rect(0, 0, 2, 2)), true, true},
        {"thin bar", Geometry::rect(Rect(0, 0, 40, 2)), false, true},
        {"box of the minimum", Geometry::rect(Rect(0, 0, 3, 3)), false, false},
        {"stroke of one point", Geometry::path({{1, 1}}), true, true},
        {"stroke of two points", Geometry::path({{1, 1}, {1, 1}}), false, false},
        {"placed point", Geometry::point({5, 5}), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ToolDraft::isTiny(c.geometry, TinyBox::bothSidesShort), c.tinyWhenBothShort);
        EXPECT_EQ(ToolDraft::isTiny(c.geometry, TinyBox::eitherSideShort), c.tinyWhenEitherShort);
    }
}

} // namespace annotation_tool_test
} // namespace tulvo::annotation
