#include "ClipKind.h"

namespace tulvo {

QString rawName(ClipKind kind)
{
    switch (kind) {
    case ClipKind::text: return QStringLiteral("text");
    case ClipKind::richText: return QStringLiteral("richText");
    case ClipKind::html: return QStringLiteral("html");
    case ClipKind::image: return QStringLiteral("image");
    case ClipKind::fileURL: return QStringLiteral("fileURL");
    case ClipKind::color: return QStringLiteral("color");
    case ClipKind::link: return QStringLiteral("link");
    case ClipKind::other: return QStringLiteral("other");
    }
    return QStringLiteral("other");
}

QString rawName(ClipSubkind subkind)
{
    switch (subkind) {
    case ClipSubkind::code: return QStringLiteral("code");
    case ClipSubkind::link: return QStringLiteral("link");
    case ClipSubkind::color: return QStringLiteral("color");
    case ClipSubkind::email: return QStringLiteral("email");
    case ClipSubkind::table: return QStringLiteral("table");
    case ClipSubkind::imageFile: return QStringLiteral("imageFile");
    case ClipSubkind::videoFile: return QStringLiteral("videoFile");
    case ClipSubkind::audioFile: return QStringLiteral("audioFile");
    case ClipSubkind::archiveFile: return QStringLiteral("archiveFile");
    case ClipSubkind::documentFile: return QStringLiteral("documentFile");
    case ClipSubkind::screenshot: return QStringLiteral("screenshot");
    case ClipSubkind::recording: return QStringLiteral("recording");
    case ClipSubkind::none: return QStringLiteral("none");
    }
    return QStringLiteral("none");
}

std::optional<ClipKind> clipKindFromRaw(QStringView raw)
{
    for (ClipKind kind : kAllClipKinds) {
        if (rawName(kind) == raw) return kind;
    }
    return std::nullopt;
}

std::optional<ClipSubkind> clipSubkindFromRaw(QStringView raw)
{
    for (ClipSubkind subkind : kAllClipSubkinds) {
        if (rawName(subkind) == raw) return subkind;
    }
    return std::nullopt;
}

bool isVideoFile(ClipSubkind subkind)
{
    return subkind == ClipSubkind::videoFile || subkind == ClipSubkind::recording;
}

bool isAudioFile(ClipSubkind subkind) { return subkind == ClipSubkind::audioFile; }

}  // namespace tulvo
