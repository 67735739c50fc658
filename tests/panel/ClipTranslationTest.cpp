#include "panel/ClipTranslation.h"

#include "ContentFixture.h"
#include "PanelFixture.h"
#include "core/CommandRegistry.h"
#include "fakes/FakeClipTranslationHost.h"
#include "panel/PanelCommands.h"
#include "panel/PreviewLoad.h"
#include "panel/PreviewSnapshotCache.h"
#include "translation/TranslationSettings.h"

#include <gtest/gtest.h>

namespace tulvo::panel_testing {
namespace clip_translation_test {

using State = ClipTranslationState;
using tulvo::testing::FakeClipTranslationHost;

class ClipTranslationTest : public PanelFixture {
protected:
    ClipTranslationTest()
    {
        adjustServices = [this](PanelServices& services) { services.translation = &host; };
    }

    ClipItem textClip(std::int64_t id, const QString& text, ClipKind kind = ClipKind::text)
    {
        ClipItem clip = newestClip(id);
        clip.kind = kind;
        clip.plainText = text;
        clip.lastUsedAt = 1000.0 + double(id);
        store->add(clip);
        return clip;
    }
    ClipItem imageClip(std::int64_t id, QByteArray png)
    {
        ClipItem clip = newestClip(id);
        clip.kind = ClipKind::image;
        clip.lastUsedAt = 1000.0 + double(id);
        store->add(clip, {{QStringLiteral("public.png"), std::move(png)}});
        return clip;
    }
    ClipTranslations& translations() { return model->clipTranslations(); }
    const State& current() { return translations().state(); }
    void editTranslationSettings(bool automatic, bool allowsCloud)
    {
        settings->update<TranslationSettings>([=](TranslationSettings& s) {
            s.autoTranslateClipboard = automatic;
            s.autoTranslateAllowsCloud = allowsCloud;
        });
    }

