// The translation service: blank texts, the language pair (explicit, picked by hand, configured, with
// the echo and the asking paths), the cache, the time-outs on the injected clock, partial texts on the
// main queue, the history, and a service or call that goes away before the answer.

#include "translation/TranslationService.h"

#include "core/ThreadPoolExecutor.h"
#include "fakes/FakeTranslationProvider.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/SettingsRig.h"
#include "fakes/ShippedLocalization.h"
#include "localization/Localization.h"
#include "ocr/TranslationDiagnostics.h"
#include "product/BuildTarget.h"
#include "translation/LanguageDetection.h"
#include "translation/TranslationAvailability.h"
#include "translation/TranslationDiagnosticRuns.h"
#include "translation/TranslationHistoryStore.h"
#include "translation/TranslationPreferences.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace tulvo::translation_service_test {

using Kind = TranslationProviderConfiguration::Kind;
using Outcome = TranslationService::Outcome;
using Result = std::expected<Outcome, TranslationError>;

// Says every text is in one language, with a probability, and keeps what it was shown.
class OneLanguageRecognizer final : public LanguageRecognizing {
public:
    std::vector<LanguageHypothesis> hypotheses(const QString& text, int) override
    {
        const std::lock_guard lock(mutex);
        shown.append(text);
        return {{language, 0.9}};
    }
    void say(QString code)
    {
        const std::lock_guard lock(mutex);
        language = std::move(code);
    }

    std::mutex mutex;
    QString language = u"en"_qs;
    QStringList shown;
};

// The availability rules reduced to one configuration and one engine, counting engine requests.
class OneEngine final : public TranslationEngineResolving {
public:
    std::optional<TranslationProviderConfiguration> providerForNewTranslation() const override
    {
        return configuration;
    }
    std::shared_ptr<TranslationProviding> engine(const TranslationProviderConfiguration&,
                                                 bool userInitiated) const override
    {
        ++engineRequests;
        lastUserInitiated = userInitiated;
        return makesEngine ? provider : nullptr;
    }
    QString unavailableReasonKey() const override { return u"translate.unavailable.needsOS15orCloud"_qs; }

    std::optional<TranslationProviderConfiguration> configuration = TranslationProviderConfiguration::make(
        u"chat"_qs, u"My Engine"_qs, Kind::chatCompletions, u"https://chat.test/v1"_qs, u"m"_qs, true);
    std::shared_ptr<FakeTranslationProvider> provider = std::make_shared<FakeTranslationProvider>();
    bool makesEngine = true;
    mutable int engineRequests = 0;
    mutable bool lastUserInitiated = false;
};

// What the history holds, newest first, once the records handed to it are in.
std::vector<TranslationHistoryEntry> historyOf(TranslationHistoryStore& store)
{
    return store.entries(0);
}

// Options spelled out one choice at a time.
struct Options {
    Options& configuration(TranslationProviderConfiguration value)
    {
        options.configuration = std::move(value);
        return *this;
    }
    Options& sample(QString value)
    {
        options.detectionSample = std::move(value);
        return *this;
    }
    Options& target(QString value)
    {
        options.target = std::move(value);
        return *this;
    }
    Options& userInitiated()
    {
        options.userInitiated = true;
        return *this;
    }
    Options& records(bool value = true)
    {
        options.records = value;
        return *this;
    }
    operator TranslationOptions() const { return options; }

    TranslationOptions options;
};

struct Answer {
    int calls = 0;
    std::optional<Result> result;
    const Outcome& outcome() const { return result->value(); }
};

class TranslationServiceTest : public ::testing::Test {
protected:
    TranslationServiceTest()
        : history(std::make_unique<TranslationHistoryStore>(TranslationHistoryStore::Deps{
              historyExecutor, *clock, folder.filePath(u"history"_qs), folder.path()})),
          preferences({*settings.service, BuildProduct::tulvo, *localization,
                       [] { return QStringList{u"en-US"_qs}; }, *history, executor})
    {
        preferences.setTargetLanguage(u"de"_qs);
        preferences.setSecondaryLanguage(std::nullopt);
        makeService();
    }
    ~TranslationServiceTest() override
    {
        service.reset();
        clock->close();
    }

