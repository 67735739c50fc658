#include "core/TextRules.h"

#include <gtest/gtest.h>

using namespace tulvo::text;

TEST(TextRules, TrimsOnlyTheNamedCharactersAtBothEnds)
{
    EXPECT_EQ(trimmedWhitespaceAndNewlines(u" \t\n a  b \r\n\u2028\u0085"), u"a  b");
    EXPECT_EQ(trimmedWhitespace(u" \t a \n"), u"a \n");
    EXPECT_EQ(trimmedWhitespaceAndNewlines(u"\u00a0\u3000x\u2029"), u"x");
    EXPECT_EQ(trimmedWhitespaceAndNewlines(u"   "), u"");
}

TEST(TextRules, CountsUserPerceivedCharacters)
{
    EXPECT_EQ(graphemeCount(u"e\u0301a"), 2);
    EXPECT_EQ(graphemeCount(u"\r\n"), 1);
    EXPECT_EQ(graphemeCount(u"\U0001F468\u200D\U0001F469\u200D\U0001F467"), 1);
    EXPECT_EQ(firstGraphemes(u"e\u0301bc", 2), u"e\u0301b");
    EXPECT_EQ(graphemeClusters(u"a\r\nb"), (QStringList{u"a"_qs, u"\r\n"_qs, u"b"_qs}));
}

TEST(TextRules, FirstGraphemesAgreesWithTheWholeTextsClusters)
{
    // Clusters far longer than a few code units, an emoji sequence and CR LF pairs, so the
    // clusters asked for reach past any first guess of where they end.
    const QString accented = u"e"_qs + QString(40, QChar(0x0301));
    const QString family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_qs;
    const QString texts[] = {
        accented.repeated(30),
        (u"ab"_qs + family + u"\r\n"_qs).repeated(50),
        u"x"_qs + accented + family.repeated(20),
        QString(5000, QLatin1Char('a')),
    };
    for (const QString& text : texts) {
        const QStringList clusters = graphemeClusters(text);
        for (qsizetype count : {qsizetype(1), qsizetype(2), qsizetype(7), qsizetype(31), clusters.size() - 1,
                                clusters.size(), clusters.size() + 5}) {
            SCOPED_TRACE(count);
            EXPECT_EQ(firstGraphemes(text, count), clusters.mid(0, count).join(QString()));
        }
    }
}

TEST(TextRules, FindsCaseInsensitivelyOnCharacterBoundaries)
{
    struct Case {
        const char16_t* haystack;
        const char16_t* needle;
        std::optional<TextRange> expected;
    };
    const Case cases[] = {
        {u"Hello World", u"world", TextRange{6, 11}},
        {u"STRASSE", u"straße", TextRange{0, 7}},
        {u"\u00c9COLE", u"e\u0301cole", TextRange{0, 5}},
        {u"cafe\u0301", u"cafe", std::nullopt}, // would end inside the accented letter
        {u"abc", u"", std::nullopt},
        {u"", u"a", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(findCaseInsensitive(c.haystack, c.needle), c.expected)
            << QString::fromUtf16(c.haystack).toStdString();
    }
    EXPECT_EQ(findCaseInsensitive(u"abab", u"AB", 1), (TextRange{2, 4}));
    EXPECT_TRUE(equalsCaseInsensitive(u"\u00c5ngstr\u00f6m", u"a\u030angstro\u0308m"));
}

TEST(TextRules, FindsEveryOccurrenceWithoutOverlap)
{
    EXPECT_EQ(findAllCaseInsensitive(u"aaaa", u"aa"), (std::vector<TextRange>{{0, 2}, {2, 4}}));
    EXPECT_EQ(findAllCaseInsensitive(u"Stra\u00dfe strasse", u"SS"),
              (std::vector<TextRange>{{4, 5}, {11, 13}}));
    EXPECT_TRUE(findAllCaseInsensitive(u"abc", u"").empty());
}