    FakeClipTranslationHost host;
};

TEST_F(ClipTranslationTest, TextClipGoesFromRunningToReadyWithTheStoredTextAndJoinedResults)
{
    const ClipItem clip = textClip(1, QStringLiteral("  bonjour\n"));
    makeModel();
    int changes = 0;
    QObject::connect(model.get(), &ClipboardPanelViewModel::clipTranslationChanged, [&] { ++changes; });

    translations().translate(clip, true);
    EXPECT_EQ(current(), State{State::Running{1}});
    EXPECT_GT(changes, 0);
    settle();
    ASSERT_EQ(host.translations.size(), 1u);
    // The store's text, untrimmed, with the engine chosen for the clip and recorded in the history.
    EXPECT_EQ(host.translations.front().text, QStringLiteral("  bonjour\n"));
    EXPECT_EQ(host.translations.front().options.configuration->id, QStringLiteral("apple"));
    EXPECT_TRUE(host.translations.front().options.records);
    EXPECT_TRUE(host.translations.front().options.userInitiated);

    host.answer(FakeClipTranslationHost::outcome({QStringLiteral("hello"), QStringLiteral("there")},
                                                 QStringLiteral("cloud-a")));
    const ClipTranslation* ready = current().ready();
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(ready->translation, QStringLiteral("hello\nthere"));
    EXPECT_EQ(ready->source, QStringLiteral("  bonjour\n"));
    EXPECT_EQ(ready->pairLabel, QStringLiteral("fr → en"));
    EXPECT_EQ(ready->engine, QStringLiteral("cloud-a engine"));
    // Cached under the engine that answered, which becomes the chosen one.
    EXPECT_EQ(translations().selection().providerID, QStringLiteral("cloud-a"));
    EXPECT_TRUE(translations().hasTranslation(QStringLiteral("cloud-a")));
    EXPECT_FALSE(translations().hasTranslation(QStringLiteral("apple")));
    EXPECT_EQ(translations().dictionaryLanguage(), std::optional<QString>(QStringLiteral("fr")));
    // One word: its dictionary entry is looked up.
    ASSERT_EQ(host.lookUps.size(), 1u);
    EXPECT_EQ(host.labels, std::vector<QString>{QStringLiteral("clipboard")});
    EXPECT_TRUE(host.log().contains(QStringLiteral("ok via cloud-a engine")));
}

TEST_F(ClipTranslationTest, AnAnswerFromTheEngineThatStoodInForTheOnDeviceOneIsMarkedSo)
{
    const ClipItem clip = textClip(1, QStringLiteral("hallo"));
    makeModel();
    const struct {
        const char* name;
        QString answeredBy;
        bool byAnother;
    } cases[] = {{"the on-device engine itself", QStringLiteral("apple"), false},
                 {"a cloud engine in its place", QStringLiteral("cloud-a"), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        translations().translate(clip, true);
        settle();
        ASSERT_EQ(host.translations.size(), 1u);
        TranslationService::Outcome outcome = FakeClipTranslationHost::outcome({QStringLiteral("hello")});
        outcome.answeredBy = c.answeredBy;
        outcome.engineName = c.byAnother ? QStringLiteral("A") : QStringLiteral("apple engine");
        host.answer(outcome);
        ASSERT_NE(current().ready(), nullptr);
        EXPECT_EQ(current().ready()->answeredByAnother, c.byAnother);
        EXPECT_EQ(current().ready()->engine, outcome.engineName);
    }
}

TEST_F(ClipTranslationTest, ASecondClipDropsTheFirstAnswerAndItsPartialsAndEmptiesTheCache)
{
    const ClipItem first = textClip(1, QStringLiteral("eins"));
    const ClipItem second = textClip(2, QStringLiteral("zwei"));
    makeModel();
    translations().translate(first, true);
    settle();
    host.answer(FakeClipTranslationHost::outcome({QStringLiteral("one")}));
    ASSERT_TRUE(translations().hasTranslation(QStringLiteral("apple")));

    translations().translate(first, true, FakeClipTranslationHost::cloud(QStringLiteral("cloud-a"), "A"));
    settle();
    ASSERT_EQ(host.translations.size(), 1u);
    const auto stalePartial = host.translations.front().options.onPartial;

    translations().translate(second, true);
    EXPECT_EQ(current(), State{State::Running{2}});
    EXPECT_EQ(translations().selection().itemID, std::optional<std::int64_t>(2));
    EXPECT_EQ(translations().selection().providerID, QStringLiteral("apple"));
    EXPECT_TRUE(translations().selection().cached.isEmpty());
    settle();

    stalePartial(QStringLiteral("late partial of the first"));
    EXPECT_EQ(translations().streamingText(), std::nullopt);
    host.translations.back().options.onPartial(QStringLiteral("zw"));
    EXPECT_EQ(translations().streamingText(), std::optional<QString>(QStringLiteral("zw")));

    host.answer(FakeClipTranslationHost::outcome({QStringLiteral("late one")}));
    EXPECT_EQ(current(), State{State::Running{2}});
    EXPECT_TRUE(translations().selection().cached.isEmpty());
    EXPECT_TRUE(host.log().contains(QStringLiteral("cancelled")));

    host.answer(FakeClipTranslationHost::outcome({QStringLiteral("two")}));
    ASSERT_NE(current().ready(), nullptr);
    EXPECT_EQ(current().ready()->translation, QStringLiteral("two"));
    EXPECT_EQ(translations().streamingText(), std::nullopt);
}

TEST_F(ClipTranslationTest, EachFailureBecomesItsStateAndLogLine)
{
    struct Case {
        const char* name;
        TranslationError error;
        State expected;
        const char* logLine;
    };
    const std::vector<Case> cases{
        {"pack", TranslationError::languagePackMissing(std::nullopt, QStringLiteral("de")),
         State{State::NeedsPack{1, std::nullopt, QStringLiteral("de")}}, "needs language pack auto→de"},
        {"pack with its package",
         TranslationError::languagePackMissing(QStringLiteral("en"), QStringLiteral("gl"),
                                               QStringLiteral("apertium-en-gl")),
         State{State::NeedsPack{1, QStringLiteral("en"), QStringLiteral("gl"),
                                QStringLiteral("apertium-en-gl")}},
         "needs language pack en→gl"},
        {"target", TranslationError::targetUndecided(QStringLiteral("en")),
         State{State::NeedsTarget{1, QStringLiteral("en")}},
         "already en, no secondary — asking for a target"},
        {"network", TranslationError::network(QStringLiteral("offline")),
         State{State::Failed{1, QStringLiteral("message: network(offline)")}}, "failed: network(offline)"},
        {"cancelled", TranslationError::cancelled(), State{State::Running{1}}, "cancelled"},
    };
    const ClipItem clip = textClip(1, QStringLiteral("texte"));
    makeModel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        translations().translate(clip, true);
        settle();
        ASSERT_EQ(host.translations.size(), 1u);
        host.answer(std::unexpected(c.error));
        EXPECT_EQ(current(), c.expected);
        EXPECT_TRUE(host.log().contains(QString::fromUtf8(c.logLine)));
    }
}

TEST_F(ClipTranslationTest, ClipsWithoutTextFailWithoutAskingTheService)
{
    const ClipItem blank = textClip(1, QStringLiteral(" \n\t "));
    const ClipItem unread = textClip(2, QStringLiteral("du texte"));
    const ClipItem undecodable = imageClip(3, "not an image");
    const ClipItem image = imageClip(4, content_testing::encodedImage(40, 20));
    makeModel();

    translations().translate(blank, true);
    settle();
    EXPECT_EQ(current(), (State{State::Failed{1, QStringLiteral("translate.error.noText")}}));

    store->failNext(InMemoryClipStore::Operation::plainText);
    translations().translate(unread, true);
    settle();
    EXPECT_EQ(current(), (State{State::Failed{2, QStringLiteral("translate.error.noText")}}));

    translations().translate(undecodable, true);
    settle();
    EXPECT_EQ(current(), (State{State::Failed{3, QStringLiteral("toast.couldNotAnnotate")}}));

    translations().translate(image, true);
    settle();
    ASSERT_EQ(host.recognitions.size(), 1u);
    EXPECT_EQ(host.recognitions.front().image.size(), QSize(40, 20));
    host.recognitions.front().done(QStringLiteral("  \n"));
    EXPECT_EQ(current(), (State{State::Failed{4, QStringLiteral("translate.error.noText")}}));

    EXPECT_TRUE(host.translations.empty());
    EXPECT_TRUE(host.log().contains(QStringLiteral("clip has no text")));
    EXPECT_TRUE(host.log().contains(QStringLiteral("no source text: image could not be decoded")));
    EXPECT_TRUE(host.log().contains(QStringLiteral("no source text: no text in image")));
}

TEST_F(ClipTranslationTest, AnImageClipIsTranslatedFromItsRecognizedText)
{
    const ClipItem image = imageClip(4, content_testing::encodedImage(40, 20));
    makeModel();
    translations().translate(image, true);
    settle();
    ASSERT_EQ(host.recognitions.size(), 1u);
    host.recognitions.front().done(QStringLiteral(" Ausgang \n"));
    ASSERT_EQ(host.translations.size(), 1u);
    EXPECT_EQ(host.translations.front().text, QStringLiteral(" Ausgang \n"));
    // A failure reported after a newer run started is dropped too.
    const ClipItem text = textClip(5, QStringLiteral("x"));
    translations().translate(image, true);
    settle();
    translations().translate(text, true);
    host.recognitions.back().done(QString());
    EXPECT_EQ(current(), State{State::Running{5}});
}

TEST_F(ClipTranslationTest, ASourceLongerThanTheLimitIsCutAndTheToastSaysSo)
{
    const int limit = ClipTranslations::kSourceTextLimit;
    const QString cut = QStringLiteral("translate.source.cut");
    struct Case {
        const char* name;
        int length;
        bool image;
        bool cuts;
    };
    const Case cases[] = {
        {"a text of the limit", limit, false, false},
        {"a longer text", 3 * limit, false, true},
        {"a recognized text of the limit", limit, true, false},
        {"a longer recognized text", limit + 1, true, true},
    };
    std::int64_t id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source(c.length, QLatin1Char('a'));
        const ClipItem clip =
            c.image ? imageClip(++id, content_testing::encodedImage(40, 20)) : textClip(++id, source);
        makeModel();
        host.translations.clear();
        host.recognitions.clear();
        translations().translate(clip, true);
        settle();
        if (c.image) {
            ASSERT_EQ(host.recognitions.size(), 1u);
            host.recognitions.front().done(source);
        }
        ASSERT_EQ(host.translations.size(), 1u);
        EXPECT_EQ(host.translations.front().text.size(), std::min(c.length, limit));
        EXPECT_EQ(model->toast(), c.cuts ? std::optional<QString>(cut) : std::nullopt);
    }
}

TEST_F(ClipTranslationTest, TranslateSelectedTakesOnlyTranslatableClips)
{
    struct Case {
        ClipKind kind;
        ClipSubkind subkind;
        bool translated;
    };
    const std::vector<Case> cases{
        {ClipKind::color, ClipSubkind::none, false},        {ClipKind::other, ClipSubkind::none, false},
        {ClipKind::fileURL, ClipSubkind::videoFile, false}, {ClipKind::fileURL, ClipSubkind::imageFile, true},
        {ClipKind::link, ClipSubkind::none, true},          {ClipKind::html, ClipSubkind::none, true},
    };
    for (const Case& c : cases) {
        ClipItem clip = newestClip(1);
        clip.kind = c.kind;
        clip.subkind = c.subkind;
        EXPECT_EQ(ClipTranslations::isTranslatable(clip), c.translated)
            << int(c.kind) << " " << int(c.subkind);
    }

    textClip(1, QStringLiteral("hola"));
    host.available = false;
    makeModel();
    model->translateSelected();
    EXPECT_TRUE(current().isIdle());
    host.available = true;
    model->translateSelected();
    EXPECT_EQ(current(), State{State::Running{1}});
}

TEST_F(ClipTranslationTest, EngineTabsShowCachedResultsFailWhenNotReadyAndTranslateOtherwise)
{
    const ClipItem clip = textClip(1, QStringLiteral("bonjour"));
    const auto cloudB = FakeClipTranslationHost::cloud(QStringLiteral("cloud-b"), QStringLiteral("Cloud B"));
    host.providerList.push_back(cloudB);
    makeModel();
    translations().translate(clip, true);
    settle();
    host.answer(FakeClipTranslationHost::outcome({QStringLiteral("hello")}));
    const ClipTranslation first = *current().ready();

    translations().dismissTranslation();
    EXPECT_TRUE(current().isIdle());
    translations().selectTranslationProvider(FakeClipTranslationHost::onDevice(), clip);
    EXPECT_EQ(current(), State{State::Ready{first}});
    settle();
    EXPECT_TRUE(host.translations.empty());

    // No key stored: not ready, and no service call.
    translations().selectTranslationProvider(cloudB, clip);
    EXPECT_EQ(current(), (State{State::Failed{1, QStringLiteral("translate.provider.notReady")}}));
    EXPECT_EQ(translations().selection().providerID, QStringLiteral("cloud-b"));
    settle();
    EXPECT_TRUE(host.translations.empty());

    // A ready engine translates with it; it stays the chosen one even when that fails.
    translations().selectTranslationProvider(FakeClipTranslationHost::cloud(QStringLiteral("cloud-a"), "A"),
                                             clip);
    EXPECT_EQ(current(), State{State::Running{1}});
    settle();
    ASSERT_EQ(host.translations.size(), 1u);
    EXPECT_EQ(host.translations.front().options.configuration->id, QStringLiteral("cloud-a"));
    // While it runs, another tab's cached result shows; the run's answer then wins again.
    translations().selectTranslationProvider(FakeClipTranslationHost::onDevice(), clip);
    EXPECT_EQ(current(), State{State::Ready{first}});
    host.answer(FakeClipTranslationHost::outcome({QStringLiteral("hi")}, QStringLiteral("cloud-a")));
    EXPECT_EQ(current().ready()->translation, QStringLiteral("hi"));
    EXPECT_EQ(translations().selection().providerID, QStringLiteral("cloud-a"));
}

TEST_F(ClipTranslationTest, CopyingWritesOnlyWhatIsThere)
{
    const ClipItem clip = textClip(1, QStringLiteral("bonjour"));
    makeModel();
    translations().copyTranslation();
    translations().translate(clip, true);
    translations().copyTranslation();
    EXPECT_TRUE(host.copied.empty());
    settle();
    host.answer(FakeClipTranslationHost::outcome({QStringLiteral("hello")}));
    translations().copyTranslation();
    EXPECT_EQ(host.copied, std::vector<QString>{QStringLiteral("hello")});
    EXPECT_EQ(model->toast(), std::optional<QString>(QStringLiteral("translate.toast.copied")));

    struct Case {
        ClipKind kind;
        ClipSubkind subkind;
        std::optional<QString> ocr;
        bool copies;
    };
    const std::vector<Case> cases{
        {ClipKind::image, ClipSubkind::none, QStringLiteral("  Exit \n"), true},
        {ClipKind::fileURL, ClipSubkind::imageFile, QStringLiteral("x"), true},
        {ClipKind::image, ClipSubkind::none, QStringLiteral(" \n "), false},
        {ClipKind::image, ClipSubkind::none, std::nullopt, false},
        {ClipKind::text, ClipSubkind::none, QStringLiteral("x"), false},
    };
    for (const Case& c : cases) {
        ClipItem item = newestClip(9);
        item.kind = c.kind;
        item.subkind = c.subkind;
        item.ocrText = c.ocr;
        host.copied.clear();
        translations().copyRecognizedText(item);
        EXPECT_EQ(ClipTranslations::canCopyRecognizedText(item), c.copies);
        EXPECT_EQ(host.copied.size(), c.copies ? 1u : 0u);
        if (c.copies) {
            EXPECT_EQ(host.copied.front(), *c.ocr);
        }
    }
}

TEST_F(ClipTranslationTest, AutomaticTranslationFollowsTheSettingsAndTheBrowsing)
{
    const ClipItem first = textClip(1, QStringLiteral("bonjour"));
    const ClipItem second = textClip(2, QStringLiteral("hallo"));
    const ClipItem english = textClip(3, QStringLiteral("hello"));
    const ClipItem image = imageClip(4, content_testing::encodedImage(4, 4));
    host.detected = {{QStringLiteral("bonjour"), QStringLiteral("fr")},
                     {QStringLiteral("hallo"), QStringLiteral("de")},
                     {QStringLiteral("hello"), QStringLiteral("en-GB")}};
    makeModel();

    translations().autoTranslatePreviewedText(first, QStringLiteral("bonjour"));
    clock->advance(1);
    settle();
    EXPECT_TRUE(current().isIdle()) << "off by default";

    editTranslationSettings(true, false);
    host.newTranslationProvider = FakeClipTranslationHost::cloud(QStringLiteral("cloud-a"), "A");
    translations().autoTranslatePreviewedText(first, QStringLiteral("bonjour"));
    clock->advance(1);
    EXPECT_TRUE(current().isIdle()) << "a cloud engine needs the cloud switch";

    host.newTranslationProvider = FakeClipTranslationHost::onDevice();
    translations().autoTranslatePreviewedText(english, QStringLiteral("hello"));
    clock->advance(1);
    EXPECT_TRUE(current().isIdle()) << "already in the target";

    // Browsing: a pending start is replaced by the next eligible preview, not by an image's.
    translations().autoTranslatePreviewedText(first, QStringLiteral("bonjour"));
    clock->advance(0.1);
    translations().autoTranslatePreviewedText(image, QStringLiteral(""));
    translations().autoTranslatePreviewedText(second, QStringLiteral("hallo"));
    clock->advance(0.3);
    EXPECT_TRUE(current().isIdle());
    clock->advance(0.06);
    EXPECT_EQ(current(), State{State::Running{2}});
    settle();
    ASSERT_EQ(host.translations.size(), 1u);
    EXPECT_EQ(host.translations.front().text, QStringLiteral("hallo"));
    EXPECT_FALSE(host.translations.front().options.userInitiated);
    EXPECT_EQ(host.labels.back(), QStringLiteral("clipboard.auto"));

    // A failed clip is not retried until its state is left.
    host.answer(std::unexpected(TranslationError::network(QStringLiteral("x"))));
    translations().autoTranslatePreviewedText(second, QStringLiteral("hallo"));
    clock->advance(1);
    settle();
    EXPECT_TRUE(host.translations.empty());
    translations().dismissTranslation();
    translations().autoTranslatePreviewedText(second, QStringLiteral("hallo"));
    clock->advance(1);
    settle();
    EXPECT_EQ(host.translations.size(), 1u);
}

TEST_F(ClipTranslationTest, ThePreviewedTextStartsTheAutomaticTranslation)
{
    content_testing::ensureGuiApplication();
    textClip(1, QStringLiteral("guten Tag"));
    host.detected = {{QStringLiteral("guten Tag"), QStringLiteral("de")}};
    makeModel();
    editTranslationSettings(true, false);
    PreviewSnapshotCache cache;
    PreviewLoadCycle cycle(*model, cache);
    cycle.start();
    settle();
    ASSERT_TRUE(cycle.displayed());
    EXPECT_TRUE(current().isIdle());
    clock->advance(ClipTranslations::kAutomaticTranslationDelay);
    EXPECT_EQ(current(), State{State::Running{1}});
    settle();
    ASSERT_EQ(host.translations.size(), 1u);
    EXPECT_EQ(host.translations.front().text, QStringLiteral("guten Tag"));
    cycle.stop();
}

TEST_F(ClipTranslationTest, BarModeShowsTheOutcomeInACardOrAToast)
{
    const ClipItem first = textClip(1, QStringLiteral("bonjour"));
    const ClipItem second = textClip(2, QStringLiteral("hallo"));
    makeModel();

    translations().translateInFloatingCard(first);
    EXPECT_EQ(model->toast(), std::optional<QString>(QStringLiteral("annotation.translate.running")));
    translations().translateInFloatingCard(second);
    settle();
    ASSERT_EQ(host.translations.size(), 1u) << "the first run was replaced";
    host.answer(FakeClipTranslationHost::outcome({QStringLiteral("hello")}));
    ASSERT_EQ(host.cards.size(), 1u);
    EXPECT_EQ(host.cards.front().source, QStringLiteral("hallo"));
    EXPECT_EQ(host.cards.front().translation, QStringLiteral("hello"));
    // The panel's state ends ready too; later changes of that clip open nothing more.
    EXPECT_NE(current().ready(), nullptr);
    translations().selectTranslationProvider(FakeClipTranslationHost::onDevice(), second);
    EXPECT_EQ(host.cards.size(), 1u);

    translations().translateInFloatingCard(first);
    settle();
    host.answer(std::unexpected(TranslationError::network(QStringLiteral("down"))));
    EXPECT_EQ(model->toast(), std::optional<QString>(QStringLiteral("message: network(down)")));
    EXPECT_EQ(host.cards.size(), 1u);
}

TEST_F(ClipTranslationTest, BarModeImageCardsAndTheMissingHost)
{
    const ClipItem image = imageClip(4, content_testing::encodedImage(8, 6));
    const ClipItem text = textClip(1, QStringLiteral("bonjour"));
    makeModel();
    translations().setPanelScreenFrame([] { return std::optional<QRectF>(QRectF(10, 20, 300, 80)); });
    translations().translateInFloatingCard(image);
    settle();
    ASSERT_EQ(host.imageCards.size(), 1u);
    EXPECT_EQ(host.imageCards.front().rect, QRectF(10, 20, 300, 80));
    EXPECT_EQ(host.imageCards.front().image.size(), QSize(8, 6));
    EXPECT_TRUE(current().isIdle());

    host.hostActions = false;
    const std::optional<QString> toastBefore = model->toast();
    translations().translateInFloatingCard(text);
    EXPECT_EQ(current(), State{State::Running{1}});
    EXPECT_EQ(model->toast(), toastBefore);
}

TEST_F(ClipTranslationTest, DictionaryFollowsTheTranslatedWordAndAsksForOneBilingualEntry)
{
    const ClipItem word = textClip(1, QStringLiteral("chat"));
    const ClipItem words = textClip(2, QStringLiteral("le chat"));
    makeModel();
    translations().translate(word, true);
    settle();
    host.answer(FakeClipTranslationHost::outcome({QStringLiteral("cat")}));
    ASSERT_EQ(host.lookUps.size(), 1u);
    DictionaryEntry entry;
    entry.headword = QStringLiteral("chat");
    host.lookUps.front().done(entry);
    ASSERT_TRUE(translations().dictionary());

    translations().selectTranslationProvider(FakeClipTranslationHost::cloud(QStringLiteral("cloud-a"), "A"),
                                             word);
    host.target = QStringLiteral("de");
    translations().requestClipBilingualDictionary();
    translations().requestClipBilingualDictionary();
    ASSERT_EQ(host.bilinguals.size(), 1u);
    EXPECT_TRUE(translations().isLoadingDictionary());
    EXPECT_EQ(host.bilinguals.front().target, QStringLiteral("de"));
    EXPECT_EQ(host.bilinguals.front().provider->id, QStringLiteral("cloud-a"));
    host.bilinguals.front().done(entry);
    EXPECT_FALSE(translations().isLoadingDictionary());

    settle();
    host.translations.clear();
    translations().translate(words, true);
    settle();
    host.answer(FakeClipTranslationHost::outcome({QStringLiteral("the cat")}));
    EXPECT_FALSE(translations().dictionary()) << "two words clear the entry";
    EXPECT_EQ(host.lookUps.size(), 1u);
}

// Ctrl+Shift+T and the row menu's items run through the panel's commands: registered where the
// program translates, on only while they can act, and acting on the clip a menu was opened on.
TEST_F(ClipTranslationTest, TheTranslateAndRecognizedTextCommandsActOnlyWhenTheyCan)
{
    const ClipItem colour = textClip(1, QStringLiteral("#ff0000"), ClipKind::color);
    const ClipItem text = textClip(2, QStringLiteral("hola"));
    ClipItem picture = newestClip(3);
    picture.kind = ClipKind::image;
    picture.lastUsedAt = 1003.0;
    picture.ocrText = QStringLiteral("  Exit \n");
    store->add(picture, {{QStringLiteral("public.png"), content_testing::encodedImage(40, 20)}});
    makeModel();
    const CommandRegistry& registry = model->commands().registry();
    const Command* translate = registry.find(panel_command::translate);
    const Command* copyText = registry.find(panel_command::copyRecognizedText);
    ASSERT_NE(translate, nullptr);
    ASSERT_NE(copyText, nullptr);
    EXPECT_EQ(translate->defaultShortcut, QStringLiteral("Ctrl+Shift+T"));
    EXPECT_EQ(translate->feature, Feature::translation);

    model->selectionRules().setSelectedID(colour.id);
    EXPECT_FALSE(translate->isEnabled()) << "a colour is not translated";
    model->selectionRules().setSelectedID(text.id);
    host.available = false;
    EXPECT_FALSE(registry.trigger(panel_command::translate)) << "no engine can run";
    EXPECT_TRUE(current().isIdle());
    host.available = true;
    EXPECT_TRUE(registry.trigger(panel_command::translate));
    EXPECT_EQ(current(), State{State::Running{2}});

    // From the row menu of the picture: it becomes the selection and is read, then translated.
    EXPECT_TRUE(model->commands().trigger(panel_command::translate, picture));
    EXPECT_EQ(model->selected()->id, 3);
    EXPECT_EQ(current(), State{State::Running{3}});
    settle();
    EXPECT_EQ(host.recognitions.size(), 1u);

    EXPECT_FALSE(model->commands().trigger(panel_command::copyRecognizedText, text));
    EXPECT_TRUE(host.copied.empty());
    EXPECT_TRUE(model->commands().trigger(panel_command::copyRecognizedText, picture));
    EXPECT_EQ(host.copied, std::vector<QString>{QStringLiteral("  Exit \n")});
    EXPECT_EQ(model->toast(), std::optional<QString>(QStringLiteral("card.toast.textCopied")));
}

TEST_F(ClipTranslationTest, WithoutTranslationTheCommandsAreNotThere)
{
    textClip(1, QStringLiteral("hola"));
    adjustServices = {};
    makeModel();
    EXPECT_FALSE(model->commands().registry().contains(panel_command::translate));
    EXPECT_FALSE(model->commands().registry().contains(panel_command::copyRecognizedText));
    EXPECT_FALSE(translations().isAvailable());
}

} // namespace clip_translation_test
} // namespace tulvo::panel_testing
