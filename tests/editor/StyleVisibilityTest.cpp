// Which style controls the toolbar shows for the active tool, or under the select tool for the
// primary selected element.

#include "StyleTestSupport.h"

namespace tulvo::editor_testing::style_visibility_tests {

using namespace style_support;

// The controls that show, as one comparable value.
struct Shown {
    bool color = false;
    bool width = false;
    bool opacity = false;
    bool text = false;
    bool effect = false;
    bool fill = false;
    bool outline = false;
    bool watermark = false;
    bool veil = false;
    bool censor = false;
    bool blur = false;
    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& s)
{
    return out << "color " << s.color << " width " << s.width << " opacity " << s.opacity << " text "
               << s.text << " effect " << s.effect << " fill " << s.fill << " outline " << s.outline
               << " watermark " << s.watermark << " veil " << s.veil << " censor " << s.censor << " blur "
               << s.blur;
}

Shown shownBy(const AnnotationEditorController& editor)
{
    return {.color = editor.style().showsColorControl(),
            .width = editor.style().showsWidthControl(),
            .opacity = editor.style().showsOpacityControl(),
            .text = editor.style().showsTextControls(),
            .effect = editor.style().showsEffectStyleControls(),
            .fill = editor.style().showsFillControl(),
            .outline = editor.style().showsOutlineControl(),
            .watermark = editor.style().showsWatermarkControls(),
            .veil = editor.style().showsSpotlightVeilControl(),
            .censor = editor.style().isCensorActive(),
            .blur = editor.style().isBlurActive()};
}

const Shown kStroke{.color = true, .width = true, .opacity = true};
const Shown kArrowLike{.color = true, .width = true, .opacity = true, .outline = true};
const Shown kShape{.color = true, .width = true, .opacity = true, .fill = true};
const Shown kTextLike{.color = true, .opacity = true, .text = true};
const Shown kWatermark{.watermark = true};
const Shown kMosaic{.color = true, .effect = true, .censor = true};
const Shown kBlur{.color = true, .effect = true, .censor = true, .blur = true};
const Shown kMagnifier{.color = true, .effect = true};
const Shown kSpotlight{.color = true, .effect = true, .veil = true};
const Shown kNothing{};

using StyleVisibilityTest = StyleFixture;

TEST_F(StyleVisibilityTest, TheActiveToolDecidesOutsideTheSelectTool)
{
    const std::pair<AnnotationTool, Shown> rows[] = {
        {AnnotationTool::arrow, kArrowLike},     {AnnotationTool::line, kArrowLike},
        {AnnotationTool::rectangle, kShape},     {AnnotationTool::ellipse, kShape},
        {AnnotationTool::freehand, kStroke},     {AnnotationTool::highlighter, kStroke},
        {AnnotationTool::text, kTextLike},       {AnnotationTool::stepBadge, kTextLike},
        {AnnotationTool::watermark, kWatermark}, {AnnotationTool::mosaic, kMosaic},
        {AnnotationTool::blur, kBlur},           {AnnotationTool::magnifier, kMagnifier},
        {AnnotationTool::spotlight, kSpotlight}, {AnnotationTool::crop, kNothing},
    };
    auto& editor = controller();
    // An element selected under another tool never changes what that tool shows.
    const QUuid rectangle = add(Case::rectangle);
    for (const auto& [tool, shown] : rows) {
        SCOPED_TRACE(::testing::Message() << "tool " << int(tool));
        choose(tool);
        EXPECT_EQ(shownBy(editor), shown);
        editor.selectedID = rectangle;
        EXPECT_EQ(shownBy(editor), shown) << "with a rectangle selected";
    }
}

TEST_F(StyleVisibilityTest, UnderTheSelectToolThePrimaryElementDecides)
{
    const std::pair<Case, Shown> rows[] = {
        {Case::arrow, kArrowLike},
        {Case::line, kArrowLike},
        {Case::rectangle, kShape},
        {Case::ellipse, kShape},
        {Case::freehand, kStroke},
        {Case::highlighter, kStroke},
        {Case::text, kTextLike},
        {Case::stepBadge, kTextLike},
        {Case::watermark, kWatermark},
        {Case::mosaic, kMosaic},
        {Case::blur, kBlur},
        {Case::magnifier, kMagnifier},
        {Case::spotlight, kSpotlight},
        {Case::image, kNothing},
        {Case::translatedText, Shown{.color = true}},
    };
    auto& editor = controller();
    // A co-selected element never matters.
    const QUuid coSelected = add(Case::rectangle);
    for (const auto& [kind, shown] : rows) {
        SCOPED_TRACE(::testing::Message() << "kind " << int(kind));
        choose(AnnotationTool::select, add(kind));
        editor.coSelectedIDs = std::set<QUuid>{coSelected};
        EXPECT_EQ(shownBy(editor), shown);
    }
}

TEST_F(StyleVisibilityTest, NothingShowsUnderTheSelectToolWithoutASelectedElement)
{
    auto& editor = controller();
    choose(AnnotationTool::select);
    EXPECT_EQ(shownBy(editor), kNothing);
    EXPECT_EQ(editor.style().fillGlyph(), QStringLiteral("square.fill"));
    EXPECT_EQ(editor.style().activeCensorTool(), AnnotationTool::mosaic);
    EXPECT_FALSE(editor.style().showsLeaderDashToggle());

    // An id that names no element counts as no selection.
    editor.selectedID = QUuid::createUuid();
    EXPECT_EQ(shownBy(editor), kNothing);
}

TEST_F(StyleVisibilityTest, TheCensorSwitchNamesTheFormInUse)
{
    auto& editor = controller();
    choose(AnnotationTool::mosaic);
    EXPECT_TRUE(editor.style().showsCensorKindSwitch());
    EXPECT_EQ(editor.style().activeCensorTool(), AnnotationTool::mosaic);
    choose(AnnotationTool::select, add(Case::blur));
    EXPECT_TRUE(editor.style().showsCensorKindSwitch());
    EXPECT_EQ(editor.style().activeCensorTool(), AnnotationTool::blur);
    choose(AnnotationTool::spotlight);
    EXPECT_FALSE(editor.style().showsCensorKindSwitch());
}

TEST_F(StyleVisibilityTest, TheFillGlyphIsACircleForEllipses)
{
    auto& editor = controller();
    const QUuid ellipse = add(Case::ellipse);
    struct Row {
        AnnotationTool tool;
        std::optional<QUuid> selected;
        const char* glyph;
    };
    const Row rows[] = {
        {AnnotationTool::ellipse, std::nullopt, "circle.fill"},
        {AnnotationTool::select, ellipse, "circle.fill"},
        {AnnotationTool::rectangle, std::nullopt, "square.fill"},
        {AnnotationTool::arrow, ellipse, "square.fill"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "tool " << int(row.tool));
        choose(row.tool, row.selected);
        EXPECT_EQ(editor.style().fillGlyph(), QString::fromLatin1(row.glyph));
    }
}

TEST_F(StyleVisibilityTest, TheLeaderDashSwitchShowsForACalloutUnderAnyTool)
{
    auto& editor = controller();
    AnnotationStyle withLeader;
    withLeader.leaderTip = Point{400, 400};
    const QUuid callout = add(Case::text, withLeader);
    const QUuid badgeCallout = add(Case::stepBadge, withLeader);
    const QUuid plainText = add(Case::text);
    const QUuid arrowWithTip = add(Case::arrow, withLeader);
    struct Row {
        AnnotationTool tool;
        QUuid selected;
        bool shows;
    };
    const Row rows[] = {
        {AnnotationTool::select, callout, true},       {AnnotationTool::rectangle, callout, true},
        {AnnotationTool::select, badgeCallout, true},  {AnnotationTool::select, plainText, false},
        {AnnotationTool::select, arrowWithTip, false},
    };
    for (const Row& row : rows) {
        choose(row.tool, row.selected);
        EXPECT_EQ(editor.style().showsLeaderDashToggle(), row.shows) << "tool " << int(row.tool);
    }
}

TEST(StyleOpacitySupportTest, OnlyTheEightDrawnKindsHaveTheirOwnOpacity)
{
    const std::pair<Case, bool> kinds[] = {
        {Case::arrow, true},      {Case::line, true},      {Case::rectangle, true},
        {Case::ellipse, true},    {Case::freehand, true},  {Case::highlighter, true},
        {Case::text, true},       {Case::stepBadge, true}, {Case::watermark, false},
        {Case::mosaic, false},    {Case::blur, false},     {Case::magnifier, false},
        {Case::spotlight, false}, {Case::image, false},    {Case::translatedText, false},
    };
    for (const auto& [kind, supported] : kinds) {
        EXPECT_EQ(EditorStyle::supportsOpacity(kind), supported) << "kind " << int(kind);
    }
    EXPECT_TRUE(EditorStyle::supportsOpacity(AnnotationTool::highlighter));
    EXPECT_FALSE(EditorStyle::supportsOpacity(AnnotationTool::watermark));
    EXPECT_FALSE(EditorStyle::supportsOpacity(AnnotationTool::select));
}

} // namespace tulvo::editor_testing::style_visibility_tests
