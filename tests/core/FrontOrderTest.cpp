#include "core/FrontOrder.h"

#include <QObject>
#include <QPointer>

#include <gtest/gtest.h>

namespace tulvo::testing {

TEST(FrontOrderTest, TheLastEnteredOrBroughtForwardIsInFrontUntilItLeaves)
{
    FrontOrder<int*> order;
    int first = 1;
    int second = 2;
    EXPECT_EQ(order.front(), nullptr);
    Subscription firstUp = order.enter(&first);
    Subscription secondUp = order.enter(&second);
    EXPECT_EQ(order.front(), &second);

    order.bringToFront([&](const int& surface) { return &surface == &first; });
    EXPECT_EQ(order.front(), &first);
    // One that is not up changes nothing.
    int stranger = 3;
    order.bringToFront([&](const int& surface) { return &surface == &stranger; });
    EXPECT_EQ(order.front(), &first);

    firstUp.cancel();
    EXPECT_EQ(order.front(), &second);
    secondUp.cancel();
    EXPECT_EQ(order.front(), nullptr);
}

TEST(FrontOrderTest, ASurfaceGoneBeforeItLeftIsNeverInFrontAndLeavingOutlivesTheOrder)
{
    Subscription outliving;
    {
        FrontOrder<QPointer<QObject>> order;
        QObject behind;
        Subscription behindUp = order.enter(&behind);
        auto* gone = new QObject;
        outliving = order.enter(gone);
        ASSERT_EQ(order.front(), gone);
        delete gone;
        EXPECT_EQ(order.front(), &behind);
    }
    outliving.cancel(); // the order is gone: nothing to leave
    EXPECT_FALSE(outliving.isActive());
}

} // namespace tulvo::testing
