#include "panelview/ClipTileRules.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace tulvo::cliptile {
namespace {

ClipItem tileClip(ClipKind kind, ClipSubkind subkind, bool withSource,
                  const QString& preview = QStringLiteral("x"))
{
    ClipItem clip;
    clip.id = 1;
    clip.kind = kind;
    clip.subkind = subkind;
    clip.preview = preview;
    if (withSource) clip.source = SourceApp{QStringLiteral("org.example.Editor"), QStringLiteral("Editor")};
    return clip;
}

TEST(ClipTile, ContentAndBadgeDecisions)
{
    const Badge app{BadgeKind::sourceApp, {}};
    const Badge none{};
    const Badge code{BadgeKind::subkind, QStringLiteral("chevron.left.forwardslash.chevron.right")};
    const Badge video{BadgeKind::subkind, QStringLiteral("video")};
    struct Case {
        const char* name;
        ClipItem clip;
        ImageFacts facts;
        Content content;
        Badge badge;
        QString symbol;
        bool playMark;
    };
    const std::vector<Case> table{
        {"image from a known app: thumbnail with the app badge",
         tileClip(ClipKind::image, ClipSubkind::none, true),
         {std::nullopt, true},
         Content::image,
         app,
         {},
         false},
        {"image still loading: photo on the image gradient, app badge",
         tileClip(ClipKind::image, ClipSubkind::none, true),
         {std::nullopt, false},
         Content::kindSymbol,
         app,
         QStringLiteral("photo"),
         false},
        {"text from an app with an icon: the app, no badge",
         tileClip(ClipKind::text, ClipSubkind::code, true),
         {std::nullopt, false, true},
         Content::sourceApp,
         none,
         {},
         false},
        // An application without an icon (no desktop entry, or its icon not drawn yet) never hides
        // the kind behind a grey square.
        {"code from an app without an icon: kind symbol with the code badge",
         tileClip(ClipKind::text, ClipSubkind::code, true),
         {std::nullopt, false, false},
         Content::kindSymbol,
         code,
         QStringLiteral("text.alignleft"),
         false},
        {"link from an app without an icon: kind symbol with the link badge",
         tileClip(ClipKind::link, ClipSubkind::link, true),
         {},
         Content::kindSymbol,
         Badge{BadgeKind::subkind, QStringLiteral("link")},
         QStringLiteral("link"),
         false},
        {"image from an app without an icon: thumbnail, the app badge still names the app",
         tileClip(ClipKind::image, ClipSubkind::none, true),
         {std::nullopt, true, false},
         Content::image,
         app,
         {},
         false},
        {"code without a source: kind symbol with the code badge",
         tileClip(ClipKind::text, ClipSubkind::code, false),
         {},
         Content::kindSymbol,
         code,
         QStringLiteral("text.alignleft"),
         false},
        {"plain text without a source: no badge",
         tileClip(ClipKind::text, ClipSubkind::none, false),
         {},
         Content::kindSymbol,
         none,
         QStringLiteral("text.alignleft"),
         false},
        {"video file with a frame: thumbnail and play mark",
         tileClip(ClipKind::fileURL, ClipSubkind::videoFile, false),
         {false, true},
         Content::image,
         video,
         {},
         true},
        {"video file without a frame: no play mark",
         tileClip(ClipKind::fileURL, ClipSubkind::videoFile, false),
         {false, false},
         Content::kindSymbol,
         video,
         QStringLiteral("folder"),
         false},
        {"single image file not loaded yet: photo",
         tileClip(ClipKind::fileURL, ClipSubkind::imageFile, false),
         {true, false},
         Content::kindSymbol,
         Badge{BadgeKind::subkind, QStringLiteral("photo")},
         QStringLiteral("photo"),
         false},
        {"colour clip: swatch with its subkind badge",
         tileClip(ClipKind::color, ClipSubkind::color, false, QStringLiteral("#FF8800")),
         {},
         Content::colorSwatch,
         Badge{BadgeKind::subkind, QStringLiteral("eyedropper")},
         {},
         false},
        {"link without a source",
         tileClip(ClipKind::link, ClipSubkind::link, false),
         {},
         Content::kindSymbol,
         Badge{BadgeKind::subkind, QStringLiteral("link")},
         QStringLiteral("link"),
         false},
        {"rich text",
         tileClip(ClipKind::richText, ClipSubkind::none, false),
         {},
         Content::kindSymbol,
         none,
         QStringLiteral("doc.richtext"),
         false},
    };
    for (const Case& c : table) {
        const Decision decision = decide(c.clip, c.facts);
        EXPECT_EQ(decision.content, c.content) << c.name;
        EXPECT_EQ(decision.badge, c.badge) << c.name;
        if (c.content == Content::kindSymbol) {
            EXPECT_EQ(decision.kindSymbol, c.symbol) << c.name;
        }
        EXPECT_EQ(decision.playMark, c.playMark) << c.name;
    }
}

TEST(ClipTile, ImageLikeClipsLoadingUseTheImageGradient)
{
    const Decision decision =
        decide(tileClip(ClipKind::fileURL, ClipSubkind::imageFile, false), {true, false});
    EXPECT_EQ(decision.gradientKind, ClipKind::image);
    EXPECT_EQ(decide(tileClip(ClipKind::link, ClipSubkind::none, false), {}).gradientKind, ClipKind::link);
}

TEST(ClipTile, ApplicationInitials)
{
    const std::vector<std::tuple<std::optional<QString>, QString>> table{
        {QStringLiteral("  editor"), QStringLiteral("E")},
        {QStringLiteral("Files\n"), QStringLiteral("F")},
        {std::nullopt, QStringLiteral("?")},
        {QStringLiteral("   "), QString()},
        {QStringLiteral("\U0001D49Cpp"), QStringLiteral("\U0001D49C")},
    };
    for (const auto& [name, initial] : table)
        EXPECT_EQ(appInitial(name), initial) << name.value_or(QStringLiteral("<none>")).toStdString();
}

TEST(ClipTile, SubkindSymbolNeverBelowSevenPoints)
{
    EXPECT_DOUBLE_EQ(subkindBadgeSymbolSize(20), 7);
    EXPECT_DOUBLE_EQ(subkindBadgeSymbolSize(30), 9);
}

TEST(ClipTile, EverySubkindHasASymbol)
{
    for (const ClipSubkind subkind : kAllClipSubkinds)
        EXPECT_FALSE(subkindSymbol(subkind).isEmpty());
    EXPECT_EQ(subkindSymbol(ClipSubkind::screenshot), QStringLiteral("camera.viewfinder"));
    EXPECT_EQ(subkindSymbol(ClipSubkind::none), QStringLiteral("circle"));
}

} // namespace
} // namespace tulvo::cliptile
