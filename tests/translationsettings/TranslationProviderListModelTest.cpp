// The engine list model of the translation page: committing drafts in place, adding from templates,
// what a draft needs to be saved, removing and moving engines, connection tests and their verdicts,
// the language and history options, and keys written off the GUI thread in the order asked.

#include "translationsettings/TranslationProviderListModel.h"

#include "settings/UserDefaults.h"
#include "translationsettings/TranslationSettingsRig.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace tulvo::translation_provider_list_model_test {

using namespace translation_settings_testing;
using Verdict = TranslationProviderListModel::Verdict;
using ConnectionTest = TranslationConnectionTest;

class TranslationProviderListModelTest : public ::testing::Test {
protected:
    TranslationProviderListModel& make()
    {
        model = std::make_unique<TranslationProviderListModel>(services.listDeps(*localization));
        return *model;
    }
    std::optional<UserDefaults::Value> stored(const char* key) const
    {
        return settings.reread().persistentObjectForKey(QString::fromLatin1(key));
    }
    QString text(const char* key) const { return localization->string(QString::fromLatin1(key)); }

    std::unique_ptr<LocalizationManager> localization = tulvo::testing::shippedLocalization();
    settings_testing::SettingsRig settings;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    TranslationServicesRig services{*settings.service, *localization, clock, mainQueue};
    std::unique_ptr<TranslationProviderListModel> model;
};

TEST_F(TranslationProviderListModelTest, CommittingAnEditedEngineKeepsTheUsersOrderAndDefault)
{
    services.preferences.setProviders({chat(u"a"_qs), TranslationProviderConfiguration::onDevice(), deepL()});
    auto& list = make();
    ASSERT_EQ(list.selectedID(), u"a"_qs);
    list.edit(list.providers()[0]);
    ASSERT_TRUE(list.editing());
    EXPECT_FALSE(list.editing()->isNew);
    EXPECT_TRUE(list.editing()->apiKey.isEmpty());

    TranslationProviderDraft draft = *list.editing();
    draft.configuration.name = u"Renamed"_qs;
    draft.apiKey = u"  sk-typed \n"_qs;
    list.commit(draft);

    EXPECT_EQ(ids(list.providers()), (QStringList{u"a"_qs, u"apple"_qs, u"deepl"_qs}))
        << "the on-device engine does not jump to the front";
    EXPECT_EQ(list.selectedID(), u"a"_qs);
    EXPECT_EQ(list.providers()[0].name, u"Renamed"_qs);
    EXPECT_EQ(ids(services.preferences.providers()), ids(list.providers()));
    EXPECT_FALSE(list.editing());
    EXPECT_EQ(services.cacheClears, 1);

    EXPECT_FALSE(services.secrets->item(u"a"_qs)) << "the key is written off the GUI thread";
    services.settle();
    EXPECT_EQ(services.secrets->item(u"a"_qs), u"sk-typed"_qs);
    EXPECT_TRUE(list.hasStoredKey(list.providers()[0]));

    // A new engine goes last; an empty key field leaves a stored key alone.
    list.add(TranslationProviderTemplate::claude);
    TranslationProviderDraft added = *list.editing();
    EXPECT_TRUE(added.isNew);
    added.apiKey = u"sk-claude"_qs;
    list.commit(added);
    EXPECT_EQ(ids(list.providers()), (QStringList{u"a"_qs, u"apple"_qs, u"deepl"_qs, u"claude"_qs}));
    list.edit(list.providers()[0]);
    list.commit(*list.editing());
    services.settle();
    EXPECT_EQ(services.secrets->item(u"a"_qs), u"sk-typed"_qs);
}

TEST_F(TranslationProviderListModelTest, AddingNamesFreshIDsAndCancellingStoresNothing)
{
    auto& list = make();
    list.add(TranslationProviderTemplate::customChatCompletions);
    ASSERT_TRUE(list.editing());
    EXPECT_EQ(list.editing()->configuration.id, u"customOpenAICompatible"_qs);
    EXPECT_EQ(list.editing()->configuration.name, text("translate.provider.custom"));
    list.setEditing(std::nullopt);
    EXPECT_EQ(ids(list.providers()), QStringList{u"apple"_qs});
    EXPECT_FALSE(stored("translation.providers"));

    for (const QString& expected : {u"openAI"_qs, u"openAI-2"_qs, u"openAI-3"_qs}) {
        list.add(TranslationProviderTemplate::openAI);
        ASSERT_TRUE(list.editing());
        EXPECT_EQ(list.editing()->configuration.id, expected);
        TranslationProviderDraft draft = *list.editing();
        draft.apiKey = u"sk"_qs;
        list.commit(draft);
    }
}

