#include "SnippetsTabFixture.h"
#include "archivesettings/ArchiveRunScreens.h"
#include "fakes/ShippedLocalization.h"
#include "localization/Localization.h"
#include "panel/HistoryList.h"
#include "panel/SnippetExportFile.h"
#include "settingswindow/SettingsWindowDeps.h"
#include "settingswindow/SettingsWindowSettings.h"
#include "snippetsettings/SnippetFolderColumn.h"
#include "ui/PanelTheme.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace tulvo::panel_testing {

class SnippetsTabTest : public SnippetsTabFixture {
protected:
    std::unique_ptr<SnippetsTab> makeTab(bool withSheets = true)
    {
        auto tab = std::make_unique<SnippetsTab>(tabDeps(withSheets));
        tab->resize(720, 480);
        return tab;
    }
    static std::vector<std::int64_t> rowIDs(const SnippetsTab& tab)
    {
        std::vector<std::int64_t> ids;
        for (const ClipItem& snippet : tab.listModel()->rows())
            ids.push_back(snippet.id);
        return ids;
    }
    static void select(SnippetsTab& tab, const std::vector<std::int64_t>& ids)
    {
        QItemSelection selection;
        for (std::int64_t id : ids)
            if (const auto row = tab.listModel()->rowOf(id))
                selection.select(tab.listModel()->index(*row), tab.listModel()->index(*row));
        tab.list()->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    }
    // The entries of a menu by title (submenus included), with their tick.
    static QAction* entry(QMenu& menu, const QString& title)
    {
        for (QAction* action : menu.actions()) {
            if (action->text() == title) return action;
            if (action->menu())
                if (QAction* inner = entry(*action->menu(), title)) return inner;
        }
        return nullptr;
    }
    static std::vector<QString> ticked(QMenu& menu)
    {
        std::vector<QString> titles;
        for (QAction* action : menu.actions()) {
            if (action->isChecked()) titles.push_back(action->text());
            if (action->menu())
                for (const QString& inner : ticked(*action->menu()))
                    titles.push_back(inner);
        }
        return titles;
    }
};

TEST_F(SnippetsTabTest, ExpansionLabelsShowThePrefixAndTheAbbreviationOnlyWhenTheyExpand)
{
    struct Case {
        const char* abbreviation;
        bool enabled;
        const char* prefix;
        bool expands;
        const char* label;
    };
    const Case cases[] = {
        {"sig", true, ";", true, ";sig"},
        {"sig", true, "::", true, "::sig"},
        {"sig", true, "", true, "sig"},
        // Stored as it is: not trimmed.
        {" sig ", true, ";", true, "; sig "},
        {"   ", true, ";", false, "-"},
        {"\n\t", true, ";", false, "-"},
        {"", true, ";", false, "-"},
        {nullptr, true, ";", false, "-"},
        {"sig", false, ";", false, "-"},
    };
    for (const Case& c : cases) {
        ClipItem snippet;
        snippet.snippetAbbreviation =
            c.abbreviation ? std::optional<QString>(QString::fromUtf8(c.abbreviation)) : std::nullopt;
        snippet.snippetExpansionEnabled = c.enabled;
        EXPECT_EQ(SnippetsTabRules::hasExpansion(snippet), c.expands)
            << '"' << (c.abbreviation ? c.abbreviation : "none");
        EXPECT_EQ(SnippetsTabRules::expansionLabel(snippet, QString::fromUtf8(c.prefix)),
                  QString::fromUtf8(c.label));
    }
}

TEST_F(SnippetsTabTest, TheColumnWidthIsShownWithinItsBoundsWhileTheStoredValueStays)
{
    const std::pair<double, double> cases[] = {{136, 136}, {300, 240}, {50, 110}, {110, 110}, {240, 240}};
    for (const auto& [stored, shown] : cases)
        EXPECT_EQ(SnippetsTabRules::displayedColumnWidth(stored), shown) << stored;

    startObserving();
    {
        auto tab = makeTab();
        EXPECT_EQ(tab->folderColumnWidth(), 136) << "nothing stored: the default";
    }
    settings->set(&SettingsWindowSettings::snippetFolderColumnWidth, 300.0);
    auto tab = makeTab();
    EXPECT_EQ(tab->folderColumnWidth(), 240);
    EXPECT_EQ(defaults->doubleForKey(QStringLiteral("settings.snippets.folderColumnWidth")), 300);
    tab->resizeHandle()->setWidth(170);
    EXPECT_EQ(tab->folderColumnWidth(), 170);
    EXPECT_EQ(defaults->doubleForKey(QStringLiteral("settings.snippets.folderColumnWidth")), 170);
}

