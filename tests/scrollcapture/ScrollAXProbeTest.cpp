#include "scrollcapture/ScrollAXProbe.h"

#include "scrollcapture/ScrollDriver.h"

#include "fakes/FakeElementDetector.h"
#include "fakes/FakeScrollBarAccess.h"
#include "fakes/FakeWindowListing.h"
#include "fakes/ManualMainQueue.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tulvo;

namespace scroll_ax_probe_test {

std::shared_ptr<FakeScrollElement> element(bool scrollArea = false,
                                           std::shared_ptr<AccessibleScrollElement> parent = nullptr,
                                           std::shared_ptr<AccessibleScrollElement> verticalBar = nullptr)
{
    auto made = std::make_shared<FakeScrollElement>();
    made->scrollArea = scrollArea;
    made->parentElement = std::move(parent);
    made->verticalBar = std::move(verticalBar);
    return made;
}

// A chain of `levels` plain elements below `top`; its innermost element.
std::shared_ptr<FakeScrollElement> below(std::shared_ptr<AccessibleScrollElement> top, int levels)
{
    std::shared_ptr<FakeScrollElement> current;
    for (int i = 0; i < levels; ++i) {
        current = element(false, top);
        top = current;
    }
    return current;
}

constexpr std::int32_t kOwnPID = 500;
constexpr std::int32_t kTargetPID = 77;

} // namespace scroll_ax_probe_test

TEST(ScrollAXProbeWalk, FindsTheVerticalBarOfTheFirstScrollAreaWithinReach)
{
    using namespace scroll_ax_probe_test;
    const auto bar = element();
    const auto pane = element(true, element(), bar);
    EXPECT_EQ(ScrollAXProbe::scrollBarAbove(pane), bar);
    EXPECT_EQ(ScrollAXProbe::scrollBarAbove(below(pane, 3)), bar);
    // The element itself and 23 ancestors are looked at: the scroll area may be the 24th, not the 25th.
    EXPECT_EQ(ScrollAXProbe::scrollBarAbove(below(pane, ScrollAXProbe::kMaxWalk - 1)), bar);
    EXPECT_EQ(ScrollAXProbe::scrollBarAbove(below(pane, ScrollAXProbe::kMaxWalk)), nullptr);
    EXPECT_EQ(ScrollAXProbe::scrollBarAbove(nullptr), nullptr);
    // A parent that cannot be read ends the walk.
    EXPECT_EQ(ScrollAXProbe::scrollBarAbove(below(nullptr, 3)), nullptr);
}

TEST(ScrollAXProbeWalk, AScrollAreaWithoutAVerticalBarEndsTheSearch)
{
    using namespace scroll_ax_probe_test;
    const auto outer = element(true, nullptr, element());
    const auto horizontalOnly = element(true, outer, nullptr);
    EXPECT_EQ(ScrollAXProbe::scrollBarAbove(below(horizontalOnly, 2)), nullptr);
    EXPECT_EQ(horizontalOnly->parentReads, 0);
}

TEST(ScrollAXProbeValue, ReportedFractionsAreClampedAndNonNumbersGiveNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const std::pair<std::optional<double>, std::optional<double>> cases[] = {
        {0.45, 0.45},
        {0.0, 0.0},
        {1.0, 1.0},
        {1.03, 1.0},
        {-0.02, 0.0},
        {nan, std::nullopt},
        {infinity, std::nullopt},
        {-infinity, std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [reported, expected] : cases)
        EXPECT_EQ(ScrollAXProbe::clampedFraction(reported), expected) << reported.value_or(-99);
}

class ScrollAXProbeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WindowDescription window;
        window.layer = WindowLevel::normal;
        window.ownerPID = scroll_ax_probe_test::kTargetPID;
        window.bounds = QRectF(0, 0, 800, 600);
        windows.setWindows({window});
    }
    void TearDown() override { clock->close(); }

    // Finds the probe at `point` and lets every thread run; the answer and whether one came.
    std::pair<std::unique_ptr<ScrollAXProbe>, bool> find(QPoint point, const Lifetime& owner)
    {
        std::unique_ptr<ScrollAXProbe> found;
        bool answered = false;
        ScrollAXProbe::find(point, targets, &detector, access, mainQueue, owner,
                            [&](std::unique_ptr<ScrollAXProbe> probe) {
                                found = std::move(probe);
                                answered = true;
                            });
        EXPECT_FALSE(answered) << "answered on the caller's turn";
        access->runPosted();
        mainQueue->runPending();
        return {std::move(found), answered};
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    std::shared_ptr<FakeScrollBarAccess> access = std::make_shared<FakeScrollBarAccess>();
    FakeElementDetector detector{mainQueue};
    FakeWindowListing windows;
    ScrollTargetResolver targets{windows, scroll_ax_probe_test::kOwnPID};
    Lifetime lifetime;
};

