// The translation page of the settings window over the real application graph: the section opens
// its page, an engine added through the editor is listed and stored with its key in the secret
// service, its Test button asks the engine and shows the outcome, a key the secret service refuses
// is told at once, and the history sub-page opens over the application's history store.

#include "AppGraphFixture.h"
#include "AppModules.h"
#include "fakes/FakeHttpServer.h"
#include "fakes/FakeSecretStore.h"
#include "localization/Localization.h"
#include "settings/SettingsService.h"
#include "settingswindow/SettingsKit.h"
#include "settingswindow/SettingsNavigator.h"
#include "settingswindow/SettingsRootView.h"
#include "settingswindow/SettingsWindowController.h"
#include "settingswindow/SettingsWindowModule.h"
#include "translation/TranslationProviderConfiguration.h"
#include "translation/TranslationSettings.h"
#include "translationsettings/TranslationHistoryPage.h"
#include "translationsettings/TranslationProviderViews.h"
#include "translationsettings/TranslationSettingsPage.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace tulvo::testing {

class TranslationSettingsWiringTest : public AppGraphTest {
protected:
    void SetUp() override
    {
        AppGraphTest::SetUp();
        launch();
        ASSERT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
        ASSERT_NE(moduleOf<SettingsWindowModule>(*delegate), nullptr);
        settingsWindow = moduleOf<SettingsWindowModule>(*delegate)->controller();
        ASSERT_NE(settingsWindow, nullptr);
    }

    TranslationSettingsPage* openPage()
    {
        settingsWindow->open(
            {SettingsSection::translation, std::nullopt, std::nullopt, std::nullopt, std::nullopt}, nullptr);
        return qobject_cast<TranslationSettingsPage*>(settingsWindow->root()->currentPage());
    }

    QString text(const char16_t* key) const { return delegate->localization().text(QString::fromUtf16(key)); }

    // The ids of the engines stored in the settings, in order.
    QStringList storedEngines() const
    {
        const std::optional<QByteArray> stored =
            delegate->settingsService().current<TranslationSettings>().providers;
        QStringList ids;
        for (const QJsonValue& engine : QJsonDocument::fromJson(stored.value_or(QByteArray())).array())
            ids << engine.toObject().value(u"id"_qs).toString();
        return ids;
    }

    // Adds a chat-completions engine at `endpoint` through the page's editor with a typed key; its
    // row, or null.
    TranslationProviderRow* addChatCompletionsEngine(TranslationSettingsSubPage& settings,
                                                     const QString& endpoint)
    {
        QAction* custom = nullptr;
        for (QAction* action : settings.addButton()->menu()->actions())
            if (action->text() == text(u"translate.provider.custom")) custom = action;
        EXPECT_NE(custom, nullptr);
        if (!custom) return nullptr;
        custom->trigger();
        TranslationProviderEditor* editor = settings.editor();
        EXPECT_NE(editor, nullptr);
        if (!editor) return nullptr;
        editor->endpointField()->setText(endpoint);
        editor->modelField()->setText(u"loopback-model"_qs);
        editor->keyField()->setText(u"sk-loopback"_qs);
        EXPECT_TRUE(editor->saveButton()->isEnabled());
        editor->saveButton()->click();
        return settings.engineRows().size() == 2 ? settings.engineRows()[1] : nullptr;
    }

    SettingsWindowController* settingsWindow = nullptr;
};

namespace translation_settings_wiring_test {

// A chat-completions engine that answers every batch with the German sentence.
FakeHttpServer::Reply translates(const FakeHttpServer::Request&)
{
    FakeHttpServer::Reply reply;
    reply.headers = {{"Content-Type", "application/json"}};
    reply.body = R"({"choices":[{"message":{"role":"assistant","content":"[\"Guten Morgen.\"]"}}]})";
    return reply;
}

} // namespace translation_settings_wiring_test

TEST_F(TranslationSettingsWiringTest, AnEnginesTestAsksTheEngineAndShowsTheOutcome)
{
    FakeHttpServer engine;
    engine.route("/v1/chat/completions", translation_settings_wiring_test::translates);
    delegate->settingsService().update<TranslationSettings>(
        [](TranslationSettings& settings) { settings.targetLanguage = u"de"_qs; });
    TranslationSettingsPage* page = openPage();
    ASSERT_NE(page, nullptr);
    TranslationSettingsSubPage* settings = page->settingsSubPage();
    ASSERT_NE(settings, nullptr);
    TranslationProviderRow* row = addChatCompletionsEngine(*settings, engine.origin() + u"/v1"_qs);
    ASSERT_NE(row, nullptr);

    ASSERT_TRUE(row->testButton()->isEnabled());
    row->testButton()->click();
    ASSERT_TRUE(driveUntil([&] { return !settings->engineRows()[1]->verdictLabel()->isHidden(); }))
        << "the test told nothing";
    const QString verdict = settings->engineRows()[1]->verdictLabel()->text();
    EXPECT_TRUE(verdict.contains(u"Guten Morgen."_qs)) << verdict.toStdString();
    ASSERT_EQ(engine.requestCount(), 1);
    const FakeHttpServer::Request asked = engine.requests().front();
    EXPECT_EQ(asked.header("Authorization"), QByteArray("Bearer sk-loopback"));
    EXPECT_TRUE(asked.body.contains("Good morning. This is a translation test.")) << asked.body.toStdString();
    EXPECT_TRUE(settings->engineRows()[1]->testButton()->isEnabled()) << "the test is over";
}