TEST_F(SnippetsTabTest, EmptyStatesSayWhetherThereAreNoSnippetsOrNoneInTheChosenFolder)
{
    startObserving();
    auto tab = makeTab();
    EXPECT_EQ(tab->content(), SnippetsTab::Content::empty);
    EXPECT_EQ(tab->emptySymbol(), QStringLiteral("star"));
    EXPECT_EQ(tab->emptyText(), QStringLiteral("snippets.empty"));
    EXPECT_FALSE(tab->exportButton()->isEnabled());

    const QString mail = addFolder(QStringLiteral("Mail"));
    const QString empty = addFolder(QStringLiteral("Empty"));
    fileSnippet(addSnippet(QStringLiteral("Regards")), mail);
    model->reloadManagedSnippets();
    settle();
    EXPECT_EQ(tab->content(), SnippetsTab::Content::list);
    EXPECT_TRUE(tab->exportButton()->isEnabled());

    tab->setFilter(SnippetFolderFilter::ungrouped());
    EXPECT_EQ(tab->content(), SnippetsTab::Content::sliceEmpty);
    EXPECT_EQ(tab->emptySymbol(), QStringLiteral("tray"));
    EXPECT_EQ(tab->emptyText(), QStringLiteral("snippets.folders.emptyUngrouped"));
    tab->setFilter(SnippetFolderFilter::folder(empty));
    EXPECT_EQ(tab->emptySymbol(), QStringLiteral("folder"));
    EXPECT_EQ(tab->emptyText(), QStringLiteral("snippets.folders.emptyFolder"));
    tab->setFilter(SnippetFolderFilter::folder(mail));
    EXPECT_EQ(tab->content(), SnippetsTab::Content::list);
}

TEST_F(SnippetsTabTest, TheShownFolderGoingAwayFallsBackToAllAndEmptiesTheSelection)
{
    const QString mail = addFolder(QStringLiteral("Mail"));
    const ClipID one = addSnippet(QStringLiteral("one"));
    const ClipID two = addSnippet(QStringLiteral("two"));
    fileSnippet(one, mail);
    fileSnippet(two, mail);
    startObserving();
    auto tab = makeTab();
    tab->setFilter(SnippetFolderFilter::folder(mail));
    select(*tab, {one, two});
    EXPECT_EQ(tab->selection(), (QSet<std::int64_t>{one, two}));

    // Deleted elsewhere: the observation brings the news.
    ASSERT_TRUE(store->deleteSnippetFolder(mail).has_value());
    settle();
    EXPECT_EQ(tab->filter(), SnippetFolderFilter::all());
    EXPECT_TRUE(tab->selection().isEmpty());
    EXPECT_EQ(rowIDs(*tab).size(), 2u);
}

TEST_F(SnippetsTabTest, AFolderWithSnippetsIsDeletedOnlyAfterAskingAndAnEmptyOneAtOnce)
{
    const QString mail = addFolder(QStringLiteral("Mail"));
    const QString empty = addFolder(QStringLiteral("Empty"));
    const QString orphanHome = addFolder(QStringLiteral("Orphans"));
    fileSnippet(addSnippet(QStringLiteral("Regards")), mail);
    startObserving();
    auto tab = makeTab();
    tab->show();

    tab->requestDelete({empty, QStringLiteral("Empty")});
    settle();
    EXPECT_EQ(tab->pendingDeleteAlert(), nullptr);
    EXPECT_EQ(storedFolderNames(), (std::vector<QString>{"Mail", "Orphans"}));
    tab->requestDelete({orphanHome, QStringLiteral("Orphans")});
    settle();

    tab->requestDelete({mail, QStringLiteral("Mail")});
    QMessageBox* alert = tab->pendingDeleteAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("snippets.folders.deleteTitle|Mail"));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("snippets.folders.deleteMessage"));
    // Cancel (Escape): kept.
    QTest::keyClick(alert, Qt::Key_Escape);
    settle();
    EXPECT_EQ(storedFolderNames(), std::vector<QString>{"Mail"});

    tab->requestDelete({mail, QStringLiteral("Mail")});
    alert = tab->pendingDeleteAlert();
    ASSERT_NE(alert, nullptr);
    QAbstractButton* remove = nullptr;
    for (QAbstractButton* button : alert->buttons())
        if (alert->buttonRole(button) == QMessageBox::DestructiveRole) remove = button;
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->text(), QStringLiteral("common.delete"));
    remove->click();
    settle();
    EXPECT_TRUE(storedFolderNames().empty());
    EXPECT_EQ(storedSnippets().size(), 1u) << "its snippets stay, ungrouped";
}

