// The engine test of the translation settings: the sample sentence for a target, a success with its
// pair and time, an engine that answers nothing new, a missing language pack, the time limit, no
// engine at all, and a test object that goes away before the answer.

#include "translation/ProviderConnectionTest.h"

#include "core/ThreadPoolExecutor.h"
#include "fakes/FakeLanguageRecognizer.h"
#include "fakes/FakeTranslationProvider.h"
#include "fakes/KeyLocalizer.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/SettingsRig.h"
#include "fakes/ShippedLocalization.h"
#include "localization/LanguageDisplayName.h"
#include "localization/Localization.h"
#include "product/BuildTarget.h"
#include "translation/ApertiumTranslation.h"
#include "translation/LanguageDetection.h"
#include "translation/OnDeviceTranslationProvider.h"
#include "translation/TranslationAvailability.h"
#include "translation/TranslationErrorPresenter.h"
#include "translation/TranslationHistoryStore.h"
#include "translation/TranslationKeychain.h"
#include "translation/TranslationPreferences.h"
#include "translation/TranslationService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tulvo {

namespace provider_connection_test {

using ConnectionTest = TranslationConnectionTest;

// The availability rules reduced to one configured engine.
class SingleEngine final : public TranslationEngineResolving {
public:
    std::optional<TranslationProviderConfiguration> providerForNewTranslation() const override
    {
        return configuration;
    }
    std::shared_ptr<TranslationProviding> engine(const TranslationProviderConfiguration& asked,
                                                 bool userInitiated) const override
    {
        askedFor = asked.id;
        askedAsUser = userInitiated;
        if (!makesEngine) return nullptr;
        return real ? real : std::shared_ptr<TranslationProviding>(provider);
    }
    QString unavailableReasonKey() const override { return u"translate.unavailable.needsOS15orCloud"_qs; }
    std::optional<QString> keyProblem(const TranslationProviderConfiguration&) const override
    {
        return keyringProblem;
    }

    std::optional<TranslationProviderConfiguration> configuration = TranslationProviderConfiguration::make(
        u"chat"_qs, u"My Engine"_qs, TranslationProviderKind::chatCompletions, u"https://chat.test/v1"_qs,
        u"m"_qs, true);
    std::shared_ptr<FakeTranslationProvider> provider = std::make_shared<FakeTranslationProvider>();
    // Made instead of `provider` when set.
    std::shared_ptr<TranslationProviding> real;
    bool makesEngine = true;
    // Why the key could not be read, when no engine is made.
    std::optional<QString> keyringProblem;
    mutable QString askedFor;
    mutable bool askedAsUser = false;
};

struct Reported {
    int calls = 0;
    std::optional<ConnectionTest::Outcome> outcome;
};

class ProviderConnectionTestTest : public ::testing::Test {
protected:
    ProviderConnectionTestTest()
        : history(std::make_unique<TranslationHistoryStore>(TranslationHistoryStore::Deps{
              historyExecutor, *clock, folder.filePath(u"history"_qs), folder.path()})),
          preferences({*settings.service, BuildProduct::tulvo, *localization,
                       [] { return QStringList{u"en-US"_qs}; }, *history, executor,
                       [this] { return onDevicePairs; }}),
          service(std::make_unique<TranslationService>(TranslationService::Deps{
              mainQueue, executor, clock, engines, std::make_shared<FakeLanguageRecognizer>(), preferences,
              *history, localization}))
    {
        preferences.setTargetLanguage(u"de"_qs);
        tester = std::make_unique<ConnectionTest>(ConnectionTest::Deps{mainQueue,
                                                                       executor,
                                                                       clock,
                                                                       engines,
                                                                       preferences,
                                                                       *service,
                                                                       localization,
                                                                       {clock, folder.path()}});
    }
    ~ProviderConnectionTestTest() override
    {
        tester.reset();
        service.reset();
        clock->close();
    }