    void makeService()
    {
        service = std::make_unique<TranslationService>(TranslationService::Deps{
            mainQueue, executor, clock, engines, recognizer, preferences, *history, localization});
    }

    std::shared_ptr<Answer> translate(std::vector<TranslationRequest> requests,
                                      TranslationOptions options = {})
    {
        auto answer = std::make_shared<Answer>();
        service->translate(std::move(requests), std::move(options), [answer](Result result) {
            ++answer->calls;
            answer->result = std::move(result);
        });
        return answer;
    }
    std::shared_ptr<Answer> translateText(const QString& text, TranslationOptions options = {})
    {
        return translate({{u"0"_qs, text}}, std::move(options));
    }

    // Runs the background work and the main queue's work until neither has any left.
    void settle()
    {
        do
            clock->advance(0);
        while (executor.runAll() > 0);
    }

    FakeTranslationProvider& engine() { return *engines->provider; }

    QTemporaryDir folder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    ManualExecutor executor;
    std::shared_ptr<LocalizationManager> localization = tulvo::testing::shippedLocalization();
    std::shared_ptr<OneEngine> engines = std::make_shared<OneEngine>();
    std::shared_ptr<OneLanguageRecognizer> recognizer = std::make_shared<OneLanguageRecognizer>();
    settings_testing::SettingsRig settings;
    // The history's own queue runs on real threads: its reads block until the queue answers.
    ThreadPoolExecutor historyExecutor{1, "history"};
    std::unique_ptr<TranslationHistoryStore> history;
    TranslationPreferences preferences;
    std::unique_ptr<TranslationService> service;
};

TEST_F(TranslationServiceTest, BlankTextsAreNeitherSentNorAnswered)
{
    const auto answer =
        translate({{u"0"_qs, u"Good morning"_qs}, {u"1"_qs, u"  \n"_qs}, {u"2"_qs, u"Good night"_qs}},
                  Options().userInitiated());
    EXPECT_EQ(answer->calls, 0) << "never answered inside the call";
    settle();

    ASSERT_EQ(answer->calls, 1);
    ASSERT_TRUE(answer->result->has_value());
    const Outcome expected{{{u"0"_qs, u"Good morning"_qs, u"de:Good morning"_qs, std::nullopt, u"de"_qs},
                            {u"2"_qs, u"Good night"_qs, u"de:Good night"_qs, std::nullopt, u"de"_qs}},
                           {u"en"_qs, u"de"_qs},
                           u"Fake Engine"_qs,
                           u"chat"_qs,
                           u"chat"_qs};
    EXPECT_EQ(answer->outcome(), expected);
    ASSERT_EQ(engine().callCount(), 1);
    EXPECT_EQ(engine().calls()[0].requests.size(), 2U);
    EXPECT_EQ(engine().calls()[0].source, u"en"_qs);
    EXPECT_TRUE(engines->lastUserInitiated);
    // The recogniser saw the texts that were sent, joined.
    EXPECT_EQ(recognizer->shown, QStringList{u"Good morning\nGood night"_qs});
}

TEST_F(TranslationServiceTest, WhatFailsBeforeTheEngineIsAsked)
{
    struct Case {
        const char* name;
        bool configured;
        bool makesEngine;
        TranslationError expected;
    };
    const Case cases[] = {
        {"an engine but only blank texts", true, true, TranslationError::nothingToTranslate()},
        {"no engine can be made", true, false, TranslationError::unavailable()},
        {"no engine is configured", false, true, TranslationError::unavailable()},
    };
    for (const Case& c : cases) {
        if (!c.configured) engines->configuration = std::nullopt;
        engines->makesEngine = c.makesEngine;
        const auto answer = translate({{u"0"_qs, u" "_qs}, {u"1"_qs, u"\t\n"_qs}});
        settle();
        ASSERT_EQ(answer->calls, 1) << c.name;
        EXPECT_EQ(answer->result->error(), c.expected) << c.name;
    }
    EXPECT_EQ(engine().callCount(), 0);
}

