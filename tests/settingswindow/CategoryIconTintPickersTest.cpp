#include "settingswindow/CategoryIconTintPickers.h"

#include "fakes/WidgetTestApplication.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace tulvo {

namespace icon_tint_pickers_test {

struct CellCase {
    QString symbol;
    std::optional<int> cell;
};

struct SwatchCase {
    std::optional<QString> tint;
    std::optional<int> swatch;
};

} // namespace icon_tint_pickers_test

using namespace icon_tint_pickers_test;

TEST(CategoryIconTintPickers, MarksTheCellOfAnOfferedSymbolOnly)
{
    const CellCase cases[] = {
        {QStringLiteral("line.3.horizontal.decrease.circle"), 0}, // a new smart category
        {QStringLiteral("folder"), 3},                            // a new manual category
        {QStringLiteral("lock"), 35},
        {QStringLiteral("Folder"), std::nullopt},
        {QStringLiteral("heart"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const CellCase& c : cases)
        EXPECT_EQ(markedIconCell(c.symbol), c.cell) << c.symbol.toStdString();
}

TEST(CategoryIconTintPickers, MarksASwatchOnlyForTheExactPaletteText)
{
    const SwatchCase cases[] = {
        {std::nullopt, 0},
        {QStringLiteral("#7C8190"), 1},
        {QStringLiteral("#2A99FE"), 2},
        {QStringLiteral("#FF66B3"), 9},
        {QStringLiteral("#2a99fe"), std::nullopt},  // a palette colour in lower case
        {QStringLiteral("#F04A55"), std::nullopt},  // a colour from elsewhere
        {QStringLiteral(" #2A99FE"), std::nullopt}, // parses, but is not the palette's text
        {QStringLiteral("blue"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const SwatchCase& c : cases)
        EXPECT_EQ(markedTintSwatch(c.tint), c.swatch)
            << c.tint.value_or(QStringLiteral("<none>")).toStdString();
    for (int swatch = 0; swatch < CategoryTintPicker::kSwatchCount; ++swatch)
        EXPECT_EQ(markedTintSwatch(tintOfSwatch(swatch)), swatch);
}

TEST(CategoryIconTintPickers, TintColourFallsBackToTheAccent)
{
    const QColor accent(10, 20, 30);
    EXPECT_EQ(categoryTintColor(std::nullopt, accent), accent);
    EXPECT_EQ(categoryTintColor(QStringLiteral("#F04A55"), accent), QColor(0xF0, 0x4A, 0x55));
    EXPECT_EQ(categoryTintColor(QStringLiteral(" #f04a55\n"), accent), QColor(0xF0, 0x4A, 0x55));
    EXPECT_EQ(categoryTintColor(QStringLiteral("#F04A5"), accent), accent);
    EXPECT_EQ(categoryTintColor(QStringLiteral("F04A55"), accent), accent);
}

class CategoryPickerWidgets : public ::testing::Test {
protected:
    CategoryPickerWidgets() { testing::widgetApplication(); }
};

TEST_F(CategoryPickerWidgets, TwelveColumnsHoldTheSymbolsInThreeFullRows)
{
    CategoryIconPicker picker;
    EXPECT_EQ(picker.sizeHint(), QSize(12 * 32 + 11 * 6, 3 * 28 + 2 * 6));
    EXPECT_EQ(picker.cellRect(11).right(), picker.sizeHint().width() - 1 - 2);
    EXPECT_EQ(picker.cellRect(12).topLeft(), QPoint(2, 28 + 6));
    EXPECT_EQ(picker.cellRect(35).bottom(), picker.sizeHint().height() - 1);
}

TEST_F(CategoryPickerWidgets, ClicksAndArrowKeysPickASymbol)
{
    CategoryIconPicker picker;
    picker.resize(picker.sizeHint());
    picker.setSelection(QStringLiteral("not offered"));
    QSignalSpy picked(&picker, &CategoryIconPicker::picked);
    QTest::mouseClick(&picker, Qt::LeftButton, {}, picker.cellRect(3).center());
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.at(0).at(0).toString(), QStringLiteral("folder"));
    EXPECT_EQ(picker.selection(), QStringLiteral("folder"));
    // A press that ends outside its cell picks nothing.
    QTest::mousePress(&picker, Qt::LeftButton, {}, picker.cellRect(5).center());
    QTest::mouseRelease(&picker, Qt::LeftButton, {}, picker.cellRect(6).center());
    EXPECT_EQ(picked.size(), 1);
    QTest::keyClick(&picker, Qt::Key_Down);
    EXPECT_EQ(picker.selection(), QStringLiteral("tray.full")); // 3 + 12
    QTest::keyClick(&picker, Qt::Key_Right);
    EXPECT_EQ(picker.selection(), QStringLiteral("sparkles"));
    QTest::keyClick(&picker, Qt::Key_End);
    EXPECT_EQ(picker.selection(), QStringLiteral("lock"));
    QTest::keyClick(&picker, Qt::Key_Right); // the last cell stays
    EXPECT_EQ(picked.size(), 4);
}

TEST_F(CategoryPickerWidgets, SwatchesSetAndClearTheTint)
{
    CategoryTintPicker picker;
    picker.resize(picker.sizeHint());
    picker.setSelection(QStringLiteral("#F04A55"));
    std::vector<std::optional<QString>> picked;
    QObject::connect(&picker, &CategoryTintPicker::picked,
                     [&](const std::optional<QString>& tint) { picked.push_back(tint); });
    QTest::mouseClick(&picker, Qt::LeftButton, {}, picker.swatchRect(2).center());
    QTest::mouseClick(&picker, Qt::LeftButton, {}, picker.swatchRect(0).center());
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(picked[0], QStringLiteral("#2A99FE"));
    EXPECT_EQ(picked[1], std::nullopt);
    EXPECT_EQ(picker.selection(), std::nullopt);
    QTest::keyClick(&picker, Qt::Key_Right);
    EXPECT_EQ(picker.selection(), QStringLiteral("#7C8190"));
}

TEST_F(CategoryPickerWidgets, PreviewIsDrawnInTheTintOrTheAccent)
{
    PreviewPill pill;
    QPalette palette = pill.palette();
    palette.setColor(QPalette::Highlight, QColor(1, 2, 3));
    pill.setPalette(palette);
    pill.setLook(QStringLiteral("not offered"), std::nullopt);
    EXPECT_EQ(pill.pillColor(), QColor(1, 2, 3));
    pill.setLook(QStringLiteral("star"), QStringLiteral("#34C759"));
    EXPECT_EQ(pill.pillColor(), QColor(0x34, 0xC7, 0x59));
    pill.setLook(QStringLiteral("star"), QStringLiteral("green"));
    EXPECT_EQ(pill.pillColor(), QColor(1, 2, 3));
}

} // namespace tulvo
