// The clipboard section of the settings window over the real application graph: its controls reach
// the running panel and the clipboard capture.

#include "AppGraphFixture.h"
#include "AppModules.h"
#include "archivesettings/HistoryExportSheet.h"
#include "archivesettings/HistoryImportSheet.h"
#include "fakes/ShippedLocalization.h"
#include "history/ClipboardCaptureSettings.h"
#include "historysettings/ExcludedApplicationsSection.h"
#include "historysettings/HistoryCleanupSheet.h"
#include "historysettings/HistorySettingsPage.h"
#include "panelsettings/CategoriesTab.h"
#include "panelsettings/DisplayModeCards.h"
#include "panelsettings/SettingsClipboardPage.h"
#include "settingswindow/SettingsNavigator.h"
#include "settingswindow/SettingsRootView.h"
#include "settingswindow/SettingsWindowController.h"
#include "settingswindow/SettingsWindowModule.h"
#include "shell/PanelWindow.h"
#include "shell/PanelWindowController.h"
#include "snippetsettings/SnippetAddSheet.h"
#include "snippetsettings/SnippetEditView.h"
#include "snippetsettings/SnippetsTab.h"
#include "syncsettings/SyncServerGroup.h"
#include "syncsettings/SyncSettingsPage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace tulvo::testing {

class ClipboardSettingsWiringTest : public AppGraphTest {
protected:
    void SetUp() override
    {
        AppGraphTest::SetUp();
        launch();
        ASSERT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
        settingsWindow = moduleOf<SettingsWindowModule>(*delegate)->controller();
        ASSERT_NE(settingsWindow, nullptr);
    }

    SettingsClipboardPage* openClipboard(ClipboardSubTab tab)
    {
        settingsWindow->open({SettingsSection::clipboard, tab, std::nullopt, std::nullopt, std::nullopt},
                             nullptr);
        return qobject_cast<SettingsClipboardPage*>(settingsWindow->root()->currentPage());
    }

    // The editor copies `text`: it is in front, as a copying application is.
    bool editorCopyIsRecorded(const QString& text)
    {
        platform->applications->bringToFront(platform->editor.processID);
        // The clipboard capture names the copying application through the workspace.
        platform->workspace->setFrontmost(platform->editor);
        return copyIsRecorded(text);
    }

    // The one sheet of type T shown over the settings window, once it is shown.
    template <typename T> T* shownSheet()
    {
        T* found = nullptr;
        driveUntil([&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* sheet = qobject_cast<T*>(widget); sheet && sheet->isVisible()) found = sheet;
            }
            return found != nullptr;
        });
        return found;
    }

    // The snippets tab, shown.
    SnippetsTab* snippetsTab()
    {
        auto* page = openClipboard(ClipboardSubTab::favorites);
        return page ? page->content(ClipboardSubTab::favorites)->findChild<SnippetsTab*>() : nullptr;
    }

    // Adds a text snippet through the tab's add sheet.
    void addSnippet(SnippetsTab& tab, const QString& text, const QString& abbreviation)
    {
        ASSERT_TRUE(tab.addButton()->isVisibleTo(&tab));
        QTest::mouseClick(tab.addButton(), Qt::LeftButton);
        auto* sheet = shownSheet<SnippetAddSheet>();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->parentWidget(), settingsWindow->window()) << "the sheet is over the settings window";
        sheet->editor()->setPlainText(text);
        ASSERT_NE(sheet->abbreviationField(), nullptr);
        QTest::keyClicks(sheet->abbreviationField(), abbreviation);
        ASSERT_TRUE(sheet->saveButton()->isEnabled());
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    }

    // The listed snippet that `matches`, once the model lists it.
    std::optional<ClipItem> listedSnippet(const std::function<bool(const ClipItem&)>& matches)
    {
        std::optional<ClipItem> found;
        driveUntil([&] {
            for (const ClipItem& item : viewModelOf(*delegate)->managedSnippets())
                if (matches(item)) found = item;
            return found.has_value();
        });
        return found;
    }

    SettingsWindowController* settingsWindow = nullptr;
};

