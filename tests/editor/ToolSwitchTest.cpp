// Changing the active tool: what the selection, the colour, the width, the font size and OCR mode do,
// which tool's memory styles a selection, and the style a new element gets.

#include "EditorFixture.h"
#include "GestureTestSupport.h"

#include <QSignalSpy>

namespace tulvo::editor_testing {

using gesture_testing::addElement;

namespace tool_switch_testing {

inline QUuid addSwitchTestRectangle(AnnotationEditorController& editor)
{
    return addElement(editor, AnnotationKind::rectangle(), Geometry::rect({100, 100, 200, 100}));
}

} // namespace tool_switch_testing

using namespace tool_switch_testing;

using ToolSwitchTest = EditorFixture;

TEST_F(ToolSwitchTest, AssigningTheActiveToolAgainChangesNothingButStillAnnounces)
{
    auto& editor = controller();
    editor.setTool(AnnotationTool::select);
    const QUuid id = addSwitchTestRectangle(editor);
    editor.selectedID = id;
    editor.supportsOCR = true;
    editor.ocrMode = true;
    editor.style().strokeColor = colors::blue;
    changes = 0;
    QSignalSpy announced(&editor, &AnnotationEditorController::published);

    editor.setTool(AnnotationTool::select);

    EXPECT_GE(announced.count(), 1);
    EXPECT_EQ(editor.selectedID(), id);
    EXPECT_TRUE(editor.ocrMode);
    EXPECT_EQ(editor.style().strokeColor(), colors::blue);
    EXPECT_EQ(changes, 0);
}

TEST_F(ToolSwitchTest, TheLiveOnlyToolsLeaveTheToolAndTheSelectionAsTheyAre)
{
    auto& editor = controller();
    editor.setTool(AnnotationTool::rectangle);
    editor.setTool(AnnotationTool::select);
    const QUuid id = addSwitchTestRectangle(editor);
    editor.selectedID = id;
    for (const AnnotationTool liveOnly : {AnnotationTool::laser, AnnotationTool::eraser}) {
        EXPECT_TRUE(editorTool(liveOnly).liveOnly) << rawName(liveOnly).toStdString();
        editor.setTool(liveOnly);
        EXPECT_EQ(editor.tool(), AnnotationTool::select) << rawName(liveOnly).toStdString();
        EXPECT_EQ(editor.selectedID(), id) << rawName(liveOnly).toStdString();
    }
}

TEST_F(ToolSwitchTest, AChangeClearsTheSelectionAndRedrawsOnlyWhenSomethingWasSelected)
{
    struct Case {
        bool selectFirst;
        bool coSelectFirst;
        int expectedChanges;
    };
    for (const Case& c : {Case{true, false, 1}, Case{false, true, 1}, Case{false, false, 0}}) {
        SCOPED_TRACE(::testing::Message() << "selected " << c.selectFirst << " co " << c.coSelectFirst);
        auto editor = std::make_unique<AnnotationEditorController>(AnnotationDocument(baseImage, 1),
                                                                   services(), std::nullopt, false);
        int redraws = 0;
        editor->onChange = [&] { ++redraws; };
        editor->setTool(AnnotationTool::select);
        const QUuid id = addSwitchTestRectangle(*editor);
        if (c.selectFirst) editor->selectedID = id;
        if (c.coSelectFirst) editor->coSelectedIDs = std::set<QUuid>{id};
        redraws = 0;

        editor->setTool(AnnotationTool::arrow);

        EXPECT_FALSE(editor->selectedID().has_value());
        EXPECT_TRUE(editor->coSelectedIDs().empty());
        EXPECT_EQ(redraws, c.expectedChanges);
    }
}

TEST_F(ToolSwitchTest, SharedColourToolsKeepOneColourAndOtherToolsRememberTheirOwn)
{
    auto& editor = controller();
    editor.setTool(AnnotationTool::arrow);
    editor.style().strokeColor = colors::red;

    editor.setTool(AnnotationTool::rectangle);
    EXPECT_EQ(editor.style().strokeColor(), colors::red);
    editor.style().strokeColor = colors::green;
    editor.setTool(AnnotationTool::arrow);
    EXPECT_EQ(editor.style().strokeColor(), colors::green) << "arrow and rectangle share one colour";

    editor.setTool(AnnotationTool::mosaic);
    EXPECT_EQ(editor.style().strokeColor(), colors::green) << "a first visit keeps the colour";
    editor.style().strokeColor = colors::blue;
    editor.setTool(AnnotationTool::text);
    EXPECT_EQ(editor.style().strokeColor(), colors::green) << "the shared colour comes back";
    editor.setTool(AnnotationTool::mosaic);
    EXPECT_EQ(editor.style().strokeColor(), colors::blue) << "the mosaic's own colour comes back";
}

TEST_F(ToolSwitchTest, TheMagnifierStartsWhiteAndThenKeepsItsOwnColour)
{
    auto& editor = controller();
    editor.style().strokeColor = colors::yellow;
    editor.setTool(AnnotationTool::magnifier);
    EXPECT_EQ(editor.style().strokeColor(), colors::white);
    editor.style().strokeColor = colors::black;
    editor.setTool(AnnotationTool::arrow);
    EXPECT_EQ(editor.style().strokeColor(), colors::yellow);
    editor.setTool(AnnotationTool::magnifier);
    EXPECT_EQ(editor.style().strokeColor(), colors::black);
}

TEST_F(ToolSwitchTest, WidthAndFontSizeFollowTheToolOnlyWhereItHasThem)
{
    auto& editor = controller();
    editor.style().lineWidth = 5;
    editor.style().textFontSize = 70;

    editor.setTool(AnnotationTool::rectangle);
    EXPECT_EQ(editor.style().lineWidth(), 8);
    EXPECT_EQ(editor.style().textFontSize(), 70) << "drawing tools leave the font size alone";

    editor.setTool(AnnotationTool::text);
    EXPECT_EQ(editor.style().lineWidth(), 8) << "the text tool has no width of its own";
    EXPECT_EQ(editor.style().textFontSize(), 40);

    editor.setTool(AnnotationTool::stepBadge);
    EXPECT_EQ(editor.style().textFontSize(), 32);

    editor.setTool(AnnotationTool::select);
    EXPECT_EQ(editor.style().lineWidth(), 8);
    editor.setTool(AnnotationTool::arrow);
    EXPECT_EQ(editor.style().lineWidth(), 12);
    EXPECT_EQ(editor.style().textFontSize(), 32);
}

TEST_F(ToolSwitchTest, TheTogglesComeBackFromTheNewToolsMemory)
{
    auto& editor = controller();
    editor.setTool(AnnotationTool::magnifier);
    EXPECT_TRUE(editor.style().shadowEnabled) << "a lens has a shadow by default";
    EXPECT_TRUE(editor.style().outlineEnabled);
    editor.setTool(AnnotationTool::rectangle);
    EXPECT_FALSE(editor.style().shadowEnabled);
    EXPECT_FALSE(editor.style().outlineEnabled);
    EXPECT_EQ(editor.style().elementOpacity(), 1);
}

TEST_F(ToolSwitchTest, AnActualChangeTurnsOCRModeOff)
{
    auto& editor = controller();
    editor.supportsOCR = true;
    editor.ocrMode = true;
    editor.setTool(AnnotationTool::line);
    EXPECT_FALSE(editor.ocrMode);
}

TEST_F(ToolSwitchTest, TheStyleStateToolIsTheOneThatDrawsThePrimarySelection)
{
    auto& editor = controller();
    editor.setTool(AnnotationTool::select);
    const QUuid highlighter =
        addElement(editor, AnnotationKind::highlighter(), Geometry::path({{1, 1}, {50, 50}}));
    const QUuid image =
        addElement(editor, AnnotationKind::image(AnnotationImage(QUuid::createUuid(), QByteArray("x"), 4, 4)),
                   Geometry::rect({0, 0, 4, 4}));
    const QUuid badge =
        addElement(editor, AnnotationKind::stepBadge(QStringLiteral("1")), Geometry::point({30, 30}));

    EXPECT_EQ(editor.styleStateTool(), AnnotationTool::select);
    editor.selectedID = highlighter;
    EXPECT_EQ(editor.styleStateTool(), AnnotationTool::freehand);
    editor.selectedID = image;
    EXPECT_EQ(editor.styleStateTool(), AnnotationTool::select);
    editor.selectedID = QUuid::createUuid();
    EXPECT_EQ(editor.styleStateTool(), AnnotationTool::select) << "an id that names nothing";
    editor.selectedID = std::nullopt;
    editor.coSelectedIDs = std::set<QUuid>{badge};
    EXPECT_EQ(editor.styleStateTool(), AnnotationTool::select) << "co-selected elements play no part";
}

TEST_F(ToolSwitchTest, EveryKindButPicturesAndTranslationsHasAStylingTool)
{
    using AC = AnnotationKind;
    EXPECT_EQ(AnnotationEditorController::toolFor(AC::highlighter()), AnnotationTool::freehand);
    EXPECT_EQ(AnnotationEditorController::toolFor(AC::text(QString())), AnnotationTool::text);
    EXPECT_EQ(AnnotationEditorController::toolFor(AC::spotlight()), AnnotationTool::spotlight);
    EXPECT_EQ(AnnotationEditorController::toolFor(AC::translatedText({})), std::nullopt);
    EXPECT_EQ(AnnotationEditorController::toolFor(
                  AC::image(AnnotationImage(QUuid::createUuid(), QByteArray("x"), 2, 2))),
              std::nullopt);
}

TEST_F(ToolSwitchTest, TheNewElementStyleDependsOnTheTool)
{
    // Each tool brings back its own toggles and opacity, so the controls are set after the switch.
    auto& editor = controller();
    editor.setTool(AnnotationTool::magnifier);
    editor.style().strokeColor = colors::blue;
    editor.style().magnifierZoom = 3;
    editor.style().elementOpacity = 0.6;
    const AnnotationStyle lens = editor.currentStyle();
    EXPECT_EQ(lens.strokeColor, colors::white);
    EXPECT_EQ(lens.cornerRadius, 100000);
    EXPECT_EQ(lens.magnifierZoom, 3);
    EXPECT_EQ(lens.opacity, 1) << "effects are not faded by the element opacity";

    editor.setTool(AnnotationTool::spotlight);
    editor.style().spotlightVeilOpacity = 0.5;
    EXPECT_EQ(editor.currentStyle().fillColor, colors::black.withAlpha(0.5));

    editor.setTool(AnnotationTool::rectangle);
    editor.style().strokeColor = colors::blue;
    editor.style().fillEnabled = true;
    editor.style().elementOpacity = 0.6;
    const AnnotationStyle box = editor.currentStyle();
    EXPECT_EQ(box.fillColor, colors::blue) << "no remembered fill opacity: the stroke colour at alpha 1";
    EXPECT_EQ(box.opacity, 0.6);
    EXPECT_EQ(box.lineWidth, 8);

    editor.setTool(AnnotationTool::arrow);
    editor.style().fillEnabled = true;
    EXPECT_FALSE(editor.currentStyle().fillColor.has_value()) << "the arrow never fills";

    editor.setTool(AnnotationTool::watermark);
    editor.style().watermarkOpacity = 0.25;
    editor.style().elementOpacity = 0.6;
    const AnnotationStyle watermark = editor.currentStyle();
    EXPECT_EQ(watermark.opacity, 0.25);
    EXPECT_EQ(watermark.fontSize, 40);

    editor.setTool(AnnotationTool::mosaic);
    EXPECT_EQ(editor.currentStyle().cornerRadius, 0);
}

TEST_F(ToolSwitchTest, ASelectedElementsToolDecidesTheStyleButTheActiveToolDecidesTheFill)
{
    auto& editor = controller();
    editor.setTool(AnnotationTool::rectangle);
    editor.style().fillEnabled = true;
    editor.style().outlineEnabled = true;
    const QUuid arrow = addElement(editor, AnnotationKind::arrow(), Geometry::segment({0, 0}, {100, 100}));
    editor.selectedID = arrow;

    const AnnotationStyle style = editor.currentStyle();
    EXPECT_TRUE(style.outline) << "the arrow's outline field comes from the selected arrow's tool";
    EXPECT_TRUE(style.fillColor.has_value()) << "the fill follows the active rectangle tool";
}

TEST_F(ToolSwitchTest, OCRModeSwitchesToSelectClearsTheSelectionAndTogglesBack)
{
    auto& editor = controller();
    const QUuid id = addSwitchTestRectangle(editor);
    editor.selectedID = id;

    editor.toggleOCRMode();
    EXPECT_FALSE(editor.ocrMode) << "not offered: nothing happens";
    EXPECT_EQ(editor.tool(), AnnotationTool::arrow);
    EXPECT_EQ(editor.selectedID(), id);

    editor.supportsOCR = true;
    editor.toggleOCRMode();
    EXPECT_TRUE(editor.ocrMode);
    EXPECT_EQ(editor.tool(), AnnotationTool::select);
    EXPECT_FALSE(editor.selectedID().has_value());

    editor.toggleOCRMode();
    EXPECT_FALSE(editor.ocrMode);
    EXPECT_EQ(editor.tool(), AnnotationTool::select);
}

TEST_F(ToolSwitchTest, OCRModeFromSelectStillClearsTheSelection)
{
    auto& editor = controller();
    editor.supportsOCR = true;
    editor.setTool(AnnotationTool::select);
    editor.selectedID = addSwitchTestRectangle(editor);
    editor.toggleOCRMode();
    EXPECT_TRUE(editor.ocrMode);
    EXPECT_FALSE(editor.selectedID().has_value());
}

} // namespace tulvo::editor_testing
