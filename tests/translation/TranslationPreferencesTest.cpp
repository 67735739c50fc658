// The stored translation preferences: the engine list with its migration from the older single-engine
// settings, the languages, the history, card and pane values with their fallbacks and bounds, and which
// changes are announced.

#include "translation/TranslationPreferences.h"

#include "core/ThreadPoolExecutor.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/SettingsRig.h"
#include "fakes/ShippedLocalization.h"
#include "localization/Localization.h"
#include "product/BuildTarget.h"
#include "settings/UserDefaults.h"
#include "translation/TranslationHistoryStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tulvo::translation_preferences_test {

using Kind = TranslationProviderConfiguration::Kind;
using Preferences = TranslationPreferences;

TranslationProviderConfiguration deepL(QString id = u"deepl"_qs)
{
    return TranslationProviderConfiguration::make(id, u"DeepL"_qs, Kind::documentTranslation, {}, {}, true);
}

TranslationProviderConfiguration chat(QString id)
{
    return TranslationProviderConfiguration::make(id, u"Chat"_qs, Kind::chatCompletions,
                                                  u"https://chat.test/v1"_qs, u"model-1"_qs, true);
}

QStringList ids(const std::vector<TranslationProviderConfiguration>& list)
{
    QStringList result;
    for (const auto& entry : list)
        result.append(entry.id);
    return result;
}

