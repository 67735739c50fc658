// The style controls' values: what a tool brings back from its memory, what a selected element's
// style shows, the effect value the intensity control edits, the default width and the colours
// offered.

#include "StyleTestSupport.h"
#include "editor/AnnotationEditorSettings.h"

namespace tulvo::editor_testing::style_state_tests {

using namespace style_support;
using Intensity = editor::EffectIntensity;

using StyleMemoryTest = StyleFixture;

TEST_F(StyleMemoryTest, AToolWithNothingRememberedShowsItsDefaultSwitches)
{
    struct Row {
        AnnotationTool tool;
        bool shadow;
        bool outline;
    };
    const Row rows[] = {
        {AnnotationTool::arrow, false, true},      {AnnotationTool::text, false, true},
        {AnnotationTool::stepBadge, false, true},  {AnnotationTool::magnifier, true, true},
        {AnnotationTool::rectangle, false, false}, {AnnotationTool::spotlight, false, false},
        {AnnotationTool::line, false, false},
    };
    auto& editor = controller();
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "tool " << int(row.tool));
        editor.setTool(AnnotationTool::crop);
        // Every switch the opposite of what the tool should bring, so each must be reloaded.
        editor.style().dashed = true;
        editor.style().fillEnabled = true;
        editor.style().elementOpacity = 0.3;
        editor.style().shadowEnabled = !row.shadow;
        editor.style().outlineEnabled = !row.outline;
        editor.setTool(row.tool);
        EXPECT_FALSE(editor.style().dashed);
        EXPECT_FALSE(editor.style().fillEnabled);
        EXPECT_EQ(editor.style().elementOpacity, 1.0);
        EXPECT_EQ(editor.style().shadowEnabled, row.shadow);
        EXPECT_EQ(editor.style().outlineEnabled, row.outline);
    }
}

TEST_F(StyleMemoryTest, EachToolBringsBackItsOwnSwitchesAndOpacity)
{
    auto& editor = controller();
    editor.setTool(AnnotationTool::rectangle);
    editor.style().setDashed(true);
    editor.style().setFilled(true);
    editor.style().setElementOpacity(0.4);

    editor.setTool(AnnotationTool::ellipse);
    EXPECT_FALSE(editor.style().dashed);
    EXPECT_FALSE(editor.style().fillEnabled);
    EXPECT_EQ(editor.style().elementOpacity, 1.0);

    editor.setTool(AnnotationTool::rectangle);
    EXPECT_TRUE(editor.style().dashed);
    EXPECT_TRUE(editor.style().fillEnabled);
    EXPECT_EQ(editor.style().elementOpacity, 0.4);
}

