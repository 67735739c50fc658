// The translation page as the settings window shows it: the engine rows and the editor, what the
// products and the desktop leave out, the rows that show only under a switch, the sub-tabs, and the
// history page's rows; drawn light and dark.

#include "translationsettings/TranslationSettingsPage.h"

#include "panelsettings/RenderedLook.h"
#include "settingswindow/SettingsKit.h"
#include "settingswindow/SettingsPageFixture.h"
#include "translation/TranslationSettings.h"
#include "translationsettings/LanguagePackCheck.h"
#include "translationsettings/LineClampedLabel.h"
#include "translationsettings/TranslationHistoryPage.h"
#include "translationsettings/TranslationProviderViews.h"
#include "translationsettings/TranslationSettingsRig.h"
#include "ui/VerticalReorderList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>

namespace tulvo {
namespace translation_settings_page_test {

using namespace translation_settings_testing;

// Hands the page the deps the fixture makes after the window's own.
struct DepsHolder {
    operator TranslationSettingsDeps&() { return *deps; }
    TranslationSettingsDeps* deps = nullptr;
};

class TranslationSettingsPageTest : public SettingsPageFixture<TranslationSettingsPage, DepsHolder> {
protected:
    TranslationSettingsPageTest()
    {
        features.add(Feature::translation);
        pageRequests.deps = &translationDeps;
    }

    TranslationSettingsSubPage& settingsPage(BuildTarget target = BuildTarget::tulvoDirect)
    {
        TranslationSettingsSubPage* shown = open(target).settingsSubPage();
        EXPECT_TRUE(shown);
        return *shown;
    }
    TranslationHistorySubPage& historyPage()
    {
        root.reset();
        page.reset();
        auto& opened = open();
        root->navigator().setTranslationSubTab(TranslationSubTab::history);
        services.settle();
        EXPECT_TRUE(opened.historySubPage());
        return *opened.historySubPage();
    }

    TranslationServicesRig services{settings, *texts, clock, mainQueue};
    TranslationSettingsDeps translationDeps{services.preferences,
                                            services.keychain,
                                            services.history,
                                            services.executor,
                                            services.listDeps(*texts).test,
                                            [this] { ++services.cacheClears; },
                                            std::make_shared<UnavailableOnDeviceTranslation>(),
                                            services.historyRequests};
};

TEST_F(TranslationSettingsPageTest, EngineRowsAndAddingAnEngineThroughTheEditor)
{
    auto& shown = settingsPage();
    ASSERT_EQ(shown.engineRows().size(), 1u);
    TranslationProviderRow* onDevice = shown.engineRows()[0];
    EXPECT_TRUE(onDevice->defaultMarker());
    EXPECT_FALSE(onDevice->editButton()) << "the on-device engine is neither edited nor removed";
    EXPECT_FALSE(onDevice->removeButton());
    EXPECT_TRUE(shown.enginesFooter()->text().endsWith(text("translate.section.footer.local")));

    ASSERT_TRUE(shown.addButton());
    QList<QAction*> templates = shown.addButton()->menu()->actions();
    ASSERT_EQ(templates.size(), 5);
    EXPECT_EQ(templates[3]->text(), u"DeepL"_qs);
    EXPECT_EQ(templates[4]->text(), text("translate.provider.custom"));
    templates[3]->trigger();
    TranslationProviderEditor* editor = shown.editor();
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->saveButton()->isEnabled()) << "no key yet";
    EXPECT_FALSE(editor->endpointField()->isVisibleTo(editor));
    EXPECT_TRUE(editor->freePlanSwitch()->isVisibleTo(editor));
    editor->keyField()->setText(u"sk-deepl"_qs);
    ASSERT_TRUE(editor->saveButton()->isEnabled());
    editor->saveButton()->click();

    ASSERT_EQ(shown.engineRows().size(), 2u);
    EXPECT_EQ(shown.engineRows()[1]->provider().id, u"deepL"_qs);
    EXPECT_FALSE(shown.engineRows()[1]->defaultMarker());
    EXPECT_TRUE(shown.engineRows()[1]->editButton());
    EXPECT_TRUE(shown.enginesFooter()->text().endsWith(text("translate.section.footer.cloud")));
    services.settle();
    EXPECT_EQ(services.secrets->item(u"deepL"_qs), u"sk-deepl"_qs);