    std::shared_ptr<Reported>
    run(std::optional<TranslationProviderConfiguration> configuration = std::nullopt)
    {
        auto reported = std::make_shared<Reported>();
        tester->run(std::move(configuration), [reported](ConnectionTest::Outcome outcome) {
            ++reported->calls;
            reported->outcome = std::move(outcome);
        });
        return reported;
    }

    // Runs the background work and the main queue's work until neither has any left.
    void settle()
    {
        do
            clock->advance(0);
        while (executor.runAll() > 0);
    }

    // The run's lines, without time stamps and the session header.
    QStringList logged() const
    {
        QFile file(QDir(folder.path()).filePath(u"translation.log"_qs));
        if (!file.open(QIODevice::ReadOnly)) return {};
        QStringList lines;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
            if (!line.startsWith(u"==="_qs)) lines << line.section(u' ', 2);
        }
        return lines;
    }

    QString text(const char* key) const { return localization->string(QString::fromLatin1(key)); }

    QTemporaryDir folder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    ManualExecutor executor;
    std::shared_ptr<LocalizationManager> localization = std::make_shared<LocalizationManager>(
        QStringList{LocalizationManager::buildTreeTableFolder()}, BuildTarget::current().displayName(),
        [] { return QStringList{u"en-US"_qs}; });
    std::shared_ptr<SingleEngine> engines = std::make_shared<SingleEngine>();
    settings_testing::SettingsRig settings;
    ThreadPoolExecutor historyExecutor{1, "history"};
    std::unique_ptr<TranslationHistoryStore> history;
    // The on-device engine's installed pairs, as the preferences are told them.
    std::vector<std::pair<QString, QString>> onDevicePairs;
    TranslationPreferences preferences;
    std::unique_ptr<TranslationService> service;
    std::unique_ptr<ConnectionTest> tester;
};

TEST(ProviderConnectionSampleTest, TheSampleIsInAnotherLanguageThanTheTarget)
{
    const QString english = u"Good morning. This is a translation test."_qs;
    const QString chinese = u"早上好，这是一次翻译测试。"_qs;
    const std::vector<std::pair<QString, ConnectionTest::Sample>> cases = {
        {u"de"_qs, {english, u"en"_qs}},      {u"zh-Hans"_qs, {english, u"en"_qs}},
        {u"zh-Hant"_qs, {english, u"en"_qs}}, {u"ja"_qs, {english, u"en"_qs}},
        {u"en"_qs, {chinese, u"zh-Hans"_qs}}, {u"en-GB"_qs, {chinese, u"zh-Hans"_qs}},
    };
    for (const auto& [target, sample] : cases)
        EXPECT_EQ(ConnectionTest::sample(target), sample) << target.toStdString();
}

