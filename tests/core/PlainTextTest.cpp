#include "core/PlainText.h"

#include <gtest/gtest.h>

using namespace tulvo;

namespace {

const QString kUTF8 = u"public.utf8-plain-text"_qs;
const QString kText = u"public.text"_qs;
const QString kUTF16 = u"public.utf16-plain-text"_qs;

QByteArray bytes(std::initializer_list<unsigned char> list)
{
    QByteArray out;
    for (unsigned char b : list)
        out.append(static_cast<char>(b));
    return out;
}

} // namespace

TEST(PlainTextDecoding, DecodesUTF16WithByteOrderMarks)
{
    struct Case {
        QByteArray data;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {bytes({0xFF, 0xFE, 0x61, 0x00}), u"a"_qs},
        {bytes({0xFE, 0xFF, 0x00, 0x61}), u"a"_qs},
        {bytes({0x61, 0x00, 0x62}), u"a"_qs}, // odd last byte dropped
        {bytes({0x3D, 0xD8, 0x00, 0xDE}), u"\U0001F600"_qs},
        {bytes({0xFE, 0xFF, 0xD8, 0x3D, 0xDE, 0x00}), u"\U0001F600"_qs},
        {bytes({}), u""_qs},
        {bytes({0x61}), u""_qs},
        {bytes({0x3D, 0xD8, 0x61, 0x00}), std::nullopt}, // high surrogate without its pair
        {bytes({0x00, 0xDE}), std::nullopt},             // lone low surrogate
        {bytes({0x61, 0x00, 0x3D, 0xD8}), std::nullopt}, // pair cut at the end
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlainTextDecoding::decodeUTF16(c.data), c.expected) << c.data.toHex().toStdString();
        EXPECT_EQ(PlainTextDecoding::decode(c.data, kUTF16), c.expected);
    }
}

TEST(PlainTextDecoding, DecodesStrictUTF8ForEveryOtherType)
{
    EXPECT_EQ(PlainTextDecoding::decode("caf\xc3\xa9", kText), u"caf\u00e9");
    EXPECT_EQ(PlainTextDecoding::decode("\xf0\x9f\x98\x80", u"public.anything"), u"\U0001F600");
    EXPECT_EQ(PlainTextDecoding::decode("", kUTF8), u"");
    // Every byte is accounted for: a byte-order mark stays in the text.
    EXPECT_EQ(PlainTextDecoding::decode("\xef\xbb\xbf"
                                        "a",
                                        kUTF8),
              u"\uFEFFa");
    EXPECT_EQ(PlainTextDecoding::decodePrefix("\xef\xbb\xbf"
                                              "\xef\xbb\xbf"
                                              "a\xc3",
                                              kUTF8),
              u"\uFEFF\uFEFFa");
    for (const QByteArray& invalid : {bytes({0xC0, 0x80}),             // overlong
                                      bytes({0xED, 0xA0, 0x80}),       // encoded surrogate
                                      bytes({0xF4, 0x90, 0x80, 0x80}), // beyond U+10FFFF
                                      bytes({0x61, 0xC3}),             // cut character
                                      bytes({0x80}), bytes({0xFF})}) {
        EXPECT_EQ(PlainTextDecoding::decode(invalid, kUTF8), std::nullopt) << invalid.toHex().toStdString();
    }
}

TEST(PlainTextDecoding, DecodesPrefixesCutInsideACharacter)
{
    const QByteArray emoji("a\xf0\x9f\x98\x80");
    EXPECT_EQ(PlainTextDecoding::decodePrefix(QByteArray("a\xc3"), kUTF8), u"a");
    EXPECT_EQ(PlainTextDecoding::decodePrefix(emoji.first(4), kUTF8), u"a");
    EXPECT_EQ(PlainTextDecoding::decodePrefix(emoji, kUTF8), u"a\U0001F600");
    // Invalid bytes further than three from the end are not a cut character.
    EXPECT_EQ(PlainTextDecoding::decodePrefix(bytes({0x61, 0xFF, 0x62, 0x63, 0x64}), kUTF8), std::nullopt);
    EXPECT_EQ(PlainTextDecoding::decodePrefix(bytes({0x61, 0xFF, 0x62, 0x63}), kUTF8), u"a");
    EXPECT_EQ(PlainTextDecoding::decodePrefix(bytes({0xC3}), kUTF8), std::nullopt); // nothing left
    EXPECT_EQ(PlainTextDecoding::decodePrefix(bytes({0x61, 0x80, 0x80, 0x80, 0x80}), kUTF8), std::nullopt);
    EXPECT_EQ(PlainTextDecoding::decodePrefix(bytes({0xFF, 0xFE, 0x61, 0x00, 0x62}), kUTF16), u"a");
}

