#include "pastequeueui/PasteQueueHUD.h"

#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/WidgetTestApplication.h"
#include "pastequeueui/PasteQueueHUDView.h"

#include <QRect>
#include <QWidget>

#include <gtest/gtest.h>

namespace tulvo {
namespace paste_queue_hud_test {

std::vector<QString> titles(std::size_t count)
{
    std::vector<QString> result;
    for (std::size_t i = 0; i < count; ++i)
        result.push_back(QStringLiteral("Clip %1").arg(i + 1));
    return result;
}

std::vector<std::int64_t> ids(std::size_t count)
{
    std::vector<std::int64_t> result;
    for (std::size_t i = 0; i < count; ++i)
        result.push_back(static_cast<std::int64_t>(i));
    return result;
}

} // namespace paste_queue_hud_test

using namespace paste_queue_hud_test;

class PasteQueueHUDTest : public ::testing::Test {
protected:
    void SetUp() override { testing::widgetApplication(); }

    std::unique_ptr<LocalizationManager> texts = testing::shippedLocalization();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    PasteQueueHUD hud{*texts, mainQueue, nullptr, nullptr};
};

TEST_F(PasteQueueHUDTest, HeightGrowsWithTheFirstSixRows)
{
    const std::vector<std::pair<std::size_t, int>> cases = {{0, 150}, {1, 150}, {2, 164}, {3, 190}, {4, 216},
                                                            {5, 242}, {6, 268}, {7, 268}, {40, 268}};
    for (const auto& [rows, height] : cases)
        EXPECT_EQ(PasteQueueHUD::heightForRows(rows), height) << rows;
}

TEST_F(PasteQueueHUDTest, ShowOpensAFocuslessWindowAtTheDefaultSize)
{
    hud.show({}, {}, true, {});
    QWidget* window = hud.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(300, 150));
    EXPECT_EQ(window->minimumSize(), QSize(240, 150));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_FALSE(hud.model().next().has_value());
    EXPECT_TRUE(hud.model().collecting());
}

TEST_F(PasteQueueHUDTest, AppendsGrowTheWindowUpwardsUntilSixRows)
{
    hud.show(ids(1), titles(1), false, {});
    QWidget* window = hud.window();
    ASSERT_NE(window, nullptr);
    const int bottom = window->geometry().bottom();
    const std::vector<int> heights = {164, 190, 216, 242, 268, 268, 268};
    for (std::size_t i = 0; i < heights.size(); ++i) {
        hud.append(static_cast<std::int64_t>(i + 1), QStringLiteral("More %1").arg(i));
        EXPECT_EQ(window->size(), QSize(300, heights[i])) << i;
        EXPECT_EQ(window->geometry().bottom(), bottom) << i;
    }
    EXPECT_EQ(hud.model().ids().size(), 8u);
    EXPECT_EQ(hud.model().states().size(), 8u);
}

TEST_F(PasteQueueHUDTest, ASizeTheUserGaveIsKeptByAppendsAndLaterShows)
{
    hud.show(ids(2), titles(2), false, {});
    hud.window()->resize(280, 320);
    EXPECT_EQ(hud.userSize(), QSize(280, 320));
    hud.append(7, QStringLiteral("Seven"));
    EXPECT_EQ(hud.window()->size(), QSize(280, 320));
    hud.close();
    hud.show(ids(3), titles(3), false, {});
    EXPECT_EQ(hud.window()->size(), QSize(280, 320));
}

TEST_F(PasteQueueHUDTest, ShowWhileShownReplacesTheRowsButKeepsTheWindow)
{
    hud.show(ids(3), titles(3), false, {});
    QWidget* window = hud.window();
    const QRect frame = window->geometry();
    hud.model().setQueue(
        {{PasteQueue::EntryState::pasted, PasteQueue::EntryState::ready, PasteQueue::EntryState::loading},
         1,
         true,
         true,
         true,
         true,
         true});
    hud.show(ids(5), titles(5), true, {});
    EXPECT_EQ(hud.window(), window);
    EXPECT_EQ(window->geometry(), frame);
    EXPECT_EQ(hud.model().titles().size(), 5u);
    EXPECT_EQ(hud.model().states(), std::vector<PasteQueue::EntryState>(5, PasteQueue::EntryState::loading));
    EXPECT_EQ(hud.model().next(), 0u);
    EXPECT_FALSE(hud.model().paused());
    EXPECT_TRUE(hud.model().collecting());
}

TEST_F(PasteQueueHUDTest, ReopensWhereItWasClosed)
{
    hud.show(ids(2), titles(2), false, {});
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint moved(available.x() + 40, available.y() + 30);
    hud.window()->move(moved);
    hud.close();
    EXPECT_EQ(hud.window(), nullptr);
    EXPECT_EQ(hud.lastOrigin(), moved);
    hud.show(ids(2), titles(2), false, {});
    EXPECT_EQ(hud.window()->pos(), moved);
}

TEST(PasteQueueHUDPlacement, DefaultOriginIsTwentyPointsInFromTheBottomRight)
{
    EXPECT_EQ(PasteQueueHUD::defaultOrigin(QSize(300, 150), QRect(0, 0, 1920, 1050)), QPoint(1600, 880));
    EXPECT_EQ(PasteQueueHUD::defaultOrigin(QSize(300, 164), QRect(1920, 30, 1280, 994)), QPoint(2880, 840));
}

TEST(PasteQueueHUDPlacement, ARememberedFrameIsKeptOnAConnectedScreen)
{
    const std::vector<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    struct Case {
        const char* name;
        QRect frame;
        std::optional<QPoint> placed;
    };
    const std::vector<Case> cases = {
        {"inside the first screen", QRect(100, 200, 300, 150), QPoint(100, 200)},
        {"inside the second screen", QRect(2000, 500, 300, 150), QPoint(2000, 500)},
        {"hanging over the right edge", QRect(3100, 100, 300, 150), QPoint(2900, 100)},
        {"hanging over the top", QRect(50, -60, 300, 150), QPoint(50, 0)},
        {"on a screen that is gone", QRect(5000, 3000, 300, 150), std::nullopt},
        {"left of every screen", QRect(-900, 100, 300, 150), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PasteQueueHUD::placedOnScreens(c.frame, screens), c.placed) << c.name;
}

TEST_F(PasteQueueHUDTest, AnOriginOffEveryScreenOpensAtTheDefaultPlace)
{
    hud.show(ids(2), titles(2), false, {});
    const QPoint first = hud.window()->pos();
    hud.window()->move(-5000, -5000);
    hud.close();
    hud.show(ids(2), titles(2), false, {});
    EXPECT_EQ(hud.window()->pos(), first);
}

} // namespace tulvo