QByteArray encoded(const std::vector<TranslationProviderConfiguration>& list)
{
    QJsonArray array;
    for (const auto& entry : list)
        array.append(entry.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// A history file of its own, on a queue of real threads (its reads block until the queue answers).
struct HistoryRig {
    explicit HistoryRig(const QString& folder) : store({executor, clock, folder, folder}) {}

    ThreadPoolExecutor executor{2, "history"};
    ManualClock clock{1'700'000'000};
    TranslationHistoryStore store;
};

// Preferences over a fresh settings file, a desktop preferring `preferred`, counting announcements.
class PreferencesRig {
public:
    explicit PreferencesRig(BuildProduct product = BuildProduct::tulvo) : product(product) { relaunch(); }

    // Starts again as a new process does over the same settings file, after writing `stored` into it
    // the way an earlier version left it.
    void relaunch(const UserDefaults::Dictionary& stored = {})
    {
        subscription = {};
        preferences.reset();
        for (const auto& [key, value] : stored)
            settings.defaults->setObject(key, value);
        settings.reopen();
        preferences = std::make_unique<TranslationPreferences>(TranslationPreferences::Deps{
            *settings.service, product, *localization, [this] { return preferred; }, history.store, executor,
            [this] { return onDevicePairs; }});
        subscription = preferences->subscribe([this] { ++announcements; });
    }

    // The value the settings file holds under `key`.
    std::optional<UserDefaults::Value> stored(const char* key) const
    {
        return settings.reread().persistentObjectForKey(QString::fromLatin1(key));
    }

    QTemporaryDir folder;
    BuildProduct product;
    std::unique_ptr<LocalizationManager> localization = tulvo::testing::shippedLocalization();
    QStringList preferred{u"en-US"_qs};
    // The on-device engine's installed pairs.
    std::vector<std::pair<QString, QString>> onDevicePairs;
    settings_testing::SettingsRig settings;
    HistoryRig history{folder.filePath(u"history"_qs)};
    // Runs the pruning when the test says so.
    ManualExecutor executor;
    std::unique_ptr<TranslationPreferences> preferences;
    int announcements = 0;
    Subscription subscription;
};

TEST(TranslationPreferencesTest, NothingStoredReadsTheDefaults)
{
    PreferencesRig rig;
    rig.preferred = {u"sv"_qs, u"fr-CA"_qs};
    const Preferences& preferences = *rig.preferences;
    EXPECT_EQ(ids(preferences.providers()), QStringList{u"apple"_qs});
    EXPECT_EQ(preferences.selectedProviderID(), u"apple"_qs);
    EXPECT_EQ(preferences.targetLanguage(), u"fr"_qs);
    EXPECT_EQ(preferences.secondaryLanguage(), u"en"_qs);
    EXPECT_TRUE(preferences.historyEnabled());
    EXPECT_EQ(preferences.historyDays(), 30);
    EXPECT_EQ(preferences.cardLayout(), TranslationCardLayout::vertical);
    EXPECT_EQ(preferences.cardSize(), std::nullopt);
    EXPECT_EQ(preferences.cardFontSize(), 13);
    EXPECT_EQ(preferences.clipPaneHeight(), std::nullopt);
    EXPECT_TRUE(preferences.showsLanguageHint());
    // The default target follows the interface language when no preferred language is offered.
    rig.preferred = {u"sv"_qs};
    rig.localization->apply(AppLanguage::zhHant);
    EXPECT_EQ(preferences.targetLanguage(), u"zh-Hant"_qs);
}

TEST(TranslationPreferencesTest, TheOlderSingleEngineSettingsBecomeTheList)
{
    struct Case {
        const char* name;
        UserDefaults::Dictionary stored;
        QStringList ids;
        std::optional<TranslationProviderConfiguration> cloud;
    };
    const TranslationProviderConfiguration openAI =
        makeConfiguration(TranslationProviderTemplate::openAI, u"x"_qs);
    const TranslationProviderConfiguration deepSeek =
        makeConfiguration(TranslationProviderTemplate::deepSeek, u"x"_qs);
    const Case cases[] = {
        {"nothing", {}, {u"apple"_qs}, std::nullopt},
        {"the on-device engine", {{u"translation.engine"_qs, u"apple"_qs}}, {u"apple"_qs}, std::nullopt},
        {"an engine of no kind",
         {{u"translation.engine"_qs, u"carrier pigeon"_qs}},
         {u"apple"_qs},
         std::nullopt},
        {"document translation, free plan when not stored",
         {{u"translation.engine"_qs, u"deepL"_qs}},
         {u"apple"_qs, u"deepl"_qs},
         deepL()},
        {"document translation on the pro host",
         {{u"translation.engine"_qs, u"deepL"_qs}, {u"translation.deepl.free"_qs, false}},
         {u"apple"_qs, u"deepl"_qs},
         TranslationProviderConfiguration::make(u"deepl"_qs, u"DeepL"_qs, Kind::documentTranslation, {}, {},
                                                false)},
        {"chat completions, the second preset with an empty endpoint",
         {{u"translation.engine"_qs, u"openAICompatible"_qs},
          {u"translation.cloud.preset"_qs, u"deepSeek"_qs},
          {u"translation.cloud.endpoint"_qs, u""_qs}},
         {u"apple"_qs, u"deepSeek"_qs},
         TranslationProviderConfiguration::make(u"deepSeek"_qs, u"DeepSeek"_qs, Kind::chatCompletions,
                                                deepSeek.endpoint, u"deepseek-chat"_qs, true,
                                                u"openai-compatible.deepSeek"_qs)},
        {"chat completions without a preset, endpoint and model as stored",
         {{u"translation.engine"_qs, u"openAICompatible"_qs},
          {u"translation.cloud.endpoint"_qs, u" https://llm.test/v1"_qs},
          {u"translation.cloud.model"_qs, u"m"_qs}},
         {u"apple"_qs, u"openAI"_qs},
         TranslationProviderConfiguration::make(u"openAI"_qs, u"OpenAI"_qs, Kind::chatCompletions,
                                                u" https://llm.test/v1"_qs, u"m"_qs, true,
                                                u"openai-compatible.openAI"_qs)},
        {"an unknown preset is the first one under its own account",
         {{u"translation.engine"_qs, u"openAICompatible"_qs}, {u"translation.cloud.preset"_qs, u"other"_qs}},
         {u"apple"_qs, u"openAI"_qs},
         TranslationProviderConfiguration::make(u"openAI"_qs, u"OpenAI"_qs, Kind::chatCompletions,
                                                openAI.endpoint, u"gpt-4o-mini"_qs, true,
                                                u"openai-compatible.other"_qs)},
    };
    for (const Case& c : cases) {
        PreferencesRig rig;
        rig.relaunch(c.stored);
        const std::vector<TranslationProviderConfiguration> providers = rig.preferences->providers();
        EXPECT_EQ(ids(providers), c.ids) << c.name;
        if (c.cloud) {
            ASSERT_EQ(providers.size(), 2U) << c.name;
            EXPECT_EQ(providers[1], *c.cloud) << c.name;
        }
        // Reading builds the list anew each time and stores nothing of it.
        EXPECT_FALSE(rig.stored("translation.providers")) << c.name;
        EXPECT_EQ(rig.preferences->providers(), providers) << c.name;
    }
}

TEST(TranslationPreferencesTest, TheOlderSelectionMovesToTheFrontOncePerInstallation)
{
    PreferencesRig rig;
    rig.relaunch(
        {{u"translation.engine"_qs, u"deepL"_qs}, {u"translation.selectedProvider"_qs, u"deepl"_qs}});

    EXPECT_EQ(ids(rig.preferences->providers()), (QStringList{u"deepl"_qs, u"apple"_qs}));
    EXPECT_EQ(rig.stored("translation.providerOrder.migrated"), UserDefaults::Value(true));
    EXPECT_FALSE(rig.stored("translation.selectedProvider"));
    EXPECT_EQ(rig.stored("translation.providers"),
              UserDefaults::Value(encoded({deepL(), TranslationProviderConfiguration::onDevice()})));
    EXPECT_EQ(rig.announcements, 0);

    // A later selection stored by an older version is not applied again, in this process or the next.
    rig.relaunch({{u"translation.selectedProvider"_qs, u"apple"_qs}});
    EXPECT_EQ(ids(rig.preferences->providers()), (QStringList{u"deepl"_qs, u"apple"_qs}));
    EXPECT_EQ(rig.stored("translation.selectedProvider"), UserDefaults::Value(u"apple"_qs));
}

TEST(TranslationPreferencesTest, StoredEnginesThatCannotBeReadFallBackAndStayStored)
{
    const QByteArray cases[] = {
        "not json",
        R"({"id":"x"})",
        // One element without its account spoils the whole list.
        R"([{"id":"a","name":"","kind":"deepL","endpoint":"","model":"","deepLUsesFreeAPI":true}])",
        R"([{"id":"a","name":"","kind":"pigeon","endpoint":"","model":"","deepLUsesFreeAPI":true,"keychainAccount":"a"}])",
    };
    for (const QByteArray& stored : cases) {
        PreferencesRig rig;
        rig.relaunch({{u"translation.engine"_qs, u"deepL"_qs}, {u"translation.providers"_qs, stored}});
        EXPECT_EQ(ids(rig.preferences->providers()), (QStringList{u"apple"_qs, u"deepl"_qs}))
            << stored.constData();
        EXPECT_EQ(rig.stored("translation.providers"), UserDefaults::Value(stored));
    }
}

TEST(TranslationPreferencesTest, TheEngineListIsStoredCleanAndAnnounced)
{
    PreferencesRig rig;
    rig.preferences->setProviders({chat(u"a"_qs), chat(u"a"_qs), deepL()});
    EXPECT_EQ(ids(rig.preferences->providers()), (QStringList{u"apple"_qs, u"a"_qs, u"deepl"_qs}));
    EXPECT_EQ(rig.announcements, 1);
    EXPECT_EQ(rig.preferences->provider(u"deepl"_qs), deepL());
    EXPECT_EQ(rig.preferences->provider(u"none"_qs), std::nullopt);

    rig.preferences->moveProvider(2, 0);
    EXPECT_EQ(ids(rig.preferences->providers()), (QStringList{u"deepl"_qs, u"apple"_qs, u"a"_qs}));
    EXPECT_EQ(rig.preferences->selectedProvider(), deepL());
    EXPECT_EQ(rig.announcements, 2);
    // Another process reads the same list.
    const std::vector<TranslationProviderConfiguration> before = rig.preferences->providers();
    rig.relaunch();
    EXPECT_EQ(rig.preferences->providers(), before);
}

TEST(TranslationPreferencesTest, OtherProductsOfferOnlyTheOnDeviceEngine)
{
    PreferencesRig rig(BuildProduct::zembra);
    rig.relaunch(
        {{u"translation.providers"_qs, encoded({deepL(), TranslationProviderConfiguration::onDevice()})}});
    EXPECT_EQ(ids(rig.preferences->providers()), QStringList{u"apple"_qs});
    EXPECT_EQ(rig.preferences->selectedProviderID(), u"apple"_qs);
}

TEST(TranslationPreferencesTest, LanguagesAreStoredNormalisedAndSwapWhenPromoted)
{
    PreferencesRig rig;
    rig.preferences->setTargetLanguage(u"pt_BR"_qs);
    EXPECT_EQ(rig.stored("translation.targetLanguage"), UserDefaults::Value(u"pt"_qs));
    rig.preferences->setSecondaryLanguage(std::nullopt);
    EXPECT_EQ(rig.stored("translation.secondaryLanguage"), UserDefaults::Value(u"ask"_qs));
    EXPECT_EQ(rig.preferences->secondaryLanguage(), std::nullopt);
    EXPECT_EQ(rig.announcements, 2);

    // An empty stored value counts as none: the default comes back.
    rig.relaunch({{u"translation.secondaryLanguage"_qs, u""_qs}});
    EXPECT_EQ(rig.preferences->secondaryLanguage(), u"en"_qs);

    rig.preferences->setTargetLanguage(u"en"_qs);
    rig.preferences->setSecondaryLanguage(u"fr"_qs);
    rig.preferences->makeDefaultTarget(u"fr-FR"_qs);
    EXPECT_EQ(rig.preferences->targetLanguage(), u"fr"_qs);
    EXPECT_EQ(rig.preferences->secondaryLanguage(), u"en"_qs);
    EXPECT_FALSE(rig.preferences->showsLanguageHint());
    EXPECT_EQ(rig.announcements, 5);

    rig.preferences->makeDefaultTarget(u"de"_qs);
    EXPECT_EQ(rig.preferences->targetLanguage(), u"de"_qs);
    EXPECT_EQ(rig.preferences->secondaryLanguage(), u"en"_qs);
}

TEST(TranslationPreferencesTest, SuggestedTargetsLeaveOutTheExcludedLanguage)
{
    PreferencesRig rig;
    rig.preferred = {u"en-US"_qs, u"ja-JP"_qs, u"pt-BR"_qs};
    EXPECT_EQ(rig.preferences->suggestedTargets(u"en"_qs, 3),
              (QStringList{u"ja"_qs, u"pt"_qs, u"zh-Hans"_qs}));
    EXPECT_EQ(rig.preferences->suggestedTargets(u"ja"_qs, 2), (QStringList{u"en"_qs, u"pt"_qs}));
    EXPECT_TRUE(rig.preferences->suggestedTargets(u"en"_qs, 0).isEmpty());
    EXPECT_EQ(rig.preferences->suggestedTargets(u"en"_qs, 100).size(), 19);
    EXPECT_EQ(rig.preferences->displayName(u"de"_qs), u"German"_qs);
}

TEST(TranslationPreferencesTest, TheOnDeviceEnginesLanguagesAreOfferedAndItsTargetsSuggestedFirst)
{
    PreferencesRig rig;
    rig.preferred = {u"en-US"_qs};
    rig.onDevicePairs = {
        {u"en"_qs, u"es"_qs}, {u"es"_qs, u"en"_qs}, {u"en"_qs, u"ca"_qs}, {u"ca"_qs, u"en"_qs}};
    rig.preferences->setProviders({TranslationProviderConfiguration::onDevice()});

    // Catalan joins the twenty offered languages, once.
    const QStringList languages = rig.preferences->targetLanguages();
    EXPECT_EQ(languages.mid(0, 20), TranslationPreferences::offeredLanguages());
    EXPECT_EQ(languages.mid(20), QStringList{u"ca"_qs});

    const struct {
        const char* name;
        bool cloudEngine;
        QString excluding;
        QStringList expected;
    } cases[] = {
        {"the on-device engine alone", false, u"en"_qs, {u"es"_qs, u"ca"_qs, u"zh-Hans"_qs, u"zh-Hant"_qs}},
        {"from a language with one pair",
         false,
         u"es"_qs,
         {u"en"_qs, u"zh-Hans"_qs, u"zh-Hant"_qs, u"ja"_qs}},
        {"a cloud engine reaches all", true, u"en"_qs, {u"zh-Hans"_qs, u"zh-Hant"_qs, u"ja"_qs, u"ko"_qs}},
    };
    for (const auto& c : cases) {
        std::vector<TranslationProviderConfiguration> engines{TranslationProviderConfiguration::onDevice()};
        if (c.cloudEngine)
            engines.push_back(TranslationProviderConfiguration::make(
                u"chat"_qs, u"Chat"_qs, TranslationProviderKind::chatCompletions, u"https://chat.test/v1"_qs,
                u"m"_qs, true));
        rig.preferences->setProviders(engines);
        EXPECT_EQ(rig.preferences->suggestedTargets(c.excluding, 4), c.expected) << c.name;
    }

    // Without on-device pairs nothing changes.
    rig.onDevicePairs.clear();
    EXPECT_EQ(rig.preferences->targetLanguages(), TranslationPreferences::offeredLanguages());
}

TEST(TranslationPreferencesTest, StoredNumbersOutOfRangeReadAsTheirFallbacks)
{
    struct Case {
        const char* key;
        UserDefaults::Value stored;
        std::function<QVariant(const Preferences&)> read;
        QVariant expected;
    };
    const auto days = [](const Preferences& p) { return QVariant(p.historyDays()); };
    const auto font = [](const Preferences& p) { return QVariant(p.cardFontSize()); };
    const auto pane = [](const Preferences& p) {
        return p.clipPaneHeight() ? QVariant(*p.clipPaneHeight()) : QVariant();
    };
    const auto layout = [](const Preferences& p) {
        return QVariant(p.cardLayout() == TranslationCardLayout::horizontal);
    };
    const Case cases[] = {
        {"translation.history.days", std::int64_t{14}, days, 30},
        {"translation.history.days", std::int64_t{365}, days, 365},
        {"translation.history.days", std::int64_t{0}, days, 0},
        {"translation.card.fontSize", 0.0, font, 13.0},
        {"translation.card.fontSize", -4.0, font, 13.0},
        {"translation.card.fontSize", 12.5, font, 13.0},
        {"translation.card.fontSize", 44.0, font, 30.0},
        {"translation.card.fontSize", 3.0, font, 9.0},
        {"translation.clipPane.height", 0.0, pane, QVariant()},
        {"translation.clipPane.height", 5000.0, pane, 720.0},
        {"translation.clipPane.height", 10.0, pane, 80.0},
        {"translation.card.layout", u"horizontal"_qs, layout, true},
        {"translation.card.layout", u"Horizontal"_qs, layout, false},
    };
    for (const Case& c : cases) {
        PreferencesRig rig;
        rig.relaunch({{QString::fromLatin1(c.key), c.stored}});
        EXPECT_EQ(c.read(*rig.preferences), c.expected) << c.key;
    }
}

TEST(TranslationPreferencesTest, CardAndPaneValuesAreStoredWithinBoundsAndAnnouncedByNone)
{
    PreferencesRig rig;
    Preferences& preferences = *rig.preferences;
    preferences.setCardFontSize(12.5);
    EXPECT_EQ(rig.stored("translation.card.fontSize"), UserDefaults::Value(13.0));
    preferences.setCardFontSize(40);
    EXPECT_EQ(rig.stored("translation.card.fontSize"), UserDefaults::Value(30.0));

    preferences.setCardSize(QSizeF(199, 500));
    EXPECT_EQ(preferences.cardSize(), std::nullopt);
    preferences.setCardSize(QSizeF(200, 120));
    EXPECT_EQ(preferences.cardSize(), QSizeF(200, 120));
    preferences.setCardSize(std::nullopt);
    EXPECT_FALSE(rig.stored("translation.card.width"));
    EXPECT_FALSE(rig.stored("translation.card.height"));

    preferences.setClipPaneHeight(1000);
    EXPECT_EQ(rig.stored("translation.clipPane.height"), UserDefaults::Value(720.0));
    preferences.setClipPaneHeight(std::nullopt);
    EXPECT_EQ(preferences.clipPaneHeight(), std::nullopt);

    for (int shown = 0; shown < 3; ++shown) {
        EXPECT_TRUE(preferences.showsLanguageHint()) << shown;
        preferences.languageHintWasShown();
    }
    EXPECT_FALSE(preferences.showsLanguageHint());
    EXPECT_EQ(rig.announcements, 0);

    preferences.setCardLayout(TranslationCardLayout::horizontal);
    EXPECT_EQ(rig.stored("translation.card.layout"), UserDefaults::Value(u"horizontal"_qs));
    preferences.setHistoryEnabled(false);
    EXPECT_FALSE(preferences.historyEnabled());
    EXPECT_EQ(rig.announcements, 2);
}

TEST(TranslationPreferencesTest, ChangingTheRetentionPrunesTheHistoryOffTheCallersThread)
{
    PreferencesRig rig;
    const TimePoint now = rig.history.clock.now();
    const auto entry = [now](const char* source, double daysAgo) {
        return TranslationHistoryEntry{QString::fromLatin1(source),
                                       QString::fromLatin1(source),
                                       u"x"_qs,
                                       std::nullopt,
                                       u"de"_qs,
                                       u"Engine"_qs,
                                       now - daysAgo * 86'400,
                                       false};
    };
    rig.history.store.append(entry("old", 10));
    rig.history.store.append(entry("new", 1));

    rig.preferences->setHistoryDays(7);
    EXPECT_EQ(rig.preferences->historyDays(), 7);
    EXPECT_EQ(rig.announcements, 1);
    EXPECT_EQ(rig.history.store.entries(0).size(), 2U) << "nothing pruned on the caller's thread";
    ASSERT_EQ(rig.executor.runAll(), 1);
    const std::vector<TranslationHistoryEntry> kept = rig.history.store.entries(0);
    ASSERT_EQ(kept.size(), 1U);
    EXPECT_EQ(kept[0].source, u"new"_qs);
}

TEST(TranslationPreferencesTest, ThePaneKeepsRoomAboveItUnlessTooLow)
{
    EXPECT_EQ(TranslationPaneHeight::resolved(300, 350), 240);
    EXPECT_EQ(TranslationPaneHeight::resolved(300, 150), 80);
    EXPECT_EQ(TranslationPaneHeight::resolved(300, 0), 300);
    EXPECT_EQ(TranslationPaneHeight::resolved(1000, -1), 720);
    EXPECT_EQ(TranslationPaneHeight::clamped(10), 80);
}

} // namespace tulvo::translation_preferences_test
