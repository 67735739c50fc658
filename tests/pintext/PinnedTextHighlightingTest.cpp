#include "pintext/PinnedTextHighlighting.h"

#include "fakes/WidgetTestApplication.h"
#include "pintext/FakeCodeHighlightProvider.h"

#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <memory>

namespace tulvo::pinned_text_highlighting_testing {

using testing::FakeCodeHighlightProvider;

const QColor kKeyword(0xAD, 0x3D, 0xA4);

class PinnedTextHighlightingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::widgetApplication(); }

    PinnedTextHighlightingTest() { view.setPlainText(QStringLiteral("int x = 1;\nreturn x;")); }

    // The colour laid over the character at `position`, if any.
    std::optional<QColor> colourAt(int position) const
    {
        const QTextBlock block = view.document()->findBlock(position);
        const int offset = position - block.position();
        for (const QTextLayout::FormatRange& range : block.layout()->formats())
            if (offset >= range.start && offset < range.start + range.length)
                return range.format.foreground().color();
        return std::nullopt;
    }

    void answerLast(std::optional<PinnedCodeColours> colours)
    {
        ASSERT_FALSE(provider.requests.empty());
        provider.requests.back().completion(std::move(colours));
    }

    PinnedCodeColours keywordColours() const
    {
        return FakeCodeHighlightProvider::colouredStart(view.toPlainText(), 3, kKeyword);
    }

    QTextEdit view;
    FakeCodeHighlightProvider provider;
    PinnedTextHighlighting highlighting{view, &provider};
};

TEST_F(PinnedTextHighlightingTest, CodeIsColouredFromTheProvidersAnswerOncePerTextAndLook)
{
    highlighting.update(true, false, false);
    ASSERT_EQ(provider.requests.size(), 1u);
    EXPECT_EQ(provider.requests[0].text, view.toPlainText());
    EXPECT_FALSE(provider.requests[0].isDark);
    answerLast(keywordColours());

    EXPECT_TRUE(highlighting.hasColours());
    EXPECT_EQ(colourAt(0), kKeyword);
    EXPECT_EQ(colourAt(2), kKeyword);
    // A stretch without a colour keeps the text's own.
    EXPECT_EQ(colourAt(5), std::nullopt);
    EXPECT_EQ(colourAt(12), std::nullopt);
    // The text itself is untouched.
    EXPECT_EQ(view.toPlainText(), QStringLiteral("int x = 1;\nreturn x;"));

    highlighting.update(true, false, false);
    EXPECT_EQ(provider.requests.size(), 1u) << "the same text in the same look is not coloured twice";

    highlighting.update(true, true, false);
    ASSERT_EQ(provider.requests.size(), 2u) << "a new look asks again";
    EXPECT_TRUE(provider.requests[1].isDark);
}

TEST_F(PinnedTextHighlightingTest, AFailedAttemptIsNotRetriedForTheSameTextAndLook)
{
    struct Case {
        const char* why;
        std::function<std::optional<PinnedCodeColours>(const QString&)> answer;
    };
    const Case cases[] = {
        {"no answer", [](const QString&) { return std::nullopt; }},
        {"an answer for a text of another length",
         [](const QString& text) {
             return FakeCodeHighlightProvider::colouredStart(text + u'!', 3, kKeyword);
         }},
    };
    for (const Case& c : cases) {
        QTextEdit edit(QStringLiteral("SELECT 1"));
        FakeCodeHighlightProvider own;
        PinnedTextHighlighting subject(edit, &own);
        subject.update(true, false, false);
        ASSERT_EQ(own.requests.size(), 1u);
        own.requests[0].completion(c.answer(edit.toPlainText()));
        EXPECT_TRUE(subject.attemptFailed()) << c.why;
        EXPECT_FALSE(subject.hasColours()) << c.why;
        subject.update(true, false, false);
        EXPECT_EQ(own.requests.size(), 1u) << c.why;
        edit.setPlainText(QStringLiteral("SELECT 2"));
        subject.update(true, false, false);
        EXPECT_EQ(own.requests.size(), 2u) << c.why << ": a new text asks again";
    }
}

TEST_F(PinnedTextHighlightingTest, ARunningAttemptAskedAgainStartsAnewAndTheOlderAnswerIsDropped)
{
    highlighting.update(true, false, false);
    highlighting.update(true, false, false);
    ASSERT_EQ(provider.requests.size(), 2u);
    provider.requests[0].completion(keywordColours());
    EXPECT_FALSE(highlighting.hasColours()) << "the superseded answer is dropped";
    EXPECT_EQ(colourAt(0), std::nullopt);
    provider.requests[1].completion(keywordColours());
    EXPECT_EQ(colourAt(0), kKeyword);
}

TEST_F(PinnedTextHighlightingTest, AnAnswerForATextThatChangedMeanwhileIsDropped)
{
    highlighting.update(true, false, false);
    view.setPlainText(QStringLiteral("int y = 2;"));
    highlighting.textReplaced();
    answerLast(
        FakeCodeHighlightProvider::colouredStart(QStringLiteral("int x = 1;\nreturn x;"), 3, kKeyword));
    EXPECT_FALSE(highlighting.hasColours());
    EXPECT_EQ(colourAt(0), std::nullopt);
}

TEST_F(PinnedTextHighlightingTest, ColoursComeOffOnceWhenTheTextIsNoLongerCode)
{
    highlighting.update(true, false, false);
    answerLast(keywordColours());
    ASSERT_EQ(colourAt(0), kKeyword);
    highlighting.update(false, false, false);
    EXPECT_FALSE(highlighting.hasColours());
    EXPECT_EQ(colourAt(0), std::nullopt);
    // Code again: a fresh attempt, since the old one was forgotten.
    highlighting.update(true, false, false);
    EXPECT_EQ(provider.requests.size(), 2u);
}

TEST_F(PinnedTextHighlightingTest, NothingIsAskedWhileEditingOrForProse)
{
    highlighting.update(true, false, true);
    highlighting.update(false, false, false);
    EXPECT_TRUE(provider.requests.empty());
    EXPECT_FALSE(highlighting.isAttempting());
}

TEST_F(PinnedTextHighlightingTest, WithoutAProviderCodeStaysPlain)
{
    PinnedTextHighlighting plain(view, nullptr);
    plain.update(true, false, false);
    EXPECT_FALSE(plain.isAttempting());
    EXPECT_FALSE(plain.hasColours());
}

TEST_F(PinnedTextHighlightingTest, AnAnswerAfterTheHighlightingWentDoesNothing)
{
    auto subject = std::make_unique<PinnedTextHighlighting>(view, &provider);
    subject->update(true, false, false);
    ASSERT_EQ(provider.requests.size(), 1u);
    subject.reset();
    answerLast(keywordColours());
    EXPECT_EQ(colourAt(0), std::nullopt);
}

} // namespace tulvo::pinned_text_highlighting_testing