TEST_F(TranslationServiceTest, TextAlreadyInTheExplicitTargetComesBackUnchanged)
{
    const auto answer =
        translate({{u"a"_qs, u"Hello there"_qs}, {u"b"_qs, u" "_qs}}, Options().target(u"en"_qs).records());
    settle();
    const Outcome expected{{{u"a"_qs, u"Hello there"_qs, u"Hello there"_qs, u"en"_qs, u"en"_qs}},
                           {u"en"_qs, u"en"_qs},
                           u"My Engine"_qs,
                           u"chat"_qs,
                           u"chat"_qs};
    EXPECT_EQ(answer->outcome(), expected);
    EXPECT_EQ(engine().callCount(), 0);
    EXPECT_TRUE(historyOf(*history).empty());
}

TEST_F(TranslationServiceTest, TheConfiguredTargetGivesWayToTheSecondaryOrAsks)
{
    preferences.setTargetLanguage(u"en"_qs);
    preferences.setSecondaryLanguage(u"zh-Hans"_qs);
    auto answer = translateText(u"Hello there"_qs);
    settle();
    ASSERT_TRUE(answer->result->has_value());
    EXPECT_EQ(answer->outcome().pair, (TranslationLanguagePair{u"en"_qs, u"zh-Hans"_qs}));
    EXPECT_EQ(engine().calls().back().target, u"zh-Hans"_qs);

    preferences.setSecondaryLanguage(std::nullopt);
    answer = translateText(u"Hello again"_qs);
    settle();
    EXPECT_EQ(answer->result->error(), TranslationError::targetUndecided(u"en"_qs));
    EXPECT_EQ(engine().callCount(), 1);
}

TEST_F(TranslationServiceTest, ATargetPickedByHandIsUsedWithoutEchoOrAsking)
{
    preferences.setTargetLanguage(u"en"_qs);
    service->setSessionTargetOverride(u"en"_qs);
    auto answer = translateText(u"Hello there"_qs);
    settle();
    ASSERT_TRUE(answer->result->has_value());
    ASSERT_EQ(engine().callCount(), 1);
    EXPECT_EQ(engine().calls()[0].source, std::nullopt);
    EXPECT_EQ(engine().calls()[0].target, u"en"_qs);

    // An explicit target still wins over the one picked by hand.
    recognizer->say(u"fr"_qs);
    answer = translateText(u"Bonjour tout le monde"_qs, Options().target(u"ja"_qs));
    settle();
    EXPECT_EQ(engine().calls().back().target, u"ja"_qs);
    EXPECT_EQ(engine().calls().back().source, u"fr"_qs);
}

TEST_F(TranslationServiceTest, TheDetectionSampleStandsInForTheTexts)
{
    recognizer->say(u"fr"_qs);
    const auto answer = translate({{u"0"_qs, u"OK"_qs}}, Options().sample(u"Le texte entier de la page"_qs));
    settle();
    EXPECT_EQ(recognizer->shown, QStringList{u"Le texte entier de la page"_qs});
    EXPECT_EQ(answer->outcome().pair.source, u"fr"_qs);
}

TEST_F(TranslationServiceTest, RepeatedTextsComeFromTheCacheAndAreStillRecorded)
{
    engine().setReportedSource(u"en"_qs);
    auto first = translateText(u"cat"_qs, Options().records());
    settle();
    auto second = translateText(u"cat"_qs, Options().records());
    settle();
    EXPECT_EQ(engine().callCount(), 1);
    EXPECT_EQ(second->outcome(), first->outcome());

    // Another engine configuration or another pair is another entry.
    auto other = translateText(u"cat"_qs, Options().configuration(TranslationProviderConfiguration::make(
                                              u"other"_qs, {}, Kind::documentTranslation, {}, {}, true)));
    settle();
    auto otherTarget = translateText(u"cat"_qs, Options().target(u"fr"_qs));
    settle();
    EXPECT_EQ(engine().callCount(), 3);

    // A batch asks the engine only for what is missing.
    auto batch = translate({{u"x"_qs, u"cat"_qs}, {u"y"_qs, u"dog"_qs}});
    settle();
    ASSERT_EQ(engine().callCount(), 4);
    EXPECT_EQ(engine().calls().back().requests, (std::vector<TranslationRequest>{{u"y"_qs, u"dog"_qs}}));
    ASSERT_EQ(batch->outcome().results.size(), 2U);
    EXPECT_EQ(batch->outcome().results[0].targetText, u"de:cat"_qs);

    service->clearCache();
    translateText(u"cat"_qs);
    settle();
    EXPECT_EQ(engine().callCount(), 5);
}

