// The panel's translation of a clip in the running application, over its own composition root: with
// a cloud engine whose key is stored (answering from a loopback server), the preview's translate
// button and Ctrl+Shift+T bring the translation pane from running to the translation or the engine's
// failure; without an engine nothing of translation is offered.

#include "AppGraphFixture.h"
#include "AppModules.h"

#include "fakes/FakeHttpServer.h"
#include "localization/Localization.h"
#include "panel/PanelCommands.h"
#include "panelview/ClipRowMenuModel.h"
#include "panelview/ClipTranslationPane.h"
#include "panelview/PreviewBottomBar.h"
#include "panelview/PreviewBottomBarRules.h"
#include "shell/PanelWindow.h"
#include "translation/TranslationProviderConfiguration.h"
#include "translation/TranslationSettings.h"
#include "translationcard/TranslationResultModel.h"
#include "translationcardview/TranslationCardPanel.h"
#include "ui/PanelButtons.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>

namespace tulvo::testing {

namespace panel_translation_wiring_test {

constexpr auto kTranslated = "Hallo Welt";

// A chat-completions engine's answer: streamed deltas when the request streams, else the JSON array
// of the translations.
FakeHttpServer::Reply translates(const FakeHttpServer::Request& request)
{
    FakeHttpServer::Reply reply;
    if (request.body.contains("\"stream\":true")) {
        reply.headers = {{"Content-Type", "text/event-stream"}};
        const QByteArray delta =
            QByteArray(R"({"choices":[{"delta":{"content":")") + kTranslated + QByteArray(R"("}}]})");
        reply.pieces = {{serverSentEvents({delta, "[DONE]"}), false}};
        return reply;
    }
    reply.headers = {{"Content-Type", "application/json"}};
    reply.body = QByteArray(R"({"choices":[{"message":{"role":"assistant","content":"[\")") + kTranslated +
                 QByteArray(R"(\"]"}}]})");
    return reply;
}

FakeHttpServer::Reply refuses(const FakeHttpServer::Request&)
{
    FakeHttpServer::Reply reply;
    reply.status = 500;
    reply.headers = {{"Content-Type", "application/json"}};
    reply.body = R"({"error":{"message":"engine is down"}})";
    return reply;
}

} // namespace panel_translation_wiring_test

class PanelTranslationWiringTest : public AppGraphTest {
protected:
    void SetUp() override
    {
        AppGraphTest::SetUp();
        launch();
        ASSERT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
        model = viewModelOf(*delegate);
        window = panelWindowOf(*delegate);
        ASSERT_NE(model, nullptr);
        ASSERT_NE(window, nullptr);
    }

    // A cloud engine with its key in the keyring, at the loopback server, translating into German.
    void keyAnEngine()
    {
        TranslationProviderConfiguration engine =
            makeConfiguration(TranslationProviderTemplate::openAI, u"wiring"_qs);
        engine.endpoint = server.origin() + u"/v1"_qs;
        platform->secrets->put(engine.keychainAccount, u"sk-wiring"_qs);
        delegate->settingsService().update<TranslationSettings>([&engine](TranslationSettings& settings) {
            settings.providers = QJsonDocument(QJsonArray{engine.toJson()}).toJson(QJsonDocument::Compact);
            settings.keyFlags[engine.keychainAccount] = true;
            settings.targetLanguage = u"de"_qs;
        });
    }

    // The panel on screen with one text clip, selected.
    ClipItem showText(const QString& text)
    {
        EXPECT_TRUE(copyIsRecorded(text));
        platform->applications->bringToFront(platform->editor.processID);
        window->openPanel();
        EXPECT_TRUE(comesOnScreen(*window));
        EXPECT_TRUE(driveUntil([&] { return !model->items().empty(); }));
        const ClipItem clip = model->items().front();
        model->selectionRules().setSelectedID(clip.id);
        return clip;
    }

    // The same, with the preview's strip showing the clip.
    ClipItem previewText(const QString& text)
    {
        const ClipItem clip = showText(text);
        EXPECT_TRUE(driveUntil([&] {
            PreviewBottomBar* strip = bar();
            return strip && strip->clip() && strip->clip()->id == clip.id;
        }));
        return clip;
    }

    PreviewBottomBar* bar() const { return window->panel()->findChild<PreviewBottomBar*>(); }
    ClipTranslationPane* pane() const { return window->panel()->findChild<ClipTranslationPane*>(); }
    const ClipTranslationState& state() const { return model->clipTranslations().state(); }

    bool press(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QWidget* focus = QApplication::focusWidget();
        QWidget* receiver = focus && focus->window() == window->panel() ? focus : window->panel();
        QKeyEvent event(QEvent::KeyPress, key, modifiers, QKeySequence(key).toString().toLower());
        return QCoreApplication::sendEvent(receiver, &event) && event.isAccepted();
    }

    std::vector<QString> rowMenuCommands(const ClipItem& clip)
    {
        const PanelCommands::Subject subject(model->commands(), clip);
        std::vector<QString> ids;
        for (const ClipMenuEntry& entry :
             ClipRowMenuModel::entries(ClipRowMenuModel::facts(*model, clip), model->commands().registry()))
            ids.push_back(entry.commandID);
        return ids;
    }

    QString text(const char* key) const { return delegate->localization().text(QString::fromLatin1(key)); }

    FakeHttpServer server;
    ClipboardPanelViewModel* model = nullptr;
    PanelWindowController* window = nullptr;
};

