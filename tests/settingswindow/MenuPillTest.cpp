#include "settingswindow/MenuPill.h"
#include "fakes/WidgetTestApplication.h"

#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace tulvo {

class MenuPillTest : public ::testing::Test {
protected:
    MenuPillTest() { testing::widgetApplication(); }
    static int textWidth(const MenuPill& pill, const QString& text)
    {
        return QFontMetrics(pill.font()).horizontalAdvance(text);
    }
};

TEST_F(MenuPillTest, FitsItsTitleUpToTheLimitAndCutsItThere)
{
    const QString longTitle =
        QStringLiteral("Plain Text, Rich Text, HTML, Code, Link, Color, Email, Table, Image");
    MenuPill free(longTitle);
    MenuPill capped(longTitle, std::nullopt, 230);
    MenuPill shortCapped(QStringLiteral("Text"), std::nullopt, 230);
    const int chrome = 2 * MenuPill::kHorizontalPadding + MenuPill::kItemSpacing + MenuPill::kChevronWidth;

    EXPECT_EQ(free.sizeHint(), QSize(textWidth(free, longTitle) + chrome, MenuPill::kHeight));
    EXPECT_EQ(free.shownTitle(), longTitle);
    ASSERT_GT(textWidth(capped, longTitle), 230);
    EXPECT_EQ(capped.sizeHint(), QSize(230 + chrome, MenuPill::kHeight));
    EXPECT_TRUE(capped.shownTitle().endsWith(QChar(0x2026)));
    EXPECT_LE(textWidth(capped, capped.shownTitle()), 230);
    EXPECT_EQ(shortCapped.sizeHint().width(), textWidth(shortCapped, QStringLiteral("Text")) + chrome);

    // A fixed width holds whatever the title; a title too long for it is cut to the room left.
    MenuPill fixed(QStringLiteral("Date"), 110);
    EXPECT_EQ(fixed.sizeHint(), QSize(110, MenuPill::kHeight));
    EXPECT_EQ(fixed.shownTitle(), QStringLiteral("Date"));
    fixed.setTitle(longTitle);
    EXPECT_EQ(fixed.sizeHint(), QSize(110, MenuPill::kHeight));
    EXPECT_LE(textWidth(fixed, fixed.shownTitle()), 110 - chrome);
}

TEST_F(MenuPillTest, PressingOrTheKeyboardOpensTheMenuItCarries)
{
    QWidget window;
    auto* pill = new MenuPill(QStringLiteral("Type"), 110, std::nullopt, &window);
    QMenu menu;
    menu.addAction(QStringLiteral("Application"));
    pill->setMenu(&menu);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QTest::mouseClick(pill, Qt::LeftButton);
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Down, Qt::Key_Space}) {
        pill->setFocus();
        QTest::keyClick(pill, key);
        EXPECT_TRUE(menu.isVisible()) << key;
        menu.hide();
    }
}

TEST_F(MenuPillTest, LightsUpWhileThePointerIsOver)
{
    MenuPill pill(QStringLiteral("Type"));
    pill.show();
    EXPECT_FALSE(pill.isHovered());
    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
    QCoreApplication::sendEvent(&pill, &enter);
    EXPECT_TRUE(pill.isHovered());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&pill, &leave);
    EXPECT_FALSE(pill.isHovered());
}

} // namespace tulvo
