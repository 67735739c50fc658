// Which engine a translation gets: readiness from the engine list and the key flags, the engine objects
// made for a configuration (the cloud engine only with a key that can be read, the on-device engine
// only where the system has one), and the reason shown when there is none.

#include "translation/TranslationAvailability.h"

#include "core/ThreadPoolExecutor.h"
#include "fakes/FakeSecretStore.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/SettingsRig.h"
#include "fakes/ShippedLocalization.h"
#include "localization/Localization.h"
#include "product/BuildTarget.h"
#include "translation/OnDeviceTranslationProvider.h"
#include "translation/TranslationHistoryStore.h"
#include "translation/TranslationKeychain.h"
#include "translation/TranslationPreferences.h"
#include "translation/TranslationSettings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace tulvo::translation_availability_test {

using Kind = TranslationProviderConfiguration::Kind;

// An on-device service that the system supports; it is never asked to translate here.
class SupportedOnDevice final : public OnDeviceTranslation {
public:
    bool isSupported() const override { return true; }
    PackStatus status(const QString&, const QString&) override { return PackStatus::installed; }
    std::expected<std::vector<Response>, Failure> translate(const std::vector<Request>&,
                                                            const std::optional<QString>&, const QString&,
                                                            bool, std::stop_token) override
    {
        return std::unexpected(Failure{Failure::Kind::other, {}});
    }
};

TranslationProviderConfiguration chat(QString id, QString endpoint = u"https://chat.test/v1"_qs)
{
    return TranslationProviderConfiguration::make(id, u"  Chat  "_qs, Kind::chatCompletions, endpoint,
                                                  u"model-1"_qs, true);
}

class AvailabilityRig {
public:
    explicit AvailabilityRig(
        std::shared_ptr<OnDeviceTranslation> onDevice = std::make_shared<UnavailableOnDeviceTranslation>(),
        BuildProduct product = BuildProduct::tulvo)
        : history({historyExecutor, *clock, std::nullopt, folder.path()}),
          preferences({*settings.service, product, *localization, [] { return QStringList{u"en-US"_qs}; },
                       history, executor}),
          keychain(secrets, *settings.service, mainQueue, *localization, clock),
          availability({preferences, keychain, std::move(onDevice),
                        CloudConnection{nullptr, {}, {}, localization, clock}, product, *localization, clock})
    {
    }

    QTemporaryDir folder;
    std::shared_ptr<LocalizationManager> localization = tulvo::testing::shippedLocalization();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Takes the keychain's flag writes; the cache answers before they run.
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    std::shared_ptr<FakeSecretStore> secrets = std::make_shared<FakeSecretStore>();
    settings_testing::SettingsRig settings;
    ThreadPoolExecutor historyExecutor{1, "history"};
    TranslationHistoryStore history;
    ManualExecutor executor;
    TranslationPreferences preferences;
    TranslationKeychain keychain;
    TranslationAvailability availability;
};

TEST(TranslationAvailabilityTest, WithoutOnDeviceTranslationOnlyAKeyedCloudEngineServes)
{
    AvailabilityRig rig;
    TranslationAvailability& availability = rig.availability;
    EXPECT_FALSE(availability.onDeviceEngineSupported());
    EXPECT_FALSE(availability.isAvailable());
    EXPECT_EQ(availability.providerForNewTranslation(), std::nullopt);
    EXPECT_EQ(availability.unavailableReasonKey(), u"translate.unavailable.needsOS15orCloud"_qs);
    EXPECT_EQ(availability.engine(TranslationProviderConfiguration::onDevice(), true), nullptr);
    EXPECT_EQ(availability.provider(true), nullptr);

    rig.preferences.setProviders({TranslationProviderConfiguration::onDevice(), chat(u"chat"_qs)});
    EXPECT_FALSE(availability.isAvailable()) << "no key yet";
    ASSERT_TRUE(rig.keychain.save(u"sk-test"_qs, u"chat"_qs));
    EXPECT_TRUE(availability.isAvailable());
    EXPECT_EQ(availability.providerForNewTranslation(), chat(u"chat"_qs));
    const std::shared_ptr<TranslationProviding> engine = availability.provider(false);
    ASSERT_NE(engine, nullptr);
    EXPECT_NE(dynamic_cast<CloudTranslationProvider*>(engine.get()), nullptr);
    EXPECT_EQ(engine->displayName(), u"Chat"_qs);
}

TEST(TranslationAvailabilityTest, TheFirstReadyEngineServesWhenTheDefaultIsNotReady)
{
    AvailabilityRig rig(std::make_shared<SupportedOnDevice>());
    rig.preferences.setProviders({chat(u"chat"_qs), TranslationProviderConfiguration::onDevice()});
    EXPECT_EQ(rig.availability.defaultProvider(), chat(u"chat"_qs));
    EXPECT_EQ(rig.availability.providerForNewTranslation(), TranslationProviderConfiguration::onDevice());
    EXPECT_EQ(rig.availability.unavailableReasonKey(), u"translate.unavailable.needsKey"_qs);

    for (const bool userInitiated : {true, false}) {
        const std::shared_ptr<TranslationProviding> engine = rig.availability.provider(userInitiated);
        const auto* onDevice = dynamic_cast<OnDeviceTranslationProvider*>(engine.get());
        ASSERT_NE(onDevice, nullptr);
        EXPECT_EQ(onDevice->allowsDownloadPrompt(), userInitiated);
    }
    // Once the default has its key, it serves.
    ASSERT_TRUE(rig.keychain.save(u"sk-test"_qs, u"chat"_qs));
    EXPECT_EQ(rig.availability.providerForNewTranslation(), chat(u"chat"_qs));
}

