#include "core/ClipKind.h"

#include <gtest/gtest.h>

using namespace tulvo;

namespace {

const QString kPlainTextType = u"public.utf8-plain-text"_qs;

} // namespace

TEST(ClipKind, ClassifiesByTypesThenText)
{
    struct Case {
        QStringList utis;
        std::optional<QString> text;
        ClipKind expected;
    };
    const Case cases[] = {
        {{u"public.file-url"_qs, u"public.png"_qs}, std::nullopt, ClipKind::image},
        {{u"public.html"_qs, u"public.camera-raw-image"_qs}, u"x"_qs, ClipKind::image},
        {{u"public.file-url"_qs, kPlainTextType}, u"/tmp/a"_qs, ClipKind::fileURL},
        {{u"NSFilenamesPboardType"_qs}, std::nullopt, ClipKind::fileURL},
        {{u"public.html"_qs, u"public.rtf"_qs}, std::nullopt, ClipKind::richText},
        {{u"public.html"_qs, kPlainTextType}, u"https://example.com"_qs, ClipKind::html},
        {{u"com.apple.cocoa.pasteboard.color"_qs, kPlainTextType}, u"red"_qs, ClipKind::color},
        {{kPlainTextType}, u"#fff"_qs, ClipKind::color},
        {{kPlainTextType}, u"  rgb(nonsense\n"_qs, ClipKind::color},
        {{kPlainTextType}, u"#ffff"_qs, ClipKind::text},
        {{kPlainTextType, u"public.url"_qs}, u"see example.com"_qs, ClipKind::link},
        {{kPlainTextType}, u"https://example.com/a?b=c"_qs, ClipKind::link},
        {{kPlainTextType}, u"mailto:me@example.com"_qs, ClipKind::link},
        {{kPlainTextType}, u"HTTPS://example.com"_qs, ClipKind::text},
        {{kPlainTextType}, u"https://example.com and more"_qs, ClipKind::text},
        {{u"public.url"_qs}, std::nullopt, ClipKind::link},
        {{u"public.text"_qs}, std::nullopt, ClipKind::text},
        {{u"public.utf16-plain-text"_qs}, u"hello"_qs, ClipKind::text},
        {{u"com.adobe.pdf"_qs}, std::nullopt, ClipKind::other},
        {{u"public.heic"_qs}, std::nullopt, ClipKind::other},
        {{}, std::nullopt, ClipKind::other},
        {{}, u"https://example.com"_qs, ClipKind::link},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(classifyClipKind(c.utis, c.text), c.expected)
            << c.utis.join(u',').toStdString() << " / " << c.text.value_or(u"(none)"_qs).toStdString();
    }
}

TEST(ClipSubkind, DetectsRefinementsFromText)
{
    struct Case {
        ClipKind kind;
        std::optional<QString> text;
        ClipSubkind expected;
    };
    const Case cases[] = {
        {ClipKind::color, u"#fff"_qs, ClipSubkind::none},
        {ClipKind::text, std::nullopt, ClipSubkind::none},
        {ClipKind::text, u" \n\t"_qs, ClipSubkind::none},
        {ClipKind::text, u" #A0b1C2 \n"_qs, ClipSubkind::color},
        {ClipKind::html, u"hsl(1, 2%, 3%)"_qs, ClipSubkind::color},
        {ClipKind::text, u"\n https://example.com \n"_qs, ClipSubkind::link},
        {ClipKind::text, u"https://example.com/a b"_qs, ClipSubkind::none},
        {ClipKind::text, u"see\nhttps://example.com"_qs, ClipSubkind::none},
        {ClipKind::text, u"me@example.com"_qs, ClipSubkind::email},
        {ClipKind::text, u"me@example."_qs, ClipSubkind::none},
        {ClipKind::text, u"@example.com"_qs, ClipSubkind::none},
        {ClipKind::text, u"me@example"_qs, ClipSubkind::none},
        {ClipKind::text, u"a@b@c.d"_qs, ClipSubkind::email},
        {ClipKind::text, u"a\tb\nc\td\n"_qs, ClipSubkind::table},
        {ClipKind::text, u"a\tb\tc"_qs, ClipSubkind::none},
        {ClipKind::text, u"a\tb\nc d"_qs, ClipSubkind::none},
        {ClipKind::text, u"a\tb {\nc }"_qs, ClipSubkind::code}, // not a table, then two code markers
        {ClipKind::text, u"let x = 1"_qs, ClipSubkind::none},
        {ClipKind::text, u"if x { y }"_qs, ClipSubkind::code},
        {ClipKind::text, u"import os\ndef main():"_qs, ClipSubkind::code},
        {ClipKind::text, u"letx = 1; constant"_qs, ClipSubkind::none}, // markers need their space
    };
    for (const Case& c : cases) {
        EXPECT_EQ(detectClipSubkind(c.kind, c.text), c.expected)
            << c.text.value_or(u"(none)"_qs).toStdString();
    }
}

TEST(ClipSubkind, LinkURLParsesOnlyWholeAddresses)
{
    EXPECT_EQ(linkURL(u"  https://example.com/path?q=1\n"_qs), QUrl(u"https://example.com/path?q=1"_qs));
    EXPECT_EQ(linkURL(u"mailto:me@example.com"_qs), QUrl(u"mailto:me@example.com"_qs));
    EXPECT_EQ(linkURL(std::nullopt), std::nullopt);
    EXPECT_EQ(linkURL(u"example.com"_qs), std::nullopt);
    EXPECT_EQ(linkURL(u"https://exa mple.com"_qs), std::nullopt);
    EXPECT_EQ(linkURL(u"http://[::1"_qs), std::nullopt); // passes the address test but does not parse
}

TEST(ClipSubkind, FileMediaFlags)
{
    EXPECT_TRUE(isVideoFile(ClipSubkind::recording));
    EXPECT_TRUE(isVideoFile(ClipSubkind::videoFile));
    EXPECT_FALSE(isVideoFile(ClipSubkind::audioFile));
    EXPECT_TRUE(isAudioFile(ClipSubkind::audioFile));
    EXPECT_FALSE(isAudioFile(ClipSubkind::recording));
}
