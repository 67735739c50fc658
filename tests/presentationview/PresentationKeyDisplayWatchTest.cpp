#include "presentationview/PresentationKeyDisplayWatch.h"

#include "fakes/FakeKeyEventMonitoring.h"
#include "recordingchrome/RecordingKeyDisplayTap.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tulvo {
namespace presentation_key_display_watch_test {

class NeverTyping final : public PasswordEntryProbing {
public:
    bool passwordMayBeTyped() override { return false; }
};

TEST(PresentationKeyDisplayWatch, CombosFlowWhileTheWatchLastsAndAFailedStartGivesNone)
{
    FakeKeyEventMonitoring* monitor = nullptr;
    bool startable = true;
    PresentationKeyDisplayWatch watch([&] {
        auto owned = std::make_unique<FakeKeyEventMonitoring>();
        owned->setStartable(startable);
        monitor = owned.get();
        return std::make_unique<RecordingKeyDisplayTap>(std::move(owned), std::make_shared<NeverTyping>());
    });

    std::vector<QString> shown;
    auto subscription = watch.watchKeyCombos([&](const QString& text, bool) { shown.push_back(text); });
    ASSERT_TRUE(subscription.has_value());
    ASSERT_TRUE(monitor->typeKey(QStringLiteral("a"), 0));
    EXPECT_EQ(shown, std::vector<QString>{QStringLiteral("A")});

    subscription->cancel();
    EXPECT_FALSE(monitor->isWatching()) << "ending the watch stops the keyboard watcher";

    startable = false;
    EXPECT_FALSE(watch.watchKeyCombos([](const QString&, bool) {}).has_value());
}

} // namespace presentation_key_display_watch_test
} // namespace tulvo
