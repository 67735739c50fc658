// The style row and the watermark row: which controls each tool and selection shows, in which
// order, and what the option buttons, the opacity dial and the censor controls show and do.

#include "EditorViewRowsFixture.h"

#include "editorview/CensorControls.h"
#include "editorview/ColorSwatches.h"
#include "editorview/StyleRow.h"
#include "editorview/StyleToggles.h"
#include "editorview/ToolbarSlider.h"
#include "editorview/ToolbarSubRows.h"
#include "widgets/AdjustableGlyphButton.h"
#include "widgets/BarButton.h"

#include <QHBoxLayout>

namespace tulvo::editorview_rows_testing {

using editorview::StyleRow;
using editorview::StyleToggleGroup;
using widgets::AdjustableGlyphButton;
using widgets::BarButton;

class StyleRowTest : public RowsFixture {
protected:
    StyleRow& row()
    {
        if (!m_row) m_row = std::make_unique<StyleRow>(controller(), context(), StyleRow::Kind::style);
        return *m_row;
    }

    // The shown controls by name; the option groups by their shown buttons' symbols.
    QStringList shown()
    {
        const std::map<const QWidget*, QString> names{
            {static_cast<const QWidget*>(row().censorKindSwitch()), QStringLiteral("censor")},
            {static_cast<const QWidget*>(row().colorSwatches()), QStringLiteral("colours")},
            {static_cast<const QWidget*>(row().widthSlider()), QStringLiteral("width")},
            {static_cast<const QWidget*>(row().fontSizeSlider()), QStringLiteral("fontSize")},
            {static_cast<const QWidget*>(row().intensitySlider()), QStringLiteral("intensity")},
            {static_cast<const QWidget*>(row().spotlightVeilSlider()), QStringLiteral("veil")},
            {static_cast<const QWidget*>(row().opacityDial()), QStringLiteral("opacity")},
            {static_cast<const QWidget*>(row().leaderDashToggle()), QStringLiteral("leaderDash")},
        };
        QStringList list;
        for (const QWidget* item : row().shownItems()) {
            if (auto it = names.find(item); it != names.end()) {
                list.append(it->second);
                continue;
            }
            QStringList symbols;
            for (const widgets::AdjustableGlyphButton* button :
                 static_cast<const StyleToggleGroup*>(item)->buttons())
                if (button->isVisibleTo(item)) symbols.append(button->symbol());
            list.append(u'[' + symbols.join(u' ') + u']');
        }
        return list;
    }

