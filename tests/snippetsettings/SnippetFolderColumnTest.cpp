#include "snippetsettings/SnippetFolderColumn.h"
#include "SnippetsTabFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QTest>

#include <memory>

namespace tulvo::panel_testing {

class SnippetFolderColumnTest : public SnippetsTabFixture {
protected:
    // A column on its own, its picks and delete requests recorded.
    std::unique_ptr<SnippetFolderColumn> makeColumn()
    {
        SnippetFolderColumn::Callbacks callbacks;
        callbacks.pickFilter = [this](const SnippetFolderFilter& filter) {
            picked.push_back(filter);
            column->setFilter(filter);
        };
        callbacks.requestDelete = [this](const SnippetFolder& folder) {
            deleteRequests.push_back(folder.id);
        };
        callbacks.selectedSnippetIDs = [this] { return selection; };
        auto made = std::make_unique<SnippetFolderColumn>(*model, localizer, std::move(callbacks));
        column = made.get();
        made->resize(160, 400);
        return made;
    }
    std::vector<QString> rowTitles() const
    {
        std::vector<QString> titles;
        const SnippetFolderEntryModel& entries = *column->entryModel();
        for (int row = 0; row < entries.rowCount(); ++row)
            titles.push_back(entries.index(row).data().toString());
        return titles;
    }
    int countAt(int row) const
    {
        return column->entryModel()->index(row).data(SnippetFolderEntryModel::countRole).toInt();
    }
    QLineEdit* nameField() const
    {
        for (int row = SnippetFolderEntryModel::kFirstFolderRow; row < column->entryModel()->rowCount();
             ++row)
            if (auto* field = qobject_cast<QLineEdit*>(
                    column->entries()->indexWidget(column->entryModel()->index(row))))
                return field;
        return nullptr;
    }

