// The snippet editor's saves over the real history: content, title and abbreviation written in
// order, the first failure stopping the rest, and the clipboard's content replacing a snippet's.

#include "FeedbackFixture.h"
#include "core/ContentHash.h"
#include "core/UTI.h"
#include "fakes/PNGBuilder.h"
#include "storage/ClipStoreSQLite.h"
#include "storage/Migrations.h"
#include "storage/TulvoDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tulvo::panel_testing {

namespace {

CapturedClip textCopy(const QString& text, TimePoint at)
{
    CapturedClip clip;
    clip.kind = ClipKind::text;
    clip.representations.push_back({UTI::plainText, text.toUtf8()});
    clip.plainText = text;
    clip.preview = text;
    clip.contentHash = ContentHash::text(text);
    clip.totalBytes = clip.representations.front().byteSize();
    clip.capturedAt = at;
    return clip;
}

} // namespace

class SnippetContentEditingTest : public PanelFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(databaseFolder.isValid());
        auto opened =
            TulvoDatabase::makePool(databaseFolder.filePath(QStringLiteral("Tulvo.sqlite")), executor);
        ASSERT_TRUE(opened.has_value());
        pool = *opened;
        ASSERT_TRUE(Migrations::migrate(*pool).has_value());
        sqlite =
            std::make_shared<ClipStoreSQLite>(pool, clock, databaseFolder.filePath(QStringLiteral("thumbs")));
        storeForModel = sqlite;

        snippet = addSnippet(u"greeting text"_qs, u"Greeting"_qs);
        other = addSnippet(u"signature text"_qs, std::nullopt);
        ASSERT_TRUE(sqlite->setTextExpansion(other, u"sig"_qs, true).has_value());
        auto copied = sqlite->ingest(textCopy(u"a plain copy"_qs, 50));
        ASSERT_TRUE(copied.has_value());
        plainClip = copied->id;

        makeModel();
        QObject::connect(model.get(), &ClipboardPanelViewModel::toastChanged, [this] {
            if (model->toast()) toasts.push_back(*model->toast());
        });
    }

    ClipID addSnippet(const QString& text, const std::optional<QString>& title)
    {
        auto added = sqlite->addSnippet(textCopy(text, 10 + static_cast<double>(++m_added)), title);
        EXPECT_TRUE(added.has_value());
        return added ? added->id : 0;
    }

    ClipItem stored(ClipID id) const
    {
        auto found = sqlite->item(id);
        EXPECT_TRUE(found && *found);
        return found && *found ? **found : ClipItem{};
    }

    // The clip's whole stored text.
    std::optional<QString> textOf(ClipID id) const
    {
        auto text = sqlite->plainText(id, 1'000'000);
        return text && *text ? std::optional<QString>((*text)->text) : std::nullopt;
    }

    std::vector<ClipID> managedIDs() const
    {
        std::vector<ClipID> ids;
        for (const ClipItem& clip : state().list.managedSnippets)
            ids.push_back(clip.id);
        return ids;
    }

    QTemporaryDir databaseFolder;
    std::shared_ptr<db::Pool> pool;
    std::shared_ptr<ClipStoreSQLite> sqlite;
    ClipID snippet = 0;
    ClipID other = 0;
    ClipID plainClip = 0;
    int m_added = 0;
    std::vector<QString> toasts;
};

TEST_F(SnippetContentEditingTest, NewTextAndTitleAreSavedUnderTheSameID)
{
    model->saveSnippetEdits(snippet, u"Hello"_qs, u"\n\n  hello there  \n"_qs);
    settle();
    const ClipItem clip = stored(snippet);
    EXPECT_EQ(textOf(snippet), u"hello there"_qs) << "blank lines and spaces at both ends go";
    EXPECT_EQ(clip.customTitle, u"Hello"_qs);
    EXPECT_TRUE(clip.isSnippet);
    EXPECT_EQ(toasts, std::vector<QString>{u"toast.saved"_qs});
    EXPECT_EQ(managedIDs().size(), 2u) << "the managed snippets were not reloaded";
    EXPECT_EQ(requests.expansionReloads, 0);
}