TEST(TranslationProviderDraftTest, SavableOnlyWhenCompleteSafeAndKeyed)
{
    struct Case {
        const char* name;
        TranslationProviderConfiguration configuration;
        QString key;
        bool hasStoredKey;
        bool savable;
    };
    const std::vector<Case> cases{
        {"chat with a typed key", chat(u"c"_qs), u"sk"_qs, false, true},
        {"chat with a stored key", chat(u"c"_qs), {}, true, true},
        {"blank key, none stored", chat(u"c"_qs), u" \n"_qs, false, false},
        {"blank model", chat(u"c"_qs, u"https://chat.test"_qs, u"  "_qs), u"sk"_qs, false, false},
        {"blank endpoint", chat(u"c"_qs, {}, u"m"_qs), u"sk"_qs, false, false},
        {"key in clear text to another machine", chat(u"c"_qs, u"http://chat.test/v1"_qs), u"sk"_qs, false,
         false},
        {"plain http to this machine", chat(u"c"_qs, u"http://localhost:8080/v1"_qs), u"sk"_qs, false, true},
        {"user information before the host", chat(u"c"_qs, u"https://a.test@b.test/v1"_qs), u"sk"_qs, false,
         false},
        {"document translation needs no endpoint", deepL(), u"sk"_qs, false, true},
    };
    for (const Case& each : cases) {
        const TranslationProviderDraft draft{each.configuration, each.key, each.hasStoredKey, false};
        EXPECT_EQ(draft.isSavable(), each.savable) << each.name;
    }
}

TEST_F(TranslationProviderListModelTest, RemovingAndMovingEngines)
{
    services.preferences.setProviders({chat(u"a"_qs), TranslationProviderConfiguration::onDevice(), deepL()});
    services.secrets->put(u"a"_qs, u"sk-a"_qs);
    auto& list = make();

    int announcements = 0;
    const Subscription counting = services.preferences.subscribe([&] { ++announcements; });
    list.move(1, 1);
    EXPECT_EQ(announcements, 0) << "a drag released where it started stores nothing";

    list.remove(TranslationProviderConfiguration::onDevice());
    EXPECT_EQ(ids(list.providers()), (QStringList{u"a"_qs, u"apple"_qs, u"deepl"_qs}));
    EXPECT_EQ(announcements, 0);

    list.remove(list.providers()[0]);
    EXPECT_EQ(ids(list.providers()), (QStringList{u"apple"_qs, u"deepl"_qs}));
    EXPECT_EQ(list.selectedID(), u"apple"_qs) << "the next engine becomes the default";
    services.settle();
    EXPECT_FALSE(services.secrets->item(u"a"_qs));

    list.move(1, 0);
    EXPECT_EQ(ids(services.preferences.providers()), (QStringList{u"deepl"_qs, u"apple"_qs}));
    EXPECT_EQ(list.selectedID(), u"deepl"_qs);
}

TEST_F(TranslationProviderListModelTest, OnlyTheLatestTestLeavesAVerdict)
{
    services.preferences.setProviders({chat(u"a"_qs), deepL(u"b"_qs)});
    // The on-device engine joins at the front: a is at 1, b at 2.
    auto& list = make();
    list.test(list.providers()[1]);
    list.test(list.providers()[2]);
    EXPECT_EQ(list.testingID(), u"b"_qs);
    ASSERT_EQ(services.tests.size(), 2u);

    services.tests[1].done(
        ConnectionTest::Success{u"Hello"_qs, u"こんにちは"_qs, u"English → Japanese"_qs, u"B"_qs, 1.25});
    services.tests[0].done(ConnectionTest::Failure{u"late"_qs});
    EXPECT_FALSE(list.verdicts().contains(u"a"_qs)) << "the overtaken test is dropped";
    EXPECT_FALSE(list.testingID());
    EXPECT_EQ(list.verdictText(list.providers()[2]),
              u"English → Japanese · "_qs + localization->text(u"translate.test.seconds"_qs, 1.25) +
                  u" · こんにちは"_qs);

    list.test(list.providers()[1]);
    EXPECT_FALSE(list.verdictText(list.providers()[1]));
    services.tests[2].done(ConnectionTest::PackMissing{u"en"_qs, u"ja"_qs, u"Get the pack"_qs});
    EXPECT_EQ(list.verdicts().at(u"a"_qs),
              (Verdict{Verdict::Kind::packMissing, u"Get the pack"_qs, u"en"_qs, u"ja"_qs}));

    // An answer after the model is gone reaches nothing.
    services.tests.clear();
    list.test(list.providers()[1]);
    model.reset();
    services.tests[0].done(ConnectionTest::Failure{u"after"_qs});
}