TEST_F(TranslationServiceTest, EngineResultsAreFiledByIdInRequestOrder)
{
    engine().setScript([](const FakeTranslationProvider::Call& call) -> TranslationAnswer {
        // Backwards, the first request unanswered, the engine knowing the source.
        std::vector<TranslationResult> results;
        for (auto request = call.requests.rbegin(); request != call.requests.rend() - 1; ++request)
            results.push_back(
                {request->id, request->text, u"«"_qs + request->text + u"»"_qs, u"nl"_qs, call.target});
        return results;
    });
    const auto answer = translate({{u"0"_qs, u"een"_qs}, {u"1"_qs, u"twee"_qs}, {u"2"_qs, u"drie"_qs}});
    settle();
    const Outcome& outcome = answer->outcome();
    ASSERT_EQ(outcome.results.size(), 2U);
    EXPECT_EQ(outcome.results[0].id, u"1"_qs);
    EXPECT_EQ(outcome.results[1].id, u"2"_qs);
    EXPECT_EQ(outcome.pair, (TranslationLanguagePair{u"nl"_qs, u"de"_qs}));
}

// The on-device engine first, the cloud engine "Cloud" after it, the one the on-device engine hands a
// pair it lacks to.
class OnDeviceThenCloud final : public TranslationEngineResolving {
public:
    std::optional<TranslationProviderConfiguration> providerForNewTranslation() const override
    {
        return TranslationProviderConfiguration::onDevice();
    }
    std::shared_ptr<TranslationProviding> engine(const TranslationProviderConfiguration& configuration,
                                                 bool) const override
    {
        return configuration.isOnDevice() ? onDevice : cloud;
    }
    QString unavailableReasonKey() const override { return {}; }
    std::optional<TranslationProviderConfiguration>
    fallThrough(const TranslationProviderConfiguration& configuration) const override
    {
        if (!configuration.isOnDevice() || !hasNext) return std::nullopt;
        return TranslationProviderConfiguration::make(u"chat"_qs, u"Cloud"_qs, Kind::chatCompletions,
                                                      u"https://chat.test/v1"_qs, u"m"_qs, true);
    }

    std::shared_ptr<FakeTranslationProvider> onDevice =
        std::make_shared<FakeTranslationProvider>(u"apple"_qs, u"On Device"_qs);
    std::shared_ptr<FakeTranslationProvider> cloud =
        std::make_shared<FakeTranslationProvider>(u"chat"_qs, u"Cloud"_qs);
    bool hasNext = true;
};

TEST_F(TranslationServiceTest, APairTheOnDeviceEngineLacksIsTranslatedByTheNextEngine)
{
    auto resolver = std::make_shared<OnDeviceThenCloud>();
    resolver->onDevice->failWith(TranslationError::unsupportedPair(u"en"_qs, u"de"_qs));
    service = std::make_unique<TranslationService>(TranslationService::Deps{
        mainQueue, executor, clock, resolver, recognizer, preferences, *history, localization});

    // Chosen by the service or asked for by name, the on-device engine hands the pair on.
    const TranslationOptions asked[] = {
        Options(), Options().configuration(TranslationProviderConfiguration::onDevice())};
    for (const TranslationOptions& options : asked) {
        const auto answer = translateText(u"hello"_qs, options);
        settle();
        ASSERT_TRUE(answer->result && answer->result->has_value());
        EXPECT_EQ(answer->outcome().results.front().targetText, u"de:hello"_qs);
        EXPECT_EQ(answer->outcome().engineName, u"Cloud"_qs) << "named after the engine that answered";
        EXPECT_EQ(answer->outcome().answeredBy, u"chat"_qs);
        EXPECT_EQ(answer->outcome().providerID, u"apple"_qs);
        service->clearCache();
    }
    EXPECT_EQ(resolver->onDevice->callCount(), 2);
    EXPECT_EQ(resolver->cloud->callCount(), 2);

    // Without a next engine the on-device failure stands.
    resolver->hasNext = false;
    const auto alone = translateText(u"hello"_qs);
    settle();
    ASSERT_TRUE(alone->result);
    EXPECT_EQ(alone->result->error(), TranslationError::unsupportedPair(u"en"_qs, u"de"_qs));
    EXPECT_EQ(resolver->cloud->callCount(), 2);
}

