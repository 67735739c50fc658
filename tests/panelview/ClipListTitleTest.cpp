#include "panelview/ClipListTitle.h"

#include "core/ByteCount.h"
#include "fakes/ShippedLocalization.h"

#include <gtest/gtest.h>

namespace tulvo {
namespace {

ClipItem clip(ClipKind kind, ClipSubkind subkind, const QString& preview,
              std::optional<QString> customTitle = {}, std::int64_t byteSize = 0)
{
    ClipItem item;
    item.kind = kind;
    item.subkind = subkind;
    item.preview = preview;
    item.customTitle = std::move(customTitle);
    item.byteSize = byteSize;
    return item;
}

TEST(ClipListTitle, Table)
{
    const auto texts = testing::shippedLocalization();
    const QString size = formattedByteCount(48'000);
    const QString arrow = QStringLiteral(" \u21A9\uFE0E ");
    const std::vector<std::tuple<const char*, ClipItem, QString>> table{
        {"plain text", clip(ClipKind::text, ClipSubkind::none, QStringLiteral("  hello \t world ")),
         QStringLiteral("hello world")},
        {"lines joined", clip(ClipKind::text, ClipSubkind::code, QStringLiteral("one\n\n  two\nthree")),
         QStringLiteral("one") + arrow + QStringLiteral("two") + arrow + QStringLiteral("three")},
        {"custom title alone",
         clip(ClipKind::text, ClipSubkind::none, QStringLiteral("body"), QStringLiteral("Mine")),
         QStringLiteral("Mine")},
        {"image gets its size",
         clip(ClipKind::image, ClipSubkind::none, QStringLiteral("Image 640×480"), std::nullopt, 48'000),
         QStringLiteral("Image 640×480 \u00B7 ") + size},
        {"unnamed screenshot: prefix, title, size",
         clip(ClipKind::image, ClipSubkind::screenshot, QStringLiteral("Image"), std::nullopt, 48'000),
         QStringLiteral("Screenshot Image \u00B7 ") + size},
        {"named screenshot: the name alone",
         clip(ClipKind::image, ClipSubkind::screenshot, QStringLiteral("Image"), QStringLiteral("Login page"),
              48'000),
         QStringLiteral("Login page")},
        {"recording", clip(ClipKind::fileURL, ClipSubkind::recording, QStringLiteral("clip.mp4")),
         QStringLiteral("Recording clip.mp4")},
        {"recording by its file's name, not its folders, the word not repeated",
         clip(ClipKind::fileURL, ClipSubkind::recording,
              QStringLiteral("/home/me/Pictures/Tulvo/Tulvo Recording 2025-03-03 at 14.05.09.mp4")),
         QStringLiteral("Tulvo Recording 2025-03-03 at 14.05.09.mp4")},
        {"a word that only holds the prefix is no repeat",
         clip(ClipKind::fileURL, ClipSubkind::recording, QStringLiteral("Recordings.mp4")),
         QStringLiteral("Recording Recordings.mp4")},
        {"a title of spaces stands alone, empty",
         clip(ClipKind::text, ClipSubkind::none, QStringLiteral("body"), QStringLiteral("   ")), QString()},
        {"an empty title is no title",
         clip(ClipKind::text, ClipSubkind::none, QStringLiteral("body"), QString()), QStringLiteral("body")},
    };
    for (const auto& [name, item, expected] : table)
        EXPECT_EQ(ClipListTitle::title(item, *texts), expected) << name;
}

TEST(ClipListTitle, LongMultiLinePreviewIsCut)
{
    const auto texts = testing::shippedLocalization();
    const QString line(150, u'x');
    const QString title =
        ClipListTitle::title(clip(ClipKind::text, ClipSubkind::none, line + u'\n' + line), *texts);
    // 200 characters as people count them: the arrow with its presentation selector is one.
    EXPECT_EQ(title, line + QStringLiteral(" \u21A9\uFE0E ") + QString(47, u'x'));
}

} // namespace
} // namespace tulvo