TEST_F(SnippetsTabTest, MoreThanFiveHundredSnippetsAreListedCountedAndExportedInFull)
{
    const QString late = addFolder(QStringLiteral("Late"));
    std::vector<ClipID> ids;
    for (int n = 0; n < 620; ++n)
        ids.push_back(addSnippet(QStringLiteral("snippet %1").arg(n)));
    const auto all = HistoryList::allSnippets(*store);
    ASSERT_TRUE(all.has_value());
    ASSERT_EQ(all->size(), 620u);
    // The folder holds only snippets beyond the first 500 of the manual order.
    fileSnippet(all->at(560).id, late);
    fileSnippet(all->at(619).id, late);
    startObserving();
    auto tab = makeTab();
    tab->show();

    EXPECT_EQ(rowIDs(*tab).size(), 620u);
    const SnippetFolderEntryModel& entries = *tab->folderColumn()->entryModel();
    EXPECT_EQ(entries.index(0).data(SnippetFolderEntryModel::countRole).toInt(), 620);
    EXPECT_EQ(entries.index(2).data(SnippetFolderEntryModel::countRole).toInt(), 2);
    tab->setFilter(SnippetFolderFilter::folder(late));
    EXPECT_EQ(rowIDs(*tab), (std::vector<std::int64_t>{all->at(560).id, all->at(619).id}));

    tab->requestDelete({late, QStringLiteral("Late")});
    ASSERT_NE(tab->pendingDeleteAlert(), nullptr) << "a folder with snippets is never deleted without asking";
    tab->pendingDeleteAlert()->reject();
    settle();
    EXPECT_EQ(storedFolderNames(), std::vector<QString>{"Late"});

    const QString path = folder.filePath(QStringLiteral("snippets.json"));
    dialogs->answer = path;
    tab->exportButton()->click();
    settle();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto decoded = SnippetExportFile::decoded(file.readAll());
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->snippets.size(), 620u);
    EXPECT_EQ(decoded->snippets.back().folder, QStringLiteral("Late"));
}

TEST_F(SnippetsTabTest, TheRowMenuTicksTheSnippetsOneFolderAndFilesThem)
{
    const QString mail = addFolder(QStringLiteral("Mail"));
    const QString code = addFolder(QStringLiteral("Code"));
    const ClipID inMail = addSnippet(QStringLiteral("in mail"));
    const ClipID inCode = addSnippet(QStringLiteral("in code"));
    const ClipID loose = addSnippet(QStringLiteral("loose"));
    fileSnippet(inMail, mail);
    fileSnippet(inCode, code);
    // A snippet that still names a folder no longer there.
    ClipItem stray = clip(5000, ClipKind::text);
    stray.isSnippet = true;
    stray.snippetFolderID = QStringLiteral("gone");
    store->add(stray);
    const ClipID orphan = stray.id;
    startObserving();
    const std::vector<ClipID> listed = managedIDs();
    ASSERT_NE(std::ranges::find(listed, orphan), listed.end());
    auto tab = makeTab();

    EXPECT_EQ(tab->rowMenu({}), nullptr);
    struct Case {
        std::vector<std::int64_t> ids;
        std::vector<QString> ticked;
    };
    const Case cases[] = {
        {{inMail}, {QStringLiteral("Mail")}},
        {{loose}, {QStringLiteral("snippets.folders.ungrouped")}},
        {{orphan}, {QStringLiteral("snippets.folders.ungrouped")}},
        {{loose, orphan}, {QStringLiteral("snippets.folders.ungrouped")}},
        // Several folders: nothing ticked.
        {{inMail, inCode}, {}},
        {{inMail, loose}, {}},
        // An id no longer listed takes no part in the ticks.
        {{inCode, 999999}, {QStringLiteral("Code")}},
    };
    for (const Case& c : cases) {
        auto menu = tab->rowMenu(c.ids);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(ticked(*menu), c.ticked);
    }

    // The folder's entry files them all.
    auto menu = tab->rowMenu({inMail, loose});
    entry(*menu, QStringLiteral("Code"))->trigger();
    settle();
    EXPECT_EQ(storedFolder(inMail), code);
    EXPECT_EQ(storedFolder(loose), code);
    menu = tab->rowMenu({inMail});
    entry(*menu, QStringLiteral("snippets.folders.ungrouped"))->trigger();
    settle();
    EXPECT_EQ(storedFolder(inMail), std::nullopt);
}

