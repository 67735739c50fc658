#include "linkpreview/LinkPageScan.h"
#include "linkpreview/BoundedHttpGet.h"

#include <gtest/gtest.h>

namespace tulvo {
namespace link_page_scan_test {

using namespace LinkPageScan;

TEST(LinkPageScan, AttributeFindsQuotedValuesInAnyCaseOnly)
{
    struct Case {
        const char* name;
        const char* tag;
        std::optional<QString> value;
    };
    for (const Case& c : {
             Case{"rel", R"(<link rel="icon" href="/a.png">)", QStringLiteral("icon")},
             Case{"rel", R"(<LINK REL='ICON'>)", QStringLiteral("ICON")},
             Case{"href", R"(<link href = "/a b.png" >)", QStringLiteral("/a b.png")},
             Case{"rel", R"(<link rel=icon>)", std::nullopt},
             Case{"sizes", R"(<link rel="icon">)", std::nullopt},
             // No word boundary: the first match may end a longer name.
             Case{"rel", R"(<link data-rel="x" rel="icon">)", QStringLiteral("x")},
             Case{"href", R"(<link href="">)", QString()},
         }) {
        EXPECT_EQ(attribute(QString::fromLatin1(c.name), QString::fromLatin1(c.tag)), c.value) << c.tag;
    }
}

TEST(LinkPageScan, IconScoreCountsAppleTouchAndTheFirstDeclaredSize)
{
    struct Case {
        const char* rel;
        std::optional<QString> sizes;
        int score;
    };
    for (const Case& c : {
             Case{"apple-touch-icon", QStringLiteral("180x180"), 280},
             Case{"icon", QStringLiteral("32x32"), 32},
             Case{"icon", QStringLiteral("any"), 0},
             Case{"icon", std::nullopt, 0},
             Case{"icon", QStringLiteral("1024x1024"), 512},
             Case{"icon", QStringLiteral("16x16 32x32"), 16},
             Case{"Apple-Touch-Icon-Precomposed", QStringLiteral("57X57"), 157},
             Case{"icon", QStringLiteral("x"), 0},
         }) {
        EXPECT_EQ(iconScore(QString::fromLatin1(c.rel), c.sizes), c.score) << c.rel;
    }
}

TEST(LinkPageScan, IconLinksComeBestFirstInDocumentOrderAndResolveAgainstTheBase)
{
    const QUrl base(QStringLiteral("https://example.com/"));
    const QByteArray html = R"(<html><head>
        <link rel="icon" sizes="16x16" href="/small.png">
        <link rel=icon href="/unquoted.png">
        <link rel="stylesheet" href="/style.css">
        <LINK REL="SHORTCUT ICON" HREF="favicon.png">
        <link rel="apple-touch-icon" href="//cdn.example.net/touch.png">
        <link rel="icon" href="">
        <link rel="icon" href="http://other.example.org/absolute.ico">
        <link rel="icon" sizes="16x16" href="/second-small.png?a=1&amp;b=2">
        </head></html>)";
    EXPECT_EQ(iconLinks(html, base), (QStringList{
                                         QStringLiteral("https://cdn.example.net/touch.png"),
                                         QStringLiteral("https://example.com/small.png"),
                                         QStringLiteral("https://example.com/second-small.png?a=1&b=2"),
                                         QStringLiteral("https://example.com/favicon.png"),
                                         QStringLiteral("http://other.example.org/absolute.ico"),
                                     }));
}

TEST(LinkPageScan, IconLinksDropACharacterCutAtTheEndButRefuseInvalidText)
{
    const QUrl base(QStringLiteral("https://example.com/"));
    const QByteArray tag = R"(<link rel="icon" href="/a.png">)";
    const QByteArray euro = "\xE2\x82\xAC";
    EXPECT_EQ(iconLinks(tag + euro + euro.left(2), base).size(), 1);
    EXPECT_EQ(iconLinks(tag + euro.left(1), base).size(), 1);
    EXPECT_TRUE(iconLinks(tag + "\xFF" + euro, base).isEmpty());
    EXPECT_TRUE(iconLinks(tag + euro.left(2) + "x", base).isEmpty());
}

TEST(LinkPageScan, PageTitleReadsOpenGraphThenTheTitleElement)
{
    struct Case {
        QByteArray body;
        QByteArray contentType;
        std::optional<QString> title;
    };
    const QString eacute = QString::fromUtf8("\xC3\xA9");
    for (const Case& c : {
             Case{"<html><head><TITLE lang=en>\n  Hello &amp; <b>welcome</b>\n</TITLE></head>", "text/html",
                  QStringLiteral("Hello & <b>welcome</b>")},
             Case{R"(<title>Plain</title><meta property="og:title" content="Rich &#8212; title">)", "",
                  QStringLiteral("Rich \u2014 title")},
             Case{"<title></title>", "text/html", QString()},
             Case{"<html><body>no title</body></html>", "text/html", std::nullopt},
             Case{"<title>Data</title>", "application/json", std::nullopt},
             Case{"<title>Caf\xE9</title>", "text/html; charset=ISO-8859-1", QStringLiteral("Caf") + eacute},
             Case{"<meta charset=\"iso-8859-1\"><title>Caf\xE9</title>", "text/html",
                  QStringLiteral("Caf") + eacute},
             Case{"<title>Caf\xC3\xA9 &#x263A; &bogus;</title>", "text/html",
                  QStringLiteral("Caf") + eacute + QStringLiteral(" \u263A &bogus;")},
         }) {
        EXPECT_EQ(pageTitle(c.body, c.contentType), c.title) << c.body.constData();
    }
}

TEST(LinkPageScan, IconFileNamesHoldNoPathSeparatorsOrControlCharacters)
{
    struct Case {
        QString key;
        QString name;
    };
    for (const Case& c : {
             Case{QStringLiteral("example.com"), QStringLiteral("example.com.png")},
             Case{QStringLiteral("my_site-1.example"), QStringLiteral("my_site-1.example.png")},
             Case{QStringLiteral("../../etc/passwd"), QStringLiteral(".._.._etc_passwd.png")},
             Case{QStringLiteral("a\\b\nc\x01"), QStringLiteral("a_b_c_.png")},
             Case{QStringLiteral("b\u00FCcher.de"), QStringLiteral("b_cher.de.png")},
         }) {
        EXPECT_EQ(iconFileName(c.key), c.name);
        EXPECT_FALSE(iconFileName(c.key).contains(u'/'));
    }
    EXPECT_EQ(hostKey(QStringLiteral("WWW.Example.COM")), QStringLiteral("www.example.com"));
}

TEST(LinkPageScan, IconSizesAreAcceptedFromEightAndReducedToThreeHundredTwenty)
{
    struct Case {
        QSize size;
        bool accepted;
        QSize kept;
    };
    for (const Case& c : {
             Case{{7, 8}, false, {7, 8}},
             Case{{8, 7}, false, {8, 7}},
             Case{{8, 8}, true, {8, 8}},
             Case{{320, 200}, true, {320, 200}},
             Case{{640, 400}, true, {320, 200}},
             Case{{400, 640}, true, {200, 320}},
             Case{{1000, 333}, true, {320, 107}},
             Case{{2000, 25}, true, {320, 4}},
         }) {
        EXPECT_EQ(isAcceptedIconSize(c.size), c.accepted) << c.size.width() << "x" << c.size.height();
        EXPECT_EQ(downsizedSize(c.size, kMaximumIconSide), c.kept)
            << c.size.width() << "x" << c.size.height();
    }
    QImage big(640, 400, QImage::Format_ARGB32);
    big.fill(Qt::blue);
    EXPECT_EQ(downsized(big, 320).size(), QSize(320, 200));
}

TEST(LinkFetchRules, LocalAddressesAreTheOnesARedirectMustNotReach)
{
    struct Case {
        const char* address;
        bool local;
    };
    for (const Case& c : {
             Case{"127.0.0.1", true},
             Case{"127.9.9.9", true},
             Case{"10.1.2.3", true},
             Case{"172.16.0.1", true},
             Case{"172.31.255.255", true},
             Case{"172.32.0.1", false},
             Case{"192.168.1.1", true},
             Case{"169.254.169.254", true},
             Case{"100.64.0.1", true},
             Case{"0.0.0.0", true},
             Case{"224.0.0.1", true},
             Case{"255.255.255.255", true},
             Case{"8.8.8.8", false},
             Case{"93.184.216.34", false},
             Case{"::1", true},
             Case{"::", true},
             Case{"fe80::1", true},
             Case{"fc00::1", true},
             Case{"fd12:3456::1", true},
             Case{"ff02::1", true},
             Case{"::ffff:127.0.0.1", true},
             Case{"::ffff:10.0.0.1", true},
             Case{"::ffff:8.8.8.8", false},
             Case{"2001:4860:4860::8888", false},
         }) {
        EXPECT_EQ(isLocalAddress(QHostAddress(QString::fromLatin1(c.address))), c.local) << c.address;
    }
}

TEST(LinkFetchRules, OnlyHttpAndHttpsAreWebAddresses)
{
    for (const char* url : {"http://example.com/", "https://example.com/a?b"})
        EXPECT_TRUE(isWebURL(QUrl(QString::fromLatin1(url)))) << url;
    for (const char* url : {"file:///etc/passwd", "ftp://example.com/", "data:text/html,<title>x</title>",
                            "javascript:alert(1)", "HTTP-evil://example.com", "example.com"})
        EXPECT_FALSE(isWebURL(QUrl(QString::fromLatin1(url)))) << url;
}

} // namespace link_page_scan_test
} // namespace tulvo
