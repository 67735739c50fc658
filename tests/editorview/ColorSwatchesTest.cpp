// The colour controls of the style rows and the shared colour picker behind them.

#include "EditorViewRowsFixture.h"

#include "editor/RecentAnnotationColors.h"
#include "editorview/ColorSwatches.h"
#include "widgets/BarButton.h"

#include <QColorDialog>
#include <QTest>

namespace tulvo::editorview_rows_testing {

using editorview::AnnotationColorPanel;
using editorview::ColorSwatch;
using editorview::ColorSwatches;

std::vector<RGBAColor> swatchColors(const ColorSwatches& swatches)
{
    std::vector<RGBAColor> colors;
    for (const ColorSwatch* swatch : swatches.swatches())
        colors.push_back(swatch->color());
    return colors;
}

std::vector<bool> selection(const ColorSwatches& swatches)
{
    std::vector<bool> selected;
    for (const ColorSwatch* swatch : swatches.swatches())
        selected.push_back(swatch->isSelected());
    return selected;
}

class ColorPanelTest : public ::testing::Test {
protected:
    ColorPanelTest() { testing::widgetApplication(); }
    AnnotationColorPanel panel;
};

TEST_F(ColorPanelTest, OnlyTheControlThatOpenedThePickerLastHearsItsColoursAsOpaqueColours)
{
    std::vector<RGBAColor> first;
    std::vector<RGBAColor> second;
    panel.present(RGBAColor{1, 0, 0, 0.3}, [&](const RGBAColor& color) { first.push_back(color); });
    panel.present(std::nullopt, [&](const RGBAColor& color) { second.push_back(color); });
    ASSERT_NE(panel.dialog(), nullptr);
    EXPECT_TRUE(panel.dialog()->isVisible());
    EXPECT_FALSE(panel.dialog()->testOption(QColorDialog::ShowAlphaChannel));

    panel.dialog()->setCurrentColor(QColor::fromRgbF(0, 0.5f, 1, 0.4f));
    EXPECT_TRUE(first.empty());
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NEAR(second[0].green, 0.5, 0.01);
    EXPECT_EQ(second[0].blue, 1);
    EXPECT_EQ(second[0].alpha, 1);
}

TEST_F(ColorPanelTest, StartsAtTheInitialColourWithoutReportingItAndKeepsItsColourWithoutOne)
{
    std::vector<RGBAColor> heard;
    panel.present(RGBAColor{1, 0.8, 0, 0.5}, [&](const RGBAColor& color) { heard.push_back(color); });
    const QColor start = panel.dialog()->currentColor();
    EXPECT_EQ(start.rgb(), QColor::fromRgbF(1, 0.8f, 0).rgb());
    panel.present(std::nullopt, [&](const RGBAColor& color) { heard.push_back(color); });
    EXPECT_EQ(panel.dialog()->currentColor().rgb(), start.rgb());
    panel.colorDidChange(QColor());
    EXPECT_TRUE(heard.empty());
}

class ColorSwatchesTest : public RowsFixture {};

TEST_F(ColorSwatchesTest, OffersThePaletteThenTheRecentColoursThatAreNotAlreadyThere)
{
    ColorSwatches plain(controller(), context());
    EXPECT_EQ(swatchColors(plain), (std::vector<RGBAColor>(colors::all.begin(), colors::all.end())));
    ASSERT_NE(plain.customColorButton(), nullptr);
    EXPECT_EQ(plain.customColorButton()->symbol(), QStringLiteral("paintpalette"));
    EXPECT_EQ(plain.customColorButton()->caption(), QStringLiteral("annotation.customColor"));

    const RGBAColor nearBlue{0.01, 0.49, 0.99, 1};
    const std::vector<RGBAColor> recent{{0.5, 0.1, 0.6, 1}, nearBlue, {0.9, 0.5, 0.1, 1}, {0.3, 0.3, 0.3, 1}};
    for (auto it = recent.rbegin(); it != recent.rend(); ++it) {
        recentColors.noteUse(*it);
        advance(1);
    }
    plain.refresh();
    std::vector<RGBAColor> expected(colors::all.begin(), colors::all.end());
    expected.insert(expected.end(), {recent[0], recent[2], recent[3]});
    EXPECT_EQ(swatchColors(plain), expected);
}

TEST_F(ColorSwatchesTest, RingsTheSwatchWithinTwoHundredthsOfTheCurrentColour)
{
    ColorSwatches swatches(controller(), context());
    struct Case {
        RGBAColor stroke;
        std::vector<bool> selected;
    };
    const Case cases[] = {
        {{1, 0.23, 0.19, 1}, {true, false, false, false, false, false}},
        {{1, 0.23, 0.19, 0.3}, {true, false, false, false, false, false}},
        {{1, 0.24, 0.19, 1}, {true, false, false, false, false, false}},
        {{1, 0.26, 0.19, 1}, {false, false, false, false, false, false}},
        {{0, 0, 0, 1}, {false, false, false, false, false, true}},
    };
    for (const Case& each : cases) {
        controller().style().strokeColor = each.stroke;
        swatches.refresh();
        EXPECT_EQ(selection(swatches), each.selected) << each.stroke.green << " " << each.stroke.alpha;
    }
}

TEST_F(ColorSwatchesTest, AClickSetsTheColourAndADoubleClickAlsoOpensThePickerAtIt)
{
    ColorSwatches swatches(controller(), context());
    ASSERT_EQ(swatches.swatches().size(), 6u);
    ColorSwatch* yellow = swatches.swatches()[1];
    QTest::mouseClick(yellow, Qt::LeftButton);
    EXPECT_EQ(controller().style().strokeColor(), colors::yellow);
    EXPECT_EQ(colorPanel.dialog(), nullptr);
    QTest::mouseDClick(yellow, Qt::LeftButton);
    ASSERT_NE(colorPanel.dialog(), nullptr);
    EXPECT_TRUE(colorPanel.dialog()->isVisible());
    EXPECT_EQ(colorPanel.dialog()->currentColor().rgb(), colors::yellow.qColor().rgb());
}

TEST_F(ColorSwatchesTest, PickedColoursFollowTheEditorLiveAndJoinTheRecentColoursOnceThePickerRests)
{
    ColorSwatches swatches(controller(), context());
    swatches.customColorButton()->click();
    ASSERT_NE(colorPanel.dialog(), nullptr);
    EXPECT_EQ(colorPanel.dialog()->currentColor().rgb(), controller().style().strokeColor->qColor().rgb());

    colorPanel.colorDidChange(QColor::fromRgbF(0.2f, 0.6f, 0.6f));
    colorPanel.colorDidChange(QColor::fromRgbF(0.4f, 0.1f, 0.7f));
    EXPECT_NEAR(controller().style().strokeColor->red, 0.4, 0.001);
    EXPECT_TRUE(recentColors.colors().empty());
    advance(editor::RecentAnnotationColors::kCommitDelay);
    ASSERT_EQ(recentColors.colors().size(), 1u);
    EXPECT_NEAR(recentColors.colors()[0].blue, 0.7, 0.001);
}

TEST_F(ColorSwatchesTest, OnceTheEditorIsGoneThePickerOnlyNotesItsColoursAndAClickDoesNothing)
{
    auto editor = std::make_unique<AnnotationEditorController>(AnnotationDocument(plainImage(), 1),
                                                               services(), std::nullopt, false);
    ColorSwatches swatches(*editor, context());
    ColorSwatch* green = swatches.swatches().at(2);
    swatches.customColorButton()->click();
    editor.reset();

    QTest::mouseClick(green, Qt::LeftButton);
    colorPanel.colorDidChange(QColor::fromRgbF(0.3f, 0.3f, 0.9f));
    advance(1);
    ASSERT_EQ(recentColors.colors().size(), 1u);
    EXPECT_NEAR(recentColors.colors()[0].blue, 0.9, 0.001);
}

} // namespace tulvo::editorview_rows_testing