TEST_F(SnippetsTabTest, NewFolderFromTheRowMenuFilesTheSnippetsShowsTheFolderAndOpensItsName)
{
    const ClipID one = addSnippet(QStringLiteral("one"));
    const ClipID two = addSnippet(QStringLiteral("two"));
    addSnippet(QStringLiteral("three"));
    startObserving();
    auto tab = makeTab();
    tab->show();
    select(*tab, {one, two});

    // Refused by the store: nothing changes.
    store->failNext(Operation::createSnippetFolder);
    entry(*tab->rowMenu({one, two}), QStringLiteral("snippets.folders.new"))->trigger();
    settle();
    EXPECT_EQ(tab->filter(), SnippetFolderFilter::all());
    EXPECT_EQ(tab->selection(), (QSet<std::int64_t>{one, two}));
    EXPECT_EQ(store->callCount(Operation::setSnippetFolder), 0);

    entry(*tab->rowMenu({one, two}), QStringLiteral("snippets.folders.new"))->trigger();
    settle();
    ASSERT_EQ(model->snippetFolders().size(), 1u);
    const QString made = model->snippetFolders().front().id;
    EXPECT_EQ(tab->filter(), SnippetFolderFilter::folder(made));
    EXPECT_EQ(storedFolder(one), made);
    EXPECT_EQ(storedFolder(two), made);
    EXPECT_TRUE(tab->selection().isEmpty());
    EXPECT_EQ(tab->folderColumn()->renamingFolderID(), made);
    EXPECT_EQ(rowIDs(*tab), (std::vector<std::int64_t>{one, two}));
}

TEST_F(SnippetsTabTest, RemovingTakesTheRowsOutOfTheSelectionAndCanBeUndone)
{
    const ClipID one = addSnippet(QStringLiteral("one"));
    const ClipID two = addSnippet(QStringLiteral("two"));
    const ClipID three = addSnippet(QStringLiteral("three"));
    startObserving();
    auto tab = makeTab();
    tab->show();
    // Laid out, and the list it asked for on showing is in.
    QCoreApplication::processEvents();
    settle();
    select(*tab, {one, two, three});

    // The remove button of a row: that row alone, whatever else is selected.
    QListView* list = tab->list();
    const QRect row = list->visualRect(tab->listModel()->index(*tab->listModel()->rowOf(two)));
    const QPoint removeCenter(row.right() - 12 - 10, row.center().y());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, removeCenter);
    settle();
    EXPECT_EQ(rowIDs(*tab), (std::vector<std::int64_t>{one, three}));
    EXPECT_EQ(tab->selection(), (QSet<std::int64_t>{one, three}));
    EXPECT_EQ(toasts.back(), QStringLiteral("toast.deletedUndo"));
    EXPECT_EQ(tab->toastLabel()->text(), QStringLiteral("toast.deletedUndo"));

    QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_EQ(rowIDs(*tab).size(), 3u);

    entry(*tab->rowMenu({one, three}), QStringLiteral("snippets.row.remove"))->trigger();
    settle();
    EXPECT_EQ(rowIDs(*tab), std::vector<std::int64_t>{two});
    EXPECT_TRUE(tab->selection().isEmpty());
}

TEST_F(SnippetsTabTest, OnlyASingleListedRowOpensTheEditor)
{
    const ClipID one = addSnippet(QStringLiteral("one"));
    const ClipID two = addSnippet(QStringLiteral("two"));
    startObserving();
    auto tab = makeTab();
    tab->primaryAction({one, two});
    tab->primaryAction({});
    tab->primaryAction({424242});
    EXPECT_TRUE(snippetRequests.editorOpenedFor.empty());
    tab->primaryAction({two});
    EXPECT_EQ(snippetRequests.editorOpenedFor, std::vector<std::int64_t>{two});

    // Return on the selected row.
    tab->show();
    select(*tab, {one});
    QTest::keyClick(tab->list(), Qt::Key_Return);
    EXPECT_EQ(snippetRequests.editorOpenedFor, (std::vector<std::int64_t>{two, one}));

    // Without the edit view nothing offers to edit.
    auto bare = makeTab(false);
    bare->primaryAction({one});
    EXPECT_EQ(snippetRequests.editorOpenedFor.size(), 2u);
}

