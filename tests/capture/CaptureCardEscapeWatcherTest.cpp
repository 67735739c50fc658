#include "capture/CaptureCardEscapeWatcher.h"

#include "fakes/FakeCaptureCardEscapeWatcher.h"
#include "fakes/FakeGlobalHotKeyGrabbing.h"
#include "platform/SyntheticEvents.h"

#include <gtest/gtest.h>

namespace tulvo::capture_card_escape_watcher_testing {

using Combination = FakeGlobalHotKeyGrabbing::Combination;
constexpr std::uint32_t kID = CaptureCardEscapeWatcher::grabID;
const Combination kEscapeAlone{KeyCodes::escape, 0};

class CaptureCardEscapeWatcherTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeGlobalHotKeyGrabbing> keys = std::make_shared<FakeGlobalHotKeyGrabbing>();
    std::unique_ptr<CaptureCardEscapeWatcher> watcher = std::make_unique<CaptureCardEscapeWatcher>(keys);
    int cancels = 0;
};

TEST_F(CaptureCardEscapeWatcherTest, WhileWatchingOnlyEscapeIsGrabbedAndEachPressCancelsOnce)
{
    watcher->start([this] { ++cancels; });
    EXPECT_TRUE(watcher->isWatching());
    EXPECT_EQ(keys->held(), (std::map<std::uint32_t, Combination>{{kID, kEscapeAlone}}));

    // Starting again keeps the first watch and its action.
    int laterCancels = 0;
    watcher->start([&laterCancels] { ++laterCancels; });
    EXPECT_EQ(keys->calls, (std::vector<QString>{QStringLiteral("grab %1").arg(kID)}));

    EXPECT_TRUE(keys->press(kID));
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(keys->press(kID));
    EXPECT_EQ(cancels, 2);
    EXPECT_EQ(laterCancels, 0);
}

TEST_F(CaptureCardEscapeWatcherTest, StoppingReleasesTheKeySoLaterPressesDoNothing)
{
    // As the card does: the cancel action ends the watch.
    watcher->start([this] {
        ++cancels;
        watcher->stop();
    });
    EXPECT_TRUE(keys->press(kID));
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(watcher->isWatching());
    EXPECT_TRUE(keys->held().empty());
    EXPECT_FALSE(keys->press(kID));
    EXPECT_EQ(cancels, 1);

    // A new swipe watches again.
    watcher->start([this] { ++cancels; });
    EXPECT_TRUE(keys->press(kID));
    EXPECT_EQ(cancels, 2);
    watcher->stop();
    watcher->stop();
    EXPECT_EQ(std::ranges::count(keys->calls, QStringLiteral("release %1").arg(kID)), 2);
}

TEST_F(CaptureCardEscapeWatcherTest, AGrabTheDesktopRefusesWatchesNothing)
{
    for (const auto answer : {HotKeyGrabResult::refused, HotKeyGrabResult::unavailable}) {
        keys->answer(kEscapeAlone, answer);
        watcher->start([this] { ++cancels; });
        EXPECT_FALSE(watcher->isWatching());
        EXPECT_FALSE(keys->press(kID));
    }
    // Once Escape is free again, the next swipe gets it.
    keys->answer(kEscapeAlone, HotKeyGrabResult::grabbed);
    watcher->start([this] { ++cancels; });
    EXPECT_TRUE(keys->press(kID));
    EXPECT_EQ(cancels, 1);
}

TEST_F(CaptureCardEscapeWatcherTest, AWatcherThatGoesLetsGoOfEscape)
{
    watcher->start([this] { ++cancels; });
    watcher.reset();
    EXPECT_TRUE(keys->held().empty());
    EXPECT_FALSE(keys->press(kID));
    EXPECT_EQ(cancels, 0);
}

// The watcher the cards use and the fake their tests use keep the same promises.
class GrabbingWatcher {
public:
    CaptureCardEscapeWatching& watcher() { return m_watcher; }
    bool press() { return m_keys->press(kID); }

private:
    std::shared_ptr<FakeGlobalHotKeyGrabbing> m_keys = std::make_shared<FakeGlobalHotKeyGrabbing>();
    CaptureCardEscapeWatcher m_watcher{m_keys};
};

class FakeWatcher {
public:
    CaptureCardEscapeWatching& watcher() { return m_watcher; }
    bool press() { return m_watcher.pressEscape(); }

private:
    FakeCaptureCardEscapeWatcher m_watcher;
};

template <typename Subject> class CaptureCardEscapeWatchingTest : public ::testing::Test {
protected:
    Subject subject;
};

using Subjects = ::testing::Types<GrabbingWatcher, FakeWatcher>;
TYPED_TEST_SUITE(CaptureCardEscapeWatchingTest, Subjects);

TYPED_TEST(CaptureCardEscapeWatchingTest, PressesReachOnlyTheFirstActionAndOnlyWhileWatching)
{
    CaptureCardEscapeWatching& watcher = this->subject.watcher();
    int first = 0;
    int second = 0;
    EXPECT_FALSE(this->subject.press());
    watcher.start([&first] { ++first; });
    watcher.start([&second] { ++second; });
    EXPECT_TRUE(watcher.isWatching());
    EXPECT_TRUE(this->subject.press());
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    watcher.stop();
    EXPECT_FALSE(watcher.isWatching());
    EXPECT_FALSE(this->subject.press());
    EXPECT_EQ(first, 1);
}

} // namespace tulvo::capture_card_escape_watcher_testing