TEST_F(ScrollAXProbeTest, FindsTheBarOfTheWindowUnderThePointAndReadsItOffTheMainThread)
{
    using namespace scroll_ax_probe_test;
    const auto bar = element();
    bar->reported = 1.03;
    access->setElement(kTargetPID, below(element(true, nullptr, bar), 2));

    auto [probe, answered] = find(QPoint(400, 300), lifetime);
    ASSERT_TRUE(answered);
    ASSERT_TRUE(probe);
    EXPECT_EQ(detector.enabledPIDs(), std::vector<qint64>{kTargetPID});
    EXPECT_EQ(access->asked, (std::vector<std::pair<std::int32_t, QPoint>>{{kTargetPID, QPoint(400, 300)}}));

    std::optional<std::optional<double>> value;
    probe->value(lifetime, [&](std::optional<double> read) { value = read; });
    EXPECT_EQ(bar->fractionReads, 0);
    access->runPosted();
    mainQueue->runPending();
    EXPECT_EQ(value, std::optional<std::optional<double>>(1.0));

    bar->reported = std::nullopt;
    value.reset();
    probe->value(lifetime, [&](std::optional<double> read) { value = read; });
    access->runPosted();
    mainQueue->runPending();
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, std::nullopt);
}

TEST_F(ScrollAXProbeTest, NoProbeWhereAnythingIsMissing)
{
    using namespace scroll_ax_probe_test;
    struct Case {
        const char* name;
        bool available;
        std::shared_ptr<AccessibleScrollElement> element;
        QPoint point;
        bool asksTheApplication;
    };
    const Case cases[] = {
        {"no accessibility service", false, element(true, nullptr, element()), {10, 10}, false},
        {"no window under the point", true, element(true, nullptr, element()), {900, 10}, false},
        {"no element at the point", true, nullptr, {10, 10}, true},
        {"no scroll area above it", true, below(nullptr, 5), {10, 10}, true},
        {"a scroll area with only a horizontal bar", true, element(true, nullptr, nullptr), {10, 10}, true},
    };
    for (const Case& c : cases) {
        access->available = c.available;
        access->asked.clear();
        access->setElement(kTargetPID, c.element);
        auto [probe, answered] = find(c.point, lifetime);
        EXPECT_TRUE(answered) << c.name;
        EXPECT_EQ(probe, nullptr) << c.name;
        EXPECT_EQ(!access->asked.empty(), c.asksTheApplication) << c.name;
    }
}

TEST_F(ScrollAXProbeTest, NoAnswerOnceTheOwnerHasGone)
{
    using namespace scroll_ax_probe_test;
    access->setElement(kTargetPID, element(true, nullptr, element()));
    auto owner = std::make_unique<Lifetime>();
    bool answered = false;
    ScrollAXProbe::find(QPoint(1, 1), targets, nullptr, access, mainQueue, *owner,
                        [&](std::unique_ptr<ScrollAXProbe>) { answered = true; });
    access->runPosted();
    owner.reset();
    mainQueue->runPending();
    EXPECT_FALSE(answered);
    EXPECT_EQ(access->asked.size(), 1u);
}
