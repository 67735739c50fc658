// The abbreviation check of the inline field against the snippets' abbreviations in use.

#include "PanelFeatureFixture.h"
#include "panel/ClipEditing.h"

#include <gtest/gtest.h>

namespace tulvo::panel_testing {

class AbbreviationConflictTest : public PanelFeatureFixture {
protected:
    void SetUp() override
    {
        store->addTextClips(1, 3);
        store->update(
            store->item(2).value().value().withSnippet(true).withTextExpansion(QStringLiteral("sig"), true));
        ClipItem owner2 = store->item(2).value().value();
        owner2.customTitle = QStringLiteral("Signature");
        store->update(owner2);
        ClipItem address = clip(9, ClipKind::text, QStringLiteral("Address"));
        address.isSnippet = true;
        address.snippetAbbreviation = QStringLiteral("addr");
        address.snippetExpansionEnabled = true;
        store->add(address);
    }
    ClipItem listed(ClipID id) const { return clipAt(state().list.itemIndexByID.at(id)); }
};

TEST_F(AbbreviationConflictTest, ACandidateCollidesWhenEitherAbbreviationStartsTheOtherInAnyCase)
{
    struct Case {
        ClipID clip;
        QString text;
        std::optional<QString> conflictToast; // none: stored
    };
    const std::vector<Case> cases = {
        {3, QStringLiteral("signature"), QStringLiteral("toast.abbrevConflict|;sig|Signature")},
        {3, QStringLiteral("ad"), QStringLiteral("toast.abbrevConflict|;addr|Address")},
        {3, QStringLiteral("SIG"), QStringLiteral("toast.abbrevConflict|;sig|Signature")},
        {3, QStringLiteral("si"), QStringLiteral("toast.abbrevConflict|;sig|Signature")},
        {3, QStringLiteral("mail"), std::nullopt},
        // The clip's own abbreviation never collides.
        {2, QStringLiteral("sign"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        model.reset();
        toasts.clear();
        makeModel();
        model->requestAbbreviationEdit(listed(c.clip));
        settle();
        ASSERT_EQ(state().editing.abbreviationTriggers.size(), 2u) << "the triggers in use were not loaded";
        const int writes = store->callCount(Operation::setTextExpansion);
        model->commitAbbreviationEdit(c.clip, c.text, false);
        settle();
        if (c.conflictToast) {
            EXPECT_EQ(toasts, std::vector<QString>{*c.conflictToast});
            EXPECT_EQ(store->callCount(Operation::setTextExpansion), writes)
                << "a colliding abbreviation was written";
        } else {
            EXPECT_EQ(activeAbbreviation(listed(c.clip)), c.text);
            EXPECT_EQ(store->callCount(Operation::setTextExpansion), writes + 1);
        }
        // Reset what a case stored.
        store->update(
            store->item(2).value().value().withSnippet(true).withTextExpansion(QStringLiteral("sig"), true));
        store->update(
            store->item(3).value().value().withSnippet(false).withTextExpansion(std::nullopt, false));
    }
}

} // namespace tulvo::panel_testing
