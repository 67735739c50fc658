#include "history/DefaultExclusionOffer.h"

#include "fakes/FakeInstalledApplications.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/SettingsRig.h"
#include "history/ClipboardCaptureSettings.h"
#include "settings/SettingsService.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tulvo::default_exclusion_offer_testing {

class DefaultExclusionOfferTest : public ::testing::Test {
protected:
    DefaultExclusionOfferTest()
    {
        installed->install(
            QStringLiteral("/apps/org.keepassxc.KeePassXC.desktop"),
            ApplicationBundle{QStringLiteral("org.keepassxc.KeePassXC"), QStringLiteral("KeePassXC")});
    }

    std::unique_ptr<DefaultExclusionOffer> makeOffer()
    {
        return std::make_unique<DefaultExclusionOffer>(*settings.service, installed, executor, queue);
    }
    const ClipboardCaptureSettings& capture() const
    {
        return settings.service->current<ClipboardCaptureSettings>();
    }

    settings_testing::SettingsRig settings;
    std::shared_ptr<FakeInstalledApplications> installed = std::make_shared<FakeInstalledApplications>();
    ManualExecutor executor;
    std::shared_ptr<ManualMainQueue> queue =
        std::make_shared<ManualMainQueue>(std::make_shared<ManualClock>());
};

TEST_F(DefaultExclusionOfferTest, AnInstalledPasswordManagerJoinsTheListOnceWithoutRepeatingAListedOne)
{
    const BlockedAppEntry chat{QStringLiteral("org.example.Chat"), QStringLiteral("Chat")};
    const BlockedAppEntry keepass{QStringLiteral("org.keepassxc.KeePassXC"), QStringLiteral("KeePassXC")};
    settings.service->set(&ClipboardCaptureSettings::blockedApps,
                          std::vector<BlockedAppEntry>{chat, keepass});
    auto offer = makeOffer();
    offer->start();
    // Read beside the main thread, offered on it.
    EXPECT_FALSE(capture().blockedAppsSeeded);
    executor.runAll();
    queue->runPending();
    EXPECT_TRUE(capture().blockedAppsSeeded);
    EXPECT_EQ(capture().blockedApps, (std::vector<BlockedAppEntry>{chat, keepass}));

    // Once offered, a removal sticks: a later offer reads nothing.
    settings.service->set(&ClipboardCaptureSettings::blockedApps, std::vector<BlockedAppEntry>{chat});
    makeOffer()->start();
    EXPECT_EQ(executor.runAll(), 0);
    EXPECT_EQ(capture().blockedApps, (std::vector<BlockedAppEntry>{chat}));
}

TEST_F(DefaultExclusionOfferTest, AnOfferThatGoesBeforeTheAnswerChangesNothing)
{
    auto offer = makeOffer();
    offer->start();
    executor.runAll();
    offer.reset();
    queue->runPending();
    // Not marked as offered: the next launch offers them.
    EXPECT_FALSE(capture().blockedAppsSeeded);
    for (const BlockedAppEntry& entry : capture().blockedApps)
        EXPECT_NE(entry.bundleID, QStringLiteral("org.keepassxc.KeePassXC"));
}

} // namespace tulvo::default_exclusion_offer_testing