TEST_F(SnippetContentEditingTest, UnchangedTextWritesOnlyTheTitle)
{
    const ClipItem before = stored(snippet);
    model->saveSnippetEdits(snippet, std::nullopt, std::nullopt);
    settle();
    const ClipItem after = stored(snippet);
    EXPECT_EQ(after.contentHash, before.contentHash);
    EXPECT_EQ(textOf(snippet), u"greeting text"_qs);
    EXPECT_EQ(after.customTitle, std::nullopt) << "no title means no custom title";
    EXPECT_EQ(toasts, std::vector<QString>{u"toast.saved"_qs});
}

TEST_F(SnippetContentEditingTest, BlankOrDuplicateTextWritesNothingElse)
{
    struct Case {
        std::string name;
        QString text;
        QString toast;
    };
    const std::vector<Case> cases{
        {"empty", u""_qs, u"toast.contentEmpty"_qs},
        {"blank", u"  \n\t \n"_qs, u"toast.contentEmpty"_qs},
        {"another clip's text", u"a plain copy"_qs, u"toast.identicalExists"_qs},
    };
    for (const Case& c : cases) {
        toasts.clear();
        model->saveSnippetEditsAndTextExpansion(snippet, u"New title"_qs, c.text, u"gr"_qs);
        settle();
        const ClipItem clip = stored(snippet);
        EXPECT_EQ(textOf(snippet), u"greeting text"_qs) << c.name;
        EXPECT_EQ(clip.customTitle, u"Greeting"_qs) << c.name << ": the title was written";
        EXPECT_EQ(clip.snippetAbbreviation, std::nullopt) << c.name << ": the abbreviation was written";
        EXPECT_EQ(toasts, std::vector<QString>{c.toast}) << c.name;
        EXPECT_EQ(requests.expansionReloads, 0) << c.name;
    }
}

TEST_F(SnippetContentEditingTest, ATakenAbbreviationKeepsTheContentAndTitleWritten)
{
    model->saveSnippetEditsAndTextExpansion(snippet, u"Hi"_qs, u"hi all"_qs, u"sig"_qs);
    settle();
    const ClipItem clip = stored(snippet);
    EXPECT_EQ(textOf(snippet), u"hi all"_qs);
    EXPECT_EQ(clip.customTitle, u"Hi"_qs);
    EXPECT_FALSE(clip.snippetExpansionEnabled);
    EXPECT_EQ(toasts, std::vector<QString>{u"toast.abbrevTaken"_qs});
    EXPECT_EQ(requests.expansionReloads, 0);
}

TEST_F(SnippetContentEditingTest, AbbreviationsSwitchExpansionOnOnlyWhenNotBlank)
{
    model->saveSnippetEditsAndTextExpansion(snippet, u"Greeting"_qs, std::nullopt, u"gr"_qs);
    settle();
    EXPECT_EQ(stored(snippet).snippetAbbreviation, u"gr"_qs);
    EXPECT_TRUE(stored(snippet).snippetExpansionEnabled);
    EXPECT_EQ(requests.expansionReloads, 1);

    model->saveSnippetEditsAndTextExpansion(snippet, u"Greeting"_qs, std::nullopt, u"   "_qs);
    settle();
    EXPECT_FALSE(stored(snippet).snippetExpansionEnabled);
    EXPECT_EQ(requests.expansionReloads, 2);
    EXPECT_EQ(toasts, (std::vector<QString>{u"toast.saved"_qs, u"toast.saved"_qs}));
}

TEST_F(SnippetContentEditingTest, AnAbbreviationOnAClipThatIsNoSnippetIsRefused)
{
    model->saveSnippetEditsAndTextExpansion(plainClip, std::nullopt, std::nullopt, u"pc"_qs);
    settle();
    EXPECT_FALSE(stored(plainClip).snippetExpansionEnabled);
    EXPECT_EQ(toasts, std::vector<QString>{u"toast.onlySnippetsExpansion"_qs});
}

