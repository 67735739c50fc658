#include "editor/EditorTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace tulvo::editor {
namespace editor_tool_test {

using namespace annotation;

Point atDegrees(double degrees, double length = 100)
{
    const double radians = degrees * std::numbers::pi / 180;
    return {length * std::cos(radians), length * std::sin(radians)};
}

std::optional<AnnotationElement> draft(AnnotationTool tool, Point start, Point current,
                                       bool constrained = false, bool fromCenter = false)
{
    return toolDraft(tool, start, current, AnnotationStyle::defaultStyle(), QStringLiteral("7"), constrained,
                     fromCenter, QUuid::createUuid());
}

TEST(EditorToolTest, EveryToolHasItsRowAndDragCreationFollowsTheTool)
{
    const auto tools = allCases<AnnotationTool>();
    ASSERT_EQ(editorTools().size(), tools.size());
    int dragCreated = 0;
    for (const AnnotationTool tool : tools) {
        EXPECT_EQ(editorTool(tool).id, tool) << rawName(tool).toStdString();
        if (editorTool(tool).isDragCreated()) ++dragCreated;
    }
    EXPECT_EQ(dragCreated, 10);
    for (const AnnotationTool placed :
         {AnnotationTool::select, AnnotationTool::text, AnnotationTool::stepBadge, AnnotationTool::watermark,
          AnnotationTool::crop})
        EXPECT_FALSE(editorTool(placed).isDragCreated()) << rawName(placed).toStdString();
}

TEST(EditorToolDraftTest, ConstrainedSegmentsSnapTo30Degrees)
{
    struct SnapCase {
        AnnotationTool tool;
        double degrees;
        bool constrained;
        double expectedDegrees;
    };
    for (const SnapCase& c :
         {SnapCase{AnnotationTool::arrow, 31, true, 30}, SnapCase{AnnotationTool::arrow, 33, true, 33},
          SnapCase{AnnotationTool::line, 31, true, 30}, SnapCase{AnnotationTool::line, 31, false, 31},
          SnapCase{AnnotationTool::arrow, 178.5, true, 180}}) {
        const auto e = draft(c.tool, {0, 0}, atDegrees(c.degrees), c.constrained);
        ASSERT_TRUE(e.has_value());
        const Geometry::Segment* segment = e->geometry.asSegment();
        ASSERT_NE(segment, nullptr);
        EXPECT_EQ(segment->from, (Point{0, 0}));
        EXPECT_NEAR(segment->to.x, atDegrees(c.expectedDegrees).x, 1e-9) << c.degrees;
        EXPECT_NEAR(segment->to.y, atDegrees(c.expectedDegrees).y, 1e-9) << c.degrees;
    }
}

TEST(EditorToolDraftTest, EachToolDraftsItsKindAndGeometry)
{
    const Point start{50, 50};
    const Point current{53, 46};
    struct DraftCase {
        AnnotationTool tool;
        std::optional<AnnotationKind> kind;
        std::optional<Geometry> geometry;
    };
    const Geometry dragged = Geometry::rect(Rect(50, 46, 3, 4));
    const std::vector<DraftCase> cases{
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
    for (const DraftCase& c : cases) {
        const auto e = toolDraft(c.tool, start, current, style, "7", false, false, id);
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

TEST(EditorToolTest, EveryKindHasOneRowThatNamesIt)
{
    // The last kind of the enumeration is translatedText.
    for (int value = 0; value <= int(ElementKind::translatedText); ++value) {
        const auto kind = ElementKind(value);
        const std::string name = std::to_string(value);
        EXPECT_EQ(kindBehavior(kind).kind, kind) << name;
        int makers = 0;
        for (const EditorTool* row : editorTools())
            if (row->made.kind == kind) ++makers;
        EXPECT_LE(makers, 1) << name;
        // A kind's style memory is that of a tool that draws.
        if (const auto styleTool = styleToolFor(kind)) {
            EXPECT_TRUE(editorTool(*styleTool).made.kind) << name;
        }
    }
    EXPECT_EQ(styleToolFor(ElementKind::highlighter), AnnotationTool::freehand);
    EXPECT_EQ(styleToolFor(ElementKind::image), std::nullopt);
}

} // namespace editor_tool_test
} // namespace tulvo::editor
