#include "panelview/ClipCardRules.h"

#include "core/ByteCount.h"
#include "fakes/ShippedLocalization.h"
#include "panelview/ClipListTitle.h"

#include <gtest/gtest.h>

#include <vector>

namespace tulvo::clipcard {
namespace {

ClipItem card(ClipKind kind, ClipSubkind subkind = ClipSubkind::none,
              const QString& preview = QStringLiteral("x"))
{
    ClipItem clip;
    clip.id = 7;
    clip.kind = kind;
    clip.subkind = subkind;
    clip.preview = preview;
    clip.byteSize = 2048;
    return clip;
}

ClipItem titled(ClipItem clip, std::optional<QString> title)
{
    clip.customTitle = std::move(title);
    return clip;
}

TEST(ClipCardRules, CompactBelow220)
{
    EXPECT_TRUE(metrics(219.9).compact);
    EXPECT_EQ(metrics(219.9).cornerRadius, 12);
    EXPECT_EQ(metrics(219.9).headerHeight, 34);
    EXPECT_EQ(metrics(219.9).trailingIconSide, 24);
    EXPECT_EQ(metrics(219.9).chipMaxWidth, 64);
    EXPECT_FALSE(metrics(220).compact);
    EXPECT_EQ(metrics(220).cornerRadius, 18);
    EXPECT_EQ(metrics(220).headerHeight, 56);
    EXPECT_EQ(metrics(220).trailingIconSide, 56);
}

TEST(ClipCardRules, HeaderTitle)
{
    const auto texts = testing::shippedLocalization();
    const std::vector<std::tuple<const char*, ClipItem, QString>> table{
        {"custom title beats a recording", titled(card(ClipKind::fileURL, ClipSubkind::recording), "Demo"),
         QStringLiteral("Demo")},
        {"empty custom title is ignored", titled(card(ClipKind::fileURL, ClipSubkind::recording), QString()),
         QStringLiteral("Recording")},
        {"screenshot", card(ClipKind::image, ClipSubkind::screenshot), QStringLiteral("Screenshot")},
        {"colour tile", card(ClipKind::text, ClipSubkind::color, QStringLiteral("#112233")),
         QStringLiteral("Color")},
        {"kind label", card(ClipKind::link), texts->text(QStringLiteral("kind.link"))},
    };
    for (const auto& [name, clip, expected] : table)
        EXPECT_EQ(headerTitle(clip, *texts), expected) << name;
}

TEST(ClipCardRules, HeaderColourAndSymbolByKind)
{
    struct Case {
        ClipItem clip;
        QColor colour;
        QString symbol;
    };
    const std::vector<Case> table{
        {card(ClipKind::html, ClipSubkind::code), QColor(0x8A, 0x5C, 0xF6),
         "chevron.left.forwardslash.chevron.right"},
        {card(ClipKind::text), QColor(0xF5, 0xA6, 0x23), "text.alignleft"},
        {card(ClipKind::richText), QColor(0xF2, 0x79, 0x3A), "doc.richtext"},
        {card(ClipKind::image), QColor(0xF0, 0x4A, 0x55), "photo"},
        {card(ClipKind::fileURL, ClipSubkind::recording), QColor(0x8F, 0x6B, 0xFF), "video"},
        {card(ClipKind::fileURL, ClipSubkind::screenshot), QColor(0x14, 0xB3, 0x94), "doc"},
        {card(ClipKind::fileURL, ClipSubkind::audioFile), QColor(0x14, 0xB3, 0x94), "waveform"},
        {card(ClipKind::fileURL, ClipSubkind::documentFile), QColor(0x14, 0xB3, 0x94), "doc.text"},
        {card(ClipKind::color, ClipSubkind::none, QStringLiteral("#0A0B0C")), QColor(10, 11, 12),
         "paintpalette"},
        {card(ClipKind::color, ClipSubkind::none, QStringLiteral("not a colour")), QColor(0xFF, 0x7A, 0x45),
         "paintpalette"},
        {card(ClipKind::link), QColor(0x2F, 0x7B, 0xFF), "link"},
        {card(ClipKind::other), QColor(0x8A, 0x8F, 0x9C), "questionmark.square"},
    };
    for (const auto& [clip, colour, symbol] : table) {
        EXPECT_EQ(kindHeaderColor(clip), colour) << symbol.toStdString();
        EXPECT_EQ(kindSymbol(clip), symbol);
    }
}

TEST(ClipCardRules, FooterText)
{
    const auto texts = testing::shippedLocalization();
    const QString bytes = formattedByteCount(2048);
    EXPECT_EQ(footerText(card(ClipKind::text), {.totalCharacterCount = 1500, .imagePixelSize = {}}, *texts),
              QStringLiteral("1500 characters"));
    EXPECT_EQ(footerText(card(ClipKind::html), {}, *texts), bytes);
    EXPECT_EQ(footerText(titled(card(ClipKind::image), "Shot"),
                         {.totalCharacterCount = {}, .imagePixelSize = QSizeF(640.7, 480.2)}, *texts),
              QStringLiteral("Shot · 640 × 480 · ") + bytes);
    EXPECT_EQ(footerText(card(ClipKind::image), {}, *texts), bytes);
    const ClipItem link = card(ClipKind::link, ClipSubkind::none, QStringLiteral("https://example.org"));
    EXPECT_EQ(footerText(link, {}, *texts), ClipListTitle::title(link, *texts));

    // A size below a kilobyte is words of the interface language, in the form its number takes.
    ClipItem small = card(ClipKind::text);
    small.byteSize = 1;
    EXPECT_EQ(footerText(small, {}, *texts), u"1 byte"_qs);
    small.byteSize = 11;
    texts->apply(AppLanguage::de);
    EXPECT_EQ(footerText(small, {}, *texts), u"11 Byte"_qs);
}

TEST(ClipCardRules, BodyChoice)
{
    EXPECT_EQ(body(card(ClipKind::color, ClipSubkind::none, "#FFFFFF"), true), Body::color);
    EXPECT_EQ(body(card(ClipKind::text, ClipSubkind::color, "nope"), false), Body::text);
    EXPECT_EQ(body(card(ClipKind::fileURL, ClipSubkind::imageFile), true), Body::file);
    EXPECT_EQ(body(card(ClipKind::image), true), Body::image);
    EXPECT_EQ(body(card(ClipKind::image), false), Body::placeholder);
    EXPECT_EQ(body(card(ClipKind::link), false), Body::link);
    EXPECT_EQ(body(card(ClipKind::other), false), Body::text);
}

TEST(ClipCardRules, LinkBodyIconOnlyForWebAddresses)
{
    const ClipItem web = card(ClipKind::link, ClipSubkind::none, QStringLiteral("https://example.org/a"));
    EXPECT_TRUE(linkShowsIcon(web));
    EXPECT_EQ(linkHost(web), QStringLiteral("example.org"));
    const ClipItem mail = card(ClipKind::link, ClipSubkind::none, QStringLiteral("mailto:me@example.org"));
    EXPECT_FALSE(linkShowsIcon(mail));
    EXPECT_EQ(linkHost(mail), std::nullopt);
    EXPECT_FALSE(linkShowsIcon(card(ClipKind::link, ClipSubkind::none, QStringLiteral("plain words"))));
}

TEST(ClipCardRules, BodySizes)
{
    EXPECT_EQ(fileIconSide(100), 72);
    EXPECT_EQ(fileIconSide(300), 150);
    EXPECT_EQ(fileIconSide(500), 180);
    EXPECT_NEAR(swatchDiameter(QSizeF(180, 120)), 79.2, 1e-9);
}

TEST(ClipCardRules, LoadKeyAndSnapshot)
{
    ClipItem clip = card(ClipKind::image);
    EXPECT_EQ(loadTaskID(clip), QStringLiteral("7--false"));
    clip.thumbPath = QStringLiteral("/t/a.png");
    clip.isSnippet = true;
    EXPECT_EQ(loadTaskID(clip), QStringLiteral("7-/t/a.png-true"));
    // A path that holds a placeholder is kept as it is.
    clip.thumbPath = QStringLiteral("/t/%3 %1.png");
    EXPECT_EQ(loadTaskID(clip), QStringLiteral("7-/t/%3 %1.png-true"));
    // A region at (12, 10) over a card at the origin sees the card at (-12, -10).
    EXPECT_EQ(snapshotRect(QRectF(0, 0, 240, 300), QRectF(12, 10, 80, 18)), QRectF(-12, -10, 240, 300));
    EXPECT_EQ(snapshotRect(QRectF(), QRectF(12, 10, 80, 18)), QRectF(0, 0, 80, 18));
}

TEST(ClipCardRules, RelativeAgeSpeaksOfThePast)
{
    const QString oneSecond = relativeAge(1, QStringLiteral("en"));
    EXPECT_FALSE(oneSecond.isEmpty());
    EXPECT_TRUE(oneSecond.contains(QLatin1String("ago"))) << oneSecond.toStdString();
    EXPECT_EQ(relativeAge(0.3, QStringLiteral("en")), oneSecond);
    EXPECT_EQ(relativeAge(-50, QStringLiteral("en")), oneSecond);
    EXPECT_TRUE(relativeAge(150, QStringLiteral("en")).contains(QLatin1Char('2')));
    EXPECT_TRUE(relativeAge(150, QStringLiteral("en")).contains(QLatin1String("min")));
    EXPECT_TRUE(relativeAge(3 * 3600, QStringLiteral("en")).contains(QLatin1String("hr")));
    // Another language, and back: the formatter follows the language.
    EXPECT_TRUE(relativeAge(150, QStringLiteral("de")).contains(QLatin1String("vor")));
    EXPECT_NE(relativeAge(150, QStringLiteral("zh-Hant")), relativeAge(150, QStringLiteral("en")));
    EXPECT_TRUE(relativeAge(150, QStringLiteral("en")).contains(QLatin1String("ago")));
}

} // namespace
} // namespace tulvo::clipcard
