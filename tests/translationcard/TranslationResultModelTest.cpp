#include "translationcard/TranslationResultModel.h"

#include "CardTestRig.h"

#include <gtest/gtest.h>

namespace tulvo::card_model_testing {

using namespace card_testing;
using Status = TranslationResultModel::EngineStatus;
using Phase = TranslationResultModel::Phase;
using Column = TranslationResultModel::CopiedColumn;

const QString c1 = QStringLiteral("c1");
const QString c2 = QStringLiteral("c2");
const QString apple = QStringLiteral("apple");

// Engines: primary cloud "One", the on-device engine, second cloud "Two".
struct ModelTest : ::testing::Test {
    ModelTest()
    {
        rig.preferences->setProviders({cloud(c1, QStringLiteral("One")),
                                       TranslationProviderConfiguration::onDevice(),
                                       cloud(c2, QStringLiteral("Two"))});
    }
    // A region card that has read `texts` as its blocks; its engine runs have begun.
    std::unique_ptr<TranslationResultModel> recognized(const QStringList& texts)
    {
        auto card = rig.regionCard();
        card->start();
        std::vector<TextBlock> blocks;
        for (const QString& text : texts)
            blocks.push_back(block(text));
        rig.work.recognitions.back()(blocks);
        rig.mainQueue->runPending();
        return card;
    }
    CardRig rig;
};

TEST_F(ModelTest, ReadyTextCardFilesTheTranslationUnderTheEngineOfThatName)
{
    struct Case {
        QString engine;
        QString expected;
    };
    for (const Case& test : {Case{QStringLiteral("Two"), c2}, Case{QStringLiteral("Nobody"), c1}}) {
        SCOPED_TRACE(test.engine.toStdString());
        auto card = rig.readyCard(QStringLiteral("Hello"), QStringLiteral("Hallo"), test.engine);
        EXPECT_EQ(card->phase(), Phase::ready);
        EXPECT_EQ(card->selectedProviderID(), test.expected);
        EXPECT_EQ(card->translationDraft(), QStringLiteral("Hallo"));
        EXPECT_EQ(card->status(test.expected), Status::ready());
        EXPECT_EQ(card->expanded(), QSet<QString>{test.expected});
        EXPECT_TRUE(card->outputs().empty());
        EXPECT_FALSE(card->isTimerRunning());
        EXPECT_EQ(card->elapsedSeconds(), 0);
        EXPECT_TRUE(card->pairLabel().contains(QStringLiteral("→")));
    }
    EXPECT_TRUE(rig.work.textCalls.empty());
}

TEST_F(ModelTest, RegionCardReadsTheImageThenRunsTheOpenEngines)
{
    auto card = rig.regionCard();
    card->start();
    EXPECT_EQ(card->phase(), Phase::recognizing);
    // This system has no on-device engine: its section stays closed.
    EXPECT_EQ(card->expanded(), QSet<QString>{c1});
    rig.clock->advance(1.0);
    EXPECT_EQ(card->elapsedSeconds(), 1);

    const std::vector<TextBlock> blocks{block(QStringLiteral("Hello"))};
    rig.work.recognitions.back()(blocks);
    rig.mainQueue->runPending();
    EXPECT_EQ(card->phase(), Phase::ready);
    EXPECT_EQ(card->sourceDraft(), QStringLiteral("Hello"));
    // The unedited region goes through the pipeline; the closed second engine does not run.
    ASSERT_EQ(rig.work.blockCalls.size(), 1U);
    EXPECT_EQ(rig.work.blockCalls[0].configuration->id, c1);
    EXPECT_EQ(card->status(c1), Status::running());
    EXPECT_FALSE(card->status(apple));
    EXPECT_FALSE(card->status(c2));

    rig.work.blockCalls[0].done(pipelineOutput(blocks, {QStringLiteral("Hallo")}, c1));
    EXPECT_EQ(card->status(c1), Status::ready());
    EXPECT_EQ(card->translationText(), QStringLiteral("Hallo"));
    EXPECT_TRUE(card->hasResult(c1));
    EXPECT_EQ(card->lastPair(), (TranslationLanguagePair{QStringLiteral("en"), QStringLiteral("de")}));
    EXPECT_FALSE(card->isTimerRunning());
    EXPECT_EQ(rig.begun(QStringLiteral("region")), 1);
    EXPECT_EQ(rig.begun(QStringLiteral("region.engine")), 0);
    EXPECT_EQ(rig.ended(QStringLiteral("ok via Engine c1")), 1);
}

TEST_F(ModelTest, FreshCardOpensTheFirstEngineThatCanRunHere)
{
    struct Case {
        const char* name;
        std::vector<TranslationProviderConfiguration> providers;
        bool onDeviceSupported;
        QString leading;
        QSet<QString> opened;
    };
    const TranslationProviderConfiguration onDevice = TranslationProviderConfiguration::onDevice();
    const TranslationProviderConfiguration one = cloud(c1, QStringLiteral("One"));
    const TranslationProviderConfiguration two = cloud(c2, QStringLiteral("Two"));
    const Case cases[] = {
        // Where the system has the on-device engine, it opens by itself wherever it stands.
        {"on-device first, supported", {onDevice, one, two}, true, apple, {apple}},
        {"cloud first, supported", {one, onDevice, two}, true, c1, {c1, apple}},
        // Where it has none, the card leads with the first engine that can run.
        {"on-device first, unsupported", {onDevice, one, two}, false, c1, {c1}},
        {"cloud first, unsupported", {one, onDevice, two}, false, c1, {c1}},
        // With nothing else to run, the on-device engine opens and says why it cannot.
        {"on-device alone, unsupported", {onDevice}, false, apple, {apple}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        rig.preferences->setProviders(test.providers);
        rig.work.notReady.clear();
        if (!test.onDeviceSupported) rig.work.notReady.insert(apple);
        rig.work.blockCalls.clear();

        auto card = rig.regionCard();
        EXPECT_EQ(card->selectedProviderID(), test.leading);
        EXPECT_EQ(TranslationResultModel::initialExpansion(
                      test.providers, [&](const auto&) { return test.onDeviceSupported; }),
                  test.opened);
        card->start();
        EXPECT_EQ(card->expanded(), test.opened);
        EXPECT_EQ(card->selectedProviderID(), test.leading);
        rig.work.recognitions.back()({block(QStringLiteral("Hello"))});
        rig.mainQueue->runPending();

        // Every open engine that can run here runs, the leading one with the recognition's run.
        QSet<QString> ran;
        for (const auto& call : rig.work.blockCalls)
            ran.insert(call.configuration->id);
        QSet<QString> runnable = test.opened;
        if (!test.onDeviceSupported) runnable.remove(apple);
        EXPECT_EQ(ran, runnable);
        if (!test.onDeviceSupported && test.opened.contains(apple)) {
            ASSERT_TRUE(card->status(apple));
            EXPECT_EQ(card->status(apple)->kind, Status::Kind::failed);
            EXPECT_TRUE(card->status(apple)->message.contains(QStringLiteral("On-device translation")));
        }
        // The stored order is the user's, whatever opened.
        EXPECT_EQ(rig.preferences->providers(), test.providers);
        card->cancel();
    }
}

TEST_F(ModelTest, UnsupportedOnDeviceEngineOpensWhenAskedAndSaysWhyItCannotRun)
{
    rig.preferences->setProviders(
        {TranslationProviderConfiguration::onDevice(), cloud(c1, QStringLiteral("One"))});
    auto card = recognized({QStringLiteral("Hello")});
    ASSERT_EQ(card->selectedProviderID(), c1);
    card->toggleSection(apple);
    EXPECT_TRUE(card->expanded().contains(apple));
    EXPECT_EQ(card->selectedProviderID(), apple);
    ASSERT_TRUE(card->status(apple));
    EXPECT_EQ(card->status(apple)->kind, Status::Kind::failed);
    EXPECT_TRUE(card->status(apple)->message.contains(QStringLiteral("On-device translation")));
    // Only the cloud engine went to the pipeline.
    ASSERT_EQ(rig.work.blockCalls.size(), 1U);
    EXPECT_EQ(rig.work.blockCalls[0].configuration->id, c1);
}

TEST_F(ModelTest, ImageWithoutTextEndsEmptyAndSecondStartDropsTheFirstReading)
{
    auto card = rig.regionCard();
    card->start();
    card->start();
    ASSERT_EQ(rig.work.recognitions.size(), 2U);
    rig.work.recognitions[0]({block(QStringLiteral("stale"))});
    EXPECT_EQ(card->phase(), Phase::recognizing);
    EXPECT_TRUE(card->blocks().empty());
    EXPECT_EQ(rig.ended(QStringLiteral("cancelled")), 1);

    rig.clock->advance(2.0);
    rig.work.recognitions[1]({});
    rig.mainQueue->runPending();
    EXPECT_EQ(card->phase(), Phase::empty);
    EXPECT_EQ(card->elapsedSeconds(), 2);
    EXPECT_TRUE(rig.work.blockCalls.empty());
    EXPECT_TRUE(rig.work.textCalls.empty());
    EXPECT_EQ(rig.ended(QStringLiteral("no text recognized")), 1);
}

TEST_F(ModelTest, RetranslatingWhileTheEngineRunsRestartsItWithTheNewText)
{
    auto card = recognized({QStringLiteral("Hello")});
    ASSERT_EQ(rig.work.blockCalls.size(), 1U);
    card->editSource(QStringLiteral("Goodbye"));
    EXPECT_TRUE(card->sourceWasEdited());
    card->submitSource();
    rig.mainQueue->runPending();

    // The old text's run gives way: its answer is dropped and the new text is translated.
    const auto calls = rig.textCallsFor(c1);
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_EQ(calls[0]->text, QStringLiteral("Goodbye"));
    EXPECT_EQ(rig.ended(QStringLiteral("cancelled")), 1);
    rig.work.blockCalls[0].done(pipelineOutput(card->blocks(), {QStringLiteral("Hallo")}, c1));
    EXPECT_EQ(card->status(c1), Status::running());
    EXPECT_EQ(card->translationDraft(), QString());

    calls[0]->done(FakeTranslationCardWork::outcome(QStringLiteral("Auf Wiedersehen"), c1));
    EXPECT_EQ(card->translationText(), QStringLiteral("Auf Wiedersehen"));
    EXPECT_EQ(card->status(c1), Status::ready());
}

TEST_F(ModelTest, ResultNamingAnotherEngineSettlesTheEngineThatWasAsked)
{
    auto card = recognized({QStringLiteral("Hello")});
    rig.work.blockCalls[0].done(
        pipelineOutput(card->blocks(), {QStringLiteral("Hallo")}, QStringLiteral("other")));
    EXPECT_EQ(card->status(c1), Status::ready());
    EXPECT_EQ(card->translationText(), QStringLiteral("Hallo"));
    EXPECT_FALSE(card->isTranslatingAnything());
    EXPECT_FALSE(card->isTimerRunning());
    EXPECT_EQ(rig.ended(QStringLiteral("ok via Engine other")), 1);
}

TEST_F(ModelTest, PartialTextOfAnOlderRunNeverReplacesNewerText)
{
    auto card = recognized({QStringLiteral("Hello")});
    const PartialTranslationHandler oldPartial = rig.work.blockCalls[0].onPartial;
    card->editSource(QStringLiteral("Goodbye"));
    card->submitSource();
    rig.mainQueue->runPending();
    const auto calls = rig.textCallsFor(c1);
    ASSERT_EQ(calls.size(), 1U);

    calls[0]->onPartial(QStringLiteral("Auf"));
    rig.mainQueue->runPending();
    EXPECT_EQ(card->translationDraft(), QStringLiteral("Auf"));
    oldPartial(QStringLiteral("Hal"));
    rig.mainQueue->runPending();
    EXPECT_EQ(card->translationDraft(), QStringLiteral("Auf"));

    // Nor does a partial text that arrives after its own run finished.
    const PartialTranslationHandler newPartial = calls[0]->onPartial;
    calls[0]->done(FakeTranslationCardWork::outcome(QStringLiteral("Auf Wiedersehen"), c1));
    newPartial(QStringLiteral("Auf Wie"));
    rig.mainQueue->runPending();
    EXPECT_EQ(card->translationDraft(), QStringLiteral("Auf Wiedersehen"));
}

TEST_F(ModelTest, EngineFailuresBecomeThatEnginesStatus)
{
    struct Case {
        TranslationError error;
        Status status;
        QString outcome;
    };
    const Case cases[] = {
        {TranslationError::cancelled(), Status::idle(), QStringLiteral("cancelled")},
        {TranslationError::languagePackMissing(std::nullopt, QStringLiteral("de")),
         Status::needsPack(std::nullopt, QStringLiteral("de")),
         QStringLiteral("needs language pack auto→de")},
        {TranslationError::targetUndecided(QStringLiteral("en")), Status::needsTarget(QStringLiteral("en")),
         QStringLiteral("already en, no secondary — asking for a target")},
        {TranslationError::network(QStringLiteral("offline")),
         Status::failed(QStringLiteral("message ") +
                        TranslationError::network(QStringLiteral("offline")).logDescription()),
         QStringLiteral("failed: ") + TranslationError::network(QStringLiteral("offline")).logDescription()},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.outcome.toStdString());
        auto card = rig.readyCard(QStringLiteral("Hello"), QString(), QStringLiteral("One"));
        card->start();
        rig.mainQueue->runPending();
        const auto calls = rig.textCallsFor(c1);
        ASSERT_FALSE(calls.empty());
        calls.back()->onPartial(QStringLiteral("Hal"));
        rig.mainQueue->runPending();
        const int before = rig.ended(test.outcome);
        calls.back()->done(std::unexpected(test.error));
        EXPECT_EQ(card->status(c1), test.status);
        EXPECT_EQ(card->phase(), Phase::ready);
        // The partial text already shown stays.
        EXPECT_EQ(card->translationDraft(), QStringLiteral("Hal"));
        EXPECT_FALSE(card->isTimerRunning());
        EXPECT_EQ(rig.ended(test.outcome), before + 1);
    }
}

TEST_F(ModelTest, AMissingLanguagePackKeepsThePackageToInstall)
{
    auto card = rig.readyCard(QStringLiteral("Hello"), QString(), QStringLiteral("One"));
    card->start();
    rig.mainQueue->runPending();
    rig.textCallsFor(c1).back()->done(std::unexpected(TranslationError::languagePackMissing(
        QStringLiteral("en"), QStringLiteral("gl"), QStringLiteral("apertium-en-gl"))));
    EXPECT_EQ(card->status(c1), Status::needsPack(QStringLiteral("en"), QStringLiteral("gl"),
                                                  QStringLiteral("apertium-en-gl")));
    EXPECT_FALSE(card->isTimerRunning());
    EXPECT_EQ(rig.work.textCalls.size(), 1U);
}

TEST_F(ModelTest, SectionsOpenCloseAndRunOnlyWithoutAResult)
{
    auto card = recognized({QStringLiteral("Hello")});
    rig.work.blockCalls[0].done(pipelineOutput(card->blocks(), {QStringLiteral("Hallo")}, c1));

    // Opening the second engine selects it and runs it once.
    card->toggleSection(c2);
    rig.mainQueue->runPending();
    EXPECT_EQ(card->selectedProviderID(), c2);
    ASSERT_EQ(rig.work.blockCalls.size(), 2U);
    EXPECT_EQ(rig.work.blockCalls[1].configuration->id, c2);
    EXPECT_EQ(rig.begun(QStringLiteral("region.engine")), 1);

    // Closing the selected section selects the first one still open, in list order.
    card->toggleSection(c2);
    EXPECT_EQ(card->selectedProviderID(), c1);
    // Reopening the engine with a result, or selecting it, runs nothing.
    card->toggleSection(c1);
    card->toggleSection(c1);
    card->selectProvider(cloud(c1, QStringLiteral("One")));
    rig.mainQueue->runPending();
    EXPECT_EQ(rig.work.blockCalls.size(), 2U);
    EXPECT_EQ(card->selectedProviderID(), c1);

    // Closing the last open section keeps the selection.
    card->toggleSection(c1);
    EXPECT_TRUE(card->expanded().isEmpty());
    EXPECT_EQ(card->selectedProviderID(), c1);
}

TEST_F(ModelTest, EditedSourceUsesTheTextPathUnlessItIsTheRecognisedTextAgain)
{
    auto card = recognized({QStringLiteral("Hello")});
    card->editSource(QStringLiteral("   \n"));
    card->submitSource();
    rig.mainQueue->runPending();
    EXPECT_EQ(card->status(c1), Status::idle());
    EXPECT_TRUE(rig.work.textCalls.empty());
    EXPECT_EQ(rig.ended(QStringLiteral("nothing to translate")), 1);
    EXPECT_FALSE(card->isTimerRunning());

    card->editSource(QStringLiteral("Hello"));
    EXPECT_FALSE(card->sourceWasEdited());
    card->submitSource();
    rig.mainQueue->runPending();
    EXPECT_EQ(rig.work.blockCalls.size(), 2U);
    EXPECT_TRUE(rig.work.textCalls.empty());
}

TEST_F(ModelTest, ChoosingATargetSetsTheSessionTargetAndTranslatesAgain)
{
    auto card = recognized({QStringLiteral("Hello")});
    rig.work.blockCalls[0].done(pipelineOutput(card->blocks(), {QStringLiteral("Hallo")}, c1));
    ASSERT_TRUE(card->showsLanguageHint());
    card->chooseTarget(QStringLiteral("fr"));
    rig.mainQueue->runPending();
    EXPECT_EQ(rig.work.target, QStringLiteral("fr"));
    EXPECT_FALSE(card->showsLanguageHint());
    EXPECT_TRUE(rig.preferences->languageHintDismissed());
    EXPECT_FALSE(card->hasResult(c1));
    EXPECT_EQ(rig.work.blockCalls.size(), 2U);
}

TEST_F(ModelTest, LanguageHintCountsOncePerCardThatGetsATranslation)
{
    rig.preferences->languageHintWasShown();
    rig.preferences->languageHintWasShown();
    auto card = rig.readyCard(QStringLiteral("Hello"), QString(), QStringLiteral("One"));
    ASSERT_TRUE(card->showsLanguageHint());
    for (int run = 0; run < 2; ++run) {
        card->translate(c1);
        rig.mainQueue->runPending();
        rig.textCallsFor(c1).back()->done(FakeTranslationCardWork::outcome(QStringLiteral("Hallo"), c1));
    }
    EXPECT_FALSE(rig.preferences->showsLanguageHint());
    EXPECT_TRUE(card->showsLanguageHint());
    auto later = rig.readyCard(QStringLiteral("Hello"), QString(), QStringLiteral("One"));
    EXPECT_FALSE(later->showsLanguageHint());
}

TEST_F(ModelTest, CancelStopsEveryRunWithoutChangingWhatIsShown)
{
    auto card = recognized({QStringLiteral("Hello")});
    card->cancel();
    EXPECT_FALSE(card->isTimerRunning());
    EXPECT_EQ(rig.ended(QStringLiteral("cancelled")), 1);
    rig.work.blockCalls[0].done(pipelineOutput(card->blocks(), {QStringLiteral("Hallo")}, c1));
    EXPECT_FALSE(card->hasResult(c1));
    EXPECT_EQ(card->translationDraft(), QString());

    // Work still queued for a card that is gone never runs.
    card->start();
    card.reset();
    rig.work.recognitions.back()({block(QStringLiteral("late"))});
    rig.mainQueue->runPending();
    EXPECT_EQ(rig.work.blockCalls.size(), 1U);
}

TEST_F(ModelTest, CopyTrimsAndFlashesForOneAndAHalfSeconds)
{
    auto card = rig.readyCard(QStringLiteral("  word \n"), QStringLiteral("Wort"), QStringLiteral("One"));
    card->copySource();
    EXPECT_EQ(rig.copied, std::vector<QString>{QStringLiteral("word")});
    EXPECT_EQ(card->copied(), Column::source);
    rig.clock->advance(1.0);
    card->copyTranslation(c1);
    rig.clock->advance(0.5);
    EXPECT_EQ(card->copied(), std::nullopt);
    EXPECT_EQ(card->copiedEngineID(), c1);
    rig.clock->advance(1.0);
    EXPECT_EQ(card->copiedEngineID(), std::nullopt);

    // Nothing to copy: no callback, no flag.
    card->copyTranslation(c2);
    card->editSource(QStringLiteral("   "));
    card->copySource();
    EXPECT_EQ(rig.copied.size(), 2U);
    EXPECT_EQ(card->copied(), std::nullopt);
    EXPECT_EQ(card->copiedEngineID(), std::nullopt);
}

TEST_F(ModelTest, PinPlacesTheTextBelowTheRegionAndClosesUnlessKept)
{
    struct Case {
        Column column;
        bool bilingual;
        QString translation;
        QString pinned;
    };
    const Case cases[] = {
        {Column::translation, true, QString(), QStringLiteral("Hello\n\n")},
        {Column::translation, true, QStringLiteral("Hallo"), QStringLiteral("Hello\n\nHallo")},
        {Column::translation, false, QStringLiteral("Hallo"), QStringLiteral("Hallo")},
        {Column::source, true, QStringLiteral("Hallo"), QStringLiteral("Hello")},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.pinned.toStdString());
        rig.pins.clear();
        auto card = rig.readyCard(QStringLiteral(" Hello "), test.translation, QStringLiteral("One"),
                                  QRectF(10, 300, 100, 50));
        int dismissals = 0;
        card->setOnDismiss([&dismissals] { ++dismissals; });
        card->pinText(test.column, test.bilingual);
        ASSERT_EQ(rig.pins.size(), 1U);
        const PinnedTextPayload* payload = rig.pins[0].first.as<PinnedTextPayload>();
        ASSERT_NE(payload, nullptr);
        EXPECT_EQ(payload->text, test.pinned);
        EXPECT_EQ(payload->title, QStringLiteral("Translation"));
        EXPECT_EQ(rig.pins[0].second, QRectF(10, 276, 240, 0));
        EXPECT_EQ(dismissals, 1);
    }

