#pragma once

// The translation services the settings pages edit, over a settings file of their own: the
// preferences, the keychain over an in-memory secret service, and the history store on real threads
// (its reads wait for its queue). Keys (through their serial queue) and page reads go to a hand-run
// executor; connection tests wait in `tests` until the test answers them.

#include "core/SerialQueue.h"
#include "core/ThreadPoolExecutor.h"
#include "fakes/FakeOnDeviceTranslation.h"
#include "fakes/FakeSecretStore.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/SettingsRig.h"
#include "fakes/ShippedLocalization.h"
#include "localization/Localization.h"
#include "settings/SettingsService.h"
#include "translation/TranslationHistoryStore.h"
#include "translation/TranslationKeychain.h"
#include "translation/TranslationPreferences.h"
#include "translationsettings/TranslationHistoryPage.h"
#include "translationsettings/TranslationProviderListModel.h"

#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace tulvo::translation_settings_testing {

using Kind = TranslationProviderConfiguration::Kind;

inline TranslationProviderConfiguration chat(QString id, QString endpoint = u"https://chat.test/v1"_qs,
                                             QString model = u"model-1"_qs)
{
    return TranslationProviderConfiguration::make(id, u"Chat "_qs + id, Kind::chatCompletions, endpoint,
                                                  model, true);
}

inline TranslationProviderConfiguration deepL(QString id = u"deepl"_qs)
{
    return TranslationProviderConfiguration::make(id, u"My DeepL"_qs, Kind::documentTranslation, {}, {},
                                                  true);
}

inline QStringList ids(const std::vector<TranslationProviderConfiguration>& list)
{
    QStringList result;
    for (const auto& entry : list)
        result << entry.id;
    return result;
}

struct PendingTest {
    TranslationProviderConfiguration provider;
    std::function<void(TranslationConnectionTest::Outcome)> done;
};

struct HistoryRequestsRecord final : TranslationHistoryRequests {
    bool presentCard(const QString& source, const QString& translation, const TranslationLanguagePair& pair,
                     const QString& engine) override
    {
        cards.push_back({source, translation, pair, engine});
        return true;
    }
    void copyText(const QString& text) override { copies << text; }

    struct Card {
        QString source;
        QString translation;
        TranslationLanguagePair pair;
        QString engine;
    };
    std::vector<Card> cards;
    QStringList copies;
};

struct TranslationServicesRig {
    TranslationServicesRig(SettingsService& settings, const LocalizationManager& localization,
                           std::shared_ptr<ManualClock> clock, std::shared_ptr<ManualMainQueue> mainQueue,
                           BuildProduct product = BuildProduct::tulvo)
        : clock(std::move(clock)), mainQueue(std::move(mainQueue)),
          history({historyExecutor, historyClock, folder.filePath(u"data"_qs), folder.path()}),
          preferences(
              {settings, product, localization, [] { return QStringList{u"en-US"_qs}; }, history, executor}),
          keychain(secrets, settings, this->mainQueue, localization, this->clock, folder.path())
    {
    }

    TranslationProviderListModel::Deps listDeps(const Localizer& texts, bool onDeviceSupported = false)
    {
        return {preferences,
                keychain,
                keyWrites,
                mainQueue,
                texts,
                [this](const TranslationProviderConfiguration& provider,
                       std::function<void(TranslationConnectionTest::Outcome)> done) {
                    tests.push_back({provider, std::move(done)});
                },
                [this] { ++cacheClears; },
                onDeviceSupported};
    }

    // Runs the background work and brings its answers back to the main thread.
    void settle()
    {
        while (executor.runAll() > 0)
            mainQueue->runPending();
        mainQueue->runPending();
    }

    // A remembered translation `ageDays` old.
    TranslationHistoryEntry entry(QString id, QString source, double ageDays = 0, bool isWord = false)
    {
        TranslationHistoryEntry made;
        made.id = id;
        made.source = source;
        made.translation = source + u" (translated)"_qs;
        made.sourceLanguage = u"en"_qs;
        made.targetLanguage = u"ja"_qs;
        made.engine = u"DeepL"_qs;
        made.createdAt = historyClock.now() - ageDays * 86400.0;
        made.isWord = isWord;
        return made;
    }

    QTemporaryDir folder;
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<ManualMainQueue> mainQueue;
    ThreadPoolExecutor historyExecutor{1, "history"};
    ManualClock historyClock{1'700'000'000};
    TranslationHistoryStore history;
    ManualExecutor executor;
    TranslationPreferences preferences;
    std::shared_ptr<FakeSecretStore> secrets = std::make_shared<FakeSecretStore>();
    TranslationKeychain keychain;
    // After the keychain: what is left runs when the rig goes, with the keychain still there.
    SerialQueue keyWrites{executor, "translation.keys"};
    std::shared_ptr<FakeOnDeviceTranslation> onDevice = std::make_shared<FakeOnDeviceTranslation>();
    std::vector<PendingTest> tests;
    int cacheClears = 0;
    HistoryRequestsRecord historyRequests;
};

} // namespace tulvo::translation_settings_testing