TEST_F(SnippetsTabTest, AddStartsInTheShownFolderAndIsHiddenWithoutTheSheet)
{
    const QString mail = addFolder(QStringLiteral("Mail"));
    addSnippet(QStringLiteral("one"));
    startObserving();
    auto tab = makeTab();
    tab->show();
    tab->addButton()->click();
    tab->setFilter(SnippetFolderFilter::ungrouped());
    tab->addFromClipboardButton()->click();
    tab->setFilter(SnippetFolderFilter::folder(mail));
    tab->addButton()->click();
    ASSERT_EQ(snippetRequests.addRequests.size(), 3u);
    EXPECT_FALSE(snippetRequests.addRequests[0].loadClipboardOnAppear);
    EXPECT_EQ(snippetRequests.addRequests[0].folderID, std::nullopt);
    EXPECT_TRUE(snippetRequests.addRequests[1].loadClipboardOnAppear);
    EXPECT_EQ(snippetRequests.addRequests[1].folderID, std::nullopt);
    EXPECT_EQ(snippetRequests.addRequests[2].folderID, mail);

    auto bare = makeTab(false);
    bare->show();
    EXPECT_FALSE(bare->addButton()->isVisible());
    EXPECT_FALSE(bare->addFromClipboardButton()->isVisible());
    EXPECT_TRUE(bare->importButton()->isVisible());
}

TEST_F(SnippetsTabTest, TheExpansionSwitchAndPrefixWriteTheSettingsAndTheLabelsFollow)
{
    const ClipID sig = addSnippet(QStringLiteral("Best regards"));
    ASSERT_TRUE(store->setTextExpansion(sig, QStringLiteral("sig"), true).has_value());
    startObserving();
    auto tab = makeTab();
    tab->show();
    ASSERT_NE(tab->expansionSwitch(), nullptr);
    const auto label = [&tab] {
        return tab->listModel()->index(0).data(SnippetListModel::expansionRole).toString();
    };
    EXPECT_EQ(label(), QStringLiteral(";sig"));
    EXPECT_TRUE(tab->expansionSwitch()->isChecked());
    EXPECT_TRUE(tab->prefixGroup()->isEnabled());

    QTest::keyClick(tab->prefixField(), Qt::Key_Backspace);
    QTest::keyClicks(tab->prefixField(), QStringLiteral("::"));
    settle();
    EXPECT_EQ(settings->current<TextExpansionSettings>().prefix, QStringLiteral("::"));
    EXPECT_EQ(label(), QStringLiteral("::sig"));

    tab->expansionSwitch()->click();
    settle();
    EXPECT_FALSE(settings->current<TextExpansionSettings>().enabled);
    EXPECT_FALSE(tab->prefixGroup()->isEnabled());
    EXPECT_TRUE(tab->expansionSwitch()->isEnabled()) << "the switch itself stays usable";
    EXPECT_DOUBLE_EQ(static_cast<QGraphicsOpacityEffect*>(tab->prefixGroup()->graphicsEffect())->opacity(),
                     0.45);

    // Changed elsewhere: the tab follows.
    settings->set(&TextExpansionSettings::enabled, true);
    settle();
    EXPECT_TRUE(tab->expansionSwitch()->isChecked());
    EXPECT_TRUE(tab->prefixGroup()->isEnabled());
}

TEST_F(SnippetsTabTest, WithoutTextExpansionInTheBuildThereAreNoExpansionControls)
{
    features.remove(Feature::textExpansion);
    startObserving();
    ASSERT_FALSE(model->textExpansionEnabled());
    auto tab = makeTab();
    EXPECT_EQ(tab->expansionSwitch(), nullptr);
    EXPECT_EQ(tab->prefixField(), nullptr);
    for (QLabel* label : tab->findChildren<QLabel*>())
        EXPECT_NE(label->text(), QStringLiteral("snippets.col.expansion"));
}