    rig.pins.clear();
    auto kept = rig.readyCard(QString(), QStringLiteral("Hallo"), QStringLiteral("One"));
    int dismissals = 0;
    kept->setOnDismiss([&dismissals] { ++dismissals; });
    kept->setKeptOnScreen(true);
    kept->pinText(Column::source, false);
    EXPECT_TRUE(rig.pins.empty());
    kept->pinTranslation(c1, true);
    ASSERT_EQ(rig.pins.size(), 1U);
    EXPECT_EQ(rig.pins[0].first.as<PinnedTextPayload>()->text, QStringLiteral("Hallo"));
    EXPECT_EQ(dismissals, 0);
}

TEST_F(ModelTest, TextSizeIsClampedStoredAndSteppedByScrolling)
{
    auto card = rig.readyCard(QStringLiteral("Hello"), QString(), QStringLiteral("One"));
    EXPECT_EQ(card->fontSize(), 13);
    for (const auto& [given, expected] : std::initializer_list<std::pair<double, double>>{
             {8.6, 9.0}, {12.5, 13.0}, {31.0, 30.0}, {-4.0, 9.0}}) {
        card->setFontSize(given);
        EXPECT_EQ(card->fontSize(), expected) << given;
        EXPECT_EQ(rig.preferences->cardFontSize(), expected) << given;
    }
    card->setFontSize(13);
    card->scrollFontSize(4);
    EXPECT_EQ(card->fontSize(), 13);
    card->scrollFontSize(4);
    EXPECT_EQ(card->fontSize(), 14);
    EXPECT_EQ(card->scrollRemainder(), 2);
    card->scrollFontSize(-15);
    EXPECT_EQ(card->fontSize(), 12);
    EXPECT_EQ(card->scrollRemainder(), -1);

    // At the largest size growing changes and stores nothing.
    card->setFontSize(30);
    int changes = 0;
    const Subscription subscription = card->subscribe([&changes] { ++changes; });
    card->scrollFontSize(12);
    EXPECT_EQ(card->fontSize(), 30);
    EXPECT_EQ(changes, 0);
}

