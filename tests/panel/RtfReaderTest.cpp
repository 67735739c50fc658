#include "pasteboard/RtfReader.h"
#include "ContentFixture.h"

#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tulvo::rtf_reader_testing {

// The character format at the first occurrence of `text` in the document.
QTextCharFormat formatAt(const QTextDocument& document, const QString& text)
{
    const QTextCursor found = document.find(text);
    EXPECT_FALSE(found.isNull()) << text.toStdString();
    QTextCursor inside(found);
    inside.setPosition(found.selectionStart() + 1);
    return inside.charFormat();
}

class RtfReaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { content_testing::ensureGuiApplication(); }
};

TEST_F(RtfReaderTest, ReadsTextAndParagraphs)
{
    struct Case {
        const char* name;
        QByteArray rtf;
        QString text;
    };
    const Case cases[] = {
        {"plain", "{\\rtf1\\ansi Hello world}", "Hello world"},
        {"paragraphs", "{\\rtf1 one\\par two\\par\nthree}", "one\ntwo\nthree"},
        {"escaped braces and backslash", "{\\rtf1 a\\{b\\}c\\\\d}", "a{b}c\\d"},
        {"hex escapes in Windows-1252", "{\\rtf1\\ansi caf\\'e9 \\'93q\\'94}", u"café “q”"_qs},
        {"other code page", "{\\rtf1\\ansi\\ansicpg1251 \\'c0}", u"А"_qs},
        {"unicode with fallback skipped", "{\\rtf1\\uc1 \\u8364?\\u-3?x}", u"€\uFFFDx"_qs},
        {"unicode with two fallback characters", "{\\rtf1\\uc2 \\u955\\'3f\\'3fz}", u"λz"_qs},
        {"tabs and line breaks", "{\\rtf1 a\\tab b\\line c}", u"a\tb\u2028c"_qs},
        {"tables skipped", "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}Text}",
         "Text"},
        {"ignorable destinations skipped", "{\\rtf1{\\*\\generator Writer;}{\\info{\\title T}}Body}", "Body"},
        {"field result kept, instruction skipped",
         "{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}}", "link"},
        {"picture skipped", "{\\rtf1 a{\\pict\\pngblip 89504e47}b}", "ab"},
        {"binary data skipped", "{\\rtf1 a{\\*\\blob\\bin2 {}}b}", "ab"},
        {"binary data may hold braces", "{\\rtf1 a\\bin3 }}{b}", "ab"},
        {"control word ends at a space", "{\\rtf1\\b bold\\b0  plain}", "bold plain"},
        {"symbols", "{\\rtf1 a\\~b\\emdash c\\bullet}", u"a\u00A0b—c•"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = RtfReader::read(c.rtf);
        ASSERT_TRUE(result);
        EXPECT_TRUE(result->formatted);
        // The document's own plain text shows line separators as newlines and no-break spaces as spaces.
        EXPECT_EQ(result->document->toPlainText(),
                  QString(c.text).replace(QChar::LineSeparator, u'\n').replace(QChar::Nbsp, u' '));
        EXPECT_EQ(RtfReader::plainText(c.rtf), c.text);
    }
}

TEST_F(RtfReaderTest, KeepsBasicCharacterAttributes)
{
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Helvetica;}{\\f1\\fmodern Courier New;}}"
                           "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                           "\\f0\\fs24 plain {\\b bold} {\\i italic} {\\ul under} {\\strike gone} "
                           "{\\cf1 red} {\\f1\\fs36 big} \\b strong\\b0  weak {\\b\\i\\plain reset}}";
    const auto result = RtfReader::read(rtf);
    ASSERT_TRUE(result && result->formatted);
    const QTextDocument& document = *result->document;
    EXPECT_EQ(document.toPlainText(),
              QStringLiteral("plain bold italic under gone red big strong weak reset"));

    EXPECT_EQ(formatAt(document, "plain").fontWeight(), QFont::Normal);
    EXPECT_EQ(formatAt(document, "plain").fontPointSize(), 12);
    EXPECT_EQ(formatAt(document, "plain").fontFamilies().toStringList(), QStringList{"Helvetica"});
    EXPECT_EQ(formatAt(document, "bold").fontWeight(), QFont::Bold);
    EXPECT_FALSE(formatAt(document, "italic").fontWeight() == QFont::Bold) << "a group's bold ends with it";
    EXPECT_TRUE(formatAt(document, "italic").fontItalic());
    EXPECT_TRUE(formatAt(document, "under").fontUnderline());
    EXPECT_TRUE(formatAt(document, "gone").fontStrikeOut());
    EXPECT_EQ(formatAt(document, "red").foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(formatAt(document, "big").fontPointSize(), 18);
    EXPECT_EQ(formatAt(document, "big").fontFamilies().toStringList(), QStringList{"Courier New"});
    EXPECT_EQ(formatAt(document, "strong").fontWeight(), QFont::Bold);
    EXPECT_EQ(formatAt(document, "weak").fontWeight(), QFont::Normal);
    EXPECT_EQ(formatAt(document, "reset").fontWeight(), QFont::Normal);
    EXPECT_FALSE(formatAt(document, "reset").fontItalic());
}