TEST_F(SnippetsTabTest, MovingRowsInAFolderViewReordersOnlyThatFoldersSnippets)
{
    const QString mail = addFolder(QStringLiteral("Mail"));
    std::vector<ClipID> ids;
    for (const char* text : {"a", "b", "c", "d", "e"})
        ids.push_back(addSnippet(QString::fromLatin1(text)));
    const auto order = HistoryList::allSnippets(*store).value();
    // Mail holds the first, third and fifth of the manual order.
    for (std::size_t position : {0u, 2u, 4u})
        fileSnippet(order[position].id, mail);
    startObserving();
    auto tab = makeTab();
    tab->setFilter(SnippetFolderFilter::folder(mail));
    ASSERT_EQ(rowIDs(*tab).size(), 3u);
    // The folder's last row dropped in front of its first.
    tab->moveRows({order[4].id}, 0);
    settle();
    const auto after = HistoryList::allSnippets(*store).value();
    std::vector<ClipID> afterIDs;
    for (const ClipItem& snippet : after)
        afterIDs.push_back(snippet.id);
    EXPECT_EQ(afterIDs,
              (std::vector<ClipID>{order[4].id, order[1].id, order[0].id, order[3].id, order[2].id}));
    EXPECT_EQ(rowIDs(*tab), (std::vector<std::int64_t>{order[4].id, order[0].id, order[2].id}));
}

} // namespace tulvo::panel_testing

namespace tulvo::panel_testing {

// Abbreviations are short: their column keeps to what it shows, and the titles get the rest, so a
// title is not cut while there is room for it.
TEST_F(SnippetsTabTest, TitlesGetTheRoomTheAbbreviationsDoNotNeed)
{
    const ClipID necklace = addSnippet(QStringLiteral("Best necklace"));
    const ClipID regards = addSnippet(QStringLiteral("Kind regards"));
    startObserving();
    const std::unique_ptr<LocalizationManager> english = testing::shippedLocalization();
    // As wide as on the settings page.
    const auto makeEnglishTab = [&] {
        auto tab =
            std::make_unique<SnippetsTab>(SnippetsTabDeps{*model, *settings, *english, snippetRequests});
        tab->resize(480, 400);
        tab->show();
        settle();
        QCoreApplication::processEvents();
        return tab;
    };
    constexpr int kFullAbbreviationColumn = 92;
    {
        const auto tab = makeEnglishTab();
        ASSERT_EQ(tab->listModel()->rowCount(), 2);
        EXPECT_LT(tab->expansionColumnWidth(), kFullAbbreviationColumn);
        for (int row = 0; row < 2; ++row)
            EXPECT_EQ(tab->shownTitle(row), tab->listModel()->index(row).data().toString());
    }

    // A long abbreviation takes the column's full width (and is cut in the middle beyond it).
    ASSERT_TRUE(store->setTextExpansion(regards, QStringLiteral("kindregardsfromallofus"), true).has_value());
    ASSERT_TRUE(store->setTextExpansion(necklace, QStringLiteral("bn"), true).has_value());
    const auto tab = makeEnglishTab();
    EXPECT_EQ(tab->expansionColumnWidth(), kFullAbbreviationColumn);
}

// Draws the tab light and dark in the settings window's colours. With TULVO_RENDER_DIR set the
// pictures are kept there as PNGs for a look by eye.
TEST_F(SnippetsTabTest, IsDrawnInTheLightAndTheDarkLook)
{
    const QString mail = addFolder(QStringLiteral("Mail"));
    const QString code = addFolder(QStringLiteral("Code"));
    const char* texts[] = {"Best regards,\nAda",
                           "https://example.org/a/very/long/address/that/does/not/fit",
                           "#FF8800",
                           "SELECT * FROM clips",
                           "Thanks for your message",
                           "Meeting notes"};
    std::vector<ClipID> ids;
    for (const char* text : texts)
        ids.push_back(addSnippet(QString::fromLatin1(text)));
    ASSERT_TRUE(store->setTextExpansion(ids[0], QStringLiteral("sig"), true).has_value());
    ASSERT_TRUE(store->setTextExpansion(ids[4], QStringLiteral("thx"), true).has_value());
    fileSnippet(ids[0], mail);
    fileSnippet(ids[4], mail);
    startObserving();
    const std::unique_ptr<LocalizationManager> english = testing::shippedLocalization();

    for (const bool dark : {false, true}) {
        const PanelTheme theme = PanelTheme::forSettings(dark ? AppearanceMode::dark : AppearanceMode::light,
                                                         AccentColor::blue, dark);
        QPalette palette;
        const QColor background = dark ? QColor(22, 26, 38) : QColor(Qt::white);
        palette.setColor(QPalette::Window, background);
        palette.setColor(QPalette::Base, dark ? theme.card() : QColor(0xF6, 0xF6, 0xF8));
        palette.setColor(QPalette::Button, dark ? QColor(0x3A, 0x3E, 0x4A) : QColor(0xEE, 0xEE, 0xF0));
        for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::Text, QPalette::WindowText})
            palette.setColor(role, theme.fgPrimary());
        palette.setColor(QPalette::PlaceholderText, theme.fgSecondary());
        palette.setColor(QPalette::Highlight, theme.accent());