TEST(ProviderConnectionSampleTest, TheOnDeviceEngineIsTriedOnAPairItHas)
{
    const QString english = u"Good morning. This is a translation test."_qs;
    const QString spanish = u"Buenos días. Esta es una prueba de traducción."_qs;
    using Pairs = std::vector<std::pair<QString, QString>>;
    using Chosen = std::optional<std::pair<ConnectionTest::Sample, QString>>;
    const struct {
        const char* name;
        Pairs pairs;
        QString target;
        Chosen expected;
    } cases[] = {
        {"only a pair away from the target",
         {{u"en"_qs, u"es"_qs}},
         u"en"_qs,
         std::pair{ConnectionTest::Sample{english, u"en"_qs}, u"es"_qs}},
        {"a pair into the target first",
         {{u"en"_qs, u"es"_qs}, {u"es"_qs, u"en"_qs}},
         u"en"_qs,
         std::pair{ConnectionTest::Sample{spanish, u"es"_qs}, u"en"_qs}},
        {"a region of the target",
         {{u"en"_qs, u"ca"_qs}, {u"en"_qs, u"es"_qs}},
         u"es-419"_qs,
         std::pair{ConnectionTest::Sample{english, u"en"_qs}, u"es"_qs}},
        {"no pair", {}, u"en"_qs, std::nullopt},
        {"no sample for any source", {{u"eu"_qs, u"es"_qs}}, u"es"_qs, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConnectionTest::onDeviceSample(c.pairs, c.target), c.expected) << c.name;
}

TEST_F(ProviderConnectionTestTest, TheOnDeviceEngineOnApertiumPassesWithThePairsItHas)
{
    auto apertium = std::make_shared<ApertiumTranslation>(std::make_shared<ApertiumProcess>());
    ASSERT_EQ(apertium->status(u"en"_qs, u"es"_qs), OnDeviceTranslation::PackStatus::installed)
        << "scripts/bootstrap installs apertium and apertium-eng-spa";
    KeyLocalizer texts;
    engines->real = std::make_shared<OnDeviceTranslationProvider>(apertium, true, texts, clock);
    engines->configuration = TranslationProviderConfiguration::onDevice();
    onDevicePairs = apertium->installedPairs();
    // English is the target: the Chinese sentence the cloud engines get has no pair here.
    preferences.setTargetLanguage(u"en"_qs);

    const auto reported = run();
    settle();
    ASSERT_EQ(reported->calls, 1);
    const auto* success = std::get_if<ConnectionTest::Success>(&*reported->outcome);
    ASSERT_NE(success, nullptr)
        << (std::holds_alternative<ConnectionTest::Failure>(*reported->outcome)
                ? std::get<ConnectionTest::Failure>(*reported->outcome).message.toStdString()
                : "a missing pack");
    EXPECT_FALSE(success->translation.isEmpty());
    EXPECT_NE(success->translation, success->source);

    // Without any pair the test fails.
    onDevicePairs.clear();
    auto none = std::make_shared<ApertiumTranslation>(std::make_shared<ApertiumProcess>(), folder.path());
    engines->real = std::make_shared<OnDeviceTranslationProvider>(none, true, texts, clock);
    const auto failed = run();
    settle();
    ASSERT_EQ(failed->calls, 1);
    EXPECT_FALSE(std::holds_alternative<ConnectionTest::Success>(*failed->outcome));
}

TEST_F(ProviderConnectionTestTest, AWorkingEngineReportsItsTranslationPairAndTime)
{
    engines->provider->setScript([](const FakeTranslationProvider::Call& call) -> TranslationAnswer {
        return std::vector<TranslationResult>{
            {call.requests[0].id, call.requests[0].text, u"Guten Morgen."_qs, std::nullopt, call.target}};
    });

    const auto reported = run();
    // The engine is built off the main thread, then called there too.
    executor.runAll();
    clock->advance(0);
    clock->advance(1.3);
    executor.runAll();
    settle();

    ASSERT_EQ(reported->calls, 1);
    const auto* success = std::get_if<ConnectionTest::Success>(&*reported->outcome);
    ASSERT_NE(success, nullptr);
    EXPECT_EQ(success->source, u"Good morning. This is a translation test."_qs);
    EXPECT_EQ(success->translation, u"Guten Morgen."_qs);
    EXPECT_EQ(success->pairLabel, LanguageDisplayName::pair(u"en"_qs, u"de"_qs, *localization));
    EXPECT_EQ(success->engine, u"Fake Engine"_qs);
    EXPECT_NEAR(success->seconds, 1.3, 1e-9);
    EXPECT_EQ(engines->askedFor, u"chat"_qs);
    EXPECT_TRUE(engines->askedAsUser);
    const auto calls = engines->provider->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].requests, (std::vector<TranslationRequest>{{u"test"_qs, success->source}}));
    EXPECT_EQ(calls[0].source, u"en"_qs);
    EXPECT_EQ(calls[0].target, u"de"_qs);
    EXPECT_FALSE(calls[0].streams);
    const QStringList lines = logged();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].contains(u"BEGIN settings.test"_qs));
    EXPECT_TRUE(lines[1].contains(u"test.start"_qs) && lines[1].endsWith(u"en→de via chat [fake]"_qs))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains(u"TOTAL      ok in 1.3s"_qs)) << lines[2].toStdString();
    // The translation itself never reaches the log.
    EXPECT_FALSE(lines.join(u'\n').contains(u"Guten"_qs));
}

