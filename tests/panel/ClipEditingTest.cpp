#include "panel/ClipEditing.h"
#include "PanelFeatureFixture.h"

#include <gtest/gtest.h>

namespace tulvo::panel_testing {

class ClipEditingTest : public PanelFeatureFixture {
protected:
    void SetUp() override
    {
        store->addTextClips(1, 3);
        ClipItem snippet =
            store->item(2).value().value().withSnippet(true).withTextExpansion(QStringLiteral("sig"), true);
        store->update(snippet);
        ClipItem other = clip(9, ClipKind::text, QStringLiteral("Address"));
        other.isSnippet = true;
        other.snippetAbbreviation = QStringLiteral("addr");
        other.snippetExpansionEnabled = true;
        store->add(other);
    }
    void start()
    {
        makeModel();
    }
    ClipItem listed(ClipID id) const { return clipAt(state().list.itemIndexByID.at(id)); }
    ClipEditing& editing() { return model->clipEditing(); }
    void openAbbreviationEditor(ClipID id)
    {
        editing().requestAbbreviationEdit(listed(id));
        settle();
    }

};

TEST_F(ClipEditingTest, ARenameStoresTheTitleOfTheOpenFieldOnlyAndReportsAFailure)
{
    start();
    editing().setRenamingItemID(3);
    EXPECT_TRUE(model->hasInlineTextSession());
    model->commitRename(1, QStringLiteral("wrong field"));
    settle();
    EXPECT_EQ(state().editing.renamingItemID, 3) << "another clip's commit closed the field";
    EXPECT_EQ(store->callCount(Operation::setCustomTitle), 0);

    model->commitRename(3, QStringLiteral("  Kept as typed "));
    EXPECT_FALSE(state().editing.renamingItemID);
    settle();
    EXPECT_EQ(listed(3).customTitle, QStringLiteral("  Kept as typed ")) << "the list follows the store";
    EXPECT_TRUE(toasts.empty());

    store->setFailing(Operation::setCustomTitle, StoreFailure::database(5, QStringLiteral("busy")));
    editing().setRenamingItemID(3);
    model->commitRename(3, QStringLiteral("Lost"));
    settle();
    EXPECT_EQ(toasts, std::vector<QString>{"toast.couldNotRename"})
        << "a failed rename passed for a stored one";
    EXPECT_EQ(listed(3).customTitle, QStringLiteral("  Kept as typed "));
}

TEST_F(ClipEditingTest, OpeningTheAbbreviationEditorSelectsTheClipAndLoadsTheTriggers)
{
    start();
    editing().setRenamingItemID(1);
    model->selectionRules().setMultiSelectionOrder({1, 3});
    openAbbreviationEditor(3);
    EXPECT_EQ(state().editing.abbreviationEditingItemID, 3);
    EXPECT_FALSE(state().editing.renamingItemID);
    EXPECT_TRUE(state().selection.multiSelectedIDs.empty());
    EXPECT_EQ(selectedID(), 3);
    EXPECT_EQ(state().editing.abbreviationTriggers.size(), 2u);

    // A failing load leaves the list empty: the store is left to refuse a duplicate.
    editing().dismissInlineEditors();
    store->setFailing(Operation::textExpansionTriggers, StoreFailure::database(5, QStringLiteral("busy")));
    openAbbreviationEditor(3);
    EXPECT_TRUE(state().editing.abbreviationTriggers.empty());
    EXPECT_EQ(state().editing.abbreviationEditingItemID, 3);
}

TEST_F(ClipEditingTest, WithoutTextExpansionTheEditorNeverOpensAndTogglingWritesNoAbbreviation)
{
    features.remove(Feature::textExpansion);
    start();
    openAbbreviationEditor(3);
    EXPECT_FALSE(state().editing.abbreviationEditingItemID);
    model->navigation().selectFromPointer(listed(2));
    model->toggleSnippetSelected(); // out
    settle();
    model->toggleSnippetSelected(); // in again
    settle();
    EXPECT_EQ(store->callCount(Operation::setTextExpansion), 0);
    EXPECT_EQ(toasts, (std::vector<QString>{"toast.removedFromSnippetsAbbrevOff|", "toast.addedToSnippets"}));
}

TEST_F(ClipEditingTest, CommittingAnAbbreviation)
{
    struct Case {
        const char* name;
        ClipID clip;
        QString text;
        bool viaReturn;
        bool editorStaysOpen;
        std::vector<QString> toasts;
        std::optional<QString> stored; // the clip's abbreviation afterwards
        bool snippet;                  // the clip is a snippet afterwards
    };
    const std::vector<Case> cases = {
        {"blanks everywhere are dropped",
         3,
         QStringLiteral(" m y\tsig2 \n"),
         false,
         false,
         {"toast.abbrevSetAndFavorited|;mysig2"},
         QStringLiteral("mysig2"),
         true},
        {"unchanged closes quietly",
         2,
         QStringLiteral(" sig "),
         false,
         false,
         {},
         QStringLiteral("sig"),
         true},
        {"empty without one closes quietly", 3, QString(), false, false, {}, std::nullopt, false},
        {"a prefix of another collides, Return keeps the field",
         3,
         QStringLiteral("ADD"),
         true,
         true,
         {"toast.abbrevConflict|;addr|Address"},
         std::nullopt,
         false},
        {"a collision by a click closes the field",
         3,
         QStringLiteral("address"),
         false,
         false,
         {"toast.abbrevConflict|;addr|Address"},
         std::nullopt,
         false},
        {"a new one on a snippet",
         2,
         QStringLiteral("sg"),
         false,
         false,
         {"toast.abbrevSet|;sg"},
         QStringLiteral("sg"),
         true},
        {"clearing removes it",
         2,
         QStringLiteral("  "),
         false,
         false,
         {"toast.abbrevRemoved"},
         std::nullopt,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.reset();
        toasts.clear();
        requests.expansionReloads = 0;
        store->update(
            store->item(2).value().value().withSnippet(true).withTextExpansion(QStringLiteral("sig"), true));
        store->update(
            store->item(3).value().value().withSnippet(false).withTextExpansion(std::nullopt, false));
        start();
        openAbbreviationEditor(c.clip);
        const int writes = store->callCount(Operation::setTextExpansion);
        editing().commitAbbreviationEdit(c.clip, c.text, c.viaReturn);
        settle();
        EXPECT_EQ(state().editing.abbreviationEditingItemID.has_value(), c.editorStaysOpen);
        EXPECT_EQ(toasts, c.toasts);
        const ClipItem after = listed(c.clip);
        EXPECT_EQ(activeAbbreviation(after), c.stored);
        EXPECT_EQ(after.isSnippet, c.snippet);
        const bool wrote = store->callCount(Operation::setTextExpansion) > writes;
        EXPECT_EQ(wrote, c.toasts.size() == 1 && !c.toasts[0].startsWith("toast.abbrevConflict"));
        EXPECT_EQ(requests.expansionReloads, wrote ? 1 : 0);
    }
}

TEST_F(ClipEditingTest, AnAbbreviationTheStoreRefusesIsTakenBackFromTheList)
{
    start();
    openAbbreviationEditor(3);
    // The triggers were loaded before another computer took "late".
    ClipItem late =
        store->item(1).value().value().withSnippet(true).withTextExpansion(QStringLiteral("late"), true);
    store->update(late);
    settle();
    editing().commitAbbreviationEdit(3, QStringLiteral("late"), true);
    settle();
    EXPECT_EQ(toasts, std::vector<QString>{"toast.abbrevTaken"});
    EXPECT_FALSE(listed(3).isSnippet) << "the clip was left a snippet although nothing was stored";
    EXPECT_FALSE(store->item(3).value()->isSnippet);
    EXPECT_EQ(activeAbbreviation(listed(3)), std::nullopt);
    EXPECT_EQ(requests.expansionReloads, 0);

    toasts.clear();
    openAbbreviationEditor(2);
    store->setFailing(Operation::setTextExpansion, StoreFailure::database(5, QStringLiteral("busy")));
    editing().commitAbbreviationEdit(2, QStringLiteral("other"), false);
    settle();
    EXPECT_EQ(toasts, std::vector<QString>{"toast.couldNotSaveExpansion"});
    EXPECT_EQ(activeAbbreviation(listed(2)), QStringLiteral("sig"));
}

TEST_F(ClipEditingTest, LeavingTheSnippetsKeepsTheAbbreviationForAReturn)
{
    start();
    model->navigation().selectFromPointer(listed(2));
    model->toggleSnippetSelected();
    EXPECT_FALSE(listed(2).isSnippet) << "the list shows the change at once";
    settle();
    EXPECT_EQ(listed(2).snippetAbbreviation, QStringLiteral("sig"));
    EXPECT_EQ(activeAbbreviation(listed(2)), std::nullopt);
    EXPECT_EQ(toasts, std::vector<QString>{"toast.removedFromSnippetsAbbrevOff|;sig"});

    model->toggleSnippetSelected();
    settle();
    EXPECT_TRUE(listed(2).isSnippet);
    EXPECT_EQ(activeAbbreviation(listed(2)), QStringLiteral("sig"));
    EXPECT_EQ(toasts.back(), "toast.addedToSnippetsAbbrevRestored|;sig");
    EXPECT_EQ(requests.expansionReloads, 2);
}

TEST_F(ClipEditingTest, SnippetFlagFailuresPutTheFlagBack)
{
    start();
    model->navigation().selectFromPointer(listed(3));
    store->setFailing(Operation::setSnippet, StoreFailure::database(5, QStringLiteral("busy")));
    model->toggleSnippetSelected();
    settle();
    EXPECT_FALSE(listed(3).isSnippet);
    EXPECT_EQ(toasts, std::vector<QString>{"toast.couldNotUpdateSnippet"});

    // Re-enabling the abbreviation fails: the clip is a snippet without it.
    store->clearFailing(Operation::setSnippet);
    toasts.clear();
    model->navigation().selectFromPointer(listed(2));
    model->toggleSnippetSelected();
    settle();
    store->setFailing(Operation::setTextExpansion, StoreFailure::database(5, QStringLiteral("busy")));
    model->toggleSnippetSelected();
    settle();
    EXPECT_TRUE(listed(2).isSnippet);
    EXPECT_EQ(toasts.back(), "toast.addedToSnippets") << "the abbreviation was reported back on";
}

TEST_F(ClipEditingTest, AMultiSelectionIsToggledTogether)
{
    start();
    model->selectionRules().setMultiSelectionOrder({3, 1});
    model->toggleSnippetSelected();
    settle();
    EXPECT_TRUE(listed(1).isSnippet && listed(3).isSnippet);
    EXPECT_EQ(toasts, std::vector<QString>{"toast.addedToSnippets"});

    model->toggleSnippetSelected();
    settle();
    EXPECT_FALSE(listed(1).isSnippet || listed(3).isSnippet);
    EXPECT_EQ(toasts.back(), "toast.removedFromSnippets");

    store->setFailing(Operation::setSnippet, StoreFailure::database(5, QStringLiteral("busy")));
    model->toggleSnippetSelected();
    settle();
    EXPECT_FALSE(listed(1).isSnippet || listed(3).isSnippet);
    EXPECT_EQ(toasts.back(), "toast.couldNotUpdateSnippet") << "a failed write passed for success";
}

TEST_F(ClipEditingTest, SnippetsAreReorderedOnlyInTheSnippetsCategoryWithoutASearch)
{
    store->update(store->item(1).value().value().withSnippet(true));
    start();
    editing().moveSnippet(0, 1);
    EXPECT_EQ(store->callCount(Operation::setSnippetOrder), 0) << "reordered outside the snippets";

    model->setSelectedCategoryID(QStringLiteral("snippets"));
    settle();
    ASSERT_EQ(itemIDs().size(), 3u);
    EXPECT_TRUE(editing().canReorderSnippets());
    const auto before = itemIDs();
    editing().moveSnippet(0, 0);
    editing().moveSnippet(5, 0);
    settle();
    EXPECT_EQ(store->callCount(Operation::setSnippetOrder), 0);

    editing().moveSnippet(0, 99);
    const std::vector<ClipID> expected{before[1], before[2], before[0]};
    EXPECT_EQ(itemIDs(), expected);
    settle();
    EXPECT_EQ(store->lastSnippetOrder(), expected);

    store->setFailing(Operation::setSnippetOrder, StoreFailure::database(5, QStringLiteral("busy")));
    editing().moveSnippet(2, 0);
    settle();
    EXPECT_EQ(toasts, std::vector<QString>{"toast.couldNotSaveOrder"});
    EXPECT_EQ(itemIDs().front(), before[0]) << "the list keeps the new order";

    model->setQuery(QStringLiteral(" x "));
    EXPECT_FALSE(editing().canReorderSnippets());
    clock->advance(HistoryList::kQueryDebounceSeconds);
    settle();
}

} // namespace tulvo::panel_testing
