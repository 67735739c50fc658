#include "panelview/ClipTileRules.h"

#include "core/ClipColor.h"

#include <algorithm>

namespace tulvo::cliptile {

bool showsImageThumbnail(const ClipItem& clip, const ImageFacts& facts)
{
    if (clip.kind == ClipKind::image) return true;
    if (clip.kind != ClipKind::fileURL) return false;
    if (facts.singleImageFile == true) return true;
    return isVideoFile(clip.subkind) && facts.hasImage;
}

QString subkindSymbol(ClipSubkind subkind)
{
    switch (subkind) {
    case ClipSubkind::code: return QStringLiteral("chevron.left.forwardslash.chevron.right");
    case ClipSubkind::link: return QStringLiteral("link");
    case ClipSubkind::color: return QStringLiteral("eyedropper");
    case ClipSubkind::email: return QStringLiteral("envelope");
    case ClipSubkind::table: return QStringLiteral("tablecells");
    case ClipSubkind::imageFile: return QStringLiteral("photo");
    case ClipSubkind::videoFile: return QStringLiteral("video");
    case ClipSubkind::audioFile: return QStringLiteral("waveform");
    case ClipSubkind::archiveFile: return QStringLiteral("archivebox");
    case ClipSubkind::documentFile: return QStringLiteral("doc.text");
    case ClipSubkind::screenshot: return QStringLiteral("camera.viewfinder");
    case ClipSubkind::recording: return QStringLiteral("record.circle");
    case ClipSubkind::none: return QStringLiteral("circle");
    }
    return QStringLiteral("circle");
}

QString kindSymbol(ClipKind kind)
{
    switch (kind) {
    case ClipKind::text: return QStringLiteral("text.alignleft");
    case ClipKind::image: return QStringLiteral("photo");
    case ClipKind::fileURL: return QStringLiteral("folder");
    case ClipKind::color: return QStringLiteral("paintpalette");
    case ClipKind::link: return QStringLiteral("link");
    case ClipKind::other: return QStringLiteral("questionmark.square");
    case ClipKind::richText:
    case ClipKind::html: return QStringLiteral("doc.richtext");
    }
    return QStringLiteral("questionmark.square");
}

Decision decide(const ClipItem& clip, const ImageFacts& facts)
{
    Decision decision;
    const bool thumbnail = showsImageThumbnail(clip, facts);
    const bool hasSource = clip.source.has_value();
    const Badge subkindBadge =
        clip.subkind == ClipSubkind::none ? Badge{} : Badge{BadgeKind::subkind, subkindSymbol(clip.subkind)};
    if (thumbnail && facts.hasImage) {
        decision.content = Content::image;
    } else if (clip.showsColorTile() && clip.parsedColor()) {
        decision.content = Content::colorSwatch;
    } else if (thumbnail || !hasSource || !facts.hasAppIcon) {
        decision.content = Content::kindSymbol;
        decision.kindSymbol = thumbnail ? QStringLiteral("photo") : kindSymbol(clip.kind);
        decision.gradientKind = thumbnail ? ClipKind::image : clip.kind;
    } else {
        decision.content = Content::sourceApp;
    }
    const bool showsContent = decision.content == Content::image || decision.content == Content::colorSwatch;
    // A thumbnail still on its way keeps the application's badge, so the badge does not flicker in
    // when the image arrives.
    if (showsContent || thumbnail)
        decision.badge = hasSource ? Badge{BadgeKind::sourceApp, {}} : subkindBadge;
    else
        decision.badge = decision.content == Content::sourceApp ? Badge{} : subkindBadge;
    decision.playMark = clip.kind == ClipKind::fileURL && isVideoFile(clip.subkind) && facts.hasImage;
    return decision;
}

QString appInitial(const std::optional<QString>& name)
{
    if (!name) return QStringLiteral("?");
    const QString trimmed = name->trimmed();
    if (trimmed.isEmpty()) return {};
    // One user-perceived character may be a surrogate pair.
    const qsizetype length = trimmed.at(0).isHighSurrogate() && trimmed.size() > 1 ? 2 : 1;
    return trimmed.left(length).toUpper();
}

double subkindBadgeSymbolSize(double tileSize)
{
    return std::max(kSubkindSymbolSize * tileSize, kMinSubkindSymbolPoints);
}

} // namespace tulvo::cliptile