TEST(TranslationAvailabilityTest, APairTheDeviceLacksGoesToTheNextReadyCloudEngine)
{
    AvailabilityRig rig(std::make_shared<SupportedOnDevice>());
    const auto onDevice = TranslationProviderConfiguration::onDevice();
    ASSERT_TRUE(rig.keychain.save(u"sk-test"_qs, u"ready"_qs));
    const struct {
        const char* name;
        std::vector<TranslationProviderConfiguration> list;
        std::optional<TranslationProviderConfiguration> next;
    } cases[] = {
        {"the next ready one after it", {chat(u"before"_qs), onDevice, chat(u"keyless"_qs), chat(u"ready"_qs)},
         chat(u"ready"_qs)},
        {"none after it", {chat(u"ready"_qs), onDevice}, std::nullopt},
        {"only keyless ones after it", {onDevice, chat(u"keyless"_qs)}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rig.preferences.setProviders(c.list);
        EXPECT_EQ(rig.availability.fallThrough(onDevice), c.next);
        EXPECT_EQ(rig.availability.fallThrough(chat(u"ready"_qs)), std::nullopt) << "only the on-device engine";
    }
}

TEST(TranslationAvailabilityTest, AnIncompleteEngineIsNotReadyButStillMade)
{
    AvailabilityRig rig;
    const TranslationProviderConfiguration blank = chat(u"blank"_qs, u"   "_qs);
    rig.preferences.setProviders({blank});
    ASSERT_TRUE(rig.keychain.save(u"sk-test"_qs, u"blank"_qs));
    EXPECT_FALSE(rig.availability.isReady(blank));
    EXPECT_FALSE(rig.availability.isAvailable());
    EXPECT_NE(rig.availability.engine(blank, true), nullptr);
}

TEST(TranslationAvailabilityTest, AKeyGoneFromTheSecretStoreMakesNoEngineAndClearsTheFlag)
{
    AvailabilityRig rig;
    const TranslationProviderConfiguration configuration = chat(u"chat"_qs);
    rig.preferences.setProviders({configuration});
    ASSERT_TRUE(rig.keychain.save(u"sk-test"_qs, u"chat"_qs));
    rig.mainQueue->runPending();
    rig.keychain.invalidateCache();
    rig.secrets->erase(u"chat"_qs);
    EXPECT_TRUE(rig.availability.isReady(configuration)) << "the flag answers until the key is read";

    EXPECT_EQ(rig.availability.engine(configuration, true), nullptr);
    EXPECT_EQ(rig.secrets->reads(), 1);
    EXPECT_FALSE(rig.availability.isReady(configuration));
    EXPECT_FALSE(rig.availability.isAvailable());
    rig.mainQueue->runPending();
    EXPECT_EQ(rig.settings.service->current<TranslationSettings>().keyFlags,
              (std::map<QString, bool>{{u"chat"_qs, false}}));
}

TEST(TranslationAvailabilityTest, AKeyTheKeyringFailsToGiveNamesTheKeyringsReason)
{
    AvailabilityRig rig;
    const TranslationProviderConfiguration configuration = chat(u"chat"_qs);
    rig.preferences.setProviders({configuration});
    rig.secrets->put(u"chat"_qs, u"sk-test"_qs);
    // A missing key is no keyring failure; a refused read is, and its words are kept.
    EXPECT_EQ(rig.availability.keyProblem(chat(u"other"_qs)), std::nullopt);
    rig.secrets->readFailure = u"the collection is locked"_qs;
    EXPECT_EQ(rig.availability.engine(configuration, true), nullptr);
    EXPECT_EQ(rig.availability.keyProblem(configuration), u"the collection is locked"_qs);
    EXPECT_EQ(rig.availability.keyProblem(TranslationProviderConfiguration::onDevice()), std::nullopt);

    // The next read answers: the problem is over.
    rig.secrets->readFailure.reset();
    rig.keychain.invalidateCache();
    EXPECT_NE(rig.availability.engine(configuration, true), nullptr);
    EXPECT_EQ(rig.availability.keyProblem(configuration), std::nullopt);
}

TEST(TranslationAvailabilityTest, OtherProductsNameTheOnDeviceReasonWhateverTheList)
{
    AvailabilityRig zembra(std::make_shared<SupportedOnDevice>(), BuildProduct::zembra);
    EXPECT_EQ(zembra.availability.unavailableReasonKey(), u"translate.unavailable.needsOS15"_qs);
    AvailabilityRig dravo(std::make_shared<UnavailableOnDeviceTranslation>(), BuildProduct::dravo);
    EXPECT_EQ(dravo.availability.unavailableReasonKey(), u"translate.unavailable.needsOS15"_qs);
}

TEST(TranslationAvailabilityTest, EnginesAreNamedByTheirConfiguration)
{
    AvailabilityRig rig;
    const TranslationProviderConfiguration unnamed =
        TranslationProviderConfiguration::make(u"dl"_qs, u" "_qs, Kind::documentTranslation, {}, {}, true);
    rig.preferences.setProviders({chat(u"chat"_qs), unnamed});
    EXPECT_EQ(rig.availability.displayName(u"chat"_qs), u"Chat"_qs);
    EXPECT_EQ(rig.availability.displayName(u"dl"_qs),
              rig.localization->string(titleKey(Kind::documentTranslation)));
    EXPECT_EQ(rig.availability.displayName(u"gone"_qs), u"gone"_qs);
}

} // namespace tulvo::translation_availability_test
