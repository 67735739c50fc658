#include "core/TextExpansion.h"
#include "core/TextRules.h"

#include <gtest/gtest.h>

namespace tulvo {
namespace {

using Triggers = std::vector<TextExpansionTrigger>;

TextExpansionConfig config(const char16_t* prefix = u";", bool caseSensitive = false, bool enabled = true)
{
    return TextExpansionConfig(enabled, QString::fromUtf16(prefix), caseSensitive);
}

TextExpansionTrigger trigger(std::int64_t id, const char16_t* abbreviation)
{
    return {id, QString::fromUtf16(abbreviation)};
}

// Feeds every character of the text; returns the result of the last one.
std::optional<TextExpansionMatch> type(TextExpansionMatcher& matcher, QStringView typed)
{
    std::optional<TextExpansionMatch> last;
    for (const QString& c : text::graphemeClusters(typed))
        last = matcher.feed(c);
    return last;
}

TEST(TextExpansionMatcher, MatchesOnTheLastCharacterOfPrefixAndAbbreviation)
{
    TextExpansionMatcher matcher(config(), {trigger(7, u"sig")});
    EXPECT_EQ(matcher.feed(u";"), std::nullopt);
    EXPECT_EQ(matcher.feed(u"s"), std::nullopt);
    EXPECT_EQ(matcher.feed(u"i"), std::nullopt);
    EXPECT_EQ(matcher.feed(u"g"), (TextExpansionMatch{7, 4}));
}

TEST(TextExpansionMatcher, CaseSensitivity)
{
    struct Case {
        bool caseSensitive;
        const char16_t* typed;
        bool matches;
    };
    const Case cases[] = {
        {false, u";SIG", true}, {false, u";sig", true}, {false, u";Sig", true},
        {true, u";Sig", true},  {true, u";sig", false}, {true, u";SIG", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.typed).toStdString() + (c.caseSensitive ? " sensitive" : ""));
        TextExpansionMatcher matcher(config(u";", c.caseSensitive), {trigger(1, u"Sig")});
        EXPECT_EQ(type(matcher, QString::fromUtf16(c.typed)).has_value(), c.matches);
    }
}

TEST(TextExpansionMatcher, DisabledOrWithoutPrefixNeverMatchesAndKeepsNothing)
{
    for (const TextExpansionConfig& off : {config(u";", false, false), config(u"")}) {
        TextExpansionMatcher matcher(off, {trigger(1, u"sig")});
        EXPECT_EQ(type(matcher, u";sig"), std::nullopt);
        EXPECT_EQ(type(matcher, u"sig"), std::nullopt);
        EXPECT_TRUE(matcher.bufferedText().isEmpty());
    }
}

TEST(TextExpansionMatcher, BufferIsBoundedByTheLongestToken)
{
    TextExpansionMatcher none(config(u";;"), {});
    EXPECT_EQ(none.maxTriggerLength(), 2);
    EXPECT_EQ(type(none, u";;abc"), std::nullopt);
    EXPECT_EQ(none.bufferedText(), QStringLiteral("bc"));

    // Empty abbreviations never match but count with the prefix's length; lengths count characters.
    TextExpansionMatcher matcher(config(u"é;"), {trigger(1, u""), trigger(2, u"👍🏽x")});
    EXPECT_EQ(matcher.maxTriggerLength(), 4);
    EXPECT_EQ(type(matcher, u"zzzzé;"), std::nullopt);
    EXPECT_EQ(type(matcher, u"abcdé;👍🏽x"), (TextExpansionMatch{2, 4}));
    EXPECT_EQ(matcher.bufferedText(), QStringLiteral("é;👍🏽x"));
}

TEST(TextExpansionMatcher, AVeryLongAbbreviationMatchesOnlyWhenTypedInFull)
{
    const QString filler(99'997, u'x');
    const QString endsWithWord = filler + QStringLiteral("the");
    const QString startsWithWord = QStringLiteral("the") + filler;
    TextExpansionMatcher matcher(config(),
                                 {{1, endsWithWord}, {2, startsWithWord}, {3, QStringLiteral("a")}});
    EXPECT_EQ(matcher.maxTriggerLength(), 100'001);

    EXPECT_EQ(type(matcher, u"the ;the the"), std::nullopt);
    EXPECT_EQ(type(matcher, u";a"), (TextExpansionMatch{3, 2}));
    matcher.reset();
    EXPECT_EQ(type(matcher, (u';' + startsWithWord).chopped(1)), std::nullopt);
    EXPECT_EQ(type(matcher, u"x"), (TextExpansionMatch{2, 100'001}));
    matcher.reset();
    EXPECT_EQ(type(matcher, u';' + endsWithWord), (TextExpansionMatch{1, 100'001}));
}

TEST(TextExpansionMatcher, ALongerTokenBlocksTheShorterOneItBeginsWith)
{
    TextExpansionMatcher matcher(config(), {trigger(1, u"ad"), trigger(2, u"addr")});
    EXPECT_EQ(type(matcher, u";ad"), std::nullopt);
    EXPECT_EQ(type(matcher, u"dr"), (TextExpansionMatch{2, 5}));
}

TEST(TextExpansionMatcher, TheLongestMatchWinsAndTriggerOrderBreaksTies)
{
    // ';b' and ';a;b' both end the typed text and neither begins the other.
    TextExpansionMatcher longest(config(), {trigger(1, u"b"), trigger(2, u"a;b")});
    EXPECT_EQ(type(longest, u";a;b"), (TextExpansionMatch{2, 4}));
    TextExpansionMatcher reversed(config(), {trigger(2, u"a;b"), trigger(1, u"b")});
    EXPECT_EQ(type(reversed, u";a;b"), (TextExpansionMatch{2, 4}));
    EXPECT_EQ(type(reversed, u";b"), (TextExpansionMatch{1, 2}));

    // Equal tokens under case folding never block each other: the first wins.
    TextExpansionMatcher ties(config(), {trigger(5, u"SIG"), trigger(6, u"sig")});
    EXPECT_EQ(type(ties, u";sig"), (TextExpansionMatch{5, 4}));
}

TEST(TextExpansionMatcher, NoWordBoundaryIsNeededBeforeThePrefix)
{
    TextExpansionMatcher matcher(config(), {trigger(1, u"sig")});
    EXPECT_EQ(type(matcher, u"abc;sig"), (TextExpansionMatch{1, 4}));
}

TEST(TextExpansionMatcher, MatchKeepsTheBufferAndBackspaceEditsIt)
{
    TextExpansionMatcher matcher(config(), {trigger(1, u"sig")});
    matcher.backspace(); // empty: nothing happens
    ASSERT_EQ(type(matcher, u";sig"), (TextExpansionMatch{1, 4}));
    matcher.backspace();
    EXPECT_EQ(matcher.feed(u"g"), (TextExpansionMatch{1, 4}));

    matcher.reset();
    EXPECT_EQ(type(matcher, u";si"), std::nullopt);
    matcher.backspace();
    EXPECT_EQ(type(matcher, u"ig"), (TextExpansionMatch{1, 4}));

    matcher.reset();
    EXPECT_EQ(type(matcher, u"sig"), std::nullopt);
}

TEST(TextExpansionMatcher, ComparesCharactersUnderCanonicalEquivalence)
{
    // The abbreviation is stored precomposed; the user types e and a combining acute accent.
    TextExpansionMatcher matcher(config(), {trigger(1, u"caf\u00e9")});
    EXPECT_EQ(matcher.feed(u";"), std::nullopt);
    EXPECT_EQ(type(matcher, u"cafe"), std::nullopt);
    EXPECT_EQ(matcher.feed(u"\u0301"), (TextExpansionMatch{1, 5}));

    // "Ä" lower-cased under the default mapping.
    TextExpansionMatcher upper(config(), {trigger(2, u"\u00c4x")});
    EXPECT_EQ(type(upper, u";a\u0308X"), (TextExpansionMatch{2, 3}));
}

TEST(TextExpansionMatcher, UpdateReplacesTheSettingsAndEmptiesTheBuffer)
{
    TextExpansionMatcher matcher(config(), {trigger(1, u"sig")});
    EXPECT_EQ(type(matcher, u";si"), std::nullopt);
    matcher.update(config(u"!!"), {trigger(2, u"g")});
    EXPECT_TRUE(matcher.bufferedText().isEmpty());
    EXPECT_EQ(matcher.maxTriggerLength(), 3);
    EXPECT_EQ(matcher.feed(u"g"), std::nullopt);
    EXPECT_EQ(type(matcher, u"!!g"), (TextExpansionMatch{2, 3}));
}

TEST(TextExpansionConflict, CollidingAbbreviationsOfOtherSnippets)
{
    const Triggers triggers{trigger(2, u"signature"), trigger(3, u""), trigger(4, u"AdDr"), trigger(5, u"x")};
    struct Case {
        const char16_t* abbreviation;
        std::int64_t clipID;
        std::optional<TextExpansionTrigger> expected;
    };
    const Case cases[] = {
        {u" Sig \n", 1, trigger(2, u"signature")}, // trimmed, lower-cased, a prefix of the other
        {u" Sig ", 2, std::nullopt},               // a snippet never conflicts with itself
        {u"   ", 1, std::nullopt},
        {u"", 1, std::nullopt},
        {u"addr", 1, trigger(4, u"AdDr")},    // equal; returned as stored
        {u"ADDRESS", 1, trigger(4, u"AdDr")}, // the other is a prefix of it
        {u"ad", 4, std::nullopt},
        {u"y", 1, std::nullopt},
        {u"xylophone", 1, trigger(5, u"x")},
        {u"sig\u0301", 1, std::nullopt},               // a combining accent makes another character
        {u"Cafe\u0301", 1, trigger(6, u"caf\u00e9s")}, // canonically equal to the precomposed form
        {u"caf", 1, trigger(6, u"caf\u00e9s")},
        {u"cafes", 1, std::nullopt},
    };
    Triggers all = triggers;
    all.push_back(trigger(6, u"caf\u00e9s"));
    // The index answers as the plain comparison with every abbreviation.
    const TextExpansionConflictIndex index(all);
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.abbreviation).toStdString());
        const QString abbreviation = QString::fromUtf16(c.abbreviation);
        EXPECT_EQ(TextExpansionConflict::conflicting(abbreviation, c.clipID, all), c.expected);
        EXPECT_EQ(index.conflicts(abbreviation, c.clipID), c.expected.has_value());
    }
}

TEST(TextExpansionConflict, TheIndexFollowsAbbreviationsSetAndRemoved)
{
    TextExpansionConflictIndex index(Triggers{trigger(1, u"sig"), trigger(2, u"addr")});
    // A snippet's new abbreviation replaces its old one.
    index.set(1, QStringLiteral("mail"));
    EXPECT_FALSE(index.conflicts(u"signature", 3));
    EXPECT_TRUE(index.conflicts(u"MAILS", 3));
    EXPECT_FALSE(index.conflicts(u"mails", 1));
    // Two snippets under one abbreviation (as rows may hold): either one conflicts for the other.
    index.set(4, QStringLiteral("Mail"));
    EXPECT_TRUE(index.conflicts(u"mail", 1));
    EXPECT_TRUE(index.conflicts(u"mail", 4));
    index.set(4, std::nullopt);
    EXPECT_FALSE(index.conflicts(u"mail", 1));
    index.set(2, std::nullopt);
    EXPECT_FALSE(index.conflicts(u"ad", 3));
    // An empty abbreviation is no abbreviation.
    index.set(5, QString());
    EXPECT_FALSE(index.conflicts(u"x", 3));
}

TEST(TextExpansionConflict, SanitizedRemovesEveryWhiteSpaceAndNewline)
{
    EXPECT_EQ(TextExpansionConflict::sanitized(u"a b\tc\n"), QStringLiteral("abc"));
    EXPECT_EQ(TextExpansionConflict::sanitized(u"Ab-1"), QStringLiteral("Ab-1"));
    EXPECT_EQ(TextExpansionConflict::sanitized(u"\u00a0x\u2028y\u3000z\u0085\u000b😀"),
              QStringLiteral("xyz😀"));
}

} // namespace
} // namespace tulvo