    // While one engine is tested every Test button waits.
    shown.engineRows()[1]->testButton()->click();
    for (TranslationProviderRow* row : shown.engineRows())
        EXPECT_FALSE(row->testButton()->isEnabled());
    services.tests.back().done(TranslationConnectionTest::Failure{u"Unauthorized"_qs});
    EXPECT_TRUE(shown.engineRows()[0]->testButton()->isEnabled());
    EXPECT_EQ(shown.engineRows()[1]->verdictLabel()->text(), u"Unauthorized"_qs);

    // Alt+Up on the engine's row makes it the default, as a drag to the top does.
    QKeyEvent altUp(QEvent::KeyPress, Qt::Key_Up, Qt::AltModifier);
    QCoreApplication::sendEvent(shown.engineRows()[1]->testButton(), &altUp);
    EXPECT_EQ(ids(services.preferences.providers()), (QStringList{u"deepL"_qs, u"apple"_qs}));
    ASSERT_EQ(shown.engineRows().size(), 2u);
    EXPECT_TRUE(shown.engineRows()[0]->defaultMarker());
    EXPECT_EQ(shown.engineRows()[0]->provider().id, u"deepL"_qs);
}

TEST_F(TranslationSettingsPageTest, AKeyTheKeyringHoldsIsToldUnderTheEnginesUntilItIsStored)
{
    auto& shown = settingsPage();
    shown.addButton()->menu()->actions()[3]->trigger();
    ASSERT_TRUE(shown.editor());
    shown.editor()->keyField()->setText(u"sk-deepl"_qs);
    shown.editor()->saveButton()->click();
    ASSERT_EQ(shown.engineRows().size(), 2u);

    // The keyring's prompt is not answered: the write stays queued while the clock runs.
    clock->advance(TranslationKeychain::kPatienceSeconds + 0.1);
    EXPECT_FALSE(shown.keyProblemLabel()->isHidden());
    EXPECT_EQ(shown.keyProblemLabel()->text(), TranslationKeychain::silentMessage(*texts));
    const QLabel& problem = *shown.keyProblemLabel();
    EXPECT_EQ(problem.palette().color(problem.foregroundRole()), QColor(0xFF, 0x3B, 0x30)) << "drawn in red";
    // The engine's test does not wait for the write.
    shown.engineRows()[1]->testButton()->click();
    ASSERT_EQ(services.tests.size(), 1u);
    EXPECT_EQ(services.keychain.apiKey(u"deepL"_qs), u"sk-deepl"_qs);

    services.settle();
    EXPECT_EQ(services.secrets->item(u"deepL"_qs), u"sk-deepl"_qs);
    EXPECT_TRUE(shown.keyProblemLabel()->isHidden()) << "the key is stored after all";
}

TEST_F(TranslationSettingsPageTest, TheEditorSaysWhyAnEndpointIsRefused)
{
    auto& shown = settingsPage();
    shown.model().add(TranslationProviderTemplate::customChatCompletions);
    TranslationProviderEditor* editor = shown.editor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->endpointField()->placeholderText(),
              QString::fromUtf16(TranslationProviderEditor::kOpenAIEndpointPlaceholder));
    editor->keyField()->setText(u"sk"_qs);
    editor->modelField()->setText(u"m"_qs);
    editor->endpointField()->setText(u"http://example.com/v1"_qs);
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    EXPECT_EQ(editor->endpointProblemLabel()->text(), text("translate.endpoint.cleartext"));
    editor->endpointField()->setText(u"https://example.com/v1"_qs);
    EXPECT_TRUE(editor->saveButton()->isEnabled());

    // Switching the kind keeps the hidden endpoint and model in the draft.
    editor->kindPicker()->setCurrentIndex(2);
    EXPECT_EQ(editor->draft().configuration.endpoint, u"https://example.com/v1"_qs);
    editor->cancelButton()->click();
    EXPECT_FALSE(shown.model().editing());
    EXPECT_EQ(shown.engineRows().size(), 1u) << "cancelling stores nothing";
}

TEST_F(TranslationSettingsPageTest, RowsUnderASwitchAndWhatOtherProductsLeaveOut)
{
    auto& shown = settingsPage();
    ASSERT_TRUE(shown.behaviorGroup());
    EXPECT_TRUE(shown.autoTranslateCloudRow()->isHidden());
    shown.autoTranslateSwitch()->click();
    EXPECT_TRUE(settings.current<TranslationSettings>().autoTranslateClipboard);
    EXPECT_FALSE(shown.autoTranslateCloudRow()->isHidden());

    EXPECT_FALSE(shown.retentionRow()->isHidden());
    EXPECT_EQ(shown.retentionPicker()->currentData().toInt(), 30);
    EXPECT_EQ(shown.retentionPicker()->itemText(4), text("history.forever"));
    shown.historySwitch()->click();
    EXPECT_FALSE(services.preferences.historyEnabled());
    EXPECT_TRUE(shown.retentionRow()->isHidden());

    EXPECT_TRUE(shown.languagePackRows().empty()) << "no on-device translation here";

    auto& other = settingsPage(BuildTarget{BuildProduct::zembra, BuildChannel::direct});
    EXPECT_FALSE(other.behaviorGroup());
    EXPECT_FALSE(other.addButton());
    EXPECT_TRUE(other.shortcutRow());
}