    SnippetFolderColumn* column = nullptr;
    std::vector<SnippetFolderFilter> picked;
    std::vector<QString> deleteRequests;
    QSet<std::int64_t> selection;
};

TEST_F(SnippetFolderColumnTest, ListsAllUngroupedAndTheFoldersWithWhatEachHolds)
{
    const QString mail = addFolder(QStringLiteral("Mail"));
    const QString code = addFolder(QStringLiteral("Code"));
    const ClipID filed = addSnippet(QStringLiteral("Regards"));
    const ClipID loose = addSnippet(QStringLiteral("Loose"));
    const ClipID orphan = addSnippet(QStringLiteral("Orphan"));
    fileSnippet(filed, mail);
    fileSnippet(orphan, code);
    startObserving();
    auto owner = makeColumn();
    EXPECT_EQ(rowTitles(), (std::vector<QString>{QStringLiteral("snippets.folders.all"),
                                                 QStringLiteral("snippets.folders.ungrouped"),
                                                 QStringLiteral("Mail"), QStringLiteral("Code")}));
    EXPECT_EQ(countAt(0), 3);
    EXPECT_EQ(countAt(1), 1);
    EXPECT_EQ(countAt(2), 1);
    EXPECT_EQ(countAt(3), 1);

    // Code goes elsewhere: its snippet is ungrouped now, counted there and under All only.
    ASSERT_TRUE(store->deleteSnippetFolder(code).has_value());
    settle();
    EXPECT_EQ(rowTitles().size(), 3u);
    EXPECT_EQ(countAt(0), 3);
    EXPECT_EQ(countAt(1), 2);
    EXPECT_EQ(countAt(2), 1);
    (void)loose;

    // The pure count: a snippet naming a folder not listed counts as ungrouped.
    ClipItem stray;
    stray.snippetFolderID = QStringLiteral("gone");
    const SnippetFolderCounts counts =
        SnippetFolderCounts::of({stray}, {{QStringLiteral("here"), QStringLiteral("H")}});
    EXPECT_EQ(counts.all, 1);
    EXPECT_EQ(counts.ungrouped, 1);
    EXPECT_EQ(counts.folder(QStringLiteral("here")), 0);
    EXPECT_EQ(counts.folder(QStringLiteral("gone")), 0);
}

TEST_F(SnippetFolderColumnTest, WithoutFoldersOnlyAllAndUngroupedAndTheMinusButtonFollowsTheSelectedFolder)
{
    startObserving();
    auto owner = makeColumn();
    EXPECT_EQ(column->entryModel()->rowCount(), 2);
    EXPECT_FALSE(column->deleteButton()->isEnabled());

    const QString mail = addFolder(QStringLiteral("Mail"));
    settle();
    column->setFilter(SnippetFolderFilter::ungrouped());
    EXPECT_FALSE(column->deleteButton()->isEnabled());
    column->setFilter(SnippetFolderFilter::folder(mail));
    ASSERT_TRUE(column->deleteButton()->isEnabled());
    column->deleteButton()->click();
    EXPECT_EQ(deleteRequests, std::vector<QString>{mail}) << "the tab deletes, not the column";
    EXPECT_EQ(storedFolderNames().size(), 1u);

    // A filter naming a folder no longer there leaves nothing to delete.
    column->setFilter(SnippetFolderFilter::folder(QStringLiteral("gone")));
    EXPECT_FALSE(column->deleteButton()->isEnabled());
}

TEST_F(SnippetFolderColumnTest, SnippetDropsFileIntoFoldersOrOutOfThemAndNeverOntoAll)
{
    const QString mail = addFolder(QStringLiteral("Mail"));
    const ClipID one = addSnippet(QStringLiteral("one"));
    const ClipID two = addSnippet(QStringLiteral("two"));
    const ClipID three = addSnippet(QStringLiteral("three"));
    fileSnippet(one, mail);
    startObserving();
    auto owner = makeColumn();
    const auto drag = [](ClipID id) { return snippetDrag(QByteArray::number(id)); };

    EXPECT_FALSE(column->dragEntered(SnippetFolderFilter::all(), *drag(one)));
    EXPECT_FALSE(column->dropped(SnippetFolderFilter::all(), *drag(one)));
    EXPECT_EQ(column->dropTarget(), std::nullopt);

    // Onto Ungrouped: out of the folder, highlighted while over it.
    ASSERT_TRUE(column->dragEntered(SnippetFolderFilter::ungrouped(), *drag(one)));
    EXPECT_EQ(column->dropTarget(), SnippetFolderFilter::ungrouped());
    EXPECT_TRUE(column->dropped(SnippetFolderFilter::ungrouped(), *drag(one)));
    EXPECT_EQ(column->dropTarget(), std::nullopt);
    settle();
    EXPECT_EQ(storedFolder(one), std::nullopt);

    // One of three selected rows dragged: all three move; an unselected one: only it.
    selection = {one, two, three};
    EXPECT_TRUE(column->dropped(SnippetFolderFilter::folder(mail), *drag(two)));
    settle();
    EXPECT_EQ(storedFolder(one), mail);
    EXPECT_EQ(storedFolder(two), mail);
    EXPECT_EQ(storedFolder(three), mail);
    selection = {one, two};
    ASSERT_TRUE(store->setSnippetFolder({one, two, three}, std::nullopt).has_value());
    EXPECT_TRUE(column->dropped(SnippetFolderFilter::folder(mail), *drag(three)));
    settle();
    EXPECT_EQ(storedFolder(one), std::nullopt);
    EXPECT_EQ(storedFolder(three), mail);

    // A drop into the folder the snippet is in is still asked of the store.
    const int moves = store->callCount(Operation::setSnippetFolder);
    EXPECT_TRUE(column->dropped(SnippetFolderFilter::folder(mail), *drag(three)));
    settle();
    EXPECT_EQ(store->callCount(Operation::setSnippetFolder), moves + 1);
}

TEST_F(SnippetFolderColumnTest, TheEntryUnderThePointerDecidesAsTheDragMovesAndTakesTheDrop)
{
    const QString mail = addFolder(QStringLiteral("Mail"));
    const ClipID one = addSnippet(QStringLiteral("one"));
    startObserving();
    auto owner = makeColumn();
    owner->show();
    QCoreApplication::processEvents();
    QWidget* viewport = column->entries()->viewport();
    const auto at = [this](int row) {
        return column->entries()->visualRect(column->entryModel()->index(row)).center();
    };
    const std::unique_ptr<QMimeData> data = snippetDrag(QByteArray::number(one));

    // Coming in over All, which takes nothing: the column still follows the drag.
    QDragEnterEvent enter(at(0), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent overAll(at(0), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &overAll);
    EXPECT_FALSE(overAll.isAccepted());
    EXPECT_EQ(column->dropTarget(), std::nullopt);

    QDragMoveEvent overUngrouped(at(1), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &overUngrouped);
    EXPECT_TRUE(overUngrouped.isAccepted());
    EXPECT_EQ(column->dropTarget(), SnippetFolderFilter::ungrouped());
    QDragMoveEvent overMail(at(2), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &overMail);
    EXPECT_EQ(column->dropTarget(), SnippetFolderFilter::folder(mail));

    QDropEvent drop(QPointF(at(2)), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(column->dropTarget(), std::nullopt);
    settle();
    EXPECT_EQ(storedFolder(one), mail);

    // A drag that leaves the column takes its highlight along.
    QDragEnterEvent again(at(1), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &again);
    QDragMoveEvent overUngroupedAgain(at(1), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &overUngroupedAgain);
    EXPECT_EQ(column->dropTarget(), SnippetFolderFilter::ungrouped());
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(viewport, &leave);
    EXPECT_EQ(column->dropTarget(), std::nullopt);

    // Other data is not the column's at all.
    QMimeData text;
    text.setText(QStringLiteral("17"));
    QDragEnterEvent foreign(at(2), Qt::MoveAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &foreign);
    EXPECT_FALSE(foreign.isAccepted());
}

TEST_F(SnippetFolderColumnTest, AnUnreadableDragIsRefusedWithoutAHighlight)
{
    const QString mail = addFolder(QStringLiteral("Mail"));
    addSnippet(QStringLiteral("one"));
    startObserving();
    auto owner = makeColumn();
    const int moves = store->callCount(Operation::setSnippetFolder);
    for (const QByteArray& text : {QByteArray("1 2"), QByteArray(""), QByteArray("99999999999999999999")}) {
        EXPECT_FALSE(column->dragEntered(SnippetFolderFilter::folder(mail), *snippetDrag(text)));
        EXPECT_EQ(column->dropTarget(), std::nullopt);
        EXPECT_FALSE(column->dropped(SnippetFolderFilter::folder(mail), *snippetDrag(text)));
    }
    settle();
    EXPECT_EQ(store->callCount(Operation::setSnippetFolder), moves);

    // Leaving an entry takes its highlight away, and only its own.
    ASSERT_TRUE(column->dragEntered(SnippetFolderFilter::folder(mail), *snippetDrag("+1")));
    column->dragLeft(SnippetFolderFilter::ungrouped());
    EXPECT_EQ(column->dropTarget(), SnippetFolderFilter::folder(mail));
    column->dragLeft(SnippetFolderFilter::folder(mail));
    EXPECT_EQ(column->dropTarget(), std::nullopt);
}

TEST_F(SnippetFolderColumnTest, ADraggedFolderTakesThePlaceOfEachFolderItEntersAndTheOrderIsWrittenOnce)
{
    for (const char* name : {"A", "B", "C", "D"})
        addFolder(QString::fromLatin1(name));
    startObserving();
    auto owner = makeColumn();
    const auto idOf = [this](const char* name) {
        for (const SnippetFolder& folder : model->snippetFolders())
            if (folder.name == QLatin1String(name)) return folder.id;
        return QString();
    };
    const QString a = idOf("A");

    // Not from this column: refused.
    EXPECT_FALSE(column->dragEntered(SnippetFolderFilter::folder(idOf("C")), *folderDrag(a)));
    EXPECT_EQ(folderNames(), (std::vector<QString>{"A", "B", "C", "D"}));

    column->folderDragStarted(a);
    EXPECT_FALSE(column->dragEntered(SnippetFolderFilter::ungrouped(), *folderDrag(a)));
    EXPECT_FALSE(column->dragEntered(SnippetFolderFilter::all(), *folderDrag(a)));
    ASSERT_TRUE(column->dragEntered(SnippetFolderFilter::folder(idOf("C")), *folderDrag(a)));
    EXPECT_EQ(folderNames(), (std::vector<QString>{"B", "C", "A", "D"}));
    EXPECT_EQ(rowTitles().at(4), QStringLiteral("A")) << "the column shows the new order at once";
    EXPECT_EQ(column->dropTarget(), std::nullopt) << "folder drags never light an entry";
    // Over its own gap: nothing.
    ASSERT_TRUE(column->dragEntered(SnippetFolderFilter::folder(a), *folderDrag(a)));
    EXPECT_EQ(folderNames(), (std::vector<QString>{"B", "C", "A", "D"}));
    ASSERT_TRUE(column->dragEntered(SnippetFolderFilter::folder(idOf("B")), *folderDrag(a)));
    EXPECT_EQ(folderNames(), (std::vector<QString>{"A", "B", "C", "D"}));
    EXPECT_TRUE(folderOrders().empty()) << "nothing is written while the drag goes on";

    EXPECT_TRUE(column->dropped(SnippetFolderFilter::folder(idOf("B")), *folderDrag(a)));
    EXPECT_EQ(column->draggingFolderID(), std::nullopt);
    column->folderDragEnded();
    EXPECT_EQ(column->hiddenFolderID(), std::nullopt);
    clock->advance(SnippetLibrary::kFolderDragSaveDelaySeconds);
    settle();
    ASSERT_EQ(folderOrders().size(), 1u);
    EXPECT_EQ(storedFolderNames(), (std::vector<QString>{"A", "B", "C", "D"}));
}

TEST_F(SnippetFolderColumnTest, RenamingInPlaceSavesOnReturnOrFocusLossAndNotOnEscapeOrWhenBlank)
{
    const QString mail = addFolder(QStringLiteral("Mail"));
    startObserving();
    auto owner = makeColumn();
    owner->show();
    QApplication::setActiveWindow(owner.get());

    struct Case {
        const char* typed;
        int key;
        const char* expected;
    };
    const Case cases[] = {
        {"Letters", Qt::Key_Return, "Letters"},
        {"Notes", Qt::Key_Escape, "Letters"},
        {"   ", Qt::Key_Return, "Letters"},
        {"Post", 0, "Post"}, // All is clicked meanwhile
    };
    for (const Case& c : cases) {
        column->startRename(mail);
        QLineEdit* field = nameField();
        ASSERT_NE(field, nullptr) << c.typed;
        EXPECT_EQ(column->renamingFolderID(), mail);
        field->setText(QString::fromLatin1(c.typed));
        if (c.key)
            QTest::keyClick(field, static_cast<Qt::Key>(c.key));
        else
            QTest::mouseClick(column->entries()->viewport(), Qt::LeftButton, {},
                              column->entries()->visualRect(column->entryModel()->index(0)).center());
        // The field commits and closes on the event loop's next turn.
        QCoreApplication::processEvents();
        settle();
        EXPECT_EQ(nameField(), nullptr) << c.typed;
        EXPECT_EQ(column->renamingFolderID(), std::nullopt);
        EXPECT_EQ(folderNames(), std::vector<QString>{QString::fromLatin1(c.expected)}) << c.typed;
        EXPECT_EQ(storedFolderNames(), std::vector<QString>{QString::fromLatin1(c.expected)}) << c.typed;
    }
    ASSERT_FALSE(picked.empty());
    EXPECT_EQ(picked.back(), SnippetFolderFilter::all());
}

TEST_F(SnippetFolderColumnTest, ANewFolderIsShownAndItsNameOpensUnlessTheStoreRefusesIt)
{
    startObserving();
    auto owner = makeColumn();
    owner->show();
    store->failNext(Operation::createSnippetFolder);
    column->addButton()->click();
    settle();
    EXPECT_TRUE(picked.empty());
    EXPECT_EQ(column->renamingFolderID(), std::nullopt);
    EXPECT_TRUE(folderNames().empty());

    column->addButton()->click();
    settle();
    ASSERT_EQ(model->snippetFolders().size(), 1u);
    const QString id = model->snippetFolders().front().id;
    EXPECT_EQ(picked, std::vector<SnippetFolderFilter>{SnippetFolderFilter::folder(id)});
    EXPECT_EQ(column->renamingFolderID(), id);
    ASSERT_NE(nameField(), nullptr);
    EXPECT_EQ(nameField()->text(), QStringLiteral("snippets.folders.untitled"));
}

TEST_F(SnippetFolderColumnTest,
       TheResizeHandleFollowsThePointerWithinItsBoundsAndADoubleClickRestoresTheDefault)
{
    ColumnResizeHandle handle(110, 240, 136);
    handle.resize(10, 100);
    double stored = 150;
    std::vector<double> written;
    handle.currentWidth = [&stored] { return stored; };
    handle.setWidth = [&](double width) {
        written.push_back(width);
        stored = width;
    };
    const auto send = [&handle](QEvent::Type type, double x, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(5, 5), QPointF(x, 5), QPointF(x, 5),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&handle, &event);
    };
    send(QEvent::MouseButtonPress, 200, Qt::LeftButton);
    send(QEvent::MouseMove, 230, Qt::LeftButton);
    send(QEvent::MouseMove, 500, Qt::LeftButton);
    send(QEvent::MouseMove, -100, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, -100, Qt::NoButton);
    EXPECT_EQ(written, (std::vector<double>{180, 240, 110}));
    // Without the button held the pointer changes nothing.
    send(QEvent::MouseMove, 260, Qt::NoButton);
    EXPECT_EQ(written.size(), 3u);

    send(QEvent::MouseButtonDblClick, 260, Qt::LeftButton);
    EXPECT_EQ(written.back(), 136);
    // A default outside the bounds is stored clamped like any other width.
    ColumnResizeHandle narrow(150, 240, 136);
    EXPECT_EQ(narrow.clamped(136), 150);
}

TEST_F(SnippetFolderColumnTest, ThePickerOffersUngroupedThenTheFolders)
{
    startObserving();
    SnippetFolderPicker picker(localizer);
    picker.setFolders({});
    EXPECT_EQ(picker.menu()->count(), 1) << "no separator without folders";
    EXPECT_EQ(picker.selection(), std::nullopt);

    picker.setFolders(
        {{QStringLiteral("m"), QStringLiteral("Mail")}, {QStringLiteral("c"), QStringLiteral("Code")}});
    EXPECT_EQ(picker.menu()->count(), 4);
    EXPECT_EQ(picker.menu()->itemText(0), QStringLiteral("snippets.folders.ungrouped"));
    EXPECT_EQ(picker.menu()->itemText(3), QStringLiteral("Code"));
    int changes = 0;
    QObject::connect(&picker, &SnippetFolderPicker::selectionChanged, [&changes] { ++changes; });
    picker.menu()->setCurrentIndex(3);
    EXPECT_EQ(picker.selection(), QStringLiteral("c"));
    EXPECT_EQ(changes, 1);
    picker.menu()->setCurrentIndex(0);
    EXPECT_EQ(picker.selection(), std::nullopt);
    // A folder no longer offered: Ungrouped.
    picker.setSelection(QStringLiteral("gone"));
    EXPECT_EQ(picker.selection(), std::nullopt);
}

TEST_F(SnippetFolderColumnTest, ASheetsPickerReportsChoicesButNotTheSelectionItShows)
{
    startObserving();
    const std::vector<SnippetFolder> folders{{QStringLiteral("m"), QStringLiteral("Mail")},
                                             {QStringLiteral("c"), QStringLiteral("Code")}};
    std::vector<std::optional<QString>> picks;
    const auto record = [&picks](std::optional<QString> id) { picks.push_back(std::move(id)); };
    struct Case {
        const char* name;
        std::optional<QString> selection;
        std::optional<QString> shown;
    };
    const Case cases[]{
        {"ungrouped", std::nullopt, std::nullopt},
        {"a folder", QStringLiteral("c"), QStringLiteral("c")},
        {"a folder that is gone shows as ungrouped", QStringLiteral("gone"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SnippetFolderPicker> picker(
            SnippetFolderPicker::offering(localizer, folders, c.selection, record, nullptr));
        EXPECT_EQ(picker->selection(), c.shown);
    }
    EXPECT_TRUE(picks.empty()) << "showing a selection is no choice";

    std::unique_ptr<SnippetFolderPicker> picker(
        SnippetFolderPicker::offering(localizer, folders, QStringLiteral("m"), record, nullptr));
    picker->menu()->setCurrentIndex(3);
    picker->menu()->setCurrentIndex(0);
    EXPECT_EQ(picks, (std::vector<std::optional<QString>>{QStringLiteral("c"), std::nullopt}));
}

} // namespace tulvo::panel_testing
