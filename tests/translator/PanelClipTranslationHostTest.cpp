// The clipboard panel's translation host as translation's module makes it: the engine a clip's
// translation starts with, the text of pictures read off the main thread and answered later on it
// (never once the host is gone), the dictionary's words and the pane's entry views, the cards before
// they exist and the clipboard write of a translation.

#include "translationcardview/PanelClipTranslationHost.h"
#include "network/CurlHttpClient.h"
#include "translator/TranslationModule.h"

#include "core/CommandRegistry.h"
#include "core/MainQueue.h"
#include "core/UTI.h"
#include "fakes/FakeDesktopAppearance.h"
#include "fakes/FakeDictionarySource.h"
#include "fakes/FakeLanguageRecognizer.h"
#include "fakes/FakePanelRequests.h"
#include "fakes/FakePasteboard.h"
#include "fakes/FakeSecretStore.h"
#include "fakes/FakeSpeechSynth.h"
#include "fakes/FakeTextRecognizer.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/SettingsRig.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/WidgetTestApplication.h"
#include "localization/Localization.h"
#include "ocr/RecognitionLanguages.h"
#include "pasteboard/OwnPasteboardLedger.h"
#include "translation/TranslationProviderConfiguration.h"
#include "translation/TranslationSettings.h"
#include "translationcardview/DictionaryEntryView.h"
#include "translator/TranslationCardsModule.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <map>

#include <gtest/gtest.h>

namespace tulvo::testing {

namespace panel_clip_translation_host_test {

TranslationProviderConfiguration cloud(const QString& id)
{
    TranslationProviderConfiguration engine = makeConfiguration(TranslationProviderTemplate::openAI, id);
    engine.endpoint = u"http://127.0.0.1:9/v1"_qs;
    return engine;
}

} // namespace panel_clip_translation_host_test

using panel_clip_translation_host_test::cloud;

class PanelClipTranslationHostTest : public ::testing::Test {
protected:
    PanelClipTranslationHostTest()
    {
        widgetApplication();
        dictionary->add(FakeDictionarySource::sample(u"cat"_qs));
        feature = std::make_unique<TranslationModule>(TranslationModule::Deps{
            .mainQueue = mainQueue,
            .clock = clock,
            .executor = executor,
            .texts = texts,
            .settings = *settings.service,
            .commands = commands,
            .platform = {.secrets = secrets,
                         .http = std::make_shared<CurlHttpClient>(clock),
                         .languages = std::make_shared<FakeLanguageRecognizer>(),
                         .dictionary = dictionary,
                         .speech = std::make_shared<FakeSpeechOpening>(),
                         .onDevice = nullptr},
            .recognizer = recognizer,
            .recognitionLanguages = std::make_shared<RecognitionLanguages>(*settings.service),
            .pasteboard = pasteboardHandle,
            .ownWrites = ledger,
            .dataFolder = folder.filePath(u"data"_qs),
            .logFolder = folder.filePath(u"logs"_qs),
            .product = BuildProduct::tulvo,
            .preferredLanguages = [] { return QStringList{u"en-US"_qs}; },
            .appearance = appearance,
        });
    }

    PanelClipTranslationHost& host() { return feature->panelHost(); }

    // The engines of the settings, in this order; the ones of `keyed` with a stored key.
    void configure(const std::vector<TranslationProviderConfiguration>& engines, const QStringList& keyed)
    {
        QJsonArray list;
        for (const TranslationProviderConfiguration& engine : engines)
            list.append(engine.toJson());
        settings.service->update<TranslationSettings>([&](TranslationSettings& current) {
            current.providers = QJsonDocument(list).toJson(QJsonDocument::Compact);
            current.keyFlags.clear();
            for (const QString& account : keyed)
                current.keyFlags[account] = true;
        });
    }

    // The background work, then what it handed the main queue, until nothing is left.
    void settle()
    {
        for (int round = 0; round < 10; ++round) {
            executor.runAll();
            mainQueue->runPending();
        }
    }

