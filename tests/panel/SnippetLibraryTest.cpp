// The snippet pages' folders and managed snippets over the in-memory history.

#include "panel/SnippetLibrary.h"
#include "SnippetFixture.h"

#include <gtest/gtest.h>

namespace tulvo::panel_testing {

class SnippetLibraryTest : public SnippetFixture {
protected:
    SnippetLibrary& library() { return model->snippets(); }
    // Starts the model and follows the folders.
    void startObserving()
    {
        start();
        library().observeSnippetFolders();
        settle();
    }
    const QString untitled = QStringLiteral("snippets.folders.untitled");
};

TEST_F(SnippetLibraryTest, TheFolderObservationPublishesFoldersAndReloadsSnippetsOnlyWhenTheSetChanges)
{
    const QString mail = addFolder(QStringLiteral("Mail"));
    const ClipID filed = addSnippet(QStringLiteral("Best regards"));
    ASSERT_TRUE(store->setSnippetFolder({filed}, mail).has_value());
    start();
    int folderSignals = 0;
    QObject::connect(model.get(), &ClipboardPanelViewModel::snippetFoldersChanged, [&] { ++folderSignals; });
    library().observeSnippetFolders();
    library().observeSnippetFolders();
    settle();
    EXPECT_EQ(store->callCount(Operation::observeSnippetFolders), 1) << "the observation starts once";
    EXPECT_EQ(folderNames(), std::vector<QString>{QStringLiteral("Mail")});
    EXPECT_GT(folderSignals, 0);
    EXPECT_EQ(managedIDs(), std::vector<ClipID>{filed}) << "the first list loads the managed snippets";
    EXPECT_EQ(library().managedSnippets(SnippetFolderFilter::folder(mail)).size(), 1u);

    // A rename keeps the same folders: no reload.
    const int pages = store->callCount(Operation::page);
    ASSERT_TRUE(store->renameSnippetFolder(mail, QStringLiteral("Post")).has_value());
    store->announceFolders();
    settle();
    EXPECT_EQ(folderNames(), std::vector<QString>{QStringLiteral("Post")});
    EXPECT_EQ(store->callCount(Operation::page), pages) << "a rename reloaded the snippets";

    // One folder more reloads them.
    addFolder(QStringLiteral("Work"));
    store->announceFolders();
    settle();
    EXPECT_EQ(folderNames(), (std::vector<QString>{QStringLiteral("Post"), QStringLiteral("Work")}));
    EXPECT_EQ(store->callCount(Operation::page), pages + 1);
}

TEST_F(SnippetLibraryTest, AFolderWithoutANameGetsTheFirstFreeNumber)
{
    startObserving();
    std::vector<std::optional<SnippetFolder>> created;
    const auto create = [&](std::optional<QString> name) {
        library().createSnippetFolder(
            name, [&](std::optional<SnippetFolder> folder) { created.push_back(folder); });
        settle();
    };
    // Only "U 2" exists: the plain name is free.
    create(untitled + QStringLiteral(" 2"));
    create(std::nullopt);
    EXPECT_EQ(folderNames(), (std::vector<QString>{untitled + QStringLiteral(" 2"), untitled}));
    // U and U 2 exist: U 3.
    create(std::nullopt);
    EXPECT_EQ(folderNames().back(), untitled + QStringLiteral(" 3"));
    // A name of white space is the plain untitled name, even if taken.
    create(QStringLiteral(" \n "));
    EXPECT_EQ(folderNames().back(), untitled);
    EXPECT_EQ(folderNames(), storedFolderNames()) << "each folder appears once, as stored";
    ASSERT_EQ(created.size(), 4u);
    ASSERT_TRUE(created.back());
    EXPECT_EQ(created.back()->id, state().snippets.folders.back().id);
    EXPECT_TRUE(toasts.empty());

    store->setFailing(Operation::createSnippetFolder);
    create(QStringLiteral("Refused"));
    EXPECT_EQ(created.back(), std::nullopt);
    EXPECT_EQ(folderNames().size(), 4u);
    EXPECT_EQ(toasts, std::vector<QString>{"toast.couldNotSave"});
}

TEST_F(SnippetLibraryTest, RenamingShowsTheNameAtOnceAndReportsAFailedWrite)
{
    const QString mail = addFolder(QStringLiteral("Mail"));
    startObserving();
    library().renameSnippetFolder(mail, QStringLiteral("  \t "));
    settle();
    EXPECT_EQ(store->callCount(Operation::renameSnippetFolder), 0) << "a blank name was written";

    store->setAnnouncesFolderChanges(false);
    library().renameSnippetFolder(mail, QStringLiteral("  Post  "));
    EXPECT_EQ(folderNames(), std::vector<QString>{QStringLiteral("Post")})
        << "shown before the store answers";
    settle();
    EXPECT_EQ(storedFolderNames(), std::vector<QString>{QStringLiteral("Post")});

    store->setFailing(Operation::renameSnippetFolder);
    library().renameSnippetFolder(mail, QStringLiteral("Lost"));
    settle();
    EXPECT_EQ(toasts, std::vector<QString>{"toast.couldNotSave"});
    EXPECT_EQ(folderNames(), std::vector<QString>{QStringLiteral("Lost")}) << "the local name stays";
    store->announceFolders();
    settle();
    EXPECT_EQ(folderNames(), std::vector<QString>{QStringLiteral("Post")}) << "until the store's list comes";
}

TEST_F(SnippetLibraryTest, ABurstOfFolderMovesWritesOnlyTheLastOrderAfterTheDelay)
{
    for (const char* name : {"A", "B", "C", "D"})
        addFolder(QString::fromLatin1(name));
    startObserving();
    const auto names = [](std::initializer_list<const char*> list) {
        std::vector<QString> result;
        for (const char* name : list)
            result.push_back(QString::fromLatin1(name));
        return result;
    };
    const double delay = SnippetLibrary::kFolderDragSaveDelaySeconds;

    library().moveSnippetFolders({0}, 2, delay); // B A C D
    clock->advance(delay - 0.1);
    settle();
    library().moveSnippetFolders({1}, 3, delay); // B C A D
    clock->advance(delay - 0.1);
    settle();
    library().moveSnippetFolders({3}, 0, delay); // D B C A
    EXPECT_EQ(folderNames(), names({"D", "B", "C", "A"}));
    EXPECT_TRUE(state().snippets.folderOrderSavePending);

    // The store's lists stay off the screen while the order waits.
    store->announceFolders();
    settle();
    EXPECT_EQ(folderNames(), names({"D", "B", "C", "A"}));
    EXPECT_TRUE(folderOrders().empty()) << "an order was written before the delay";

    clock->advance(delay);
    settle();
    ASSERT_EQ(folderOrders().size(), 1u);
    EXPECT_EQ(storedFolderNames(), names({"D", "B", "C", "A"}));
    EXPECT_FALSE(state().snippets.folderOrderSavePending);

    // Invalid positions and moves that change nothing write nothing.
    library().moveSnippetFolders({4}, 0);
    library().moveSnippetFolders({0}, 5);
    library().moveSnippetFolders({1}, 1);
    settle();
    EXPECT_EQ(folderOrders().size(), 1u);

    // Without a delay the order is written at once; a failure keeps it on screen and says so.
    store->setFailing(Operation::setSnippetFolderOrder);
    library().moveSnippetFolders({0}, 4);
    settle();
    EXPECT_EQ(folderNames(), names({"B", "C", "A", "D"}));
    EXPECT_EQ(toasts, std::vector<QString>{"toast.couldNotSaveOrder"});
    EXPECT_FALSE(state().snippets.folderOrderSavePending);
}

TEST_F(SnippetLibraryTest, DeletingAFolderLeavesItsSnippetsUngrouped)
{
    const QString mail = addFolder(QStringLiteral("Mail"));
    const QString work = addFolder(QStringLiteral("Work"));
    const ClipID filed = addSnippet(QStringLiteral("in mail"));
    ASSERT_TRUE(store->setSnippetFolder({filed}, mail).has_value());
    startObserving();

    store->setFailing(Operation::deleteSnippetFolder);
    library().deleteSnippetFolder(work);
    EXPECT_EQ(folderNames(), std::vector<QString>{QStringLiteral("Mail")}) << "removed at once";
    settle();
    EXPECT_EQ(toasts, std::vector<QString>{"toast.couldNotSave"});
    store->clearFailing(Operation::deleteSnippetFolder);

    library().deleteSnippetFolder(mail);
    EXPECT_EQ(library().managedSnippets(SnippetFolderFilter::ungrouped()).size(), 1u)
        << "its snippets show as ungrouped before the store has answered";
    settle();
    EXPECT_EQ(storedFolderNames(), std::vector<QString>{QStringLiteral("Work")});
    ASSERT_EQ(state().list.managedSnippets.size(), 1u);
    EXPECT_EQ(state().list.managedSnippets[0].snippetFolderID, std::nullopt) << "the snippets were reloaded";
    EXPECT_EQ(toasts.size(), 1u);
}

TEST_F(SnippetLibraryTest, SnippetsMoveIntoFoldersAndReorderInsideAFolderView)
{
    const QString mail = addFolder(QStringLiteral("Mail"));
    const ClipID a = addSnippet(QStringLiteral("a"));
    const ClipID b = addSnippet(QStringLiteral("b"));
    const ClipID c = addSnippet(QStringLiteral("c"));
    const ClipID d = addSnippet(QStringLiteral("d"));
    startObserving();
    ASSERT_EQ(managedIDs(), (std::vector<ClipID>{a, b, c, d}));

    library().moveSnippets({}, mail);
    settle();
    EXPECT_EQ(store->callCount(Operation::setSnippetFolder), 0);
    library().moveSnippets({a, c, d}, mail);
    settle();
    EXPECT_EQ(library().managedSnippets(SnippetFolderFilter::folder(mail)).size(), 3u)
        << "reloaded after the move";

    // The last of Mail to its front: b keeps its slot.
    library().moveManagedSnippets(SnippetFolderFilter::folder(mail), {2}, 0);
    EXPECT_EQ(managedIDs(), (std::vector<ClipID>{d, b, a, c})) << "shown at once";
    settle();
    std::vector<ClipID> stored;
    for (const ClipItem& clip : storedSnippets())
        stored.push_back(clip.id);
    EXPECT_EQ(stored, (std::vector<ClipID>{d, b, a, c}));

    const int orderWrites = store->callCount(Operation::setSnippetOrder);
    library().moveManagedSnippets(SnippetFolderFilter::folder(mail), {1}, 2);
    settle();
    EXPECT_EQ(store->callCount(Operation::setSnippetOrder), orderWrites) << "an unchanged order was written";

    store->setFailing(Operation::setSnippetOrder);
    library().moveManagedSnippets(SnippetFolderFilter::all(), {0}, 4);
    settle();
    EXPECT_EQ(managedIDs(), (std::vector<ClipID>{b, a, c, d})) << "the local order stays";
    store->setFailing(Operation::setSnippetFolder);
    library().moveSnippets({b}, mail);
    settle();
    EXPECT_EQ(toasts, (std::vector<QString>{"toast.couldNotSaveOrder", "toast.couldNotSave"}));
    EXPECT_EQ(state().list.managedSnippets[0].snippetFolderID, std::nullopt) << "no local change";
}

TEST_F(SnippetLibraryTest, AddingASnippetFilesItAndSwitchesItsAbbreviationOn)
{
    const QString mail = addFolder(QStringLiteral("Mail"));
    startObserving();
    library().enqueueAddSnippetClip(textCopy(QStringLiteral("Best regards")), QStringLiteral("Signature"),
                                    QStringLiteral(" sig "), mail, QStringLiteral("added"));
    settle();
    ASSERT_EQ(state().list.managedSnippets.size(), 1u);
    const ClipItem added = state().list.managedSnippets[0];
    EXPECT_EQ(added.customTitle, QStringLiteral("Signature"));
    EXPECT_EQ(added.snippetFolderID, mail);
    EXPECT_EQ(added.snippetAbbreviation, QStringLiteral("sig"));
    EXPECT_TRUE(added.snippetExpansionEnabled);
    EXPECT_EQ(requests.expansionReloads, 1);
    EXPECT_EQ(toasts, std::vector<QString>{"added"});

    // An abbreviation of spaces only: added without one.
    library().enqueueAddSnippetClip(textCopy(QStringLiteral("plain")), std::nullopt, QStringLiteral("   "),
                                    std::nullopt, QStringLiteral("added"));
    settle();
    EXPECT_EQ(state().list.managedSnippets.size(), 2u);
    EXPECT_EQ(requests.expansionReloads, 1);

    // A taken abbreviation: the snippet stays, without it.
    library().enqueueAddSnippetClip(textCopy(QStringLiteral("Signed")), std::nullopt, QStringLiteral("SIG"),
                                    std::nullopt, QStringLiteral("added"));
    settle();
    EXPECT_EQ(state().list.managedSnippets.size(), 3u);
    EXPECT_FALSE(state().list.managedSnippets.back().snippetExpansionEnabled);
    EXPECT_EQ(toasts.back(), QStringLiteral("toast.addedAbbrevTaken"));

    // The abbreviation cannot be stored: the snippet stays, listed, and the toast says what failed.
    store->failNext(Operation::setTextExpansion);
    library().enqueueAddSnippetClip(textCopy(QStringLiteral("Kind regards")), std::nullopt,
                                    QStringLiteral("kr"), std::nullopt, QStringLiteral("added"));
    settle();
    ASSERT_EQ(state().list.managedSnippets.size(), 4u);
    EXPECT_EQ(state().list.managedSnippets.back().preview, QStringLiteral("Kind regards"));
    EXPECT_FALSE(state().list.managedSnippets.back().snippetExpansionEnabled);
    EXPECT_EQ(toasts.back(), QStringLiteral("toast.addedAbbrevFailed"));

    store->setFailing(Operation::addSnippet);
    library().enqueueAddSnippetClip(textCopy(QStringLiteral("lost")), std::nullopt, std::nullopt,
                                    std::nullopt, QStringLiteral("added"));
    settle();
    EXPECT_EQ(toasts.back(), QStringLiteral("toast.couldNotAdd"));
    EXPECT_EQ(state().list.managedSnippets.size(), 4u);
}

TEST_F(SnippetLibraryTest, DeletedSnippetsCanBeBroughtBackAndAFailedDeletionIsReported)
{
    const ClipID a = addSnippet(QStringLiteral("a"));
    const ClipID b = addSnippet(QStringLiteral("b"));
    startObserving();
    model->deleteSnippets({});
    settle();
    EXPECT_EQ(store->callCount(Operation::softDelete), 0);

    model->deleteSnippets({a});
    EXPECT_EQ(managedIDs(), std::vector<ClipID>{b}) << "gone from the page at once";
    settle();
    EXPECT_EQ(toasts, std::vector<QString>{"toast.deletedUndo"});
    EXPECT_FALSE(store->item(a).value().has_value());
    ASSERT_TRUE(model->canUndoDelete());
    model->undoDelete();
    settle();
    EXPECT_EQ(managedIDs(), (std::vector<ClipID>{a, b}));

    store->setFailing(Operation::softDelete);
    model->deleteSnippets({b});
    settle();
    EXPECT_EQ(toasts.back(), QStringLiteral("toast.deleteFailed")) << "a failed deletion passed for one";
    EXPECT_EQ(managedIDs(), (std::vector<ClipID>{a, b})) << "the snippet came back on the page";
}

} // namespace tulvo::panel_testing
