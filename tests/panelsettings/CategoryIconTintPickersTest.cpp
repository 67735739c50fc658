#include "panelsettings/CategoryIconTintPickers.h"

#include "fakes/WidgetTestApplication.h"
#include "panelsettings/RenderedLook.h"
#include "ui/PanelTheme.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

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

// The settings window's colours of a look, as its palette hands them to the pickers.
QPalette settingsPalette(bool dark)
{
    const PanelTheme theme =
        PanelTheme::forSettings(dark ? AppearanceMode::dark : AppearanceMode::light, AccentColor::blue, dark);
    QPalette palette;
    palette.setColor(QPalette::Window, dark ? QColor(22, 26, 38) : QColor(Qt::white));
    for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::Text, QPalette::WindowText})
        palette.setColor(role, theme.fgPrimary());
    palette.setColor(QPalette::PlaceholderText, theme.fgSecondary());
    palette.setColor(QPalette::Highlight, theme.accent());
    return palette;
}

void sendMouse(QWidget& widget, QEvent::Type type, const QPoint& at)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

// The pixels that differ between two pictures of the same size, as the rectangle around them.
QRect changedArea(const QImage& a, const QImage& b)
{
    QRect area;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) area |= QRect(x, y, 1, 1);
    return area;
}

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

// Each state is drawn on its own cell in both looks: hover and press tint just the cell under the
// pointer (the press more), and the focus ring marks the chosen cell, or the first while none is.
// With TULVO_RENDER_DIR set the pictures are kept there as PNGs for a look by eye.
TEST_F(CategoryPickerWidgets, StatesAreDrawnOnTheirOwnCellInBothLooks)
{
    struct PickerCase {
        QString name;
        std::function<QWidget*(QWidget*)> make;
        std::function<void(QWidget&, bool marked)> select;
        std::function<QRect(QWidget&, int)> cell;
        int chosen;
        int other;
    };
    const PickerCase cases[] = {
        {QStringLiteral("iconPicker"), [](QWidget* parent) { return new CategoryIconPicker(parent); },
         [](QWidget& w, bool marked) {
             static_cast<CategoryIconPicker&>(w).setSelection(marked ? QStringLiteral("star")
                                                                     : QStringLiteral("heart"));
         },
         [](QWidget& w, int cell) { return static_cast<CategoryIconPicker&>(w).cellRect(cell); }, 1, 17},
        {QStringLiteral("tintPicker"), [](QWidget* parent) { return new CategoryTintPicker(parent); },
         [](QWidget& w, bool marked) {
             static_cast<CategoryTintPicker&>(w).setSelection(marked ? QStringLiteral("#2A99FE")
                                                                     : QStringLiteral("#2a99fe"));
         },
         [](QWidget& w, int swatch) { return static_cast<CategoryTintPicker&>(w).swatchRect(swatch); }, 2, 5},
    };
    for (const PickerCase& c : cases) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(c.name.toStdString() + (dark ? " dark" : " light"));
            QWidget frame;
            frame.setPalette(settingsPalette(dark));
            frame.setAutoFillBackground(true);
            auto* layout = new QVBoxLayout(&frame);
            layout->setContentsMargins(10, 10, 10, 10);
            QWidget* picker = c.make(&frame);
            layout->addWidget(picker);
            frame.show();
            frame.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
            // The window gives its first control the focus; the ring is drawn on its own further down.
            frame.setFocusPolicy(Qt::StrongFocus);
            frame.setFocus();
            ASSERT_TRUE(QTest::qWaitFor([&] { return frame.hasFocus(); }));
            const auto inFrame = [&](QRect cell) { return cell.translated(picker->pos()); };
            const auto draw = [&](const QString& state) {
                return grabInLook(frame, dark, c.name + QLatin1Char('-') + state);
            };

            c.select(*picker, true);
            const QImage idle = draw(QStringLiteral("idle"));
            sendMouse(*picker, QEvent::MouseMove, c.cell(*picker, c.other).center());
            const QImage hovered = draw(QStringLiteral("hover"));
            EXPECT_TRUE(inFrame(c.cell(*picker, c.other)).contains(changedArea(idle, hovered)));
            sendMouse(*picker, QEvent::MouseButtonPress, c.cell(*picker, c.other).center());
            const QImage pressed = draw(QStringLiteral("pressed"));
            EXPECT_TRUE(inFrame(c.cell(*picker, c.other)).contains(changedArea(hovered, pressed)));
            EXPECT_FALSE(changedArea(hovered, pressed).isEmpty());
            // Leaving the picker drops hover and press: the picture is the idle one again.
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(picker, &leave);
            EXPECT_EQ(draw(QStringLiteral("left")), idle);

            // The ring reaches a little beyond its cell's frame.
            picker->setFocus();
            ASSERT_TRUE(QTest::qWaitFor([&] { return picker->hasFocus(); }));
            const QRect ringArea = changedArea(idle, draw(QStringLiteral("focus")));
            EXPECT_TRUE(inFrame(c.cell(*picker, c.chosen)).adjusted(-2, -2, 2, 2).contains(ringArea));
            EXPECT_FALSE(ringArea.isEmpty());
            c.select(*picker, false);
            const QImage unmarkedFocused = draw(QStringLiteral("focus-unmarked"));
            frame.setFocus();
            ASSERT_TRUE(QTest::qWaitFor([&] { return frame.hasFocus(); }));
            const QRect firstRing = changedArea(draw(QStringLiteral("unmarked")), unmarkedFocused);
            EXPECT_TRUE(inFrame(c.cell(*picker, 0)).adjusted(-2, -2, 2, 2).contains(firstRing));
            EXPECT_FALSE(firstRing.isEmpty());
        }
    }
}

} // namespace tulvo