TEST_F(ProviderConnectionTestTest, TheResultsSourceLanguageNamesThePair)
{
    engines->provider->setReportedSource(u"fr"_qs);
    const auto reported = run();
    settle();

    const auto* success = std::get_if<ConnectionTest::Success>(&*reported->outcome);
    ASSERT_NE(success, nullptr);
    EXPECT_EQ(success->pairLabel, LanguageDisplayName::pair(u"fr"_qs, u"de"_qs, *localization));
}

TEST_F(ProviderConnectionTestTest, AnEngineThatAnswersNothingNewFails)
{
    const std::vector<std::pair<const char*, FakeTranslationProvider::Script>> cases = {
        {"the sentence unchanged",
         [](const FakeTranslationProvider::Call& call) -> TranslationAnswer {
             return std::vector<TranslationResult>{{call.requests[0].id, call.requests[0].text,
                                                    call.requests[0].text, std::nullopt, call.target}};
         }},
        {"no result",
         [](const FakeTranslationProvider::Call&) -> TranslationAnswer {
             return std::vector<TranslationResult>{};
         }},
        {"an empty text",
         [](const FakeTranslationProvider::Call& call) -> TranslationAnswer {
             return std::vector<TranslationResult>{
                 {call.requests[0].id, call.requests[0].text, {}, std::nullopt, call.target}};
         }},
    };
    for (const auto& [name, script] : cases) {
        engines->provider->setScript(script);
        const auto reported = run();
        settle();
        ASSERT_EQ(reported->calls, 1) << name;
        EXPECT_EQ(*reported->outcome,
                  ConnectionTest::Outcome(ConnectionTest::Failure{text("translate.test.unchanged")}))
            << name;
    }
    EXPECT_TRUE(logged().last().endsWith(u"TOTAL      engine answered with the input unchanged "_qs))
        << logged().last().toStdString();
}

TEST_F(ProviderConnectionTestTest, AMissingLanguagePackIsItsOwnOutcome)
{
    const std::vector<std::pair<std::optional<QString>, QString>> cases = {{std::nullopt, u"en"_qs},
                                                                           {u"fr"_qs, u"fr"_qs}};
    for (const auto& [errorSource, reportedSource] : cases) {
        const TranslationError error = TranslationError::languagePackMissing(errorSource, u"de"_qs);
        engines->provider->failWith(error);
        const auto reported = run();
        settle();
        EXPECT_EQ(
            *reported->outcome,
            ConnectionTest::Outcome(ConnectionTest::PackMissing{
                reportedSource, u"de"_qs,
                TranslationErrorPresenter::message(error, *localization, engines->unavailableReasonKey())}));
    }
    EXPECT_TRUE(logged().last().contains(u"TOTAL      failed: languagePackMissing(fr→de)"_qs))
        << logged().last().toStdString();
}

TEST_F(ProviderConnectionTestTest, OtherFailuresShowThePresentersText)
{
    engines->provider->failWith(TranslationError::provider(u"HTTP 500: overloaded"_qs));
    const auto failed = run();
    settle();
    engines->provider->failWith(TranslationError::missingCredentials());
    const auto keyless = run();
    settle();

    EXPECT_EQ(*failed->outcome, ConnectionTest::Outcome(ConnectionTest::Failure{u"HTTP 500: overloaded"_qs}));
    EXPECT_EQ(*keyless->outcome,
              ConnectionTest::Outcome(ConnectionTest::Failure{text("translate.unavailable.needsKey")}));
}

