// The subscribers of one event: told in order, an ended subscription is told nothing more (also
// when it ends in the middle of a round), and the list may go before its subscriptions.

#include "core/Observers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tulvo::observers_test {

TEST(Observers, SubscribersAreToldInOrderUntilTheirSubscriptionEnds)
{
    Observers<int> observers;
    std::vector<std::string> told;
    Subscription first =
        observers.subscribe([&](int value) { told.push_back("first " + std::to_string(value)); });
    Subscription second =
        observers.subscribe([&](int value) { told.push_back("second " + std::to_string(value)); });

    observers.notify(1);
    first.cancel();
    observers.notify(2);

    EXPECT_EQ(told, (std::vector<std::string>{"first 1", "second 1", "second 2"}));
    second.cancel();
    EXPECT_TRUE(observers.isEmpty());
}

TEST(Observers, ASubscriptionEndedDuringARoundIsNotToldAndOneMadeDuringItWaitsForTheNext)
{
    Observers<int> observers;
    std::vector<std::string> told;
    Subscription later;
    std::optional<Subscription> ended;
    Subscription first = observers.subscribe([&](int value) {
        told.push_back("first " + std::to_string(value));
        // Ends the one after it and adds one, within the same round.
        ended.reset();
        if (!later.isActive())
            later = observers.subscribe([&](int each) { told.push_back("later " + std::to_string(each)); });
    });
    ended = observers.subscribe([&](int value) { told.push_back("ended " + std::to_string(value)); });

    observers.notify(1);
    observers.notify(2);

    EXPECT_EQ(told, (std::vector<std::string>{"first 1", "first 2", "later 2"}));
}

TEST(Observers, ASubscriptionOutlivingItsListEndsNothing)
{
    Subscription subscription;
    bool told = false;
    {
        Observers<int> observers;
        subscription = observers.subscribe([&](int) { told = true; });
    }
    subscription.cancel();
    EXPECT_FALSE(subscription.isActive());
    EXPECT_FALSE(told);
}

} // namespace tulvo::observers_test