// Every sub-tab and every sheet button of the section is answered by the application.
TEST_F(ClipboardSettingsWiringTest, EverySubTabAndHistorySheetIsOffered)
{
    auto* page = openClipboard(ClipboardSubTab::categories);
    ASSERT_NE(page, nullptr);
    const std::vector<ClipboardSubTab> offered{ClipboardSubTab::panel, ClipboardSubTab::history,
                                               ClipboardSubTab::categories, ClipboardSubTab::favorites,
                                               ClipboardSubTab::sync};
    EXPECT_EQ(page->offeredTabs(), offered);
    // The categories and snippets tabs stand in a frame of their own.
    EXPECT_NE(page->content(ClipboardSubTab::categories)->findChild<CategoriesTab*>(), nullptr);

    page = openClipboard(ClipboardSubTab::history);
    auto* history = qobject_cast<HistorySettingsPage*>(page->content(ClipboardSubTab::history));
    ASSERT_NE(history, nullptr);
    const auto opens = [&]<typename Sheet>(QAbstractButton* button, Sheet*) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisibleTo(history));
        QTest::mouseClick(button, Qt::LeftButton);
        Sheet* sheet = shownSheet<Sheet>();
        ASSERT_NE(sheet, nullptr) << button->text().toStdString();
        sheet->reject();
    };
    opens(history->clearButton(), static_cast<HistoryCleanupSheet*>(nullptr));
    opens(history->exportButton(), static_cast<HistoryExportSheet*>(nullptr));
    opens(history->importButton(), static_cast<HistoryImportSheet*>(nullptr));
}

// A snippet made in the snippets tab is stored with its abbreviation and listed by the tab.
TEST_F(ClipboardSettingsWiringTest, ASnippetAddedInTheSnippetsTabIsStoredWithItsAbbreviation)
{
    SnippetsTab* tab = snippetsTab();
    ASSERT_NE(tab, nullptr);
    addSnippet(*tab, u"Best regards, Ana"_qs, u"sig"_qs);
    EXPECT_TRUE(listedSnippet([](const ClipItem& item) {
        return item.preview == u"Best regards, Ana"_qs && item.snippetAbbreviation == u"sig"_qs;
    }));
}

// Import picks a snippet file in the application's open dialog; the import runs with its Stop
// button up and ends with the file's snippets listed by the tab.
TEST_F(ClipboardSettingsWiringTest, ASnippetFileImportedFromTheSnippetsTabIsListed)
{
    SnippetsTab* tab = snippetsTab();
    ASSERT_NE(tab, nullptr);
    const QString path = folder.filePath(u"snippets.json"_qs);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"version": 1, "snippets": [{"title": "Address", "abbreviation": "addr",
                  "text": "1 Main Street"}, {"text": "Thanks, Ana"}]})");
    file.close();

    ASSERT_TRUE(tab->importButton()->isVisibleTo(tab));
    QTest::mouseClick(tab->importButton(), Qt::LeftButton);
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(driveUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* shown = qobject_cast<QFileDialog*>(widget); shown && shown->isVisible()) dialog = shown;
        return dialog != nullptr;
    })) << "no open dialog";
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    dialog->selectFile(path);
    QMetaObject::invokeMethod(dialog, "accept");
    EXPECT_TRUE(tab->stopImportButton()->isVisibleTo(tab)) << "the import runs with its Stop";

    EXPECT_TRUE(listedSnippet([](const ClipItem& item) {
        return item.preview == u"1 Main Street"_qs && item.snippetAbbreviation == u"addr"_qs;
    }));
    EXPECT_TRUE(listedSnippet([](const ClipItem& item) { return item.preview == u"Thanks, Ana"_qs; }));
    ASSERT_TRUE(driveUntil([&] { return tab->importButton()->isEnabled(); }));
    EXPECT_FALSE(tab->stopImportButton()->isVisibleTo(tab));
}