TEST_F(TranslationProviderListModelTest, LanguageAndHistoryOptionsAreStoredOnlyWhenChanged)
{
    auto& list = make();
    list.setSecondaryLanguage(u"ask"_qs == list.secondaryLanguage() ? u"de"_qs : u"ask"_qs);
    list.setSecondaryLanguage(u"ask"_qs);
    EXPECT_EQ(stored("translation.secondaryLanguage"), UserDefaults::Value(u"ask"_qs));
    EXPECT_FALSE(services.preferences.secondaryLanguage());
    EXPECT_EQ(list.secondaryLanguage(), u"ask"_qs);

    int announcements = 0;
    const Subscription counting = services.preferences.subscribe([&] { ++announcements; });
    list.setHistoryDays(list.historyDays());
    EXPECT_EQ(announcements, 0);
    list.setHistoryDays(7);
    EXPECT_EQ(services.preferences.historyDays(), 7);
    list.setHistoryEnabled(false);
    EXPECT_FALSE(services.preferences.historyEnabled());
    EXPECT_EQ(announcements, 2);

    // A change made elsewhere (a card's new target) reaches the page.
    services.preferences.setTargetLanguage(u"ja"_qs);
    EXPECT_EQ(list.targetLanguage(), u"ja"_qs);
}

TEST_F(TranslationProviderListModelTest, AKeyTheSecretServiceRefusesIsReportedAndTheEngineStaysStored)
{
    auto& list = make();
    QSignalSpy failures(&list, &TranslationProviderListModel::keyStoreFailed);
    services.secrets->writeFailure = u"locked"_qs;
    list.add(TranslationProviderTemplate::deepL);
    TranslationProviderDraft draft = *list.editing();
    draft.apiKey = u"sk"_qs;
    list.commit(draft);
    EXPECT_EQ(ids(list.providers()), (QStringList{u"apple"_qs, u"deepL"_qs}));
    EXPECT_EQ(failures.count(), 0) << "the answer comes back on the main queue";
    services.settle();
    ASSERT_EQ(failures.count(), 1);
    // The message says why, in the secret service's words.
    EXPECT_EQ(failures.front().front().toString(),
              localization->text(u"translate.apiKey.saveFailed"_qs, u"locked"_qs));
    EXPECT_TRUE(failures.front().front().toString().contains(u"locked"_qs));
    // Answered in time: the patience is over, nothing more is said.
    clock->advance(TranslationKeychain::kPatienceSeconds + 1);
    EXPECT_EQ(failures.count(), 1);
}

TEST_F(TranslationProviderListModelTest, AKeyWriteTheKeyringHoldsIsToldAfterItsPatienceAndServesAtOnce)
{
    auto& list = make();
    QSignalSpy failures(&list, &TranslationProviderListModel::keyStoreFailed);
    QSignalSpy stored(&list, &TranslationProviderListModel::keyStored);
    list.add(TranslationProviderTemplate::deepL);
    TranslationProviderDraft draft = *list.editing();
    draft.apiKey = u" sk-typed "_qs;
    list.commit(draft);
    const QString account = draft.configuration.keychainAccount;

    // The keyring holds the write (its prompt is not answered): the executor leaves it queued.
    EXPECT_EQ(services.keychain.apiKey(account), u"sk-typed"_qs) << "the engine's test does not wait on it";
    EXPECT_EQ(services.secrets->reads(), 0);
    clock->advance(TranslationKeychain::kPatienceSeconds - 0.1);
    EXPECT_EQ(failures.count(), 0);
    clock->advance(0.2);
    ASSERT_EQ(failures.count(), 1) << "the user is told where the key waits";
    EXPECT_EQ(failures.front().front().toString(), TranslationKeychain::silentMessage(*localization));
    EXPECT_TRUE(failures.front().front().toString().contains(u"30"_qs));
    EXPECT_EQ(stored.count(), 0);

    // The prompt is answered at last: the key is kept and the problem is over.
    services.settle();
    EXPECT_EQ(services.secrets->item(account), u"sk-typed"_qs);
    EXPECT_EQ(stored.count(), 1);
    EXPECT_EQ(failures.count(), 1);
}

