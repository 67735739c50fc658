// List markers: which line starts begin a list item, what the marker and the body are, and how a
// marker is put back in front of a translated body.

#include "translation/ListMarker.h"

#include <gtest/gtest.h>

#include <optional>

namespace tulvo {

namespace list_marker_test {

struct SplitCase {
    const char* name;
    QString text;
    std::optional<ListMarker::Split> expected;
};

std::optional<ListMarker::Split> found(QString marker, QString body)
{
    return ListMarker::Split{std::move(marker), std::move(body)};
}

const QString bullet = QStringLiteral("\u2022");
const QString circledOne = QStringLiteral("\u2460");
const QString ideographThree = QStringLiteral("\u4E09");
const QString ideographicComma = QStringLiteral("\u3001");

} // namespace list_marker_test

using namespace list_marker_test;

class ListMarkerSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(ListMarkerSplit, FindsTheMarkerAndBody)
{
    const SplitCase& c = GetParam();
    EXPECT_EQ(ListMarker::split(c.text), c.expected) << c.name;
    EXPECT_EQ(ListMarker::startsListItem(c.text), c.expected.has_value()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListMarkerSplit,
    ::testing::Values(
        SplitCase{"bullet and space", bullet + u" item"_qs, found(bullet, u"item"_qs)},
        SplitCase{"bullet without blank", bullet + u"item"_qs, std::nullopt},
        SplitCase{"bullet alone", bullet + u"   "_qs, std::nullopt},
        SplitCase{"bullet then tab and no-break space", bullet + u"\t\u00A0item"_qs,
                  found(bullet, u"item"_qs)},
        SplitCase{"hyphen", u"- 5 apples"_qs, found(u"-"_qs, u"5 apples"_qs)},
        SplitCase{"negative number", u"-5"_qs, std::nullopt},
        SplitCase{"circled one directly", circledOne + u"item"_qs, found(circledOne, u"item"_qs)},
        SplitCase{"circled one, full stop skipped", circledOne + u". item"_qs, found(circledOne, u"item"_qs)},
        SplitCase{"circled one then tab", circledOne + u"\titem"_qs, found(circledOne, u"\titem"_qs)},
        SplitCase{"circled one alone", circledOne + u" . "_qs, std::nullopt},
        SplitCase{"parenthesised ideograph ten", u"\u3229 x"_qs, found(u"\u3229"_qs, u"x"_qs)},
        SplitCase{"numbered", u"1. Intro"_qs, found(u"1."_qs, u"Intro"_qs)},
        SplitCase{"numbered without blank", u"1.Intro"_qs, std::nullopt},
        SplitCase{"number alone", u"1."_qs, std::nullopt}, SplitCase{"decimal", u"1.5 kg"_qs, std::nullopt},
        SplitCase{"parenthesis", u"12) x"_qs, found(u"12)"_qs, u"x"_qs)},
        SplitCase{"letter and parenthesis", u"a) x"_qs, found(u"a)"_qs, u"x"_qs)},
        SplitCase{"capital letter", u"B. x"_qs, found(u"B."_qs, u"x"_qs)},
        SplitCase{"roman", u"iv. x"_qs, found(u"iv."_qs, u"x"_qs)},
        SplitCase{"roman upper case", u"IV. x"_qs, found(u"IV."_qs, u"x"_qs)},
        SplitCase{"six is beyond the roman numerals", u"vi. x"_qs, std::nullopt},
        SplitCase{"abbreviation", u"Dr. Who"_qs, std::nullopt},
        SplitCase{"mixed token", u"1a. x"_qs, found(u"1a."_qs, u"x"_qs)},
        SplitCase{"four digits", u"2024. x"_qs, found(u"2024."_qs, u"x"_qs)},
        SplitCase{"five digits", u"12345. x"_qs, std::nullopt},
        SplitCase{"fullwidth parenthesis", u"3\uFF09 x"_qs, found(u"3\uFF09"_qs, u"x"_qs)},
        SplitCase{"ideograph and comma", ideographThree + ideographicComma + u"x"_qs,
                  found(ideographThree + ideographicComma, u"x"_qs)},
        SplitCase{"two ideographs are letters", u"\u5341\u4E8C"_qs + ideographicComma + u"x"_qs,
                  std::nullopt},
        SplitCase{"opening parenthesis", u"(1) x"_qs, std::nullopt},
        SplitCase{"space before the full stop", u"1 . x"_qs, std::nullopt},
        SplitCase{"leading blanks", u"  1. x"_qs, found(u"1."_qs, u"x"_qs)},
        SplitCase{"empty", QString(), std::nullopt}, SplitCase{"blanks only", u" \t "_qs, std::nullopt},
        SplitCase{"plain sentence", u"Hello world"_qs, std::nullopt}));

TEST(ListMarker, BulletWithACombiningMarkIsNoBullet)
{
    // "-" with a combining acute accent is one character that is not the hyphen.
    EXPECT_EQ(ListMarker::split(u"-\u0301 x"_qs), std::nullopt);
}

TEST(ListMarker, PrefixPutsTheMarkerBack)
{
    EXPECT_EQ(ListMarker::prefix(u"1."_qs, u"x"_qs), u"1. x"_qs);
    EXPECT_EQ(ListMarker::prefix(ideographThree + ideographicComma, u"x"_qs),
              ideographThree + ideographicComma + u"x"_qs);
    EXPECT_EQ(ListMarker::prefix(u"3\uFF09"_qs, u"x"_qs), u"3\uFF09x"_qs);
    EXPECT_EQ(ListMarker::prefix(u"\u3002"_qs, u"x"_qs), u"\u3002x"_qs);
    EXPECT_EQ(ListMarker::prefix(u"\uFF1A"_qs, u"x"_qs), u"\uFF1Ax"_qs);
    EXPECT_EQ(ListMarker::prefix(QString(), u"x"_qs), u"x"_qs);
}

} // namespace tulvo