// A double click on a snippet's row opens its edit sheet over the application's operations: the new
// name, abbreviation and text are stored, and the tab lists the snippet as it now is.
TEST_F(ClipboardSettingsWiringTest, ASnippetEditedFromTheSnippetsTabIsStoredAndRelisted)
{
    SnippetsTab* tab = snippetsTab();
    ASSERT_NE(tab, nullptr);
    addSnippet(*tab, u"Kind regards, Ana"_qs, u"kr"_qs);
    const auto added =
        listedSnippet([](const ClipItem& item) { return item.snippetAbbreviation == u"kr"_qs; });
    ASSERT_TRUE(added);
    ASSERT_TRUE(driveUntil([&] { return tab->listModel()->rowOf(added->id).has_value(); }));

    QListView* list = tab->list();
    const QRect row = list->visualRect(list->model()->index(*tab->listModel()->rowOf(added->id), 0));
    // The title, away from the row's buttons at its end.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 60, row.center().y()));
    auto* sheet = shownSheet<SnippetEditView>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->parentWidget(), settingsWindow->window()) << "the editor is over the settings window";
    // The text is read from the store before it can be edited.
    ASSERT_TRUE(driveUntil([&] { return sheet->editor()->isVisible(); }));
    EXPECT_EQ(sheet->editor()->toPlainText(), u"Kind regards, Ana"_qs);
    sheet->nameField()->selectAll();
    QTest::keyClicks(sheet->nameField(), u"Farewell"_qs);
    ASSERT_NE(sheet->abbreviationField(), nullptr);
    sheet->abbreviationField()->selectAll();
    QTest::keyClicks(sheet->abbreviationField(), u"bye"_qs);
    sheet->editor()->setPlainText(u"\nWarm regards,\nAna\n\n"_qs);
    ASSERT_TRUE(sheet->saveButton()->isEnabled());
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);

    const auto edited = listedSnippet([&](const ClipItem& item) {
        return item.id == added->id && item.snippetAbbreviation == u"bye"_qs &&
               item.snippetExpansionEnabled && item.customTitle == u"Farewell"_qs;
    });
    ASSERT_TRUE(edited);
    // The text is stored without its outer blank lines, under the same snippet.
    const auto text = viewModelOf(*delegate)->services().store->plainText(added->id, 1000);
    ASSERT_TRUE(text && *text);
    EXPECT_EQ((*text)->text, u"Warm regards,\nAna"_qs);
    // The tab lists what was saved.
    ASSERT_TRUE(driveUntil([&] {
        const auto at = tab->listModel()->rowOf(added->id);
        return at && tab->listModel()->rows()[size_t(*at)].customTitle == u"Farewell"_qs;
    }));
    EXPECT_EQ(tab->listModel()->rows()[size_t(*tab->listModel()->rowOf(added->id))].snippetAbbreviation,
              u"bye"_qs);
}

TEST_F(ClipboardSettingsWiringTest, TheDisplayCardsSwitchTheRunningPanel)
{
    auto* page = openClipboard(ClipboardSubTab::panel);
    ASSERT_NE(page, nullptr);
    auto* panel = qobject_cast<SettingsClipboardPanelSubPage*>(page->content(ClipboardSubTab::panel));
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(panel->displayModePicker()->card(DisplayKind::bar), Qt::LeftButton);
    EXPECT_EQ(viewModelOf(*delegate)->settings().panelDisplayMode, PanelDisplayMode::bottomBar);
    settingsWindow->hide();
    panelWindowOf(*delegate)->openPanel();
    ASSERT_TRUE(driveUntil([this] { return panelWindowOf(*delegate)->isPanelVisible(); }));
    EXPECT_EQ(panelWindowOf(*delegate)->panel()->displayMode(), PanelDisplayMode::bottomBar);
}

