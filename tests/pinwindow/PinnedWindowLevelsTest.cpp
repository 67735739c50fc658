#include "pinwindow/PinnedWindowLevels.h"

#include "fakes/WidgetTestApplication.h"
#include "pinsession/PinWindowHandle.h"

#include <QWindow>

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace tulvo {

namespace pin_window_levels_test {

struct LevelsRig {
    LevelsRig()
    {
        testing::widgetApplication();
        for (std::size_t i = 0; i < windows.size(); ++i) {
            windows[i] = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
            windows[i]->setObjectName(QStringLiteral("w%1").arg(i));
            windows[i]->show();
        }
    }
    QWidget* operator[](std::size_t i) const { return windows[i].get(); }

    std::array<std::unique_ptr<QWidget>, 6> windows;
    PinnedWindowLevels levels;
};

QStringList names(const std::vector<QWidget*>& windows)
{
    QStringList listed;
    for (const QWidget* window : windows)
        listed << window->objectName();
    return listed;
}

TEST(PinnedWindowLevelsTest, RaisesPinsByLevelEachFollowedByItsCompanions)
{
    LevelsRig rig;
    rig.levels.add(rig[0], pinnedStickerWindowLevel, [&] { return std::vector<QWidget*>{rig[1]}; });
    rig.levels.add(rig[2], pinnedStickerWindowLevel, [&] { return std::vector<QWidget*>{rig[3], nullptr}; });
    rig.levels.add(rig[4], pinnedStickerWindowLevel + 1);
    EXPECT_EQ(names(rig.levels.raiseOrder()), (QStringList{"w0", "w1", "w2", "w3", "w4"}));

    // Clicked: above the others of its level, still below a higher level.
    rig.levels.bringToFront(rig[0]);
    EXPECT_EQ(names(rig.levels.raiseOrder()), (QStringList{"w2", "w3", "w0", "w1", "w4"}));

    // Hidden companions and pins are left out.
    rig[3]->hide();
    rig[4]->hide();
    EXPECT_EQ(names(rig.levels.raiseOrder()), (QStringList{"w2", "w0", "w1"}));
}

TEST(PinnedWindowLevelsTest, LoweredPinsLeaveTheTopUntilRaisedAgain)
{
    LevelsRig rig;
    rig.levels.add(rig[0], pinnedStickerWindowLevel, [&] { return std::vector<QWidget*>{rig[1]}; });
    rig.levels.add(rig[2], pinnedStickerWindowLevel);

    rig.levels.setLevel(rig[0], pinnedStickerLoweredWindowLevel);
    EXPECT_EQ(names(rig.levels.raiseOrder()), (QStringList{"w2"}));
    EXPECT_EQ(names(rig.levels.loweredWindows()), (QStringList{"w0", "w1"}));
    EXPECT_FALSE(rig[0]->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(rig.levels.level(rig[0]), pinnedStickerLoweredWindowLevel);

    rig.levels.setLevel(rig[0], pinnedStickerWindowLevel);
    EXPECT_EQ(names(rig.levels.raiseOrder()), (QStringList{"w2", "w0", "w1"}));
    EXPECT_TRUE(rig[0]->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(rig.levels.loweredWindows().empty());
}

TEST(PinnedWindowLevelsTest, RemovedAndDestroyedPinsAreForgotten)
{
    LevelsRig rig;
    rig.levels.add(rig[0], pinnedStickerWindowLevel);
    rig.levels.add(rig[2], pinnedStickerWindowLevel);
    rig.levels.remove(rig[0]);
    rig.windows[2].reset();
    EXPECT_TRUE(rig.levels.raiseOrder().empty());
    EXPECT_FALSE(rig.levels.level(rig[0]));
    rig.levels.restack();
}

} // namespace pin_window_levels_test

} // namespace tulvo