    QTemporaryDir folder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1'700'000'000.0);
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    ManualExecutor executor;
    std::shared_ptr<LocalizationManager> texts = shippedLocalization();
    settings_testing::SettingsRig settings;
    CommandRegistry commands;
    FakeDesktopAppearance appearance;
    std::shared_ptr<FakeSecretStore> secrets = std::make_shared<FakeSecretStore>();
    std::shared_ptr<FakeDictionarySource> dictionary = std::make_shared<FakeDictionarySource>();
    std::shared_ptr<FakeTextRecognizer> fakeRecognizer = std::make_shared<FakeTextRecognizer>();
    std::shared_ptr<TextRecognizing> recognizer = fakeRecognizer;
    std::shared_ptr<FakePasteboard> fakePasteboard = std::make_shared<FakePasteboard>();
    std::shared_ptr<GeneralPasteboard> pasteboardHandle = fakePasteboard;
    FakePasteboard& pasteboard = *fakePasteboard;
    std::shared_ptr<OwnPasteboardLedger> ledger = std::make_shared<OwnPasteboardLedger>();
    std::unique_ptr<TranslationModule> feature;
};

TEST_F(PanelClipTranslationHostTest, AClipStartsWithTheFirstEngineThatCanRun)
{
    struct Case {
        const char* name;
        std::vector<TranslationProviderConfiguration> engines;
        QStringList keyed;
        std::optional<QString> first;
        QString selected;
    };
    const TranslationProviderConfiguration onDevice = TranslationProviderConfiguration::onDevice();
    const std::vector<Case> cases{
        {"nothing set up", {}, {}, std::nullopt, onDevice.id},
        {"an engine without its key", {onDevice, cloud(u"a"_qs)}, {}, std::nullopt, onDevice.id},
        // The on-device engine heads the list but never runs here.
        {"one keyed engine", {onDevice, cloud(u"a"_qs), cloud(u"b"_qs)}, {u"b"_qs}, u"b"_qs, u"b"_qs},
        {"two keyed engines",
         {onDevice, cloud(u"a"_qs), cloud(u"b"_qs)},
         {u"a"_qs, u"b"_qs},
         u"a"_qs,
         u"a"_qs},
        {"a keyed engine moved first", {cloud(u"b"_qs), onDevice}, {u"b"_qs}, u"b"_qs, u"b"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        configure(c.engines, c.keyed);
        const std::optional<TranslationProviderConfiguration> first = host().providerForNewTranslation();
        EXPECT_EQ(first ? std::optional(first->id) : std::nullopt, c.first);
        EXPECT_EQ(host().selectedProvider().id, c.selected);
        EXPECT_EQ(host().isAvailable(), c.first.has_value());
        EXPECT_FALSE(host().isReady(onDevice));
    }
}

TEST_F(PanelClipTranslationHostTest, ThePictureIsReadOffTheMainThreadAndAnsweredLaterOnIt)
{
    const QImage picture(200, 100, QImage::Format_RGB32);
    fakeRecognizer->setLines(200, {{u"Exit"_qs, QRectF(0.1, 0.6, 0.3, 0.2), 0.9f},
                                   {u"this way"_qs, QRectF(0.1, 0.1, 0.5, 0.2), 0.9f}});
    std::vector<QString> answers;
    host().recognizeText(picture, [&](QString text) { answers.push_back(text); });
    EXPECT_TRUE(answers.empty()) << "never from inside the call";
    executor.runAll();
    EXPECT_TRUE(answers.empty()) << "only on the main thread";
    mainQueue->runPending();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].contains(u"Exit"_qs)) << answers[0].toStdString();
    EXPECT_TRUE(answers[0].contains(u"this way"_qs)) << answers[0].toStdString();
    EXPECT_LT(answers[0].indexOf(u"Exit"_qs), answers[0].indexOf(u"this way"_qs));

    // A picture without text reads as nothing.
    host().recognizeText(QImage(50, 50, QImage::Format_RGB32),
                         [&](QString text) { answers.push_back(text); });
    settle();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[1].isEmpty());

    // Read, but the host went before its answer: nothing is told.
    host().recognizeText(picture, [&](QString text) { answers.push_back(text); });
    executor.runAll();
    feature.reset();
    mainQueue->runPending();
    EXPECT_EQ(answers.size(), 2u);
}

