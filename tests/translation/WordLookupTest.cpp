// Which texts are one word worth looking up, the language a writing system suggests, and the
// language a word is spoken in.

#include "translation/WordLookup.h"

#include <gtest/gtest.h>

namespace tulvo {

TEST(WordLookup, CleansOrRejectsTheText)
{
    struct Case {
        QString text;
        std::optional<QString> word;
    };
    const Case cases[] = {
        {u"  Hello, "_qs, u"Hello"_qs},
        {u"\u201Cdon\u2019t\u201D"_qs, u"don\u2019t"_qs},
        {u"well-known"_qs, u"well-known"_qs},
        {u"rock'n'roll"_qs, u"rock'n'roll"_qs},
        {u"-known"_qs, std::nullopt},
        {u"known-"_qs, std::nullopt},
        {u"well--known"_qs, std::nullopt},
        {u"hello world"_qs, std::nullopt},
        {u"hello\nworld"_qs, std::nullopt},
        {u"hello\u2028world"_qs, std::nullopt},
        // Line breaks at the ends are blanks, trimmed first.
        {u"\r\nhello\n"_qs, u"hello"_qs},
        // A space that only punctuation kept inside is still inside.
        {u"(hello )"_qs, std::nullopt},
        {u"hello\u00A0world"_qs, std::nullopt},
        {u"COVID-19"_qs, std::nullopt},
        {u"abc1"_qs, std::nullopt},
        {u"R2D2"_qs, std::nullopt},
        {u"\u2026"_qs, std::nullopt},
        {u"   "_qs, std::nullopt},
        {QString(), std::nullopt},
        {u"e-mail!?"_qs, u"e-mail"_qs},
        {u"a/b"_qs, std::nullopt},
        {u"\uFF08\u82F9\u679C\uFF09"_qs, u"\u82F9\u679C"_qs},
        {u"\u3010\u5B57\u3011\u3002"_qs, u"\u5B57"_qs},
        // Letters with combining marks are single characters.
        {u"Cafe\u0301"_qs, u"Cafe\u0301"_qs},
        {u"\u041F\u0440\u0438\u0432\u0435\u0442"_qs, u"\u041F\u0440\u0438\u0432\u0435\u0442"_qs},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WordLookup::word(c.text), c.word) << c.text.toStdString();
        EXPECT_EQ(WordLookup::isSingleWord(c.text), c.word.has_value()) << c.text.toStdString();
    }
}

TEST(WordLookup, LimitsTheLengthInCharacters)
{
    const QString latin32(WordLookup::maximumLatinLength, u'a');
    EXPECT_EQ(WordLookup::word(latin32), latin32);
    EXPECT_EQ(WordLookup::word(latin32 + u'a'), std::nullopt);
    // 32 characters of two code points each: counted as characters, not code units.
    const QString accented = QString(u"e\u0301"_qs).repeated(WordLookup::maximumLatinLength);
    EXPECT_EQ(WordLookup::word(accented), accented);

    EXPECT_EQ(WordLookup::word(u"\u4E2D\u534E\u4EBA\u6C11"_qs), u"\u4E2D\u534E\u4EBA\u6C11"_qs);
    EXPECT_EQ(WordLookup::word(u"\u4E2D\u534E\u4EBA\u6C11\u5171\u548C\u56FD"_qs), std::nullopt);
    // Ideographs mixed with kana are measured against the other limit, and all are letters.
    EXPECT_EQ(WordLookup::word(u"\u65E5\u672C\u8A9E\u3067\u3059"_qs), u"\u65E5\u672C\u8A9E\u3067\u3059"_qs);
    EXPECT_EQ(WordLookup::word(u"\u3053\u3068\u3070"_qs), u"\u3053\u3068\u3070"_qs);

    EXPECT_TRUE(WordLookup::isCJK(u"\u4E2D\uFA00\u3400"_qs));
    EXPECT_FALSE(WordLookup::isCJK(u"\u4E2D\u3067"_qs));
    EXPECT_FALSE(WordLookup::isCJK(QString()));
}

TEST(ScriptLanguage, GuessesFromTheWritingSystem)
{
    struct Case {
        QString text;
        std::optional<QString> language;
    };
    const Case cases[] = {
        {QString(), std::nullopt},
        {u"  \n"_qs, std::nullopt},
        {u"123"_qs, std::nullopt},
        {u"12, 3!"_qs, std::nullopt},
        {u"\u041F\u0440\u0438\u0432\u0435\u0442"_qs, u"ru"_qs},
        {u"\u6F22\u5B57\u304B\u306A"_qs, u"ja"_qs},
        {u"\uD55C\uAD6D\uC5B4"_qs, u"ko"_qs},
        {u"\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC"_qs, u"en"_qs},
        {u"\u4E2D\u6587"_qs, u"zh-Hans"_qs},
        {u"\u0645\u0631\u062D\u0628\u0627"_qs, u"ar"_qs},
        {u"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35"_qs, u"th"_qs},
        {u"\u0928\u092E\u0938\u094D\u0924\u0947"_qs, u"hi"_qs},
        // The order of the rules decides, not the amount of each script.
        {u"Hello \u4E2D\u6587 \u043C\u0438\u0440"_qs, u"ru"_qs},
        {u"\u4E2D\u6587\u4E2D\u6587\u30A2"_qs, u"ja"_qs},
        {u"abc \u4E2D"_qs, u"zh-Hans"_qs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScriptLanguage::guess(c.text), c.language) << c.text.toStdString();
}

TEST(SpeechLanguage, UsesTheDetectedLanguageElseTheScript)
{
    EXPECT_EQ(SpeechLanguage::resolve(u"zh-Hant-TW"_qs, u"x"_qs), u"zh-Hant"_qs);
    EXPECT_EQ(SpeechLanguage::resolve(u"en-US"_qs, u"\u4E2D"_qs), u"en"_qs);
    EXPECT_EQ(SpeechLanguage::resolve(QString(), u"\u041C\u0438\u0440"_qs), u"ru"_qs);
    EXPECT_EQ(SpeechLanguage::resolve(std::nullopt, u"123"_qs), u"en"_qs);
    EXPECT_EQ(SpeechLanguage::resolve(std::nullopt, u"\u3053\u3068\u3070"_qs), u"ja"_qs);
}

} // namespace tulvo
