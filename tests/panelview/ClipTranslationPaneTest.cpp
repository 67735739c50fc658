#include "panelview/ClipTranslationPane.h"

#include "fakes/FakeClipTranslationHost.h"
#include "fakes/WidgetTestApplication.h"
#include "interfacesettings/LanguageSettings.h"
#include "panel/PanelFeatureFixture.h"
#include "panelview/PreviewBottomBar.h"
#include "panelview/PreviewBottomBarRules.h"
#include "panelview/PreviewColumn.h"
#include "ui/PanelButtons.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>

#include <gtest/gtest.h>

namespace tulvo::panel_testing {
namespace clip_translation_pane_test {

using State = ClipTranslationState;
using tulvo::testing::FakeClipTranslationHost;

TEST(ClipTranslationPaneRulesTest, HeightsAndTitles)
{
    using namespace ClipTranslationPaneRules;
    struct HeightCase {
        std::optional<double> dragged;
        double available;
        double expected;
    };
    const std::vector<HeightCase> heights{
        {std::nullopt, 330, 220},
        {std::nullopt, 250, 140},
        {std::nullopt, 150, 80},
        {std::nullopt, 0, 220},
        {40, 0, 80},
        {900, 0, 720},
        {500, 400, 290},
    };
    for (const HeightCase& c : heights)
        EXPECT_EQ(renderedHeight(c.dragged, c.available), c.expected)
            << c.dragged.value_or(-1) << " " << c.available;
    EXPECT_EQ(currentHeight(std::nullopt, 0), 220);
    EXPECT_EQ(currentHeight(std::nullopt, 133), 133);
    EXPECT_EQ(currentHeight(300, 133), 300);

    const KeyLocalizer texts;
    ClipTranslation t;
    t.itemID = 1;
    t.pairLabel = QStringLiteral("French → English");
    t.engine = QStringLiteral("DeepL");
    // The on-device engine's tab was asked, and DeepL answered in its place.
    ClipTranslation fellThrough = t;
    fellThrough.answeredByAnother = true;
    struct TitleCase {
        State state;
        int elapsed;
        int engines;
        const char* expected;
    };
    const std::vector<TitleCase> titles{
        {State{State::Running{1}}, 1, 1, "translate.card.translating"},
        {State{State::Running{1}}, 2, 1, "annotation.translate.running.elapsed|2"},
        {State{State::Ready{t}}, 0, 1, "French → English · DeepL"},
        {State{State::Ready{t}}, 0, 2, "French → English"},
        {State{State::Ready{fellThrough}}, 0, 2, "French → English · DeepL"},
        {State{State::NeedsPack{1, std::nullopt, QStringLiteral("en")}}, 0, 1,
         "translate.pack.missing.title"},
        {State{State::NeedsTarget{1, QStringLiteral("en")}}, 0, 1, "annotation.translate.target"},
        {State{State::Failed{1, QStringLiteral("x")}}, 0, 1, "translate.card.failed"},
        {State{}, 0, 1, ""},
    };
    for (const TitleCase& c : titles)
        EXPECT_EQ(headerText(c.state, c.elapsed, c.engines, &texts), QString::fromUtf8(c.expected));
    EXPECT_EQ(runningText(1, &texts), QStringLiteral("annotation.translate.running"));
    EXPECT_EQ(runningText(3, &texts), QStringLiteral("annotation.translate.running.elapsed|3"));
}

TEST(ClipTranslationPaneRulesTest, TheTranslateButtonNeedsTranslationAndATranslatableKind)
{
    struct Case {
        ClipKind kind;
        ClipSubkind subkind;
        bool available;
        bool shown;
    };
    const std::vector<Case> cases{
        {ClipKind::text, ClipSubkind::none, true, true},
        {ClipKind::text, ClipSubkind::none, false, false},
        {ClipKind::image, ClipSubkind::none, true, true},
        {ClipKind::fileURL, ClipSubkind::imageFile, true, true},
        {ClipKind::fileURL, ClipSubkind::videoFile, true, false},
        {ClipKind::color, ClipSubkind::none, true, false},
    };
    for (const Case& c : cases) {
        PreviewBarFacts facts;
        facts.kind = c.kind;
        facts.subkind = c.subkind;
        facts.translationAvailable = c.available;
        facts.translationShown = true;
        const auto buttons = PreviewBottomBarRules::buttons(facts);
        const auto translate =
            std::ranges::find(buttons, PreviewBarButtonRole::translate, &PreviewBarButton::role);
        ASSERT_EQ(translate != buttons.end(), c.shown) << int(c.kind);
        if (c.shown) {
            EXPECT_TRUE(translate->selected);
            EXPECT_EQ(translate->tooltipKey, QStringLiteral("preview.translate"));
            EXPECT_EQ(translate->shortcut, std::optional<QString>(QStringLiteral("Ctrl+Shift+T")));
        }
    }
}

class ClipTranslationPaneTest : public PanelFeatureFixture {
protected:
    void SetUp() override
    {
        tulvo::testing::widgetApplication();
        const auto base = adjustServices;
        adjustServices = [this, base](PanelServices& services) {
            base(services);
            services.translation = &host;
        };
        makeModel();
    }
    ClipItem addText(ClipID id, const QString& text)
    {
        ClipItem made = clip(id, ClipKind::text);
        made.plainText = text;
        made.preview = text;
        store->add(made);
        settle();
        for (const ClipItem& listed : state().list.items)
            if (listed.id == id) model->navigation().selectFromPointer(listed);
        settle();
        return made;
    }
    std::unique_ptr<ClipTranslationPane> makePane()
    {
        auto pane = std::make_unique<ClipTranslationPane>(*model, mainQueue);
        pane->resize(420, 220);
        return pane;
    }
    void translate(const ClipItem& clip)
    {
        model->clipTranslations().translate(clip, true);
        settle();
    }

