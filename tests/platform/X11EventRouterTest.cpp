#include "platform/x11/X11EventRouter.h"

#include "platform/x11/X11Connection.h"

#include "fakes/XvfbSession.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace tulvo::x11_event_router_test {

constexpr auto kDeadline = std::chrono::seconds(20);

// What one subscriber was handed, with a wait for it; any thread.
class Received {
public:
    void add(const xcb_generic_event_t& event)
    {
        {
            std::lock_guard lock(m_mutex);
            const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            m_atoms.push_back(notify.atom);
        }
        m_changed.notify_all();
    }

    void broke()
    {
        {
            std::lock_guard lock(m_mutex);
            ++m_broken;
        }
        m_changed.notify_all();
    }

    X11EventRouter::EventHandler onEvent()
    {
        return [this](const xcb_generic_event_t& event) { add(event); };
    }
    std::function<void()> onBroken()
    {
        return [this] { broke(); };
    }

    bool waitForAtoms(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kDeadline, [&] { return m_atoms.size() >= count; });
    }

    bool waitForBreak()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kDeadline, [&] { return m_broken > 0; });
    }

    std::vector<xcb_atom_t> atoms() const
    {
        std::lock_guard lock(m_mutex);
        return m_atoms;
    }

    int breaks() const
    {
        std::lock_guard lock(m_mutex);
        return m_broken;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<xcb_atom_t> m_atoms;
    int m_broken = 0;
};

class X11EventRouterTest : public ::testing::Test {
protected:
    static void TearDownTestSuite() { x11.end(); }

    void SetUp() override
    {
        const auto session = x11.acquire();
        ASSERT_TRUE(session) << session.error().toStdString();
        auto opened = X11Connection::open();
        ASSERT_TRUE(opened) << opened.error().description().toStdString();
        display = std::move(*opened);
        first = makeWindow();
        second = makeWindow();
        one = display->atom(QStringLiteral("TULVO_ROUTER_ONE"));
        two = display->atom(QStringLiteral("TULVO_ROUTER_TWO"));
        ASSERT_NE(one, XCB_ATOM_NONE);
        ASSERT_NE(two, XCB_ATOM_NONE);
    }