// Input that is not well formed gives its plain text, never a failure; only oversized input is not
// read at all.
TEST_F(RtfReaderTest, HostileInputGivesPlainTextOrNothing)
{
    struct Case {
        const char* name;
        QByteArray rtf;
        QString text;
    };
    const QByteArray deep = "{\\rtf1 a" + QByteArray(100'000, '{') + "b" + QByteArray(100'000, '}') + "c}";
    const Case cases[] = {
        {"not RTF", "Just text", "Just text"},
        {"empty", "", ""},
        {"nesting far too deep", deep, "abc"},
        {"text after the document's end", "{\\rtf1 a}}b", "a"},
        {"unclosed groups", "{\\rtf1 a{\\b b", "ab"},
        {"truncated hex escape", "{\\rtf1 a\\'", "a"},
        {"truncated control word", "{\\rtf1 a\\", "a"},
        {"bad hex escape", "{\\rtf1 a\\'zzb}", "ab"},
        {"binary length beyond the input", "{\\rtf1 a\\bin999999999999 b}", "a"},
        {"huge parameters",
         "{\\rtf1\\fs99999999999999999999\\cf-99999999999999\\uc99999999 x\\u99999999999y}", "x"},
        {"negative binary length", "{\\rtf1 a\\bin-5 b}", "ab"},
        {"NUL and control bytes",
         QByteArray("{\\rtf1 a\0b\x01"
                    "c}",
                    13),
         "abc"},
        {"very long control word", "{\\rtf1 \\" + QByteArray(10'000, 'x') + " z}", "z"},
        {"color index past the table", "{\\rtf1{\\colortbl;}\\cf7 x}", "x"},
        {"font index past the table", "{\\rtf1{\\fonttbl{\\f0 A;}}\\f9 x}", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = RtfReader::read(c.rtf);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->document->toPlainText(), c.text);
    }
    EXPECT_FALSE(RtfReader::read(deep)->formatted);
    EXPECT_FALSE(RtfReader::read("{\\rtf1 a{\\b b")->formatted);
    EXPECT_FALSE(RtfReader::read("Just text")->formatted);

    EXPECT_FALSE(RtfReader::read(QByteArray(RtfReader::maxInputBytes + 1, 'a')));
    EXPECT_TRUE(RtfReader::read("{\\rtf1 " + QByteArray(RtfReader::maxInputBytes - 8, 'a') + "}"));
}

// Random damage to a real document never crashes the reader and always gives a document.
TEST_F(RtfReaderTest, SurvivesDamagedDocuments)
{
    const QByteArray original = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}"
                                "{\\*\\generator x;}\\f0\\fs20 Hello {\\b bold \\u8364?} caf\\'e9\\par"
                                "{\\field{\\*\\fldinst HYPERLINK}{\\fldrslt l}}\\bin2 {}end}";
    const char alphabet[] = "{}\\'*0123456789-abuxf; ";
    QRandomGenerator random(20240601);
    for (int round = 0; round < 2000; ++round) {
        QByteArray damaged = original;
        const int edits = 1 + int(random.bounded(8));
        for (int e = 0; e < edits; ++e) {
            const qsizetype at = random.bounded(damaged.size() + 1);
            switch (random.bounded(3)) {
            case 0: damaged.insert(at, alphabet[random.bounded(int(sizeof alphabet - 1))]); break;
            case 1: damaged.remove(at, 1 + random.bounded(4)); break;
            default: damaged.truncate(at); break;
            }
        }
        const auto result = RtfReader::read(damaged);
        ASSERT_TRUE(result) << damaged.toStdString();
        ASSERT_TRUE(result->document);
    }
}

} // namespace tulvo::rtf_reader_testing