TEST_F(SnippetContentEditingTest, TheClipboardsContentReplacesTheSnippets)
{
    RawPasteboard& clipboard = requests.rawClipboard;
    // The answer comes later, on the main thread, as the application's read does.
    requests.rawReadsAnswerOn = mainQueue;

    model->replaceSnippetFromClipboard(snippet, u"Kept"_qs);
    settle();
    EXPECT_EQ(toasts, std::vector<QString>{u"toast.clipboardEmpty"_qs}) << "empty clipboard";

    clipboard.representations = {{UTI::plainText, QByteArray("secret")}, {UTI::concealed, QByteArray()}};
    model->replaceSnippetFromClipboard(snippet, u"Kept"_qs);
    settle();
    EXPECT_EQ(toasts.back(), u"toast.clipboardEmpty"_qs) << "a copy marked not to be recorded";
    EXPECT_EQ(textOf(snippet), u"greeting text"_qs);

    clipboard.representations = {{UTI::png, png_builder::blankPNG(4, 3)}};
    model->replaceSnippetFromClipboard(snippet, u"Kept"_qs);
    settle();
    const ClipItem clip = stored(snippet);
    EXPECT_EQ(clip.kind, ClipKind::image) << "the snippet did not become an image snippet";
    EXPECT_TRUE(clip.isSnippet);
    EXPECT_EQ(clip.customTitle, u"Kept"_qs);
    EXPECT_EQ(toasts.back(), u"toast.replacedFromClipboard"_qs);

    // The same image again is the content of a live clip already.
    model->replaceSnippetFromClipboard(other, std::nullopt);
    settle();
    EXPECT_EQ(toasts.back(), u"toast.identicalExists"_qs);
    EXPECT_EQ(stored(other).kind, ClipKind::text);
}

// The toast of each failure, by operation.
TEST(SnippetEditFailureToastTest, EachOperationNamesItsFailures)
{
    using Op = SnippetContentEditing::Operation;
    const StoreFailure duplicate = StoreFailure::of(ClipStoreError::duplicateContent);
    const StoreFailure taken = StoreFailure::of(ClipStoreError::duplicateSnippetAbbreviation);
    const StoreFailure notSnippet = StoreFailure::of(ClipStoreError::notSnippet);
    const StoreFailure other = StoreFailure::of(ClipStoreError::notFound);
    struct Case {
        Op operation;
        StoreFailure failure;
        QString toast;
    };
    const std::vector<Case> cases{
        {Op::saveEdits, duplicate, u"toast.identicalExists"_qs},
        {Op::saveEdits, taken, u"toast.couldNotSaveChanges"_qs},
        {Op::saveEdits, notSnippet, u"toast.couldNotSaveChanges"_qs},
        {Op::saveEdits, other, u"toast.couldNotSaveChanges"_qs},
        {Op::saveEditsAndTextExpansion, duplicate, u"toast.identicalExists"_qs},
        {Op::saveEditsAndTextExpansion, taken, u"toast.abbrevTaken"_qs},
        {Op::saveEditsAndTextExpansion, notSnippet, u"toast.onlySnippetsExpansion"_qs},
        {Op::saveEditsAndTextExpansion, other, u"toast.couldNotSaveChanges"_qs},
        {Op::replaceFromClipboard, duplicate, u"toast.identicalExists"_qs},
        {Op::replaceFromClipboard, taken, u"toast.couldNotReplace"_qs},
        {Op::replaceFromClipboard, notSnippet, u"toast.couldNotReplace"_qs},
        {Op::replaceFromClipboard, other, u"toast.couldNotReplace"_qs},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(SnippetContentEditing::failureToastKey(cases[i].operation, cases[i].failure),
                  cases[i].toast)
            << "case " << i;
}

} // namespace tulvo::panel_testing