TEST_F(StyleMemoryTest, SelectingAnElementShowsItsStyle)
{
    struct Row {
        const char* name;
        Case kind;
        std::function<void(AnnotationStyle&)> style;
        std::function<void(AnnotationEditorController&)> check;
    };
    const Row rows[] = {
        {"magnifier without a zoom shows 4", Case::magnifier, [](AnnotationStyle&) {},
         [](auto& e) { EXPECT_EQ(e.style().magnifierZoom, 4.0); }},
        {"magnifier zoom", Case::magnifier, [](AnnotationStyle& s) { s.magnifierZoom = 6.5; },
         [](auto& e) { EXPECT_EQ(e.style().magnifierZoom, 6.5); }},
        {"spotlight without a fill shows veil 0.5", Case::spotlight, [](AnnotationStyle&) {},
         [](auto& e) { EXPECT_EQ(e.style().spotlightVeilOpacity, 0.5); }},
        {"spotlight veil is its fill's alpha", Case::spotlight,
         [](AnnotationStyle& s) { s.fillColor = colors::black.withAlpha(0.3); },
         [](auto& e) { EXPECT_EQ(e.style().spotlightVeilOpacity, 0.3); }},
        {"watermark opacity goes to the watermark row", Case::watermark,
         [](AnnotationStyle& s) {
             s.opacity = 0.6;
             s.watermarkAngle = 30;
             s.watermarkSpacing = 2;
             s.fontSize = 55;
         },
         [](auto& e) {
             EXPECT_EQ(e.style().watermarkOpacity, 0.6);
             EXPECT_EQ(e.style().elementOpacity, 0.7);
             EXPECT_EQ(e.style().watermarkAngle, 30.0);
             EXPECT_EQ(e.style().watermarkSpacing, 2.0);
             EXPECT_EQ(e.style().textFontSize, 55.0);
             EXPECT_TRUE(e.style().outlineEnabled) << "a watermark leaves the outline switch alone";
         }},
        {"mosaic changes neither opacity", Case::mosaic,
         [](AnnotationStyle& s) {
             s.opacity = 0.2;
             s.mosaicBlockSize = 30;
             s.textOutline = false;
         },
         [](auto& e) {
             EXPECT_EQ(e.style().elementOpacity, 0.7);
             EXPECT_EQ(e.style().watermarkOpacity, 0.25);
             EXPECT_EQ(e.style().mosaicBlockSize, 30.0);
             EXPECT_FALSE(e.style().outlineEnabled);
         }},
        {"ellipse without a fill turns fill off", Case::ellipse, [](AnnotationStyle&) {},
         [](auto& e) { EXPECT_FALSE(e.style().fillEnabled); }},
        {"freehand leaves fill as it was", Case::freehand, [](AnnotationStyle& s) { s.opacity = 0.5; },
         [](auto& e) {
             EXPECT_TRUE(e.style().fillEnabled);
             EXPECT_EQ(e.style().elementOpacity, 0.5);
         }},
        {"text font size and text outline", Case::text,
         [](AnnotationStyle& s) {
             s.fontSize = 18;
             s.textOutline = false;
             s.strokeColor = colors::blue;
             s.dashed = true;
             s.shadow = true;
         },
         [](auto& e) {
             EXPECT_EQ(e.style().textFontSize, 18.0);
             EXPECT_FALSE(e.style().outlineEnabled);
             EXPECT_EQ(e.style().strokeColor(), colors::blue);
             EXPECT_TRUE(e.style().dashed);
             EXPECT_TRUE(e.style().shadowEnabled);
         }},
        {"arrow shape outline", Case::arrow,
         [](AnnotationStyle& s) {
             s.outline = false;
             s.lineWidth = 17;
         },
         [](auto& e) {
             EXPECT_FALSE(e.style().outlineEnabled);
             EXPECT_EQ(e.style().lineWidth, 17.0);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto& editor = controller();
        editor.document.modify([](AnnotationDocument& d) { d.elements.clear(); });
        choose(AnnotationTool::select);
        editor.style().fillEnabled = true;
        editor.style().outlineEnabled = true;
        editor.style().elementOpacity = 0.7;
        editor.style().watermarkOpacity = 0.25;
        editor.style().magnifierZoom = 7;
        editor.style().spotlightVeilOpacity = 0.8;
        AnnotationStyle style;
        row.style(style);
        const QUuid id = add(row.kind, style);
        editor.selectAll();
        ASSERT_EQ(editor.selectedID(), std::optional(id));
        row.check(editor);
    }
}

TEST_F(StyleMemoryTest, TheStoredStrokeColourIsTheSharedOneWhateverTheCurrentToolShows)
{
    auto& editor = controller();
    editor.style().setStrokeColor(colors::blue);
    EXPECT_EQ(storedDefaults().strokeColor, colors::blue);

    editor.setTool(AnnotationTool::mosaic);
    editor.style().setStrokeColor(colors::green);
    EXPECT_EQ(editor.style().strokeColor(), colors::green);
    EXPECT_EQ(storedDefaults().strokeColor, colors::blue) << "the mosaic's own colour is not kept";

    editor.setTool(AnnotationTool::rectangle);
    EXPECT_EQ(editor.style().strokeColor(), colors::blue);
}

TEST_F(StyleMemoryTest, DefaultLineWidthFollowsTheSelectionOnlyUnderTheSelectTool)
{
    auto& editor = controller();
    const QUuid arrow = add(Case::arrow);
    const QUuid highlighter = add(Case::highlighter);
    struct Row {
        AnnotationTool tool;
        std::optional<QUuid> selected;
        double width;
    };
    const Row rows[] = {
        {AnnotationTool::select, arrow, 12},       {AnnotationTool::select, highlighter, 8},
        {AnnotationTool::select, std::nullopt, 8}, {AnnotationTool::text, std::nullopt, 8},
        {AnnotationTool::rectangle, arrow, 8},     {AnnotationTool::arrow, std::nullopt, 12},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "tool " << int(row.tool));
        choose(row.tool, row.selected);
        EXPECT_EQ(editor.style().defaultLineWidth(), row.width);
    }
}

TEST_F(StyleMemoryTest, TheIntensityControlEditsTheEffectOfTheToolOrTheSelectedEffect)
{
    auto& editor = controller();
    const QUuid blur = add(Case::blur);
    const QUuid arrow = add(Case::arrow);
    editor.style().mosaicBlockSize = 20;
    editor.style().blurRadius = 9;
    editor.style().magnifierZoom = 3;
    struct Row {
        AnnotationTool tool;
        std::optional<QUuid> selected;
        std::optional<Intensity> kind;
        double value;
        std::pair<double, double> range;
        double fallback;
    };
    const Row rows[] = {
        {AnnotationTool::mosaic, std::nullopt, Intensity::mosaic, 20, {4, 80}, 16},
        {AnnotationTool::blur, std::nullopt, Intensity::blur, 9, {2, 60}, 12},
        {AnnotationTool::magnifier, std::nullopt, Intensity::magnifier, 3, {1, 8}, 4},
        {AnnotationTool::select, blur, Intensity::blur, 9, {2, 60}, 12},
        {AnnotationTool::select, arrow, std::nullopt, 0, {4, 80}, 16},
        {AnnotationTool::spotlight, std::nullopt, std::nullopt, 0, {4, 80}, 16},
        {AnnotationTool::arrow, blur, std::nullopt, 0, {4, 80}, 16},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "tool " << int(row.tool));
        choose(row.tool, row.selected);
        // The tool switch may load other values; the intensity reads whatever is shown now.
        editor.style().mosaicBlockSize = 20;
        editor.style().blurRadius = 9;
        editor.style().magnifierZoom = 3;
        EXPECT_EQ(editor.style().intensityKind(), row.kind);
        EXPECT_EQ(editor.style().effectIntensity(), row.value);
        EXPECT_EQ(editor.style().effectIntensityRange(), row.range);
        EXPECT_EQ(editor.style().defaultEffectIntensity(), row.fallback);
    }
}