TEST_F(ModelTest, KeptOnScreenAndLayoutTellOnlyRealChanges)
{
    auto card = rig.readyCard(QStringLiteral("Hello"), QString(), QStringLiteral("One"));
    std::vector<bool> told;
    card->setOnKeptOnScreenChanged([&told](bool kept) { told.push_back(kept); });
    card->setKeptOnScreen(false);
    card->setKeptOnScreen(true);
    card->setKeptOnScreen(true);
    EXPECT_EQ(told, std::vector<bool>{true});

    int announcements = 0;
    const Subscription subscription = rig.preferences->subscribe([&announcements] { ++announcements; });
    card->setLayout(card->layout());
    EXPECT_EQ(announcements, 0);
    card->setLayout(TranslationCardLayout::horizontal);
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(rig.preferences->cardLayout(), TranslationCardLayout::horizontal);
}

TEST_F(ModelTest, SourceWordIsLookedUpAndAnOlderAnswerIsDropped)
{
    rig.source->add(FakeDictionarySource::sample(QStringLiteral("Hello")));
    auto card = recognized({QStringLiteral("Hello")});
    rig.settle();
    ASSERT_TRUE(card->dictionary());
    EXPECT_EQ(card->dictionary()->headword, QStringLiteral("Hello"));

    // Two words clear the entry at once; the answer still on its way for a word is dropped.
    rig.source->add(FakeDictionarySource::sample(QStringLiteral("World")));
    card->editSource(QStringLiteral("World"));
    card->editSource(QStringLiteral("two words"));
    EXPECT_FALSE(card->dictionary());
    rig.settle();
    EXPECT_FALSE(card->dictionary());
}