TEST_F(PanelClipTranslationHostTest, WordsComeFromTheDictionaryAndShowInTheFullEntryView)
{
    std::map<QString, std::optional<DictionaryEntry>> entries;
    for (const QString& text : {u"cat"_qs, u"two words"_qs})
        host().lookUpWord(text,
                          [&entries, text](std::optional<DictionaryEntry> entry) { entries[text] = entry; });
    EXPECT_TRUE(entries.empty());
    settle();
    ASSERT_EQ(entries.size(), 2u);
    const std::optional<DictionaryEntry> cat = entries[u"cat"_qs];
    ASSERT_TRUE(cat.has_value());
    EXPECT_EQ(cat->headword, u"cat"_qs);
    EXPECT_FALSE(entries[u"two words"_qs].has_value()) << "not one word";

    int bilingualAsked = 0;
    ClipDictionaryViewRequest request;
    request.entry = *cat;
    request.detectedLanguage = u"en"_qs;
    request.isTranslating = true;
    request.onRequestBilingual = [&] { ++bilingualAsked; };
    QWidget parent;
    QWidget* made = host().dictionaryViews()(request, &parent);
    auto* view = qobject_cast<DictionaryEntryView*>(made);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parent(), &parent);
    EXPECT_FALSE(view->options().compact);
    EXPECT_EQ(view->options().entry, *cat);
    EXPECT_EQ(view->options().detectedLanguage, std::optional<QString>(u"en"_qs));
    EXPECT_TRUE(view->options().isTranslating);
    ASSERT_TRUE(view->options().onRequestBilingual);
    view->options().onRequestBilingual();
    EXPECT_EQ(bilingualAsked, 1);
}

TEST_F(PanelClipTranslationHostTest, ACopiedTranslationIsTheProgramsOwnNewClipAndCardsWaitForThePins)
{
    const int before = pasteboard.changeCount();
    host().copyDerivedText(u"hello there"_qs);
    ASSERT_GT(pasteboard.changeCount(), before);
    EXPECT_EQ(ledger->kind(pasteboard.changeCount()), std::optional(OwnPasteboardWrite::derived));
    const auto items = pasteboard.items();
    ASSERT_FALSE(items.empty());
    const auto text = std::ranges::find(items.front(), UTI::plainText, &Representation::uti);
    ASSERT_NE(text, items.front().end());
    EXPECT_EQ(text->data, QByteArray("hello there"));

    // No cards before the pins exist: the panel translates in its own pane then.
    EXPECT_FALSE(host().cardsHaveHostActions());
    host().presentTranslationCard(u"a"_qs, u"b"_qs, {std::nullopt, u"de"_qs}, u"Engine"_qs);
    host().presentImageCard(QImage(4, 4, QImage::Format_RGB32), QRectF(0, 0, 10, 10));
    EXPECT_FALSE(host().cardsHaveHostActions());
}

TEST_F(PanelClipTranslationHostTest, CardsOpenWhileTheirModuleRunsAndPinTheirTextThroughThePins)
{
    FakePanelRequests pins;
    TranslationCardsModule cards(TranslationCardsModule::Deps{.translation = *feature, .pins = &pins});
    EXPECT_FALSE(host().cardsHaveHostActions()) << "made, not started";

    cards.start();
    EXPECT_TRUE(host().cardsHaveHostActions());
    const QRectF frame(10, 20, 300, 200);
    cards.pinText(u"Bonjour"_qs, u"French"_qs, frame);
    ASSERT_EQ(pins.pinnedStartingAt.size(), 1u);
    const PinnedTextPayload* pinned = pins.pinnedStartingAt[0].first.as<PinnedTextPayload>();
    ASSERT_NE(pinned, nullptr);
    EXPECT_EQ(*pinned, (PinnedTextPayload{u"Bonjour"_qs, u"French"_qs}));
    EXPECT_EQ(pins.pinnedStartingAt[0].second, std::optional(frame));

    // Stopped (the program quits): every card is closed and the panel opens none.
    cards.stop();
    EXPECT_FALSE(host().cardsHaveHostActions());
}

} // namespace tulvo::testing