// A secret service whose first call waits until the test lets it go, so the next call could
// overtake it if the keys were not written in order.
class HeldSecretStore final : public SecretStore {
public:
    std::expected<std::optional<QString>, QString> read(const QString& account) override
    {
        holdFirst();
        return items.read(account);
    }
    std::expected<void, QString> write(const QString& account, const QString& secret) override
    {
        holdFirst();
        return items.write(account, secret);
    }
    std::expected<void, QString> remove(const QString& account) override
    {
        holdFirst();
        return items.remove(account);
    }

    // Returns once the first call has begun.
    void waitUntilHeld()
    {
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [this] { return m_held; });
    }
    void release()
    {
        std::lock_guard lock(m_lock);
        m_released = true;
        m_changed.notify_all();
    }

    FakeSecretStore items;

private:
    void holdFirst()
    {
        std::unique_lock lock(m_lock);
        if (m_held) return;
        m_held = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_released; });
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_released = false;
};

TEST_F(TranslationProviderListModelTest, AKeyRemovedAndStoredAgainForTheSameAccountEndsStored)
{
    // Real threads, as in the application: with the removal held, a write that did not wait for it
    // would land first and be deleted by it.
    auto held = std::make_shared<HeldSecretStore>();
    held->items.put(u"deepL"_qs, u"sk-old"_qs);
    TranslationKeychain keychain(held, *settings.service, mainQueue, *localization, clock,
                                 services.folder.path());
    ThreadPoolExecutor threads(4, "keys");
    SerialQueue keyWrites(threads, "translation.keys");
    services.preferences.setProviders({TranslationProviderConfiguration::onDevice(), deepL(u"deepL"_qs)});
    TranslationProviderListModel::Deps deps = services.listDeps(*localization);
    TranslationProviderListModel list({deps.preferences, keychain, keyWrites, mainQueue, deps.texts,
                                       deps.test, deps.clearTranslationCache, deps.onDeviceSupported});
    QSignalSpy failures(&list, &TranslationProviderListModel::keyStoreFailed);

    list.remove(list.providers()[1]);
    held->waitUntilHeld();
    list.add(TranslationProviderTemplate::deepL);
    TranslationProviderDraft again = *list.editing();
    ASSERT_EQ(again.configuration.keychainAccount, u"deepL"_qs) << "the re-added engine takes the freed id";
    again.apiKey = u"sk-new"_qs;
    list.commit(again);
    held->release();

    keyWrites.sync([] {});
    mainQueue->runPending();
    EXPECT_EQ(held->items.item(u"deepL"_qs), u"sk-new"_qs);
    EXPECT_EQ(held->items.removes(), 1);
    EXPECT_EQ(held->items.writes(), 1);
    EXPECT_TRUE(keychain.hasKey(u"deepL"_qs));
    EXPECT_TRUE(list.hasStoredKey(list.providers()[1]));
    EXPECT_EQ(failures.count(), 0);
}

TEST_F(TranslationProviderListModelTest, SummaryLines)
{
    const Localizer& texts = *localization;
    const QString needsKey = text("translate.provider.needsKey");
    const QString incomplete = text("translate.provider.incomplete");
    const QString dot = TranslationProviderListModel::kSeparator.toString();
    auto unnamedChat = chat(u"c"_qs, u"api.test/v1"_qs, u"  "_qs);
    unnamedChat.name = QString();
    auto pro = deepL();
    pro.usesFreePlanHost = false;
    struct Case {
        const char* name;
        TranslationProviderConfiguration provider;
        bool hasKey;
        bool onDeviceSupported;
        QString expected;
    };
    const std::vector<Case> cases{
        {"on-device, supported", TranslationProviderConfiguration::onDevice(), false, true, QString()},
        {"on-device, no on-device translation", TranslationProviderConfiguration::onDevice(), false, false,
         incomplete},
        {"document translation, free, no key", deepL(), false, false,
         text("translate.kind.deepl") + dot + u"API Free"_qs + dot + needsKey},
        {"document translation, pro, keyed", pro, true, false,
         text("translate.kind.deepl") + dot + u"API Pro"_qs},
        {"chat, keyed", chat(u"c"_qs), true, false,
         text("translate.kind.openai") + dot + u"model-1"_qs + dot + u"chat.test"_qs},
        {"chat without a model or scheme, keyed", unnamedChat, true, false, incomplete},
        {"chat, no key", chat(u"c"_qs), false, false,
         text("translate.kind.openai") + dot + u"model-1"_qs + dot + u"chat.test"_qs + dot + needsKey},
    };
    for (const Case& each : cases)
        EXPECT_EQ(
            TranslationProviderListModel::summary(each.provider, each.hasKey, each.onDeviceSupported, texts),
            each.expected)
            << each.name;
}

} // namespace tulvo::translation_provider_list_model_test