TEST_F(ModelTest, TranslatedWordFollowsThePrimaryEngineOnly)
{
    rig.source->add(FakeDictionarySource::sample(QStringLiteral("Hallo")));
    rig.source->add(FakeDictionarySource::sample(QStringLiteral("Salut")));
    rig.work.notReady.clear();
    auto card = recognized({QStringLiteral("Hello")});
    ASSERT_EQ(rig.work.blockCalls.size(), 2U);
    rig.work.blockCalls[1].done(pipelineOutput(card->blocks(), {QStringLiteral("Salut")}, apple));
    rig.settle();
    EXPECT_FALSE(card->targetDictionary());
    rig.work.blockCalls[0].done(pipelineOutput(card->blocks(), {QStringLiteral("Hallo")}, c1));
    rig.settle();
    ASSERT_TRUE(card->targetDictionary());
    EXPECT_EQ(card->targetDictionary()->headword, QStringLiteral("Hallo"));
    EXPECT_EQ(card->dictionaryTranslation(), QStringLiteral("Hallo"));
}

TEST_F(ModelTest, TranslatedWordFollowsTheFirstEngineThatCanRunWhereTheOnDeviceOneIsMissing)
{
    rig.preferences->setProviders(
        {TranslationProviderConfiguration::onDevice(), cloud(c1, QStringLiteral("One"))});
    rig.work.notReady = {apple};
    rig.source->add(FakeDictionarySource::sample(QStringLiteral("Hallo")));
    auto card = recognized({QStringLiteral("Hello")});
    ASSERT_EQ(rig.work.blockCalls.size(), 1U);
    rig.work.blockCalls[0].done(pipelineOutput(card->blocks(), {QStringLiteral("Hallo")}, c1));
    rig.settle();
    ASSERT_TRUE(card->targetDictionary());
    EXPECT_EQ(card->targetDictionary()->headword, QStringLiteral("Hallo"));
    EXPECT_EQ(card->dictionaryTranslation(), QStringLiteral("Hallo"));
}