    static widgets::AdjustableGlyphButton* button(StyleToggleGroup* group, int index)
    {
        return group->buttons().at(index);
    }

private:
    std::unique_ptr<StyleRow> m_row;
};

TEST_F(StyleRowTest, EachToolShowsItsControlsInRowOrder)
{
    struct Case {
        AnnotationTool tool;
        QStringList expected;
    };
    const auto list = [](std::initializer_list<const char*> names) {
        QStringList out;
        for (const char* name : names)
            out.append(QString::fromUtf8(name));
        return out;
    };
    const Case cases[] = {
        {AnnotationTool::arrow,
         list({"colours", "width", "[square.dashed shadow circle.inset.filled]", "opacity"})},
        {AnnotationTool::line,
         list({"colours", "width", "[square.dashed shadow circle.inset.filled]", "opacity"})},
        {AnnotationTool::rectangle,
         list({"colours", "width", "[square.dashed shadow square.fill]", "opacity"})},
        {AnnotationTool::ellipse,
         list({"colours", "width", "[square.dashed shadow circle.fill]", "opacity"})},
        {AnnotationTool::freehand, list({"colours", "width", "[square.dashed shadow]", "opacity"})},
        {AnnotationTool::highlighter, list({"colours", "width", "[square.dashed shadow]", "opacity"})},
        {AnnotationTool::text, list({"colours", "fontSize", "[a.circle shadow]", "opacity"})},
        {AnnotationTool::stepBadge, list({"colours", "fontSize", "[a.circle shadow]", "opacity"})},
        {AnnotationTool::mosaic, list({"censor", "colours", "intensity", "[square.dashed shadow]"})},
        {AnnotationTool::blur, list({"censor", "colours", "intensity", "[square.dashed shadow]"})},
        {AnnotationTool::magnifier, list({"colours", "intensity", "[square.dashed shadow]"})},
        {AnnotationTool::spotlight, list({"colours", "veil", "[square.dashed shadow]"})},
        {AnnotationTool::watermark, {}},
        {AnnotationTool::crop, {}},
        {AnnotationTool::select, {}},
    };
    for (const Case& each : cases) {
        controller().setTool(each.tool);
        EXPECT_EQ(shown(), each.expected) << int(each.tool);
    }
}

TEST_F(StyleRowTest, ASelectionShowsTheControlsOfItsKind)
{
    AnnotationStyle callout;
    callout.leaderTip = Point{20, 20};
    addSelected(controller(), AnnotationTool::stepBadge, callout);
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("colours"), QStringLiteral("fontSize"),
                                    QStringLiteral("[a.circle shadow]"), QStringLiteral("opacity"),
                                    QStringLiteral("leaderDash")}));
    addSelected(controller(), AnnotationTool::rectangle);
    EXPECT_EQ(shown(),
              (QStringList{QStringLiteral("colours"), QStringLiteral("width"),
                           QStringLiteral("[square.dashed shadow square.fill]"), QStringLiteral("opacity")}));
    controller().setTool(AnnotationTool::select);
    controller().clearSelection();
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(StyleRowTest, ControlsAreTenApartAndTheOpacityDialSixAfterItsNeighbour)
{
    controller().setTool(AnnotationTool::freehand);
    row().resize(row().sizeHint());
    row().layout()->activate();
    const std::vector<QWidget*> items = row().shownItems();
    ASSERT_EQ(items.size(), 4u);
    for (std::size_t i = 1; i < items.size(); ++i) {
        const int gap = items[i]->geometry().left() - items[i - 1]->geometry().right() - 1;
        EXPECT_EQ(gap, i + 1 == items.size() ? 6 : 10) << i;
    }
    EXPECT_EQ(row().height(), StyleRow::kHeight);
}

TEST_F(StyleRowTest, TheOptionButtonsShowRoundedSizesAndFallBackOnTheSizeInUse)
{
    AnnotationStyle soft;
    soft.shadow = true;
    soft.shadowRadius = 6.5;
    soft.fillColor = colors::blue.withAlpha(0.35);
    addSelected(controller(), AnnotationTool::rectangle, soft);
    widgets::AdjustableGlyphButton* shadow = button(row().lineStyleToggles(), 1);
    widgets::AdjustableGlyphButton* fill = button(row().lineStyleToggles(), 3);
    EXPECT_EQ(shadow->value(), std::optional(QStringLiteral("7")));
    EXPECT_TRUE(shadow->isActive());
    EXPECT_EQ(fill->value(), std::optional(QStringLiteral("35%")));
    EXPECT_EQ(fill->caption(), QStringLiteral("annotation.fill"));

    controller().clearSelection();
    controller().setTool(AnnotationTool::rectangle);
    EXPECT_EQ(shadow->value(), std::nullopt);
    EXPECT_EQ(shadow->hoverValue(), std::optional(QStringLiteral("4")));
}

TEST_F(StyleRowTest, TheOpacityDialShowsANumberOnlyBelowFullOpacity)
{
    struct Case {
        double opacity;
        bool active;
        std::optional<QString> value;
        QString hover;
    };
    const Case cases[] = {
        {1.0, false, std::nullopt, QStringLiteral("100%")},
        {0.995, true, std::nullopt, QStringLiteral("100%")},
        {0.5, true, QStringLiteral("50%"), QStringLiteral("50%")},
        {0.044, true, QStringLiteral("4%"), QStringLiteral("4%")},
    };
    widgets::AdjustableGlyphButton* dial = button(row().opacityDial(), 0);
    EXPECT_EQ(dial->symbol(), QStringLiteral("circle.lefthalf.filled"));
    EXPECT_EQ(dial->caption(), QStringLiteral("annotation.opacity"));
    for (const Case& each : cases) {
        controller().style().elementOpacity = each.opacity;
        row().opacityDial()->refresh();
        EXPECT_EQ(dial->isActive(), each.active) << each.opacity;
        EXPECT_EQ(dial->value(), each.value) << each.opacity;
        EXPECT_EQ(dial->hoverValue(), std::optional(each.hover)) << each.opacity;
    }
}