TEST_F(TranslationSettingsWiringTest, AKeyTheSecretServiceRefusesIsToldWhenItIsSaved)
{
    platform->secrets->writeFailure = u"no collection to store the item in"_qs;
    TranslationSettingsPage* page = openPage();
    ASSERT_NE(page, nullptr);
    TranslationSettingsSubPage* settings = page->settingsSubPage();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(settings->keyProblemLabel()->isHidden());
    ASSERT_NE(addChatCompletionsEngine(*settings, u"http://127.0.0.1:9/v1"_qs), nullptr);

    // The same page tells it, without being opened again.
    ASSERT_TRUE(driveUntil([&] { return !settings->keyProblemLabel()->isHidden(); }))
        << "the failure is not shown";
    EXPECT_EQ(page->settingsSubPage(), settings);
    EXPECT_EQ(settings->keyProblemLabel()->text(),
              delegate->localization().text(u"translate.apiKey.saveFailed"_qs,
                                            u"no collection to store the item in"_qs));
}

TEST_F(TranslationSettingsWiringTest, AnEngineAddedOnThePageIsListedAndItsKeyStored)
{
    TranslationSettingsPage* page = openPage();
    ASSERT_NE(page, nullptr) << "the translation section opens its page";
    TranslationSettingsSubPage* settings = page->settingsSubPage();
    ASSERT_NE(settings, nullptr);
    ASSERT_EQ(settings->engineRows().size(), 1u) << "the on-device engine alone";
    ASSERT_NE(settings->addButton(), nullptr);

    QAction* deepL = nullptr;
    for (QAction* action : settings->addButton()->menu()->actions())
        if (action->text() == u"DeepL"_qs) deepL = action;
    ASSERT_NE(deepL, nullptr);
    deepL->trigger();
    TranslationProviderEditor* editor = settings->editor();
    ASSERT_NE(editor, nullptr) << "the add menu opens the editor";
    editor->keyField()->setText(u"  sk-wiring-deepl \n"_qs);
    ASSERT_TRUE(editor->saveButton()->isEnabled());
    editor->saveButton()->click();

    ASSERT_EQ(settings->engineRows().size(), 2u);
    const TranslationProviderConfiguration added = settings->engineRows()[1]->provider();
    EXPECT_EQ(added.kind, TranslationProviderConfiguration::Kind::documentTranslation);
    EXPECT_EQ(storedEngines().back(), added.id);
    EXPECT_TRUE(driveUntil([&] { return platform->secrets->item(added.keychainAccount).has_value(); }));
    EXPECT_EQ(platform->secrets->item(added.keychainAccount), u"sk-wiring-deepl"_qs)
        << "the key goes to the secret service, trimmed";
    EXPECT_TRUE(driveUntil([&] { return settings->model().hasStoredKey(added); }));

    // Removing it takes its key from the secret service too.
    ASSERT_NE(settings->engineRows()[1]->removeButton(), nullptr);
    settings->engineRows()[1]->removeButton()->click();
    EXPECT_EQ(settings->engineRows().size(), 1u);
    EXPECT_TRUE(driveUntil([&] { return !platform->secrets->item(added.keychainAccount).has_value(); }));
}

TEST_F(TranslationSettingsWiringTest, TheHistorySubPageOpensOverTheApplicationsHistory)
{
    TranslationSettingsPage* page = openPage();
    ASSERT_NE(page, nullptr);
    settingsWindow->root()->navigator().setTranslationSubTab(TranslationSubTab::history);
    TranslationHistorySubPage* history = page->historySubPage();
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(page->settingsSubPage(), nullptr);
    EXPECT_TRUE(driveUntil([&] { return !history->model().isLoading(); }))
        << "the history store answers the page";
    EXPECT_EQ(history->placeholderText(), text(u"translate.history.empty"));
    EXPECT_TRUE(history->rows().empty());

    // A search result for the settings sub-tab brings it back.
    settingsWindow->open({SettingsSection::translation, std::nullopt, std::nullopt,
                          SettingsAnchor::translationEngines, std::nullopt},
                         nullptr);
    EXPECT_NE(page->settingsSubPage(), nullptr);
}

} // namespace tulvo::testing