TEST_F(ClipboardSettingsWiringTest, TheApplicationInFrontBeforeTheWindowIsExcludedFromTheHistory)
{
    ASSERT_TRUE(editorCopyIsRecorded(u"before the exclusion"_qs));
    // The editor was in front; then the settings window took the front.
    platform->activeWindow->changed();
    auto* page = openClipboard(ClipboardSubTab::history);
    ASSERT_NE(page, nullptr);
    platform->applications->bringToFront(app_graph_test::FakePlatformServices::kOwnPid);
    platform->activeWindow->changed();
    auto* history = qobject_cast<HistorySettingsPage*>(page->content(ClipboardSubTab::history));
    ASSERT_NE(history, nullptr);
    ExcludedApplicationsSection* excluded = history->excludedApplications();
    ASSERT_TRUE(excluded->addFrontmostButton()->isVisible());
    ASSERT_TRUE(excluded->addButton()->isVisible());
    excluded->hide();
    excluded->show();
    ASSERT_TRUE(excluded->addFrontmostButton()->isEnabled());
    QTest::mouseClick(excluded->addFrontmostButton(), Qt::LeftButton);
    ASSERT_EQ(delegate->settingsService().current<ClipboardCaptureSettings>().blockedApps.size(), 1u);
    EXPECT_EQ(delegate->settingsService().current<ClipboardCaptureSettings>().blockedApps.front().bundleID,
              *platform->editor.bundleID);

    EXPECT_FALSE(editorCopyIsRecorded(u"while excluded"_qs));
    // Removed again, its copies are recorded once more.
    const BlockedAppEntry listed =
        delegate->settingsService().current<ClipboardCaptureSettings>().blockedApps.front();
    excluded->remove(listed);
    EXPECT_TRUE(editorCopyIsRecorded(u"after the exclusion"_qs));
}

// This build has no sync engine: the sync sub-tab says so truthfully, before and after a server is
// set, and offers no control that would do nothing; the server it keeps can be checked.
TEST_F(ClipboardSettingsWiringTest, TheSyncSubTabSaysSyncIsUnavailableAndKeepsAndChecksTheServer)
{
    SettingsClipboardPage* page = openClipboard(ClipboardSubTab::sync);
    ASSERT_NE(page, nullptr);
    auto* sync = qobject_cast<ClipboardSyncSubPage*>(page->content(ClipboardSubTab::sync));
    ASSERT_NE(sync, nullptr);
    const std::unique_ptr<LocalizationManager> texts = shippedLocalization();
    EXPECT_EQ(sync->unavailableText(), texts->string(QStringLiteral("sync.unavailable.noServer")));
    SyncServerGroup* server = sync->serverGroup();
    ASSERT_NE(server->testButton(), nullptr);
    for (auto [field, text] :
         {std::pair{server->hostField(), "sync.example.org"}, std::pair{server->databaseField(), "tulvo"},
          std::pair{server->userField(), "ada"}}) {
        field->setText(QString::fromLatin1(text));
        Q_EMIT field->editingFinished();
    }
    EXPECT_FALSE(sync->showsSyncControls());
    EXPECT_EQ(sync->syncSwitch(), nullptr);
    EXPECT_EQ(sync->unavailableText(), texts->string(QStringLiteral("sync.unavailable.build")));

    platform->syncServerCheck->answer = {SyncServerProbe::Outcome::tlsRefused,
                                         u"server does not support SSL"_qs};
    server->testButton()->click();
    const QString refused = texts->text(QStringLiteral("sync.server.probe.tlsRefused"),
                                        u"sync.example.org"_qs, u"server does not support SSL"_qs);
    EXPECT_TRUE(driveUntil([&] { return server->statusLine()->text() == refused; }))
        << server->statusLine()->text().toStdString();
    const auto checked = platform->syncServerCheck->calls();
    ASSERT_EQ(checked.size(), 1u);
    EXPECT_EQ(checked[0].server, (SyncServerSettings{u"sync.example.org"_qs, 5432, u"tulvo"_qs, u"ada"_qs}));
}

} // namespace tulvo::testing