TEST_F(TranslationSettingsPageTest, LanguagePackRowsWhereTheDesktopTranslatesOnDevice)
{
    translationDeps.onDevice = services.onDevice;
    services.preferences.setTargetLanguage(u"ja"_qs);
    services.preferences.setSecondaryLanguage(u"en"_qs);
    auto& shown = settingsPage();
    std::vector<LanguagePackRow*> rows = shown.languagePackRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->check().source(), u"en"_qs);
    EXPECT_EQ(rows[1]->check().source(), u"ja"_qs);
    services.settle();
    EXPECT_EQ(rows[0]->check().status(), LanguagePackCheck::Status::installed);

    choose(*shown.secondaryPicker(), text("translate.secondary.ask"));
    EXPECT_EQ(services.preferences.secondaryLanguage(), std::nullopt);
    EXPECT_TRUE(shown.languagePackRows().empty());
}

// The search finds the packs' row only where the page shows pack rows.
TEST_F(TranslationSettingsPageTest, TheSearchLeadsToLanguagePacksOnlyWhereTheDesktopTranslatesOnDevice)
{
    const auto titles = [this] {
        QStringList keys;
        for (const SettingsSearchRow& row : translationSettingsPage(translationDeps).searchRows)
            keys << QString::fromUtf16(row.titleKey);
        return keys;
    };
    EXPECT_EQ(titles(), QStringList{}) << "no on-device engine";
    translationDeps.onDevice = services.onDevice;
    EXPECT_EQ(titles(), QStringList{u"translate.pack"_qs});
    translationDeps.onDevice = std::make_shared<UnavailableOnDeviceTranslation>();
    EXPECT_EQ(titles(), QStringList{}) << "apertium is not installed";
}

TEST_F(TranslationSettingsPageTest, LanguagePackRowsNameThePackageThatProvidesThePair)
{
    const QString package = u"apertium-eng-spa"_qs;
    services.onDevice->statuses[{u"es"_qs, u"en"_qs}] = OnDeviceTranslation::PackStatus::supported;
    services.onDevice->packages = {{{u"en"_qs, u"es"_qs}, package}, {{u"es"_qs, u"en"_qs}, package}};
    translationDeps.onDevice = services.onDevice;
    services.preferences.setTargetLanguage(u"es"_qs);
    services.preferences.setSecondaryLanguage(u"en"_qs);
    SettingsWindowController controller(deps(features));
    auto& shown = openInLook(controller, AppearanceMode::light, QSize(640, 1100));
    ASSERT_TRUE(shown.settingsSubPage());
    std::vector<LanguagePackRow*> rows = shown.settingsSubPage()->languagePackRows();
    ASSERT_EQ(rows.size(), 2u);
    services.settle();
    const auto description = [](const LanguagePackRow& row) { return row.row()->descriptionLabel()->text(); };
    EXPECT_EQ(description(*rows[0]), texts->text(u"translate.pack.installed.package"_qs, package));
    EXPECT_EQ(description(*rows[1]), texts->text(u"translate.pack.notInstalled"_qs, package));
    grabInLook(shown, false, QStringLiteral("translation-language-packs"));

    // A pair no package provides keeps the plain state.
    services.onDevice->statuses[{u"en"_qs, u"ja"_qs}] = OnDeviceTranslation::PackStatus::unsupported;
    services.preferences.setTargetLanguage(u"ja"_qs);
    QCoreApplication::processEvents();
    rows = shown.settingsSubPage()->languagePackRows();
    ASSERT_EQ(rows.size(), 2u);
    services.settle();
    EXPECT_EQ(description(*rows[0]), text("translate.pack.unsupported"));
    EXPECT_EQ(description(*rows[1]), text("translate.pack.installed"));
}