    // A window of the connection that selects no events yet.
    xcb_window_t makeWindow() const
    {
        const xcb_window_t window = xcb_generate_id(display->get());
        xcb_create_window(display->get(), XCB_COPY_FROM_PARENT, window, display->root(), -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_flush(display->get());
        return window;
    }

    // Changes `atom` on `window`, which the server reports with a property notice.
    void touch(xcb_window_t window, xcb_atom_t atom) const
    {
        xcb_change_property(display->get(), XCB_PROP_MODE_APPEND, window, atom, XCB_ATOM_INTEGER, 32, 0,
                            nullptr);
        xcb_flush(display->get());
    }

    std::uint32_t selectedMask(xcb_window_t window) const
    {
        auto* reply = xcb_get_window_attributes_reply(
            display->get(), xcb_get_window_attributes(display->get(), window), nullptr);
        const std::uint32_t mask = reply ? reply->your_event_mask : 0xffffffff;
        std::free(reply);
        return mask;
    }

    X11EventRouter& events() const { return display->events(); }

    static inline SuiteXvfbSession x11;
    std::shared_ptr<X11Connection> display;
    xcb_window_t first = XCB_WINDOW_NONE;
    xcb_window_t second = XCB_WINDOW_NONE;
    xcb_atom_t one = XCB_ATOM_NONE;
    xcb_atom_t two = XCB_ATOM_NONE;
};

TEST_F(X11EventRouterTest, EverySubscriberGetsTheEventsOfItsWindowAndTypeOnly)
{
    auto selectedFirst = events().selectEvents(first, XCB_EVENT_MASK_PROPERTY_CHANGE);
    auto selectedSecond = events().selectEvents(second, XCB_EVENT_MASK_PROPERTY_CHANGE);
    ASSERT_TRUE(selectedFirst && selectedSecond);

    Received a, b, other, anyWindow, keys, predicate;
    const auto subA = events().subscribe(XCB_PROPERTY_NOTIFY, first, a.onEvent(), a.onBroken());
    const auto subB = events().subscribe(XCB_PROPERTY_NOTIFY, first, b.onEvent(), b.onBroken());
    const auto subOther = events().subscribe(XCB_PROPERTY_NOTIFY, second, other.onEvent(), other.onBroken());
    const auto subAny = events().subscribe(XCB_PROPERTY_NOTIFY, X11EventRouter::kAnyWindow,
                                           anyWindow.onEvent(), anyWindow.onBroken());
    const auto subKeys = events().subscribe(XCB_KEY_PRESS, first, keys.onEvent(), keys.onBroken());
    const auto subPredicate = events().subscribe(
        [this](const xcb_generic_event_t& event) {
            return (event.response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                   reinterpret_cast<const xcb_property_notify_event_t&>(event).atom == two;
        },
        predicate.onEvent(), predicate.onBroken());

    touch(first, one);
    touch(first, two);
    touch(second, one);

    ASSERT_TRUE(a.waitForAtoms(2));
    ASSERT_TRUE(b.waitForAtoms(2));
    ASSERT_TRUE(other.waitForAtoms(1));
    ASSERT_TRUE(anyWindow.waitForAtoms(3));
    ASSERT_TRUE(predicate.waitForAtoms(1));
    // In the server's order, nothing of the other window; the last event was seen by everyone who
    // takes it, so anything misrouted would have arrived by now.
    EXPECT_EQ(a.atoms(), (std::vector<xcb_atom_t>{one, two}));
    EXPECT_EQ(b.atoms(), (std::vector<xcb_atom_t>{one, two}));
    EXPECT_EQ(other.atoms(), (std::vector<xcb_atom_t>{one}));
    EXPECT_EQ(anyWindow.atoms(), (std::vector<xcb_atom_t>{one, two, one}));
    EXPECT_EQ(predicate.atoms(), (std::vector<xcb_atom_t>{two}));
    EXPECT_TRUE(keys.atoms().empty());
    EXPECT_EQ(a.breaks() + b.breaks() + other.breaks(), 0);
}

TEST_F(X11EventRouterTest, AnEndedSubscriptionGetsNothingMore)
{
    auto selected = events().selectEvents(first, XCB_EVENT_MASK_PROPERTY_CHANGE);
    ASSERT_TRUE(selected);
    Received ended, sentinel;
    auto endedSubscription =
        events().subscribe(XCB_PROPERTY_NOTIFY, first, ended.onEvent(), ended.onBroken());
    const auto sentinelSubscription =
        events().subscribe(XCB_PROPERTY_NOTIFY, first, sentinel.onEvent(), sentinel.onBroken());

    touch(first, one);
    ASSERT_TRUE(ended.waitForAtoms(1));
    ASSERT_TRUE(sentinel.waitForAtoms(1));

    endedSubscription = Subscription();
    touch(first, two);
    // The sentinel, subscribed later, is handed each event after the ended one would have been.
    ASSERT_TRUE(sentinel.waitForAtoms(2));
    EXPECT_EQ(ended.atoms(), (std::vector<xcb_atom_t>{one}));
}

TEST_F(X11EventRouterTest, EndingASubscriptionWaitsForItsDeliveryUnderWay)
{
    auto selected = events().selectEvents(first, XCB_EVENT_MASK_PROPERTY_CHANGE);
    ASSERT_TRUE(selected);
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
    std::atomic<bool> finished = false;
    auto subscription = events().subscribe(XCB_PROPERTY_NOTIFY, first, [&](const xcb_generic_event_t&) {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
        finished = true;
    });
    touch(first, one);
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, kDeadline, [&] { return entered; }));
    }

    // Ended from another thread while the handler is held: it returns only once the handler has.
    bool finishedWhenEnded = false;
    std::thread ender([&] {
        subscription.cancel();
        finishedWhenEnded = finished;
    });
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    ender.join();
    EXPECT_TRUE(finishedWhenEnded);
}

TEST_F(X11EventRouterTest, ASubscriberMayEndItselfFromItsOwnHandler)
{
    auto selected = events().selectEvents(first, XCB_EVENT_MASK_PROPERTY_CHANGE);
    ASSERT_TRUE(selected);
    int calls = 0;
    Subscription self;
    Received sentinel;
    std::mutex mutex;
    {
        std::lock_guard lock(mutex);
        self = events().subscribe(XCB_PROPERTY_NOTIFY, first, [&](const xcb_generic_event_t&) {
            std::lock_guard handlerLock(mutex);
            ++calls;
            self.cancel();
        });
    }
    const auto sentinelSubscription =
        events().subscribe(XCB_PROPERTY_NOTIFY, first, sentinel.onEvent(), sentinel.onBroken());

    touch(first, one);
    touch(first, two);
    ASSERT_TRUE(sentinel.waitForAtoms(2));
    std::lock_guard lock(mutex);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(self.isActive());
}

