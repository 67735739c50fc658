#include "SettingsWindowFixture.h"

#include "settingswindow/SettingsKit.h"
#include "settingswindow/SettingsWindowSettings.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

namespace tulvo {

class SettingsWindowControllerTest : public SettingsWindowFixture {
protected:
    std::unique_ptr<SettingsWindowController> makeController()
    {
        return std::make_unique<SettingsWindowController>(deps());
    }
};

TEST(SettingsWindowFrameTest, AFrameCountsAsOnAScreenFrom120By120Overlap)
{
    const std::vector<QRect> screens{QRect(0, 0, 1600, 1000), QRect(1600, 0, 1280, 1024)};
    struct Case {
        QRect frame;
        bool onScreen;
    };
    const Case cases[] = {
        {QRect(100, 100, 700, 580), true},
        {QRect(1600 - 119, 500, 700, 580), true},        // mostly on the second screen
        {QRect(-700 + 119, 100, 700, 580), false},       // 119 wide on the first
        {QRect(-700 + 120, 1000 - 120, 700, 580), true}, // exactly 120 by 120
        {QRect(5000, 5000, 700, 580), false},
    };
    for (const Case& test : cases)
        EXPECT_EQ(SettingsWindowController::frameIsOnSomeScreen(test.frame, screens), test.onScreen)
            << test.frame.x() << "," << test.frame.y();
    EXPECT_EQ(SettingsWindowController::centred(QRect(0, 0, 700, 580), QRect(100, 50, 1600, 1000)),
              QRect(550, 260, 700, 580));
}

TEST_F(SettingsWindowControllerTest, OneWindowIsMadeAndReused)
{
    auto controller = makeController();
    EXPECT_EQ(controller->window(), nullptr);
    QSignalSpy visibility(controller.get(), &SettingsWindowController::visibilityChanged);
    controller->show();
    QWidget* window = controller->window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(700, 580));
    controller->navigator()->setSelection(SettingsSection::about);
    controller->root()->setSearchQuery(QStringLiteral("quit"));

    controller->hide();
    controller->open({SettingsSection::shortcuts, {}, {}, SettingsAnchor::shortcutsInPanel, {}});
    EXPECT_EQ(controller->window(), window);
    EXPECT_EQ(controller->navigator()->selection(), SettingsSection::shortcuts);
    EXPECT_TRUE(controller->root()->searchQuery().isEmpty());
    controller->show();
    ASSERT_EQ(visibility.size(), 3);
    EXPECT_EQ(visibility[0][0].toBool(), true);
    for (SettingsSection section : controller->root()->sidebarSections())
        EXPECT_TRUE(controller->offers(section)) << rawName(section).toStdString();
    EXPECT_TRUE(controller->offers(SettingsSection::privacy));
    EXPECT_FALSE(controller->offers(SettingsSection::clipboard)) << "no page for it yet";
    EXPECT_EQ(visibility[1][0].toBool(), false);
    EXPECT_EQ(visibility[2][0].toBool(), true);
}

TEST_F(SettingsWindowControllerTest, EscapeAndTheWindowManagersCloseOnlyHide)
{
    auto controller = makeController();
    controller->show();
    QSignalSpy visibility(controller.get(), &SettingsWindowController::visibilityChanged);
    QPointer<QWidget> window = controller->window();
    controller->root()->setFocus();
    QTest::keyClick(controller->root(), Qt::Key_Escape);
    EXPECT_FALSE(controller->isVisible());
    controller->show();
    window->close();
    EXPECT_FALSE(controller->isVisible());
    EXPECT_TRUE(window) << "the window stays for the next show";
    ASSERT_EQ(visibility.size(), 3);
    EXPECT_EQ(visibility[2][0].toBool(), false);
}

TEST_F(SettingsWindowControllerTest, TheFrameIsKeptAndBroughtBackOnScreen)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect available = screen->availableGeometry();
    {
        auto controller = makeController();
        controller->show();
        controller->window()->setGeometry(available.x() + 10, available.y() + 20, 760, 600);
        controller->hide();
    }
    {
        auto controller = makeController();
        controller->show();
        EXPECT_EQ(controller->window()->geometry(), QRect(available.x() + 10, available.y() + 20, 760, 600));
        // The screen it was on has gone: it comes back to the middle of a connected one.
        controller->window()->setGeometry(available.right() + 5000, 0, 760, 600);
        controller->hide();
        controller->show();
        EXPECT_TRUE(
            SettingsWindowController::frameIsOnSomeScreen(controller->window()->geometry(), {available}));
        EXPECT_EQ(controller->window()->size(), QSize(760, 600));
    }
    EXPECT_TRUE(defaults.stringForKey(QStringLiteral("tulvoSettingsWindow")).has_value());
}

