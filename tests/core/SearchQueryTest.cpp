#include "core/SearchQuery.h"

#include <gtest/gtest.h>

namespace tulvo {
namespace {

using text::TextRange;

QString q(const char16_t* s)
{
    return QString::fromUtf16(s);
}

struct ParseCase {
    const char16_t* input;
    std::vector<QString> terms;
    std::vector<SearchToken> tokens;
};

TEST(SearchQueryParser, ParsesTermsPhrasesAndFilters)
{
    const ParseCase cases[] = {
        {u"", {}, {}},
        {u"   ", {}, {}},
        {u"hello world", {q(u"hello"), q(u"world")}, {}},
        {u"\"hello world\"", {q(u"hello world")}, {}},
        {u"a\"b c\"d", {q(u"a"), q(u"b c"), q(u"d")}, {}},
        {u"say \"hi there", {q(u"say"), q(u"hi there")}, {}},
        {u"\"\" \"", {}, {}},
        {u"x\t\ty\nz", {q(u"x"), q(u"y"), q(u"z")}, {}},
        {u"a\r\nb", {q(u"a\r\nb")}, {}}, // CR LF is one character, not a separator
        {u"TODAY today", {}, {SearchToken::today()}},
        {u"\"today\"", {q(u"today")}, {}},
        {u"type:Image type:link", {}, {SearchToken::type(q(u"link"))}},
        {u"type:text app:X type:LINK", {}, {SearchToken::app(q(u"X")), SearchToken::type(q(u"link"))}},
        {u"app:Safari app:com.example.notes",
         {},
         {SearchToken::app(q(u"Safari")), SearchToken::app(q(u"com.example.notes"))}},
        {u"APP:Safari", {}, {SearchToken::app(q(u"Safari"))}},
        {u"is:SNIPPET is:snippet", {}, {SearchToken::snippet()}},
        {u"is:pinned", {q(u"is:pinned")}, {}},
        {u"type:", {q(u"type:")}, {}},
        {u"Foo:bar", {q(u"Foo:bar")}, {}},
        {u"note:a:b", {q(u"note:a:b")}, {}},
        {u"type:a:b", {}, {SearchToken::type(q(u"a:b"))}},
        {u"\"type:image\"", {q(u"type:image")}, {}},
        {u"Ünïcode type:ÄBC", {q(u"Ünïcode")}, {SearchToken::type(q(u"äbc"))}},
        {u"today Foo is:snippet bar", {q(u"Foo"), q(u"bar")}, {SearchToken::today(), SearchToken::snippet()}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.input).toStdString());
        const SearchQuery parsed = SearchQueryParser::parse(QString::fromUtf16(c.input));
        EXPECT_EQ(parsed.terms, c.terms);
        EXPECT_EQ(parsed.tokens, c.tokens);
    }
}

TEST(SearchQueryParser, EmptyTextGivesTheEmptyQuery)
{
    EXPECT_TRUE(SearchQueryParser::parse(u" \t ").isEmpty());
    EXPECT_EQ(SearchQueryParser::parse(u""), SearchQuery::empty());
    EXPECT_FALSE(SearchQueryParser::parse(u"today").isEmpty());
}

TEST(SearchHighlight, RangesAreCaseInsensitiveAndNeverOverlap)
{
    using Ranges = std::vector<TextRange>;
    EXPECT_EQ(SearchHighlight::ranges(u"aa", u"aaaa"), (Ranges{{0, 2}, {2, 4}}));
    EXPECT_EQ(SearchHighlight::ranges(u"aa", u"aaa"), (Ranges{{0, 2}}));
    EXPECT_EQ(SearchHighlight::ranges(u"A", u"banana"), (Ranges{{1, 2}, {3, 4}, {5, 6}}));
    EXPECT_EQ(SearchHighlight::ranges(u"STRASSE", u"straße Straße"), (Ranges{{0, 6}, {7, 13}}));
    EXPECT_EQ(SearchHighlight::ranges(u"x", u"banana"), Ranges{});
    EXPECT_EQ(SearchHighlight::ranges(u"", u"banana"), Ranges{});
    EXPECT_EQ(SearchHighlight::ranges(u"a", u""), Ranges{});
    // Offsets are UTF-16 positions on character boundaries, past characters outside the BMP.
    EXPECT_EQ(SearchHighlight::ranges(u"b", u"😀b😀B"), (Ranges{{2, 3}, {5, 6}}));
}

TEST(SearchHighlight, DisplaySourceShowsTheFallbackOnlyWhenOnlyItMatches)
{
    const std::optional<QString> fallback = q(u"first   line\n second");
    EXPECT_EQ(SearchHighlight::displaySource(q(u"Title"), fallback, u"SECOND"), q(u"first line second"));
    EXPECT_EQ(SearchHighlight::displaySource(q(u"Title"), q(u"\t  a\u00a0\u00a0second \n"), u"second"),
              q(u"a second"));
    // A title match wins even when the fallback matches too.
    EXPECT_EQ(SearchHighlight::displaySource(q(u"first"), fallback, u"first"), q(u"first"));
    EXPECT_EQ(SearchHighlight::displaySource(q(u"Title"), fallback, u"absent"), q(u"Title"));
    EXPECT_EQ(SearchHighlight::displaySource(q(u"Title"), std::nullopt, u"second"), q(u"Title"));
    EXPECT_EQ(SearchHighlight::displaySource(q(u"Title"), fallback, u""), q(u"Title"));
}

} // namespace
} // namespace tulvo