TEST_F(ModelTest, BilingualAnswerForAnEditedWordIsDropped)
{
    rig.source->add(FakeDictionarySource::sample(QStringLiteral("Hello")));
    auto card = rig.readyCard(QStringLiteral("Hello"), QStringLiteral("Hallo"), QStringLiteral("One"));
    card->lookUpWord();
    rig.settle();
    ASSERT_TRUE(card->dictionary());
    card->requestBilingualDictionary();
    EXPECT_TRUE(card->isLoadingBilingual());
    // A second request while one runs asks nothing more.
    card->requestBilingualDictionary();
    ASSERT_EQ(rig.translator.calls.size(), 1U);
    EXPECT_EQ(rig.translator.calls[0].options.target, QStringLiteral("de"));
    EXPECT_EQ(rig.translator.calls[0].options.configuration->id, c1);

    rig.source->add(FakeDictionarySource::sample(QStringLiteral("Other")));
    card->editSource(QStringLiteral("Other"));
    rig.settle();
    rig.translator.answerUpperCased();
    rig.mainQueue->runPending();
    EXPECT_FALSE(card->isLoadingBilingual());
    ASSERT_TRUE(card->dictionary());
    EXPECT_EQ(card->dictionary()->headword, QStringLiteral("Other"));
    EXPECT_FALSE(card->dictionary()->isBilingual());

    card->requestBilingualDictionary();
    rig.translator.answerUpperCased();
    rig.mainQueue->runPending();
    EXPECT_TRUE(card->dictionary()->isBilingual());
}

TEST_F(ModelTest, ElapsedSecondsCountWhileAnEngineRuns)
{
    auto card = recognized({QStringLiteral("Hello")});
    rig.clock->advance(1.0);
    rig.clock->advance(1.0);
    EXPECT_EQ(card->elapsedSeconds(), 2);
    // A new run starts the count again.
    card->translate(c1);
    EXPECT_EQ(card->elapsedSeconds(), 0);
    rig.clock->advance(1.0);
    EXPECT_EQ(card->elapsedSeconds(), 1);
}

} // namespace tulvo::card_model_testing