// Hidden and shown again, the window is as it was left, a search under way included.
TEST_F(SettingsWindowControllerTest, TheWindowComesBackAsItWasLeft)
{
    auto controller = makeController();
    controller->show();
    controller->navigator()->setSelection(SettingsSection::shortcuts);
    controller->navigator()->setSelection(SettingsSection::about);
    const auto history = controller->navigator()->history();
    for (const QString& query : {QString(), QStringLiteral("short")}) {
        SCOPED_TRACE(query.toStdString());
        controller->root()->setSearchQuery(query);
        controller->hide();
        controller->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
        EXPECT_EQ(controller->navigator()->selection(), SettingsSection::about);
        EXPECT_EQ(controller->root()->searchQuery(), query);
        EXPECT_EQ(controller->navigator()->history(), history);
        EXPECT_EQ(controller->window()->focusWidget(),
                  query.isEmpty() ? static_cast<QWidget*>(controller->root()->sidebar())
                                  : controller->root()->searchField());
    }
}

// A moved or resized window is kept without waiting for it to be hidden: once it has kept still a
// moment, so a drag writes the settings once.
TEST_F(SettingsWindowControllerTest, AMoveOrResizeIsKeptOnceTheWindowKeepsStill)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect available = screen->availableGeometry();
    auto controller = makeController();
    controller->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
    clock->advance(SettingsWindowController::kFrameSaveDelaySeconds);
    const auto stored = [&] { return settings.current<SettingsWindowSettings>().frame.value_or(QString()); };
    const QString before = stored();

    controller->window()->setGeometry(available.x() + 30, available.y() + 40, 720, 590);
    clock->advance(SettingsWindowController::kFrameSaveDelaySeconds / 2);
    controller->window()->setGeometry(available.x() + 50, available.y() + 60, 740, 600);
    clock->advance(SettingsWindowController::kFrameSaveDelaySeconds / 2);
    EXPECT_EQ(stored(), before) << "still moving";
    clock->advance(SettingsWindowController::kFrameSaveDelaySeconds / 2);
    const QRect frame = controller->window()->geometry();
    EXPECT_EQ(
        stored(),
        QStringLiteral("%1 %2 %3 %4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height()));
    EXPECT_EQ(frame.size(), QSize(740, 600));

    // A later resize is kept too, while the window stays up.
    controller->window()->resize(780, 610);
    clock->advance(SettingsWindowController::kFrameSaveDelaySeconds);
    EXPECT_TRUE(stored().endsWith(QStringLiteral(" 780 610"))) << stored().toStdString();
    EXPECT_TRUE(controller->isVisible());
}

TEST_F(SettingsWindowControllerTest, TabIsTakenOnlyInTheActiveSettingsWindowWithNoControlFocused)
{
    auto controller = makeController();
    controller->show();
    QWidget* window = controller->window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    SettingsNavigator& navigator = *controller->navigator();

    // A control has the keyboard: Tab moves between controls.
    controller->root()->sidebar()->setFocus();
    QTest::keyClick(controller->root()->sidebar(), Qt::Key_Tab);
    EXPECT_EQ(navigator.selection(), SettingsSection::general);
    // Nothing focused: Tab steps through the sections; Ctrl+Tab does wherever the focus is.
    controller->root()->setFocus();
    QTest::keyClick(controller->root(), Qt::Key_Tab);
    EXPECT_EQ(navigator.selection(), SettingsSection::shortcuts);
    QTest::keyClick(controller->root()->searchField(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(navigator.selection(), SettingsSection::about);

    // Another window of the program keeps its Tab, also while the settings window is open.
    QWidget other;
    auto* field = new QLineEdit(&other);
    auto* next = new QLineEdit(&other);
    next->move(0, 40);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(&other, Qt::Key_Tab);
    EXPECT_EQ(navigator.selection(), SettingsSection::about);
    controller->hide();
    QTest::keyClick(&other, Qt::Key_Tab);
    EXPECT_EQ(navigator.selection(), SettingsSection::about);
}

} // namespace tulvo