TEST_F(PanelTranslationWiringTest, TheTranslateButtonShowsTheClipsTranslationInThePane)
{
    server.route("/v1/chat/completions", &panel_translation_wiring_test::translates);
    keyAnEngine();
    const ClipItem clip = previewText(u"Bonjour tout le monde"_qs);
    ASSERT_NE(pane(), nullptr);
    EXPECT_FALSE(pane()->isShown());
    PanelIconButton* translate = bar()->button(PreviewBarButtonRole::translate);
    ASSERT_NE(translate, nullptr) << "an engine can run: the preview offers translation";
    const std::vector<QString> menu = rowMenuCommands(clip);
    EXPECT_NE(std::ranges::find(menu, panel_command::translate.toString()), menu.end());

    translate->click();
    EXPECT_EQ(state(), ClipTranslationState{ClipTranslationState::Running{clip.id}});
    EXPECT_TRUE(pane()->isShown());
    EXPECT_EQ(pane()->headerText(), text("translate.card.translating"));

    ASSERT_TRUE(driveUntil([&] { return state().ready() != nullptr; }))
        << "the pane stayed at " << pane()->headerText().toStdString();
    const ClipTranslation& done = *state().ready();
    EXPECT_EQ(done.itemID, clip.id);
    EXPECT_EQ(done.translation, QString::fromLatin1(panel_translation_wiring_test::kTranslated));
    EXPECT_EQ(done.providerID, u"wiring"_qs) << "the engine that can run, not the settings' first";
    EXPECT_EQ(done.pair.target, u"de"_qs);
    EXPECT_TRUE(pane()->contentText().contains(done.translation)) << pane()->contentText().toStdString();
    const std::vector<FakeHttpServer::Request> sent = server.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent.front().body.contains("Bonjour tout le monde"));

    // Its copy puts the translation on the clipboard, which the history records.
    const std::int64_t before = clipCount();
    ASSERT_NE(pane()->copyButton(), nullptr);
    pane()->copyButton()->click();
    pollClipboard();
    EXPECT_EQ(clipCount(), before + 1);
    const auto items = platform->pasteboard->items();
    ASSERT_FALSE(items.empty());
    const auto copied = std::ranges::find(items.front(), UTI::plainText, &Representation::uti);
    ASSERT_NE(copied, items.front().end());
    EXPECT_EQ(copied->data, QByteArray(panel_translation_wiring_test::kTranslated));
}

TEST_F(PanelTranslationWiringTest, CtrlShiftTShowsTheEnginesFailureInThePane)
{
    server.route("/v1/chat/completions", &panel_translation_wiring_test::refuses);
    keyAnEngine();
    const ClipItem clip = previewText(u"Guten Morgen zusammen"_qs);
    ASSERT_NE(pane(), nullptr);

    ASSERT_TRUE(press(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier)) << "the panel let its key pass";
    EXPECT_EQ(state(), ClipTranslationState{ClipTranslationState::Running{clip.id}});
    ASSERT_TRUE(
        driveUntil([&] { return std::holds_alternative<ClipTranslationState::Failed>(state().value); }));
    const auto& failed = std::get<ClipTranslationState::Failed>(state().value);
    EXPECT_EQ(failed.itemID, clip.id);
    EXPECT_FALSE(failed.message.isEmpty());
    EXPECT_TRUE(pane()->isShown());
    EXPECT_EQ(pane()->headerText(), text("translate.card.failed"));
    EXPECT_EQ(pane()->contentText(), failed.message);
    EXPECT_EQ(server.requestCount(), 1);
}

// A bar has no room for the pane: the text clip's translation opens in a floating card.
TEST_F(PanelTranslationWiringTest, InABarTheTranslationOpensInAFloatingCard)
{
    server.route("/v1/chat/completions", &panel_translation_wiring_test::translates);
    keyAnEngine();
    delegate->settingsService().update<PanelSettings>(
        [](PanelSettings& settings) { settings.panelDisplayMode = PanelDisplayMode::bottomBar; });
    const auto cards = [] {
        std::vector<TranslationCardPanel*> open;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* card = qobject_cast<TranslationCardPanel*>(widget); card && card->isVisible())
                open.push_back(card);
        return open;
    };
    ASSERT_TRUE(cards().empty());
    showText(u"Bonjour tout le monde"_qs);

    ASSERT_TRUE(delegate->commands().trigger(panel_command::translate));
    EXPECT_EQ(model->toast(), std::optional(text("annotation.translate.running")));
    ASSERT_TRUE(driveUntil([&] { return !cards().empty(); }));
    EXPECT_EQ(cards().front()->model().translationText(),
              std::optional(QString::fromLatin1(panel_translation_wiring_test::kTranslated)));
    EXPECT_NE(state().ready(), nullptr) << "the panel's own state ends ready too";
}

TEST_F(PanelTranslationWiringTest, WithoutAnEngineNothingOfTranslationIsOffered)
{
    const ClipItem clip = previewText(u"Bonjour tout le monde"_qs);
    ASSERT_NE(bar(), nullptr);
    EXPECT_EQ(bar()->button(PreviewBarButtonRole::translate), nullptr);
    EXPECT_EQ(
        std::ranges::find(bar()->buttonModels(), PreviewBarButtonRole::translate, &PreviewBarButton::role),
        bar()->buttonModels().end());
    const std::vector<QString> menu = rowMenuCommands(clip);
    EXPECT_EQ(std::ranges::find(menu, panel_command::translate.toString()), menu.end());
    // The key's command is there (the program translates), off until an engine can run.
    const Command* translate = delegate->commands().find(panel_command::translate);
    ASSERT_NE(translate, nullptr);
    EXPECT_FALSE(translate->isEnabled());
    EXPECT_FALSE(delegate->commands().trigger(panel_command::translate));
    EXPECT_TRUE(state().isIdle());
    ASSERT_NE(pane(), nullptr);
    EXPECT_FALSE(pane()->isShown());
    EXPECT_EQ(server.requestCount(), 0);
}

} // namespace tulvo::testing