    FakeClipTranslationHost host;
};

TEST_F(ClipTranslationPaneTest, ShowsOnlyTheStateOfItsClip)
{
    const ClipItem other = addText(2, QStringLiteral("autre"));
    const ClipItem shown = addText(1, QStringLiteral("bonjour"));
    const auto pane = makePane();
    EXPECT_FALSE(pane->isShown());
    EXPECT_EQ(pane->preferredHeight(), 0);

    translate(other);
    EXPECT_FALSE(pane->isShown());
    EXPECT_EQ(pane->preferredHeight(), 0);

    translate(shown);
    EXPECT_TRUE(pane->isShown());
    EXPECT_GT(pane->preferredHeight(), 0);
    EXPECT_LE(pane->preferredHeight(), 220);
    EXPECT_FALSE(pane->pasteButton()->isVisibleTo(pane.get()));
    EXPECT_TRUE(pane->closeButton()->isVisibleTo(pane.get()));

    pane->closeButton()->click();
    EXPECT_TRUE(model->clipTranslations().state().isIdle());
    EXPECT_FALSE(pane->isShown());
}

TEST_F(ClipTranslationPaneTest, TheCounterAndTheStreamedTextWhileRunning)
{
    const ClipItem clip = addText(1, QStringLiteral("bonjour"));
    const auto pane = makePane();
    translate(clip);
    EXPECT_EQ(pane->headerText(), QStringLiteral("translate.card.translating"));
    EXPECT_EQ(pane->contentText(), QStringLiteral("annotation.translate.running"));
    clock->advance(1);
    EXPECT_EQ(pane->elapsedSeconds(), 1);
    EXPECT_EQ(pane->headerText(), QStringLiteral("translate.card.translating"));
    clock->advance(1);
    EXPECT_EQ(pane->elapsedSeconds(), 2);
    EXPECT_EQ(pane->headerText(), QStringLiteral("annotation.translate.running.elapsed|2"));
    EXPECT_EQ(pane->contentText(), QStringLiteral("annotation.translate.running.elapsed|2"));

    ASSERT_EQ(host.translations.size(), 1u);
    host.translations.front().options.onPartial(QStringLiteral("hel"));
    EXPECT_EQ(pane->contentText(), QStringLiteral("hel"));

    // A new run starts the counter again.
    translate(clip);
    EXPECT_EQ(pane->elapsedSeconds(), 0);
    EXPECT_EQ(pane->contentText(), QStringLiteral("annotation.translate.running"));
}

TEST_F(ClipTranslationPaneTest, ReadyShowsTheTranslationTabsAndActions)
{
    const ClipItem clip = addText(1, QStringLiteral("bonjour"));
    host.providerList.push_back(
        FakeClipTranslationHost::cloud(QStringLiteral("cloud-b"), QStringLiteral("B")));
    const auto pane = makePane();
    pane->setDictionaryViewMaker([](const ClipDictionaryViewRequest& request, QWidget* parent) {
        auto* label = new QLabel(request.entry.headword, parent);
        label->setProperty("bilingual", bool(request.onRequestBilingual));
        return label;
    });
    translate(clip);
    host.answer(FakeClipTranslationHost::outcome({QStringLiteral("hello")}));
    ASSERT_EQ(host.lookUps.size(), 1u);
    DictionaryEntry entry;
    entry.headword = QStringLiteral("bonjour");
    host.lookUps.front().done(entry);

    EXPECT_EQ(pane->headerText(), QStringLiteral("fr → en"));
    EXPECT_EQ(pane->contentText(), QStringLiteral("hello"));
    ASSERT_NE(pane->dictionaryView(), nullptr);
    EXPECT_TRUE(pane->dictionaryView()->property("bilingual").toBool());
    ASSERT_EQ(pane->engineTabs().size(), 3u);
    // Tabs of earlier states are gone from the strip, not only from the list.
    int visibleTabs = 0;
    for (const EngineTab* tab : pane->findChildren<EngineTab*>())
        visibleTabs += tab->isVisibleTo(pane.get()) ? 1 : 0;
    EXPECT_EQ(visibleTabs, 3);
    EXPECT_TRUE(pane->engineTabs()[0]->isSelectedTab());
    EXPECT_TRUE(pane->engineTabs()[0]->hasResult());
    EXPECT_FALSE(pane->engineTabs()[2]->hasResult());

    pane->copyButton()->click();
    EXPECT_EQ(host.copied, std::vector<QString>{QStringLiteral("hello")});
    pane->pasteButton()->click();
    ASSERT_EQ(requests.combinedTexts.size(), 1u);
    EXPECT_EQ(requests.combinedTexts.front(), QStringLiteral("hello"));

    // The third engine has no key: its tab gives the not-ready failure.
    pane->engineTabs()[2]->click();
    EXPECT_EQ(model->clipTranslations().state(),
              (State{State::Failed{1, QStringLiteral("translate.provider.notReady|B")}}));
    EXPECT_EQ(pane->contentText(), QStringLiteral("translate.provider.notReady|B"));
}

// A translation on screen when the interface language changes names its pair and its engine in
// the new language, on screen and in what the pane keeps for the engine's tab.
TEST_F(ClipTranslationPaneTest, AShownTranslationIsNamedAgainInANewInterfaceLanguage)
{
    TranslationProviderConfiguration onDevice = FakeClipTranslationHost::onDevice();
    onDevice.name.clear();
    host.providerList = {onDevice};
    const ClipItem clip = addText(1, QStringLiteral("bonjour"));
    const auto pane = makePane();
    translate(clip);
    host.answer(FakeClipTranslationHost::outcome({QStringLiteral("hello")}));
    const auto shownTitles = [&] {
        QStringList titles;
        for (const QLabel* label : pane->findChildren<QLabel*>())
            if (label->isVisibleTo(pane.get()) && label->text().contains(u'→')) titles << label->text();
        return titles;
    };
    ASSERT_EQ(shownTitles(), QStringList{u"fr → en · apple engine"_qs});

    host.pairNames = {{u"fr"_qs, u"Französisch"_qs}, {u"en"_qs, u"Englisch"_qs}};
    settings->set(&LanguageSettings::language, AppLanguage::de);
    settle();
    const QString renamed = u"Französisch → Englisch · translate.kind.apple"_qs;
    EXPECT_EQ(shownTitles(), QStringList{renamed});
    EXPECT_EQ(pane->headerText(), renamed);
    const ClipTranslation kept = model->clipTranslations().selection().cached.value(u"apple"_qs);
    EXPECT_EQ(kept.pairLabel, u"Französisch → Englisch"_qs);
    EXPECT_EQ(kept.engine, u"translate.kind.apple"_qs);
    EXPECT_EQ(pane->contentText(), u"hello"_qs);
}

TEST_F(ClipTranslationPaneTest, TargetButtonsAndThePackMessage)
{
    const ClipItem clip = addText(1, QStringLiteral("hello"));
    const auto pane = makePane();
    translate(clip);
    host.answer(std::unexpected(TranslationError::targetUndecided(QStringLiteral("en"))));
    EXPECT_EQ(pane->contentText(), QStringLiteral("translate.error.targetUndecided|EN"));
    ASSERT_EQ(pane->targetButtons().size(), 4u);
    EXPECT_EQ(pane->targetButtons()[0]->text(), QStringLiteral("DE"));
    pane->targetButtons()[0]->click();
    settle();
    ASSERT_EQ(host.translations.size(), 1u);
    EXPECT_EQ(host.translations.front().options.target, std::optional<QString>(QStringLiteral("de")));

    host.answer(std::unexpected(TranslationError::languagePackMissing(std::nullopt, QStringLiteral("de"))));
    EXPECT_EQ(pane->contentText(), QStringLiteral("translate.error.packMissing|?|DE"));

    // A pair Debian packages: the pane names the package to install.
    translate(clip);
    host.answer(std::unexpected(TranslationError::languagePackMissing(
        QStringLiteral("en"), QStringLiteral("gl"), QStringLiteral("apertium-en-gl"))));
    EXPECT_EQ(pane->contentText(),
              QStringLiteral(
                  "translate.error.packMissing|EN|GL translate.error.packMissing.install|apertium-en-gl"));
}

TEST_F(ClipTranslationPaneTest, DraggingClampsFromTheMeasuredHeightAndIsKept)
{
    const ClipItem clip = addText(1, QStringLiteral("bonjour"));
    const auto pane = makePane();
    translate(clip);
    pane->resize(420, 130);
    ASSERT_FALSE(pane->draggedHeight());
    pane->resizeHandle()->onChanged(10);
    EXPECT_EQ(pane->draggedHeight(), std::optional<double>(140)) << "starts from the measured 130";
    pane->resizeHandle()->onChanged(-200);
    EXPECT_EQ(pane->draggedHeight(), std::optional<double>(80));
    pane->resizeHandle()->onChanged(900);
    EXPECT_EQ(pane->draggedHeight(), std::optional<double>(720));
    EXPECT_FALSE(host.paneHeight) << "stored only at the end of the drag";
    pane->resizeHandle()->onEnded();
    EXPECT_EQ(host.paneHeight, std::optional<double>(720));

    const auto later = makePane();
    EXPECT_EQ(later->draggedHeight(), std::optional<double>(720));
    later->setAvailableHeight(400);
    EXPECT_EQ(later->preferredHeight(), 290);
}

TEST_F(ClipTranslationPaneTest, RendersItsStatesInLightAndDark)
{
    const ClipItem clip = addText(1, QStringLiteral("bonjour"));
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/panel-renders");
    QDir().mkpath(folder);
    const QString longText =
        QStringLiteral("A long translation that runs over several lines of the pane so that the "
                       "text wraps and the scroll area has to show a part of it only. ")
            .repeated(6);
    struct Shot {
        const char* name;
        std::function<void()> reach;
    };
    const std::vector<Shot> shots{
        {"running", [&] { translate(clip); }},
        {"ready",
         [&] {
             translate(clip);
             host.answer(FakeClipTranslationHost::outcome({QStringLiteral("hello")}));
         }},
        {"long",
         [&] {
             translate(clip);
             host.answer(FakeClipTranslationHost::outcome({longText}));
         }},
        {"error",
         [&] {
             translate(clip);
             host.answer(std::unexpected(TranslationError::network(QStringLiteral("offline"))));
         }},
    };
    for (const bool dark : {false, true}) {
        for (const Shot& shot : shots) {
            host.translations.clear();
            shot.reach();
            const auto pane = makePane();
            pane->setTheme(PanelTheme(dark));
            pane->resize(420, std::max(pane->preferredHeight(), 40));
            const QImage image = pane->grab().toImage();
            ASSERT_FALSE(image.isNull());
            const QString name = QStringLiteral("/clip-translation-%1-%2.png")
                                     .arg(QString::fromUtf8(shot.name), dark ? u"dark"_qs : u"light"_qs);
            EXPECT_TRUE(image.save(folder + name));
            // Something besides the background is drawn under the header.
            bool ink = false;
            for (int y = 40; y < image.height() && !ink; ++y)
                for (int x = 20; x < 200 && !ink; ++x)
                    ink = image.pixelColor(x, y) != PanelTheme(dark).background();
            EXPECT_TRUE(ink) << shot.name;
        }
    }
}

} // namespace clip_translation_pane_test
} // namespace tulvo::panel_testing