TEST_F(StyleMemoryTest, RecentColoursFollowThePaletteWithoutNearDuplicates)
{
    const RGBAColor closeToRed{1, 0.24, 0.2, 1};
    const RGBAColor notQuiteRed{1, 0.26, 0.19, 1};
    const RGBAColor purple{0.5, 0.1, 0.7, 1};
    // Newest first: the last use is offered first among the recent colours.
    for (const RGBAColor& color : {purple, notQuiteRed, closeToRed}) {
        recentColors.noteUse(color);
        advance(editor::RecentAnnotationColors::kCommitDelay + 0.1);
    }
    ASSERT_EQ(recentColors.colors().size(), 3u) << "the recent colours did not record the uses";

    std::vector<RGBAColor> expected(colors::all.begin(), colors::all.end());
    expected.push_back(notQuiteRed);
    expected.push_back(purple);
    EXPECT_EQ(controller().style().availableColors(), expected);
}

TEST_F(StyleMemoryTest, OfTwoNearlyEqualRecentColoursTheFirstIsOffered)
{
    // Kept by an earlier version: two recent colours closer than 0.02 in every channel.
    settings.service->set(&AnnotationEditorSettings::recentColors,
                          QByteArray("[[0.5,0.1,0.7],[0.51,0.11,0.69]]"));
    editor::RecentAnnotationColors kept(*settings.service, mainQueue);
    ASSERT_EQ(kept.colors().size(), 2u);
    auto keptServices = services();
    keptServices.recentColors = &kept;
    const AnnotationEditorController editor(AnnotationDocument(baseImage, scale), keptServices, std::nullopt,
                                            false);

    std::vector<RGBAColor> expected(colors::all.begin(), colors::all.end());
    expected.push_back(RGBAColor{0.5, 0.1, 0.7, 1});
    EXPECT_EQ(editor.style().availableColors(), expected);
}

TEST_F(StyleMemoryTest, WithoutRecentColoursThePaletteIsOffered)
{
    const std::vector<RGBAColor> palette(colors::all.begin(), colors::all.end());
    EXPECT_EQ(controller().style().availableColors(), palette);
    EXPECT_EQ(AnnotationEditorController::colorPalette(), palette);
}

} // namespace tulvo::editor_testing::style_state_tests