TEST_F(ProviderConnectionTestTest, AnEngineThatTakesTooLongFailsAfter180Seconds)
{
    const auto reported = run();
    // The engine is built; its translation is never run, as if it hung.
    executor.runNext();
    clock->advance(0);
    ASSERT_EQ(executor.pending(), 1u);

    clock->advance(179.9);
    EXPECT_EQ(reported->calls, 0);
    clock->advance(0.2);

    ASSERT_EQ(reported->calls, 1);
    EXPECT_EQ(*reported->outcome,
              ConnectionTest::Outcome(ConnectionTest::Failure{text("translate.error.timeout")}));
    EXPECT_TRUE(logged().last().contains(u"TOTAL      failed: provider("_qs));
}

TEST_F(ProviderConnectionTestTest, AKeyringThatNeverAnswersEndsTheTestAfterItsPatience)
{
    const auto reported = run();
    // Building the engine reads its key; the keyring shows a prompt nobody answers, so the read
    // never comes back while the clock runs.
    clock->advance(TranslationKeychain::kPatienceSeconds - 0.1);
    EXPECT_EQ(reported->calls, 0);
    clock->advance(0.2);

    ASSERT_EQ(reported->calls, 1);
    EXPECT_EQ(*reported->outcome, ConnectionTest::Outcome(ConnectionTest::Failure{
                                      TranslationKeychain::silentMessage(*localization)}));

    // The read ends after all: its late engine is neither asked nor reported.
    settle();
    clock->advance(ConnectionTest::kTimeout);
    EXPECT_EQ(reported->calls, 1);
    EXPECT_EQ(engines->provider->callCount(), 0);
}

TEST_F(ProviderConnectionTestTest, WithoutAnEngineTheTestFailsAndWritesNoRun)
{
    engines->makesEngine = false;
    const auto noEngine = run();
    settle();
    engines->configuration.reset();
    const auto noConfiguration = run();
    settle();

    const ConnectionTest::Outcome unavailable =
        ConnectionTest::Failure{text("translate.unavailable.needsOS15orCloud")};
    EXPECT_EQ(*noEngine->outcome, unavailable);
    EXPECT_EQ(*noConfiguration->outcome, unavailable);
    EXPECT_TRUE(logged().isEmpty());
    EXPECT_EQ(engines->provider->callCount(), 0);
}

TEST_F(ProviderConnectionTestTest, AKeyTheKeyringRefusedIsToldInTheKeyringsWords)
{
    engines->makesEngine = false;
    engines->keyringProblem = u"the collection is locked"_qs;
    const auto reported = run();
    settle();

    ASSERT_EQ(reported->calls, 1);
    EXPECT_EQ(*reported->outcome, ConnectionTest::Outcome(ConnectionTest::Failure{localization->text(
                                      u"translate.apiKey.readFailed"_qs, u"the collection is locked"_qs)}));
    EXPECT_TRUE(std::get<ConnectionTest::Failure>(*reported->outcome).message.contains(u"locked"_qs));
    EXPECT_EQ(engines->provider->callCount(), 0);
}

TEST_F(ProviderConnectionTestTest, AGivenConfigurationIsTestedInsteadOfTheDefault)
{
    const auto reported = run(TranslationProviderConfiguration::make(
        u"other"_qs, {}, TranslationProviderKind::messagesAPI, u"https://m.test/v1"_qs, u"m"_qs, true));
    settle();

    EXPECT_EQ(engines->askedFor, u"other"_qs);
    EXPECT_TRUE(std::holds_alternative<ConnectionTest::Success>(*reported->outcome));
}

TEST_F(ProviderConnectionTestTest, NothingIsReportedOnceTheTestIsGone)
{
    const auto reported = run();
    executor.runAll();
    clock->advance(0);
    tester.reset();
    settle();

    EXPECT_EQ(reported->calls, 0);
}

} // namespace provider_connection_test

} // namespace tulvo