TEST_F(TranslationSettingsPageTest, SubTabsFollowTheNavigator)
{
    auto& shown = open();
    EXPECT_TRUE(shown.settingsSubPage());
    shown.tabs()->segment(1)->click();
    EXPECT_EQ(root->navigator().translationSubTab(), TranslationSubTab::history);
    EXPECT_TRUE(shown.historySubPage());
    EXPECT_FALSE(shown.settingsSubPage());
    root->navigator().open({SettingsSection::translation, std::nullopt, std::nullopt,
                            SettingsAnchor::translationBehavior, std::nullopt});
    EXPECT_TRUE(shown.settingsSubPage());
    EXPECT_EQ(shown.tabs()->selection(), 0);
}

TEST_F(TranslationSettingsPageTest, HistoryRowsCopyOpenAndDelete)
{
    services.history.append(services.entry(u"a"_qs, u"Apple"_qs, 1, true));
    services.history.append(services.entry(u"b"_qs, u"Banana"_qs));
    auto& history = historyPage();
    ASSERT_EQ(history.rows().size(), 2u);
    TranslationHistoryRow* banana = history.rows()[0];
    EXPECT_EQ(banana->entry().id, u"b"_qs);
    EXPECT_FALSE(banana->wordSymbol());
    EXPECT_TRUE(history.rows()[1]->wordSymbol());
    EXPECT_TRUE(banana->metaLabel()->text().contains(u" → "_qs));

    EXPECT_FALSE(banana->showsActions());
    banana->copy(banana->entry().source);
    EXPECT_EQ(services.historyRequests.copies, QStringList{u"Banana"_qs});
    EXPECT_TRUE(banana->showsCopiedMark());
    EXPECT_TRUE(banana->showsActions());
    clock->advance(0.6);
    banana->copyButton()->click();
    clock->advance(0.6);
    EXPECT_FALSE(banana->showsCopiedMark()) << "the first copy's wait clears the mark";

    banana->openButton()->click();
    ASSERT_EQ(services.historyRequests.cards.size(), 1u);
    EXPECT_EQ(services.historyRequests.cards[0].pair, (TranslationLanguagePair{u"en"_qs, u"ja"_qs}));

    banana->deleteButton()->click();
    ASSERT_EQ(history.rows().size(), 1u);
    history.searchField()->setText(u"zzz"_qs);
    EXPECT_EQ(history.placeholderText(), text("translate.history.noMatches"));

    history.clearButton()->click();
    ASSERT_TRUE(history.clearConfirmation());
    history.clearConfirmation()->reject();
    EXPECT_EQ(history.model().all().size(), 1u) << "cancelling keeps the history";
    history.clearButton()->click();
    QMessageBox* box = history.clearConfirmation();
    ASSERT_TRUE(box);
    for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == QMessageBox::DestructiveRole) button->click();
    EXPECT_EQ(history.placeholderText(), text("translate.history.empty"));
    services.settle();
    EXPECT_TRUE(services.history.entries(0).empty());
}

// The menus on screen that were opened by a widget.
std::vector<QMenu*> shownMenus()
{
    std::vector<QMenu*> menus;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible()) menus.push_back(menu);
    return menus;
}

TEST_F(TranslationSettingsPageTest, HistoryRowTextsGiveTheRowsMenuAndDoubleClick)
{
    services.history.append(services.entry(u"a"_qs, u"Apple"_qs));
    auto& history = historyPage();
    history.resize(600, 400);
    history.show();
    ASSERT_EQ(history.rows().size(), 1u);
    TranslationHistoryRow* row = history.rows()[0];
    const QStringList menuItems{
        text("translate.history.openCard"), QString(), text("translate.card.copySource"),
        text("translate.card.copy"),        QString(), text("common.delete")};

    std::size_t cards = 0;
    for (QLabel* label :
         {static_cast<QLabel*>(row->sourceLabel()), static_cast<QLabel*>(row->translationLabel())}) {
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse)
            << "the text can still be selected";

        const QPoint inside = label->rect().center();
        QContextMenuEvent request(QContextMenuEvent::Mouse, inside, label->mapToGlobal(inside));
        QCoreApplication::sendEvent(label, &request);
        const std::vector<QMenu*> menus = shownMenus();
        ASSERT_EQ(menus.size(), 1u) << "one menu, and not the label's own";
        QMenu* menu = menus.front();
        EXPECT_EQ(menu->parentWidget(), row);
        QStringList items;
        for (QAction* action : menu->actions())
            items << (action->isSeparator() ? QString() : action->text());
        EXPECT_EQ(items, menuItems);
        menu->actions()[2]->trigger();
        EXPECT_EQ(services.historyRequests.copies.back(), u"Apple"_qs);
        menu->close();
        QCoreApplication::processEvents();

        QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(inside),
                                label->mapToGlobal(QPointF(inside)), Qt::LeftButton, Qt::LeftButton,
                                Qt::NoModifier);
        QCoreApplication::sendEvent(label, &doubleClick);
        ASSERT_EQ(services.historyRequests.cards.size(), ++cards)
            << "a double click on the text opens the card";
        EXPECT_EQ(services.historyRequests.cards.back().source, u"Apple"_qs);
        EXPECT_FALSE(label->hasSelectedText()) << "the double click selected no word";
    }
}

