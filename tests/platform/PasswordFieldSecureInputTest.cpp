#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "platform/PasswordFieldWatching.h"
#include "platform/x11/OwnKeyEvents.h"
#include "platform/x11/X11KeyMonitor.h"

#include <gtest/gtest.h>

#include <memory>

namespace tulvo::testing {

namespace {

struct FakePasswordFields final : PasswordFieldWatching {
    bool passwordFieldFocused() const override { return focused; }
    bool focused = false;
};

} // namespace

// What the key pill and text expansion ask of the key monitor follows the focused field as the
// watcher of password fields tells it, whatever the monitor watches.
TEST(X11KeyMonitorSecureInput, FollowsThePasswordFieldWatcher)
{
    auto clock = std::make_shared<ManualClock>();
    auto queue = std::make_shared<ManualMainQueue>(clock);
    OwnKeyEvents ownEvents;
    auto fields = std::make_shared<FakePasswordFields>();
    for (const std::uint32_t reports : {X11KeyMonitor::keyDowns | X11KeyMonitor::clicks,
                                        X11KeyMonitor::keyDowns | X11KeyMonitor::modifierChanges}) {
        SCOPED_TRACE(reports);
        X11KeyMonitor monitor(queue, nullptr, clock, ownEvents, reports, fields);
        fields->focused = false;
        EXPECT_FALSE(monitor.isSecureEventInputEnabled());
        fields->focused = true;
        EXPECT_TRUE(monitor.isSecureEventInputEnabled());
        fields->focused = false;
        EXPECT_FALSE(monitor.isSecureEventInputEnabled());
    }
    // Without a watcher nothing is known of the focused field.
    EXPECT_FALSE(X11KeyMonitor(queue, nullptr, clock, ownEvents).isSecureEventInputEnabled());
}

} // namespace tulvo::testing