TEST_F(TranslationServiceTest, TheEngineThatAnswersInPlaceOfTheOnDeviceOneHasItsOwnTimeOut)
{
    auto resolver = std::make_shared<OnDeviceThenCloud>();
    resolver->onDevice->failWith(TranslationError::unsupportedPair(u"en"_qs, u"de"_qs));
    service = std::make_unique<TranslationService>(TranslationService::Deps{
        mainQueue, executor, clock, resolver, recognizer, preferences, *history, localization});

    // The cloud engine answers after 20 s, past the on-device engine's time-out.
    const auto slow = translateText(u"hello"_qs, Options().records());
    clock->advance(0);
    ASSERT_TRUE(executor.runNext()) << "the engine is made and the language detected";
    clock->advance(0);
    ASSERT_TRUE(executor.runNext()) << "the on-device engine lacks the pair";
    clock->advance(0);
    ASSERT_TRUE(executor.runNext()) << "the cloud engine is made";
    clock->advance(0);
    ASSERT_EQ(executor.pending(), 1U) << "the cloud engine's call waits";
    clock->advance(20);
    EXPECT_EQ(slow->calls, 0) << "not timed out at 15 s";
    settle();
    ASSERT_EQ(slow->calls, 1);
    ASSERT_TRUE(slow->result->has_value()) << slow->result->error().logDescription().toStdString();
    EXPECT_EQ(slow->outcome().engineName, u"Cloud"_qs);
    EXPECT_EQ(slow->outcome().answeredBy, u"chat"_qs);
    const std::vector<TranslationHistoryEntry> recorded = historyOf(*history);
    ASSERT_EQ(recorded.size(), 1U);
    EXPECT_EQ(recorded.front().engine, u"Cloud"_qs) << "the history names the engine that answered";

    // From the cache the answer is still the cloud engine's.
    const auto cached = translateText(u"hello"_qs);
    settle();
    ASSERT_TRUE(cached->result->has_value());
    EXPECT_EQ(cached->outcome().results.front().targetText, u"de:hello"_qs);
    EXPECT_EQ(cached->outcome().engineName, u"Cloud"_qs);
    EXPECT_EQ(cached->outcome().answeredBy, u"chat"_qs);
    EXPECT_EQ(resolver->cloud->callCount(), 1);

    // The cloud engine's own limit holds: 180 s.
    const auto never = translateText(u"goodbye"_qs);
    clock->advance(0);
    executor.runNext();
    clock->advance(0);
    executor.runNext();
    clock->advance(0);
    executor.runNext();
    clock->advance(0);
    clock->advance(TranslationService::engineTimeout - 0.5);
    EXPECT_EQ(never->calls, 0);
    clock->advance(0.5);
    ASSERT_EQ(never->calls, 1);
    EXPECT_EQ(never->result->error(),
              TranslationError::provider(localization->string(u"translate.error.timeout"_qs)));
    settle();
}

TEST_F(TranslationServiceTest, AnEngineFailurePassesUnchangedAndLeavesNothingBehind)
{
    const TranslationError failures[] = {TranslationError::network(u"connection refused"_qs),
                                         TranslationError::other(u"unreadable answer"_qs),
                                         TranslationError::missingCredentials()};
    for (const TranslationError& failure : failures) {
        engine().failWith(failure);
        const auto answer = translateText(u"hello"_qs, Options().records());
        settle();
        EXPECT_EQ(answer->result->error(), failure);
    }
    EXPECT_EQ(engine().callCount(), 3) << "nothing was cached";
    EXPECT_TRUE(historyOf(*history).empty());
}