TEST_F(X11EventRouterTest, EventSelectionsOfOneWindowAddUpAndEndSeparately)
{
    auto properties = events().selectEvents(first, XCB_EVENT_MASK_PROPERTY_CHANGE);
    auto structure = events().selectEvents(first, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    auto propertiesAgain = events().selectEvents(first, XCB_EVENT_MASK_PROPERTY_CHANGE);
    ASSERT_TRUE(properties && structure && propertiesAgain);
    EXPECT_EQ(selectedMask(first),
              std::uint32_t(XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY));

    // One of two property selections ends: the other still holds it.
    properties.reset();
    EXPECT_EQ(selectedMask(first),
              std::uint32_t(XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY));
    structure.reset();
    EXPECT_EQ(selectedMask(first), std::uint32_t(XCB_EVENT_MASK_PROPERTY_CHANGE));
    propertiesAgain.reset();
    EXPECT_EQ(selectedMask(first), 0u);
    // Another window is not touched.
    EXPECT_EQ(selectedMask(second), 0u);

    // A window that does not exist cannot be selected on.
    EXPECT_FALSE(events().selectEvents(0x3fffffff, XCB_EVENT_MASK_PROPERTY_CHANGE));
}

TEST_F(X11EventRouterTest, TimestampsComeThroughTheEventThreadWhileOthersSubscribe)
{
    auto selected = events().selectEvents(first, XCB_EVENT_MASK_PROPERTY_CHANGE);
    ASSERT_TRUE(selected);
    Received everything;
    const auto all = events().subscribe(XCB_PROPERTY_NOTIFY, X11EventRouter::kAnyWindow, everything.onEvent(),
                                        everything.onBroken());

    const std::uint32_t before = display->serverTime();
    EXPECT_NE(before, XCB_CURRENT_TIME);
    touch(first, one);
    EXPECT_GE(display->serverTime(), before);
    // Both timestamp notices and the window's notice reached the subscriber of every window too.
    ASSERT_TRUE(everything.waitForAtoms(3));
    EXPECT_EQ(everything.atoms()[1], one);
}

// A server of its own, which the case takes away.
TEST(X11EventRouterServerGone, EverySubscriberIsToldOnceAndTheConnectionStillCloses)
{
    auto started = XvfbSession::start();
    ASSERT_TRUE(started) << started.error().toStdString();
    std::unique_ptr<XvfbSession> session = std::move(*started);
    auto opened = X11Connection::open(session->display());
    ASSERT_TRUE(opened) << opened.error().description().toStdString();
    std::shared_ptr<X11Connection> display = std::move(*opened);

    Received first, second;
    const auto firstSubscription = display->events().subscribe(
        XCB_PROPERTY_NOTIFY, X11EventRouter::kAnyWindow, first.onEvent(), first.onBroken());
    const auto secondSubscription = display->events().subscribe(
        [](const xcb_generic_event_t&) { return true; }, second.onEvent(), second.onBroken());

    session.reset();
    ASSERT_TRUE(first.waitForBreak());
    ASSERT_TRUE(second.waitForBreak());
    EXPECT_TRUE(display->events().isBroken());

    // A latecomer is told at once; the others are not told again.
    Received late;
    const auto lateSubscription = display->events().subscribe(XCB_PROPERTY_NOTIFY, X11EventRouter::kAnyWindow,
                                                              late.onEvent(), late.onBroken());
    EXPECT_EQ(late.breaks(), 1);
    EXPECT_FALSE(display->events().selectEvents(display->root(), XCB_EVENT_MASK_PROPERTY_CHANGE));
    EXPECT_EQ(display->serverTime(), XCB_CURRENT_TIME);

    // Closing joins the ended thread; the handles outlive the connection harmlessly.
    display.reset();
    EXPECT_EQ(first.breaks(), 1);
    EXPECT_EQ(second.breaks(), 1);
}

TEST(X11EventRouterStop, ClosingALiveConnectionEndsItsThreadWithoutABreak)
{
    auto started = XvfbSession::start();
    ASSERT_TRUE(started) << started.error().toStdString();
    auto opened = X11Connection::open((*started)->display());
    ASSERT_TRUE(opened) << opened.error().description().toStdString();
    std::shared_ptr<X11Connection> display = std::move(*opened);
    Received subscriber;
    auto subscription = display->events().subscribe(XCB_PROPERTY_NOTIFY, X11EventRouter::kAnyWindow,
                                                    subscriber.onEvent(), subscriber.onBroken());
    auto selected = display->events().selectEvents(display->root(), XCB_EVENT_MASK_PROPERTY_CHANGE);
    ASSERT_TRUE(selected);

    display.reset();
    // Stopping is not a break; the handles end after the connection without touching it.
    EXPECT_EQ(subscriber.breaks(), 0);
    subscription.cancel();
    selected.reset();
}

} // namespace tulvo::x11_event_router_test
