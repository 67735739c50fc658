#include "panelview/TabPillMotion.h"
#include "fakes/WidgetTestApplication.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace tulvo {
namespace tab_pill_motion_test {

constexpr int kDeadlineMs = 5000;

TEST(TabPillMotions, PillsGlideToNewPlacesWhileTheDraggedOneFollowsThePointer)
{
    testing::widgetApplication();
    QWidget owner;
    TabPillMotions motions(&owner);
    motions.aim({{"a", 0}, {"b", 42}, {"c", 84}});
    EXPECT_FALSE(motions.isMoving()) << "first seen: at rest where they belong";
    EXPECT_EQ(motions.motion("b").x.value(), 42);

    // "a" is dragged to the right past "b": "a" is under the pointer at once, "b" glides left and
    // "a" lifts.
    motions.aim({{"a", 50, true}, {"b", 0}, {"c", 84}});
    EXPECT_EQ(motions.motion("a").x.value(), 50);
    EXPECT_EQ(motions.motion("b").x.value(), 42);
    EXPECT_EQ(motions.motion("a").lift.value(), 0);
    EXPECT_TRUE(motions.isMoving());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !motions.isMoving(); }, kDeadlineMs));
    EXPECT_EQ(motions.motion("b").x.value(), 0);
    EXPECT_EQ(motions.motion("a").lift.value(), 1);

    // Released into the second slot: "a" glides from where it was drawn and settles; "c" is gone
    // and a new pill starts at rest.
    motions.aim({{"b", 0}, {"a", 42}, {"d", 84, false, true, true}});
    EXPECT_EQ(motions.motion("a").x.value(), 50);
    EXPECT_EQ(motions.motion("d").drop.value(), 1);
    EXPECT_EQ(motions.motion("d").hover.value(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !motions.isMoving(); }, kDeadlineMs));
    EXPECT_EQ(motions.motion("a").x.value(), 42);
    EXPECT_EQ(motions.motion("a").lift.value(), 0);
    EXPECT_THROW(static_cast<void>(motions.motion("c")), std::out_of_range);
}

TEST(TabPillMotions, ScaleCombinesTheLiftAndTheDropTarget)
{
    TabPillMotion motion{MotionValue(0), MotionValue(0), MotionValue(0), MotionValue(0)};
    EXPECT_DOUBLE_EQ(TabPillMotions::scale(motion, 1.1, 1.12), 1.0);
    motion.lift.jumpTo(1);
    EXPECT_DOUBLE_EQ(TabPillMotions::scale(motion, 1.1, 1.12), 1.1);
    motion.lift.jumpTo(0);
    motion.drop.jumpTo(0.5);
    EXPECT_DOUBLE_EQ(TabPillMotions::scale(motion, 1.1, 1.12), 1.06);
}

} // namespace tab_pill_motion_test
} // namespace tulvo