TEST_F(TranslationServiceTest, TheEngineHasItsTimeOutOnTheInjectedClock)
{
    struct Case {
        Kind kind;
        double seconds;
    };
    for (const Case& c : {Case{Kind::onDevice, 15}, Case{Kind::chatCompletions, 180}}) {
        engines->configuration->kind = c.kind;
        const int callsBefore = engine().callCount();
        const auto answer = translateText(u"hello"_qs);
        // Make the engine and detect; the engine call then waits on the executor.
        clock->advance(0);
        ASSERT_TRUE(executor.runNext());
        clock->advance(0);
        ASSERT_EQ(executor.pending(), 1U);

        clock->advance(c.seconds - 0.5);
        EXPECT_EQ(answer->calls, 0);
        clock->advance(0.5);
        ASSERT_EQ(answer->calls, 1);
        EXPECT_EQ(answer->result->error(),
                  TranslationError::provider(localization->string(u"translate.error.timeout"_qs)));

        // The late engine call is asked to stop, and its answer is dropped.
        settle();
        EXPECT_EQ(answer->calls, 1);
        ASSERT_EQ(engine().callCount(), callsBefore + 1);
        EXPECT_TRUE(engine().calls().back().stopped);
    }
}

TEST_F(TranslationServiceTest, ALateAnswerIsNotCached)
{
    const auto late = translateText(u"hello"_qs);
    clock->advance(0);
    executor.runNext();
    clock->advance(0);
    clock->advance(TranslationService::engineTimeout);
    ASSERT_EQ(late->calls, 1);
    // The engine answers in spite of the stop request.
    engine().setScript([](const FakeTranslationProvider::Call& call) -> TranslationAnswer {
        return std::vector<TranslationResult>{
            {call.requests[0].id, call.requests[0].text, u"late"_qs, {}, call.target}};
    });
    settle();

    const auto again = translateText(u"hello"_qs);
    settle();
    EXPECT_EQ(engine().callCount(), 2);
    EXPECT_EQ(again->outcome().results.at(0).targetText, u"late"_qs);
}

TEST_F(TranslationServiceTest, PartialTextsReachTheMainQueueOnlyForASingleTextAndBeforeTheAnswer)
{
    engine().setPartials({u"Gu"_qs, u"Guten"_qs});
    auto events = std::make_shared<QStringList>();
    auto answer = std::make_shared<Answer>();
    TranslationOptions options;
    options.onPartial = [events](const QString& text) { events->append(u"partial "_qs + text); };
    service->translate({{u"0"_qs, u"Good morning"_qs}}, options, [events, answer](Result result) {
        events->append(u"done"_qs);
        answer->result = std::move(result);
    });
    clock->advance(0);
    executor.runNext();
    clock->advance(0);
    ASSERT_TRUE(executor.runNext()) << "the engine call";
    EXPECT_TRUE(events->isEmpty()) << "nothing is told on the engine's thread";
    clock->advance(0);
    EXPECT_EQ(*events, (QStringList{u"partial Gu"_qs, u"partial Guten"_qs, u"done"_qs}));
    EXPECT_TRUE(engine().calls()[0].streams);

    // A batch of two texts streams nothing.
    events->clear();
    service->translate({{u"0"_qs, u"one"_qs}, {u"1"_qs, u"two"_qs}}, options,
                       [events](Result) { events->append(u"done"_qs); });
    settle();
    EXPECT_FALSE(engine().calls()[1].streams);
    EXPECT_EQ(*events, QStringList{u"done"_qs});
}

TEST_F(TranslationServiceTest, NoPartialTextArrivesAfterTheTimeOut)
{
    // An engine that keeps streaming after it was asked to stop.
    class Stubborn final : public TranslationProviding {
    public:
        QString id() const override { return u"stubborn"_qs; }
        QString displayName() const override { return u"Stubborn"_qs; }
        using TranslationProviding::translate;
        TranslationAnswer translate(const std::vector<TranslationRequest>&, const std::optional<QString>&,
                                    const QString&, std::stop_token) override
        {
            return std::unexpected(TranslationError::cancelled());
        }
        TranslationAnswer translate(const std::vector<TranslationRequest>&, const std::optional<QString>&,
                                    const QString&, const PartialTranslationHandler& onPartial,
                                    std::stop_token) override
        {
            onPartial(u"too late"_qs);
            return std::unexpected(TranslationError::cancelled());
        }
    };
    auto stubborn = std::make_shared<Stubborn>();
    class Resolver final : public TranslationEngineResolving {
    public:
        explicit Resolver(std::shared_ptr<TranslationProviding> engine) : m_engine(std::move(engine)) {}
        std::optional<TranslationProviderConfiguration> providerForNewTranslation() const override
        {
            return TranslationProviderConfiguration::onDevice();
        }
        std::shared_ptr<TranslationProviding> engine(const TranslationProviderConfiguration&,
                                                     bool) const override
        {
            return m_engine;
        }
        QString unavailableReasonKey() const override { return {}; }

    private:
        std::shared_ptr<TranslationProviding> m_engine;
    };
    service = std::make_unique<TranslationService>(
        TranslationService::Deps{mainQueue, executor, clock, std::make_shared<Resolver>(stubborn), recognizer,
                                 preferences, *history, localization});

    QStringList events;
    TranslationOptions options;
    options.onPartial = [&events](const QString& text) { events.append(text); };
    service->translate({{u"0"_qs, u"hello"_qs}}, options, [&events](Result) { events.append(u"done"_qs); });
    clock->advance(0);
    executor.runNext();
    clock->advance(0);
    clock->advance(TranslationService::onDeviceTimeout);
    settle();
    EXPECT_EQ(events, QStringList{u"done"_qs});
}