TEST_F(TranslationSettingsPageTest, HistoryRowTextsShowAtMostFourLinesAsLaidOut)
{
    QString paragraph;
    for (int word = 0; word < 120; ++word)
        paragraph += u"word"_qs + QString::number(word) + u' ';
    paragraph = paragraph.trimmed();
    const QString sixLines = u"one\ntwo\nthree\nfour\nfive\nsix"_qs;
    const QString shortText = u"A short line"_qs;

    // The height of `lines` lines in the label's look at its width.
    auto linesHigh = [](const QLabel& label, int lines) {
        QLabel probe(QStringList(lines, u"x"_qs).join(u'\n'));
        probe.setFont(label.font());
        probe.setWordWrap(true);
        probe.setTextInteractionFlags(label.textInteractionFlags());
        return probe.heightForWidth(label.width());
    };
    const struct {
        const char* name;
        QString text;
        bool cut;
    } cases[] = {
        {"one long paragraph", paragraph, true},
        {"six short lines", sixLines, true},
        {"exactly four lines", u"one\ntwo\nthree\nfour"_qs, false},
        {"a short text", shortText, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TranslationHistoryEntry entry = services.entry(u"e"_qs, c.text);
        entry.translation = c.text;
        TranslationHistoryRow row(entry, services.historyRequests, *texts, mainQueue);
        QString previous;
        for (int width : {360, 720}) {
            row.resize(width, 100);
            row.show();
            QCoreApplication::processEvents();
            for (LineClampedLabel* label : {row.sourceLabel(), row.translationLabel()}) {
                EXPECT_EQ(label->fullText(), c.text);
                const QString shown = label->text();
                EXPECT_LE(label->heightForWidth(label->width()), linesHigh(*label, 4)) << width;
                if (!c.cut) {
                    EXPECT_EQ(shown, c.text);
                    continue;
                }
                ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
                EXPECT_TRUE(c.text.startsWith(shown.chopped(1))) << shown.toStdString();
                EXPECT_GT(label->heightForWidth(label->width()), linesHigh(*label, 3))
                    << "four lines are used";
            }
            if (c.cut && c.text == paragraph) {
                EXPECT_GT(row.sourceLabel()->text().size(), previous.size()) << "a wider row shows more";
                previous = row.sourceLabel()->text();
            }
        }
        row.copyButton()->click();
        EXPECT_EQ(services.historyRequests.copies.back(), c.text) << "the whole text is copied";
    }
}

TEST_F(TranslationSettingsPageTest, DrawsInTheLightAndTheDarkLook)
{
    services.preferences.setProviders({TranslationProviderConfiguration::onDevice(), deepL(),
                                       chat(u"chat"_qs, u"https://api.openai.com/v1"_qs, u"gpt-4o-mini"_qs)});
    services.history.append(services.entry(u"a"_qs, u"Serendipity"_qs, 1, true));
    services.history.append(services.entry(u"b"_qs, u"The meeting moved to Thursday afternoon."_qs));
    SettingsWindowController controller(deps(features));
    for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        const bool dark = mode == AppearanceMode::dark;
        auto& shown = openInLook(controller, mode, QSize(640, 1250));
        ASSERT_TRUE(shown.settingsSubPage());
        shown.settingsSubPage()->model().test(shown.settingsSubPage()->model().providers()[1]);
        services.tests.back().done(TranslationConnectionTest::Success{
            u"Hello"_qs, u"こんにちは"_qs, u"English → Japanese"_qs, u"DeepL"_qs, 0.42});
        // The list measures the row that grew by its verdict line once its layout has run.
        QCoreApplication::processEvents();
        grabInLook(shown, dark, QStringLiteral("translation-settings"));
        root->navigator().setTranslationSubTab(TranslationSubTab::history);
        services.settle();
        ASSERT_TRUE(shown.historySubPage());
        EXPECT_EQ(shown.historySubPage()->rows().size(), 2u);
        grabInLook(shown, dark, QStringLiteral("translation-history"));
        root->navigator().setTranslationSubTab(TranslationSubTab::settings);
    }
}

} // namespace translation_settings_page_test
} // namespace tulvo