TEST(PlainTextDecoding, PicksTheFirstNonEmptyTextByPreference)
{
    const Representation emptyUTF8{kUTF8, ""};
    const Representation utf16{kUTF16, bytes({0x68, 0x00, 0x69, 0x00})};
    const Representation invalidUTF8{kUTF8, bytes({0xFF})};
    const Representation generic{kText, "generic"};
    const Representation png{u"public.png"_qs, "\x89PNG"};

    EXPECT_EQ(PlainTextDecoding::text({emptyUTF8, utf16}), u"hi");
    EXPECT_EQ(PlainTextDecoding::text({utf16, generic, invalidUTF8}), u"generic");
    EXPECT_EQ(PlainTextDecoding::text({Representation{kUTF8, "first"}, Representation{kUTF8, "second"}}),
              u"first");
    EXPECT_EQ(PlainTextDecoding::text({png}), std::nullopt);
    EXPECT_EQ(PlainTextDecoding::text({emptyUTF8}), std::nullopt);

    EXPECT_EQ(PlainTextDecoding::utf8Data({emptyUTF8, utf16}), QByteArray());
    EXPECT_EQ(PlainTextDecoding::utf8Data({invalidUTF8}), bytes({0xFF})); // handed on unvalidated
    EXPECT_EQ(PlainTextDecoding::utf8Data({png, utf16}), QByteArray("hi"));
    EXPECT_EQ(PlainTextDecoding::utf8Data({Representation{kUTF16, bytes({0x00, 0xDC})}}), std::nullopt);
    EXPECT_EQ(PlainTextDecoding::utf8Data({png}), std::nullopt);
}

TEST(StoragePolicy, TruncatesOnCharacterBoundaries)
{
    EXPECT_EQ(StoragePolicy::truncateToByteLimit(u"abc"_qs, 3), u"abc");
    EXPECT_EQ(StoragePolicy::truncateToByteLimit(u"abcd"_qs, 3), u"abc");
    EXPECT_EQ(StoragePolicy::truncateToByteLimit(u"\U0001F600"_qs, 3), u"");
    EXPECT_EQ(StoragePolicy::truncateToByteLimit(u"\U0001F600"_qs, 4), u"\U0001F600");
    // e + combining acute is 3 bytes and one character: it stays or goes whole.
    EXPECT_EQ(StoragePolicy::truncateToByteLimit(u"ae\u0301"_qs, 3), u"a");
    EXPECT_EQ(StoragePolicy::truncateToByteLimit(u"ae\u0301b"_qs, 4), u"ae\u0301");
    EXPECT_EQ(StoragePolicy::truncateToByteLimit(u"\u00e9\u00e9"_qs, 3), u"\u00e9");
    EXPECT_EQ(StoragePolicy::truncateToByteLimit(u"abc"_qs, 0), u"");
}

TEST(PlainTextPreview, MarksPrefixesAndCutTextsAsTruncated)
{
    const QString hundred(100, u'x');
    EXPECT_EQ(PlainTextPreview::make(hundred, 100, 8192), (PlainTextPreview{hundred, false, 100}));
    EXPECT_EQ(PlainTextPreview::make(hundred, 500, 8192), (PlainTextPreview{hundred, true, 500}));
    EXPECT_EQ(PlainTextPreview::make(hundred, 100, 10), (PlainTextPreview{QString(10, u'x'), true, 100}));
    // The character count wins when a caller passes a smaller size than the text holds.
    EXPECT_EQ(PlainTextPreview::make(hundred, 0, 8192).totalCharacterCount, 100);
    EXPECT_EQ(PlainTextPreview::make(u"\u00e9\u00e9"_qs, 4, 3), (PlainTextPreview{u"\u00e9"_qs, true, 4}));
}