TEST_F(TranslationServiceTest, ASlowEngineKeepsNeitherTheMainThreadNorCachedAnswersWaiting)
{
    ThreadPoolExecutor workers(4, "engines");
    service = std::make_unique<TranslationService>(TranslationService::Deps{
        mainQueue, workers, clock, engines, recognizer, preferences, *history, localization});
    // Runs the main queue's work until `done` holds; false after a generous time.
    const auto runMainQueueUntil = [this](const std::function<bool()>& done) {
        const QDeadlineTimer deadline(10'000);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            clock->advance(0);
            std::this_thread::yield();
        }
        return true;
    };

    const auto cached = translateText(u"Good morning"_qs);
    ASSERT_TRUE(runMainQueueUntil([&] { return cached->calls == 1; }));

    engine().hold();
    const auto slow = translateText(u"Good evening"_qs);
    ASSERT_TRUE(runMainQueueUntil([&] { return engine().callCount() == 2; }));
    ASSERT_TRUE(engine().waitForHeldCalls(1));

    const auto again = translateText(u"Good morning"_qs);
    ASSERT_TRUE(runMainQueueUntil([&] { return again->calls == 1; }));
    EXPECT_EQ(again->outcome(), cached->outcome());
    EXPECT_EQ(slow->calls, 0);

    engine().release();
    ASSERT_TRUE(runMainQueueUntil([&] { return slow->calls == 1; }));
    EXPECT_EQ(slow->outcome().results.at(0).targetText, u"de:Good evening"_qs);
    service.reset();
}

TEST_F(TranslationServiceTest, RecordingFollowsTheCallAndTheHistorySwitch)
{
    engine().setReportedSource(u"en"_qs);
    translateText(u"  cat, "_qs, Options().records());
    settle();
    translate({{u"0"_qs, u"one"_qs}, {u"1"_qs, u"two"_qs}}, Options().records());
    settle();
    translateText(u"not recorded"_qs, Options().records(false));
    settle();
    preferences.setHistoryEnabled(false);
    translateText(u"history off"_qs, Options().records());
    settle();

    const std::vector<TranslationHistoryEntry> entries = historyOf(*history);
    ASSERT_EQ(entries.size(), 2U);
    // Newest first.
    EXPECT_EQ(entries[0].source, u"one\ntwo"_qs);
    EXPECT_EQ(entries[0].translation, u"de:one\nde:two"_qs);
    EXPECT_FALSE(entries[0].isWord);
    EXPECT_EQ(entries[1].source, u"  cat, "_qs);
    EXPECT_TRUE(entries[1].isWord);
    EXPECT_EQ(entries[1].sourceLanguage, u"en"_qs);
    EXPECT_EQ(entries[1].targetLanguage, u"de"_qs);
    EXPECT_EQ(entries[1].engine, u"Fake Engine"_qs);
    EXPECT_EQ(entries[1].id, entries[1].id.toUpper());
    EXPECT_NE(entries[0].id, entries[1].id);
}

TEST_F(TranslationServiceTest, NothingIsAnsweredOnceTheServiceIsGone)
{
    // One call whose engine is at work, one whose engine is not made yet.
    const auto during = translateText(u"first"_qs);
    clock->advance(0);
    ASSERT_TRUE(executor.runNext());
    clock->advance(0);
    ASSERT_EQ(executor.pending(), 1U);
    const auto early = translateText(u"second"_qs);
    service.reset();
    settle();
    EXPECT_EQ(during->calls, 0);
    EXPECT_EQ(early->calls, 0);
    ASSERT_EQ(engine().callCount(), 1);
    EXPECT_TRUE(engine().calls()[0].stopped) << "the engine was asked to stop";
}

