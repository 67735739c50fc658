#include "core/ContentHash.h"

#include <QCryptographicHash>
#include <QSet>

#include <gtest/gtest.h>

using namespace tulvo;

namespace {

// Independent framing: SHA-256 of the domain word, a line feed and the bytes.
QString expectedDigest(const QByteArray& domain, const QByteArray& bytes)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(domain + '\n' + bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace

TEST(ContentHash, TextOfAbcMatchesTheKnownDigest)
{
    EXPECT_EQ(ContentHash::text(u"abc"), u"ef4618f06886dccb6a5beddeafa9756d3728065cbd153165441298b539d0a9e7");
    EXPECT_EQ(ContentHash::image("abc"), expectedDigest("image", "abc"));
}

TEST(ContentHash, NormalizerUnifiesLineEndingsOuterSpaceAndComposition)
{
    EXPECT_EQ(TextNormalizer::normalize(u" \t\r\n a\r\nb\rc\n\n\td  \u2028"), u"a\nb\nc\n\n\td");
    EXPECT_EQ(TextNormalizer::normalize(u"e\u0301"), u"\u00e9");
    EXPECT_EQ(TextNormalizer::normalize(u"\r\r\n"), u"");
}

TEST(ContentHash, EquivalentTextsShareAHash)
{
    const QString base = ContentHash::text(u"caf\u00e9\nline two");
    for (const char16_t* variant : {u"caf\u00e9\r\nline two", u"caf\u00e9\rline two",
                                    u"  cafe\u0301\nline two\n\n", u"\ncaf\u00e9\nline two\t"}) {
        EXPECT_EQ(ContentHash::text(variant), base) << QString::fromUtf16(variant).toStdString();
    }
    EXPECT_NE(ContentHash::text(u"caf\u00e9\n\nline two"), base); // inner blank lines count
    EXPECT_EQ(ContentHash::text(u""), ContentHash::text(u"  \n \r\n "));
}

TEST(ContentHash, TextDataDecodesUpToTheLimitAndHashesRawBytesBeyond)
{
    const QByteArray atLimit(ContentHash::textDataDecodeLimit, 'x');
    EXPECT_EQ(ContentHash::textData(atLimit), ContentHash::text(QString::fromLatin1(atLimit)));
    EXPECT_EQ(ContentHash::textData(atLimit.chopped(1) + '\n'),
              ContentHash::text(QString::fromLatin1(atLimit.chopped(1))));

    const QByteArray beyond(ContentHash::textDataDecodeLimit + 1, 'x');
    EXPECT_EQ(ContentHash::textData(beyond), expectedDigest("text", beyond));
    EXPECT_NE(ContentHash::textData(beyond + '\n'), ContentHash::textData(beyond));

    const QByteArray invalid("a\xff"
                             "b");
    EXPECT_EQ(ContentHash::textData(invalid), expectedDigest("text", invalid));
    EXPECT_EQ(ContentHash::textData("  cafe\xcc\x81\r\n"), ContentHash::text(u"caf\u00e9"));
}

TEST(ContentHash, DomainsKeepEqualBytesApart)
{
    const QByteArray bytes("/tmp/a");
    const QSet<QString> hashes{ContentHash::image(bytes), ContentHash::textData(bytes),
                               ContentHash::fileURLs({QString::fromLatin1(bytes)}),
                               ContentHash::representations({})};
    EXPECT_EQ(hashes.size(), 4);
}

TEST(ContentHash, FileURLsIgnoreArrivalOrderAndSortByScalarValue)
{
    EXPECT_EQ(ContentHash::fileURLs({u"/b"_qs, u"/a"_qs}), expectedDigest("file", "/a\n/b"));
    EXPECT_EQ(ContentHash::fileURLs({u"/a"_qs, u"/b"_qs}), expectedDigest("file", "/a\n/b"));
    EXPECT_EQ(ContentHash::fileURLs({}), expectedDigest("file", ""));
    // U+E000 sorts before U+1F600 by scalar value although its UTF-16 unit is larger than a surrogate.
    const QString privateUse = u"/\uE000"_qs;
    const QString emoji = u"/\U0001F600"_qs;
    EXPECT_EQ(ContentHash::fileURLs({emoji, privateUse}),
              expectedDigest("file", privateUse.toUtf8() + '\n' + emoji.toUtf8()));
    // Composed and decomposed spellings name two different files here; their order of arrival
    // must not change the identity either.
    const QString composed = u"/caf\u00e9"_qs;
    const QString decomposed = u"/cafe\u0301"_qs;
    EXPECT_EQ(ContentHash::fileURLs({composed, decomposed}), ContentHash::fileURLs({decomposed, composed}));
    EXPECT_EQ(ContentHash::fileURLs({composed, u"/a"_qs, decomposed}),
              ContentHash::fileURLs({decomposed, composed, u"/a"_qs}));
}

TEST(ContentHash, RepresentationsSortByTypeKeepingOrderWithinAType)
{
    const Representation png{u"public.png"_qs, "P"};
    const Representation text{u"public.utf8-plain-text"_qs, "T"};
    const Representation html1{u"public.html"_qs, "1"};
    const Representation html2{u"public.html"_qs, "2"};
    const QString hash = ContentHash::representations({text, html1, png, html2});
    EXPECT_EQ(hash, expectedDigest("reps", "public.html\n1\npublic.html\n2\npublic.png\nP\n"
                                           "public.utf8-plain-text\nT\n"));
    EXPECT_EQ(ContentHash::representations({png, html1, html2, text}), hash);
    EXPECT_NE(ContentHash::representations({png, html2, html1, text}), hash);
    EXPECT_EQ(ContentHash::representations({}), expectedDigest("reps", ""));
}
