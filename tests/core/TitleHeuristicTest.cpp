#include "core/TitleHeuristic.h"

#include "core/TextRules.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace tulvo;

namespace {

const QString kSymbol = u" \u21A9\uFE0E "_qs;

// The whole-text reading of a title: every line normalised and joined, then cut.
QString referenceTitle(const QString& text)
{
    static const QRegularExpression breaks(u"\r\n|[\n\v\f\r\u0085\u2028\u2029]"_qs);
    static const QRegularExpression blanks(u"[ \t]+"_qs);
    QStringList lines;
    for (QString piece : text.split(breaks, Qt::SkipEmptyParts)) {
        piece = text::trimmedWhitespace(piece.replace(blanks, u" "_qs));
        if (!piece.isEmpty()) lines.append(piece);
    }
    if (lines.size() <= 1) return lines.value(0);
    return text::firstGraphemes(lines.join(kSymbol), 200);
}

} // namespace

TEST(TitleHeuristic, SymbolIsEightUTF8Bytes)
{
    EXPECT_EQ(TitleHeuristic::lineBreakSymbol.toUtf8().size(), 8);
    EXPECT_EQ(TitleHeuristic::lineBreakSymbol, kSymbol);
}

TEST(TitleHeuristic, NormalisesLinesForTitleAndName)
{
    struct Case {
        const char16_t* text;
        const char16_t* title;
        const char16_t* name;
    };
    const Case cases[] = {
        {u" \t\n\n  \r\n\t ", u"", u""},
        {u"  a \t  b  ", u"a b", u"a b"},
        {u"a\n\nb", u"a \u21A9\uFE0E b", u"a"},
        {u"a\rb\u2028c", u"a \u21A9\uFE0E b \u21A9\uFE0E c", u"a"},
        {u"\n  first\t line \r\nsecond", u"first line \u21A9\uFE0E second", u"first line"},
        {u"a\u000Bb\u000Cc\u0085d\u2029e", u"a \u21A9\uFE0E b \u21A9\uFE0E c \u21A9\uFE0E d \u21A9\uFE0E e",
         u"a"},
        {u"\u00A0x\u3000", u"x", u"x"}, // other space separators trimmed at the ends
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TitleHeuristic::title(c.text), c.title) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(TitleHeuristic::name(c.text), c.name) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(TitleHeuristic, CutsOnlyJoinedTitles)
{
    const QString longLine(5000, u'x');
    EXPECT_EQ(TitleHeuristic::title(longLine), longLine);
    EXPECT_EQ(TitleHeuristic::name(longLine + u"\nmore"_qs), longLine);

    const QString line(150, u'y');
    const QString title = TitleHeuristic::title(line + u"\n"_qs + line);
    EXPECT_EQ(text::graphemeCount(title), 200);
    EXPECT_EQ(title, line + kSymbol + QString(47, u'y')); // the symbol is three characters
    // A cut inside the symbol keeps its leading part.
    EXPECT_EQ(TitleHeuristic::title(QString(198, u'a') + u"\nb"_qs),
              QString(198, u'a') + u" \u21A9\uFE0E"_qs);
}

TEST(TitleHeuristic, LongTextsMatchTheWholeTextReading)
{
    // Lines whose characters take many units each, long single lines and many short lines all need
    // more of the text than the first slice read.
    // Sixteen units per character: 200 characters need more than the first slice read.
    const QString heavy =
        QString(
            u"e\u0300\u0301\u0302\u0303\u0304\u0305\u0306\u0307\u0308\u0309\u030A\u030B\u030C\u030D\u030E"_qs)
            .repeated(150);
    const QString emoji = QString(u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_qs).repeated(90);
    QStringList shortLines;
    for (int i = 0; i < 2000; ++i)
        shortLines.append(u"  line\t%1 "_qs.arg(i));
    const QString texts[] = {
        heavy + u"\n"_qs + heavy,
        u"a\n"_qs + emoji,
        shortLines.join(u"\n"_qs),
        QString(3000, u'z') + u"\r\n"_qs + QString(10, u'w'),
    };
    for (const QString& text : texts) {
        EXPECT_EQ(TitleHeuristic::title(text), referenceTitle(text)) << text.left(40).toStdString();
    }
}
