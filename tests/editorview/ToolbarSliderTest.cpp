// The style rows' sliders: their labels, their ranges by what they set, and that a drag or a reset
// is one undo step.

#include "EditorViewRowsFixture.h"

#include "editorview/StyleRow.h"
#include "editorview/ToolbarSlider.h"

#include <QLabel>
#include <QSlider>
#include <QTest>

namespace tulvo::editorview_rows_testing {

using editorview::StyleRow;
using editorview::ToolbarSlider;

TEST(ToolbarSliderLabelTest, WholeNumbersDropTheFractionAndPercentagesRoundHalvesAway)
{
    struct Case {
        double value;
        QString whole;
        QString percent;
    };
    const Case cases[] = {
        {12.9, QStringLiteral("12"), QStringLiteral("1290%")},
        {0.25, QStringLiteral("0"), QStringLiteral("25%")},
        {0.995, QStringLiteral("0"), QStringLiteral("100%")},
        {0.005, QStringLiteral("0"), QStringLiteral("1%")},
        {2.5, QStringLiteral("2"), QStringLiteral("250%")},
        {4, QStringLiteral("4"), QStringLiteral("400%")},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(ToolbarSlider::wholeNumberLabel(each.value), each.whole) << each.value;
        EXPECT_EQ(ToolbarSlider::percentLabel(each.value), each.percent) << each.value;
    }
}

class ToolbarSliderTest : public RowsFixture {
protected:
    StyleRow& row()
    {
        if (!m_row) m_row = std::make_unique<StyleRow>(controller(), context(), StyleRow::Kind::style);
        return *m_row;
    }
    void doubleClickLabel(ToolbarSlider* slider) { QTest::mouseDClick(slider->valueLabel(), Qt::LeftButton); }

private:
    std::unique_ptr<StyleRow> m_row;
};

TEST_F(ToolbarSliderTest, AWidthDragFromEndToEndIsOneUndoStep)
{
    const QUuid id = addSelected(controller(), AnnotationTool::rectangle);
    ToolbarSlider* width = row().widthSlider();
    QSlider* slider = width->slider();
    slider->setSliderDown(true);
    for (int position = 0; position <= ToolbarSlider::kPositions; position += 50)
        slider->setValue(position);
    slider->setSliderDown(false);
    EXPECT_EQ(controller().element(id).value().style.lineWidth, 50);
    EXPECT_EQ(width->valueLabel()->text(), QStringLiteral("50"));
    controller().performUndo();
    EXPECT_NE(controller().element(id).value().style.lineWidth, 50);
    EXPECT_FALSE(controller().canUndo);
}

TEST_F(ToolbarSliderTest, TheWidthLabelDropsTheFractionAndItsDoubleClickRestoresTheToolDefaultInOneStep)
{
    controller().setTool(AnnotationTool::arrow);
    const QUuid id = addSelected(controller(), AnnotationTool::arrow);
    row().widthSlider()->slideTo(12.9);
    controller().style().setLineWidth(12.9);
    EXPECT_EQ(row().widthSlider()->valueLabel()->text(), QStringLiteral("12"));
    const bool couldUndo = controller().canUndo;

    doubleClickLabel(row().widthSlider());
    EXPECT_EQ(controller().style().lineWidth(), 12);
    EXPECT_EQ(controller().element(id).value().style.lineWidth, 12);
    controller().performUndo();
    EXPECT_DOUBLE_EQ(controller().element(id).value().style.lineWidth, 12.9);
    EXPECT_EQ(bool(controller().canUndo), couldUndo);
}

TEST_F(ToolbarSliderTest, TheFontSizeResetsToThirtyTwoForStepBadgesAndFortyOtherwise)
{
    const QUuid badge = addSelected(controller(), AnnotationTool::stepBadge);
    controller().style().setTextFontSize(70);
    doubleClickLabel(row().fontSizeSlider());
    EXPECT_EQ(controller().style().textFontSize(), 32);
    EXPECT_EQ(controller().element(badge).value().style.fontSize, 32);

    controller().clearSelection();
    controller().setTool(AnnotationTool::text);
    controller().style().setTextFontSize(70);
    doubleClickLabel(row().fontSizeSlider());
    EXPECT_EQ(controller().style().textFontSize(), 40);
}

TEST_F(ToolbarSliderTest, TheIntensitySliderTakesTheRangeSymbolAndDefaultOfTheEffect)
{
    struct Case {
        AnnotationTool tool;
        double minimum;
        double maximum;
        QString symbol;
        QString resetLabel;
    };
    const Case cases[] = {
        {AnnotationTool::mosaic, 4, 80, QStringLiteral("square.grid.3x3"), QStringLiteral("16")},
        {AnnotationTool::blur, 2, 60, QStringLiteral("drop"), QStringLiteral("12")},
        {AnnotationTool::magnifier, 1, 8, QStringLiteral("magnifyingglass"), QStringLiteral("400%")},
    };
    for (const Case& each : cases) {
        controller().setTool(each.tool);
        ToolbarSlider* intensity = row().intensitySlider();
        EXPECT_EQ(intensity->spec().minimum, each.minimum);
        EXPECT_EQ(intensity->spec().maximum, each.maximum);
        EXPECT_EQ(intensity->spec().symbol, each.symbol);
        EXPECT_EQ(intensity->spec().tooltip, QStringLiteral("annotation.intensity"));
        intensity->slideTo(each.maximum);
        doubleClickLabel(intensity);
        EXPECT_EQ(intensity->valueLabel()->text(), each.resetLabel) << int(each.tool);
    }
}

TEST_F(ToolbarSliderTest, ZoomsWrittenByTheSliderAreTenthsSoTheirPercentEndsInZero)
{
    controller().setTool(AnnotationTool::magnifier);
    row().intensitySlider()->slideTo(2.537);
    EXPECT_DOUBLE_EQ(controller().style().effectIntensity(), 2.5);
    EXPECT_EQ(row().intensitySlider()->valueLabel()->text(), QStringLiteral("250%"));
}

TEST_F(ToolbarSliderTest, TheVeilResetReachesEverySpotlightAndTheWatermarkOpacityResetsToAQuarter)
{
    const QUuid first = addSelected(controller(), AnnotationTool::spotlight);
    const QUuid second = addSelected(controller(), AnnotationTool::spotlight);
    controller().style().setSpotlightVeilOpacity(0.8);
    doubleClickLabel(row().spotlightVeilSlider());
    EXPECT_EQ(controller().style().spotlightVeilOpacity(), 0.5);
    EXPECT_EQ(row().spotlightVeilSlider()->valueLabel()->text(), QStringLiteral("50%"));
    for (const QUuid& id : {first, second})
        EXPECT_EQ(controller().element(id).value().style.fillColor,
                  std::optional(colors::black.withAlpha(0.5)));

    StyleRow watermark(controller(), context(), StyleRow::Kind::watermark);
    controller().style().setWatermarkOpacity(0.7);
    doubleClickLabel(watermark.watermarkOpacitySlider());
    EXPECT_EQ(controller().style().watermarkOpacity(), 0.25);
    EXPECT_EQ(watermark.watermarkOpacitySlider()->valueLabel()->text(), QStringLiteral("25%"));
    EXPECT_EQ(watermark.watermarkOpacitySlider()->spec().tooltip,
              QStringLiteral("annotation.watermark.opacity"));
}

TEST_F(ToolbarSliderTest, TheSliderBeingDraggedSurvivesTheChangesItCauses)
{
    addSelected(controller(), AnnotationTool::line);
    QPointer<QSlider> slider = row().widthSlider()->slider();
    slider->setSliderDown(true);
    slider->setValue(ToolbarSlider::kPositions / 2);
    slider->setValue(ToolbarSlider::kPositions / 4);
    ASSERT_FALSE(slider.isNull());
    EXPECT_TRUE(slider->isSliderDown());
    EXPECT_TRUE(slider->isVisibleTo(&row()));
    slider->setSliderDown(false);
}

} // namespace tulvo::editorview_rows_testing
