#include "presentationview/PointerEffectsDesktop.h"

#include "PresentationViewApplication.h"

#include "capture/SharedScreenCapture.h"
#include "fakes/FakeKeyEventMonitoring.h"
#include "fakes/KeyLocalizer.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "platform/PasswordEntryProbing.h"
#include "presentation/PresentationEffectsCoordinator.h"
#include "presentationview/PointerEffectsPlatform.h"
#include "recordingchrome/RecordingKeyDisplayTap.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace tulvo::presentationview_testing {

namespace pointer_effects_desktop_test {

// Counts what the effects open of the desktop; the probes it hands out count themselves while they
// live, so a test sees when the last one is let go.
class CountingPlatform final : public PointerEffectsPlatform {
public:
    class Probe final : public PasswordEntryProbing {
    public:
        explicit Probe(CountingPlatform& platform) : m_platform(platform) { ++m_platform.liveProbes; }
        ~Probe() override { --m_platform.liveProbes; }
        Probe(const Probe&) = delete;
        Probe& operator=(const Probe&) = delete;
        bool passwordMayBeTyped() override { return m_platform.passwordTyped; }

    private:
        CountingPlatform& m_platform;
    };

    std::unique_ptr<KeyEventMonitoring> makeClickWatcher(std::shared_ptr<MainQueue>,
                                                         std::shared_ptr<const Clock>) override
    {
        ++clickWatchersOpened;
        return std::make_unique<FakeKeyEventMonitoring>();
    }
    std::unique_ptr<KeyEventMonitoring> makeModifierMonitor(std::shared_ptr<MainQueue>,
                                                            std::shared_ptr<const Clock>) override
    {
        ++monitorsOpened;
        if (!monitorsAvailable) return nullptr;
        auto made = std::make_unique<FakeKeyEventMonitoring>();
        lastMonitor = made.get();
        return made;
    }
    std::shared_ptr<PasswordEntryProbing> makePasswordEntryProbe() override
    {
        ++probesOpened;
        if (!probesAvailable) return nullptr;
        return std::make_shared<Probe>(*this);
    }

    bool probesAvailable = true;
    bool monitorsAvailable = true;
    bool passwordTyped = false;
    int clickWatchersOpened = 0;
    int monitorsOpened = 0;
    int probesOpened = 0;
    int liveProbes = 0;
    // The watcher opened last; it lives as long as the key display it was opened for.
    FakeKeyEventMonitoring* lastMonitor = nullptr;
};

} // namespace pointer_effects_desktop_test

class PointerEffectsDesktopTest : public ::testing::Test {
protected:
    using CountingPlatform = pointer_effects_desktop_test::CountingPlatform;

    void SetUp() override
    {
        QString failure;
        if (!application(&failure)) GTEST_SKIP() << failure.toStdString();
        effects = std::make_unique<PointerEffectsDesktop>(PointerEffectsDesktop::Deps{
            .platform = platform,
            .screenCapture = screenCapture,
            .mainQueue = queue,
            .clock = clock,
            .texts = texts,
        });
    }

    // A key display as the key pill starts one, noting what it shows.
    std::optional<Subscription> showKeys()
    {
        return effects->keys().watchKeyCombos([this](const QString& text, bool) { shown.push_back(text); });
    }

    CountingPlatform platform;
    // Never opened here: the displays are opened only when an effect asks for them.
    SharedScreenCapture screenCapture{nullptr};
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1'700'000'000.0);
    std::shared_ptr<ManualMainQueue> queue = std::make_shared<ManualMainQueue>(clock);
    KeyLocalizer texts;
    std::unique_ptr<PointerEffectsDesktop> effects;
    std::vector<QString> shown;
};

TEST_F(PointerEffectsDesktopTest, TheProbeIsOpenOnlyWhileAKeyDisplayRunsAndIsSharedByThoseThatRunAtOnce)
{
    EXPECT_EQ(platform.probesOpened, 0) << "nothing is opened before a key display starts";
    EXPECT_EQ(platform.monitorsOpened, 0);
    EXPECT_EQ(platform.clickWatchersOpened, 0);

    std::optional<Subscription> first = showKeys();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(platform.probesOpened, 1);
    EXPECT_EQ(platform.liveProbes, 1);
    // What the probe answers still holds: a typed character shows while no password is typed, and
    // not while one may be.
    ASSERT_TRUE(platform.lastMonitor->typeKey(QStringLiteral("a"), 0));
    platform.passwordTyped = true;
    clock->advance(RecordingKeyDisplayTap::kMaxAnswerAgeSeconds + 1);
    ASSERT_TRUE(platform.lastMonitor->typeKey(QStringLiteral("b"), 11));
    EXPECT_EQ(shown, std::vector<QString>{QStringLiteral("A")});

    // A second display at the same time (a recording's beside presentation's) takes the same probe.
    std::optional<Subscription> second = showKeys();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(platform.probesOpened, 1);
    EXPECT_EQ(platform.liveProbes, 1);
    EXPECT_EQ(platform.monitorsOpened, 2);

    first->cancel();
    EXPECT_EQ(platform.liveProbes, 1) << "the other display still runs";
    second->cancel();
    EXPECT_EQ(platform.liveProbes, 0) << "the last display ending lets go of the probe";

    // The next key display opens a probe of its own again.
    std::optional<Subscription> again = showKeys();
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(platform.probesOpened, 2);
    EXPECT_EQ(platform.liveProbes, 1);
    again.reset();
    EXPECT_EQ(platform.liveProbes, 0);
    // The pointer was never watched for any of it.
    EXPECT_EQ(platform.clickWatchersOpened, 0);
}

TEST_F(PointerEffectsDesktopTest, WithoutAProbeOrAKeyWatcherNoKeyDisplayRunsAndNothingStaysOpen)
{
    struct Case {
        const char* name;
        bool probes;
        bool monitors;
        int monitorsOpened;
    };
    // Without a probe the keyboard is not watched at all.
    for (const Case& c : {Case{"no probe", false, true, 0}, Case{"no key watcher", true, false, 1}}) {
        SCOPED_TRACE(c.name);
        platform.probesAvailable = c.probes;
        platform.monitorsAvailable = c.monitors;
        platform.probesOpened = platform.monitorsOpened = 0;
        EXPECT_FALSE(showKeys().has_value());
        EXPECT_EQ(platform.probesOpened, 1);
        EXPECT_EQ(platform.monitorsOpened, c.monitorsOpened);
        EXPECT_EQ(platform.liveProbes, 0);
    }
}

} // namespace tulvo::presentationview_testing