TEST_F(StyleRowTest, AnOptionClickSwitchesItAndItsResetGoesToTheGroupsReset)
{
    controller().setTool(AnnotationTool::arrow);
    widgets::AdjustableGlyphButton* dashed = button(row().lineStyleToggles(), 0);
    const bool before = controller().style().dashed();
    dashed->onToggle();
    EXPECT_EQ(controller().style().dashed(), !before);
    EXPECT_EQ(dashed->isActive(), !before);
    dashed->onReset();
    EXPECT_EQ(controller().style().dashed(), false);
}

TEST_F(StyleRowTest, TheCensorControlsNameTheKindInUseAndSwitchASelectedElement)
{
    auto* censor =
        static_cast<widgets::BarButton*>(editorview::makeCensorButton(controller(), context(), nullptr));
    std::unique_ptr<widgets::BarButton> owner(censor);
    controller().setTool(AnnotationTool::blur);
    EXPECT_EQ(censor->symbol(), QStringLiteral("drop.fill"));
    EXPECT_EQ(censor->caption(), QStringLiteral("annotation.tool.blur (M)"));
    EXPECT_TRUE(censor->isActive());
    EXPECT_TRUE(row().censorKindSwitch()->blurButton()->isActive());
    EXPECT_FALSE(row().censorKindSwitch()->mosaicButton()->isActive());

    const QUuid id = addSelected(controller(), AnnotationTool::blur);
    row().censorKindSwitch()->mosaicButton()->click();
    EXPECT_EQ(controller().tool(), AnnotationTool::mosaic);
    EXPECT_EQ(controller().selectedID(), std::optional(id));
    EXPECT_EQ(controller().element(id).value().kind, AnnotationKind::mosaic());
    EXPECT_EQ(censor->symbol(), QStringLiteral("square.grid.3x3.fill"));
    EXPECT_EQ(censor->caption(), QStringLiteral("annotation.tool.mosaic (M)"));
    controller().performUndo();
    EXPECT_EQ(controller().element(id).value().kind, AnnotationKind::blur());
}

TEST_F(StyleRowTest, TheRowFollowsTheRecentColours)
{
    controller().setTool(AnnotationTool::arrow);
    ASSERT_EQ(row().colorSwatches()->swatches().size(), 6u);
    recentColors.noteUse({0.5, 0.2, 0.7, 1});
    advance(1);
    EXPECT_EQ(row().colorSwatches()->swatches().size(), 7u);
}

TEST_F(StyleRowTest, TheWatermarkRowAlwaysShowsColoursOpacityAndItsOptions)
{
    StyleRow watermark(controller(), context(), StyleRow::Kind::watermark);
    const std::vector<QWidget*> items = watermark.shownItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], watermark.colorSwatches());
    EXPECT_EQ(items[1], watermark.watermarkOpacitySlider());
    EXPECT_EQ(items[2], watermark.watermarkStyleToggles());
    const auto& buttons = watermark.watermarkStyleToggles()->buttons();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->symbol(), QStringLiteral("a.circle"));
    EXPECT_EQ(buttons[0]->caption(), QStringLiteral("annotation.textOutline"));
    // Without a width of its own the outline shows no number at all.
    EXPECT_FALSE(buttons[0]->hoverValue);
    EXPECT_EQ(buttons[1]->symbol(), QStringLiteral("shadow"));
}

} // namespace tulvo::editorview_rows_testing