TEST_F(TranslationServiceTest, StagesGoIntoTheCallersRunWithoutAnyText)
{
    const QTemporaryDir logs;
    const auto run = TranslationDiagnostics::begin(
        u"test"_qs, {u"chat"_qs, u"openAICompatible"_qs, u"de"_qs, {}}, {clock, logs.path()});
    {
        const TranslationDiagnostics::Binding binding(run);
        translateText(u"Secret words"_qs);
    }
    settle();
    QFile file(logs.path() + u'/' + QString::fromLatin1(TranslationDiagnostics::kFileName));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(file.readAll());
    qsizetype at = 0;
    for (const char* stage :
         {"service.enter", "provider.resolve", "detect", "cache", "engine.call", "engine.done"}) {
        const qsizetype found = log.indexOf(QString::fromLatin1(stage), at);
        EXPECT_NE(found, -1) << stage;
        at = std::max(at, found);
    }
    EXPECT_TRUE(log.contains(u"en → pair en→de"_qs)) << log.toStdString();
    EXPECT_FALSE(log.contains(u"Secret"_qs));
}

TEST(TranslationCacheTest, TheLeastRecentlyUsedEntryIsEvicted)
{
    const auto key = [](int n) {
        return TranslationCache::Key{u"e"_qs, std::nullopt, u"de"_qs, QString::number(n)};
    };
    TranslationCache cache;
    for (int n = 1; n <= 257; ++n)
        cache.store(key(n), {QString::number(n), std::nullopt, {}, {}});
    EXPECT_EQ(cache.count(), 256);
    EXPECT_FALSE(cache.lookup(key(1)));
    EXPECT_TRUE(cache.lookup(key(2)));

    TranslationCache used;
    for (int n = 1; n <= 256; ++n)
        used.store(key(n), {QString::number(n), std::nullopt, {}, {}});
    EXPECT_EQ(used.lookup(key(1)), (TranslationCache::Entry{u"1"_qs, std::nullopt, {}, {}}));
    used.store(key(257), {u"257"_qs, std::nullopt, {}, {}});
    EXPECT_TRUE(used.lookup(key(1)));
    EXPECT_FALSE(used.lookup(key(2)));

    // Storing a key again replaces its entry and counts as use.
    used.store(key(3), {u"three"_qs, u"en"_qs, {}, {}});
    used.store(key(258), {u"258"_qs, std::nullopt, {}, {}});
    EXPECT_EQ(used.lookup(key(3)), (TranslationCache::Entry{u"three"_qs, u"en"_qs, {}, {}}));
    EXPECT_FALSE(used.lookup(key(4)));
    // A source of none is a key apart from an empty source.
    EXPECT_FALSE(used.lookup({u"e"_qs, u""_qs, u"de"_qs, u"3"_qs}));
}

TEST_F(TranslationServiceTest, WithTimeoutHandsOnTheFirstOfAnswerAndTimeOut)
{
    std::optional<TranslationAnswer> answered;
    service->withTimeout(
        10, [](std::stop_token) -> TranslationAnswer { return std::vector<TranslationResult>{}; },
        [&answered](TranslationAnswer answer) { answered = std::move(answer); });
    settle();
    ASSERT_TRUE(answered);
    EXPECT_TRUE(answered->has_value());
    EXPECT_EQ(clock->pendingWorkCount(), 0) << "the timer was cancelled";

    // A negative time-out counts as zero.
    answered.reset();
    bool stopSeen = false;
    service->withTimeout(
        -5,
        [&stopSeen](std::stop_token stop) -> TranslationAnswer {
            stopSeen = stop.stop_requested();
            return std::vector<TranslationResult>{};
        },
        [&answered](TranslationAnswer answer) { answered = std::move(answer); });
    clock->advance(0);
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->error().kind, TranslationError::Kind::provider);
    settle();
    EXPECT_TRUE(stopSeen);
}

} // namespace tulvo::translation_service_test