        auto tab =
            std::make_unique<SnippetsTab>(SnippetsTabDeps{*model, *settings, *english, snippetRequests});
        tab->setPalette(palette);
        tab->setAutoFillBackground(true);
        tab->resize(760, 460);
        tab->show();
        select(*tab, {ids[2]});
        QCoreApplication::processEvents();
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        const QImage image = tab->grab().toImage();
        // The page shows between the folder column and the list.
        const QColor page = image.pixelColor(tab->resizeHandle()->mapTo(tab.get(), QPoint(5, 50)));
        EXPECT_EQ(page.lightness() < 80, dark);
        // The list's card differs from the page behind it.
        const QPoint inList =
            tab->list()->viewport()->mapTo(tab.get(), QPoint(tab->list()->viewport()->width() - 4, 200));
        EXPECT_NE(image.pixelColor(inList), page);

        tab->setFilter(SnippetFolderFilter::folder(code));
        tab->folderColumn()->startRename(mail);
        QCoreApplication::processEvents();
        const QImage slice = tab->grab().toImage();

        if (const QString folder = qEnvironmentVariable("TULVO_RENDER_DIR"); !folder.isEmpty()) {
            QDir().mkpath(folder);
            ASSERT_TRUE(image.save(
                QDir(folder).filePath(QStringLiteral("snippets") + suffix + QStringLiteral(".png"))));
            ASSERT_TRUE(slice.save(
                QDir(folder).filePath(QStringLiteral("snippets-rename") + suffix + QStringLiteral(".png"))));
        }
    }
}

TEST_F(SnippetsTabTest, AFileImportShowsItsProgressAndStopEndsIt)
{
    startObserving();
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("in.json"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"snippets": [{"text": "one"}, {"text": "two"}]})");
    }
    auto tab = makeTab();
    tab->show();
    dialogs->answer = path;
    executor->setRunsAtOnce(false);

    // Chosen, not read yet: the file is being checked, and Stop ends the import there.
    tab->importButton()->click();
    EXPECT_FALSE(tab->importButton()->isEnabled());
    ASSERT_TRUE(tab->importProgress()->isVisible());
    EXPECT_EQ(tab->importProgress()->line()->text(), QStringLiteral("snippets.import.reading"));
    ASSERT_TRUE(tab->stopImportButton()->isVisible());
    tab->stopImportButton()->click();
    EXPECT_EQ(tab->importProgress()->line()->text(), QStringLiteral("snippets.import.stopping"));
    EXPECT_FALSE(tab->stopImportButton()->isEnabled());
    settle();
    EXPECT_TRUE(storedSnippets().empty());
    EXPECT_FALSE(tab->importProgress()->isVisible());
    EXPECT_FALSE(tab->stopImportButton()->isVisible());
    EXPECT_TRUE(tab->importButton()->isEnabled());

    // Again, left to run: everything is stored and the controls go back.
    tab->importButton()->click();
    settle();
    EXPECT_EQ(storedSnippets().size(), 2u);
    EXPECT_FALSE(tab->importProgress()->isVisible());
    EXPECT_TRUE(tab->stopImportButton()->isEnabled());
    EXPECT_TRUE(tab->importButton()->isEnabled());

    // A cancelled dialog gives Import back at once.
    dialogs->answer.reset();
    tab->importButton()->click();
    EXPECT_TRUE(tab->importButton()->isEnabled());
    EXPECT_FALSE(tab->importProgress()->isVisible());
}

} // namespace tulvo::panel_testing
