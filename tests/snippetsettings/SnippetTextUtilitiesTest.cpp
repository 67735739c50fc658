// The snippet sheets' text functions: trimming outer blank lines (LF and CR LF text alike) and the
// formatted document of a captured clip within its size limit.

#include "snippetsettings/SnippetTextUtilities.h"

#include "core/UTI.h"
#include "fakes/WidgetTestApplication.h"

#include <QTextDocument>

#include <gtest/gtest.h>

namespace tulvo {

TEST(SnippetTextConversionTest, OuterBlankLinesGoAndEverythingBetweenStays)
{
    struct Case {
        const char* name;
        QString text;
        QString expected;
    };
    const std::vector<Case> cases{
        {"empty", u""_qs, u""_qs},
        {"spaces and tabs only", u" \t  "_qs, u""_qs},
        {"blank lines only", u" \n\t\n\n  "_qs, u""_qs},
        {"outer lines go, indentation and trailing spaces stay", u"\n\n  a word\n\ta word  \n \n"_qs,
         u"  a word\n\ta word  "_qs},
        {"inner blank lines stay", u"one\n\n\ntwo"_qs, u"one\n\n\ntwo"_qs},
        {"one line", u"  just this  "_qs, u"  just this  "_qs},
        {"no-break spaces are blank", u"\u00A0\u00A0\nword\n\u00A0"_qs, u"word"_qs},
        {"CR LF: outer lines go", u"\r\n \r\n  a word\r\n\ta word  \r\n\r\n"_qs,
         u"  a word\r\n\ta word  "_qs},
        {"CR LF: inner lines and their line ends stay", u"\r\none\r\n\r\ntwo\r\n"_qs, u"one\r\n\r\ntwo"_qs},
        {"CR LF: nothing to trim", u"one\r\ntwo"_qs, u"one\r\ntwo"_qs},
        {"CR LF: blank only", u"\r\n \t\r\n\r\n"_qs, u""_qs},
        {"mixed line ends", u"\n\r\nfirst\nsecond\r\n\n"_qs, u"first\nsecond"_qs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SnippetTextConversion::trimOuterBlankLines(c.text), c.expected) << c.name;
}

class SnippetPreviewTest : public ::testing::Test {
protected:
    SnippetPreviewTest() { testing::widgetApplication(); }

    // Well-formed RTF of exactly `size` bytes whose text is `word` followed by filler.
    static QByteArray rtfOfSize(qsizetype size, const QByteArray& word = "formatted")
    {
        const QByteArray head = "{\\rtf1\\ansi {\\b " + word + "} ";
        const QByteArray tail = "}";
        return head + QByteArray(size - head.size() - tail.size(), 'x') + tail;
    }
    static QByteArray html(const QByteArray& word) { return "<html><body><p>" + word + "</p></body></html>"; }
    static CapturedClip clip(std::vector<Representation> representations)
    {
        CapturedClip clip;
        clip.kind = ClipKind::richText;
        clip.representations = std::move(representations);
        return clip;
    }
    // The document's text, or "(none)".
    static QString textOf(const CapturedClip& clip)
    {
        const auto document = SnippetPreview::attributedDocument(clip);
        return document ? document->toPlainText().left(9) : QStringLiteral("(none)");
    }
};

TEST_F(SnippetPreviewTest, RichTextUpToTheLimitIsDecodedAndLargerFallsToHTML)
{
    constexpr qsizetype limit = SnippetPreview::maxDocumentBytes;
    ASSERT_EQ(limit, 262'144);
    ASSERT_EQ(rtfOfSize(limit).size(), limit);
    const Representation page{UTI::html, html("from html")};
    struct Case {
        const char* name;
        std::vector<Representation> representations;
        QString text;
    };
    const std::vector<Case> cases{
        {"RTF of 262,144 bytes", {{UTI::rtf, rtfOfSize(limit)}, page}, "formatted"},
        {"RTF of 262,145 bytes falls to the HTML", {{UTI::rtf, rtfOfSize(limit + 1)}, page}, "from html"},
        {"RTF of 262,145 bytes and no HTML", {{UTI::rtf, rtfOfSize(limit + 1)}}, "(none)"},
        {"HTML before RTF: RTF still first", {page, {UTI::rtf, rtfOfSize(100)}}, "formatted"},
        {"damaged RTF does not fall to the HTML", {{UTI::rtf, "{\\rtf1 never closed {\\b"}, page}, "(none)"},
        {"not RTF at all", {{UTI::rtf, "plain words"}, page}, "(none)"},
        {"only the first RTF counts", {{UTI::rtf, "{\\rtf1 {"}, {UTI::rtf, rtfOfSize(100)}}, "(none)"},
        {"HTML only", {page}, "from html"},
        {"HTML of 262,144 bytes", {{UTI::html, html("from html").leftJustified(limit, ' ')}}, "from html"},
        {"HTML of 262,145 bytes", {{UTI::html, html("from html").leftJustified(limit + 1, ' ')}}, "(none)"},
        {"neither", {{UTI::plainText, "text"}}, "(none)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textOf(clip(c.representations)), c.text) << c.name;
}

} // namespace tulvo
