#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrl>

#include <optional>

namespace tulvo {

// What a clip's content is. Stored by raw name in clip_item.kind.
enum class ClipKind { text, richText, html, image, fileURL, color, link, other };

// A refinement of the kind. Stored by raw name in clip_item.subkind.
enum class ClipSubkind {
    code,
    link,
    color,
    email,
    table,
    imageFile,
    videoFile,
    audioFile,
    archiveFile,
    documentFile,
    screenshot,
    recording,
    none
};

inline constexpr ClipKind kAllClipKinds[] = {ClipKind::text,  ClipKind::richText, ClipKind::html,
                                             ClipKind::image, ClipKind::fileURL,  ClipKind::color,
                                             ClipKind::link,  ClipKind::other};

inline constexpr ClipSubkind kAllClipSubkinds[] = {
    ClipSubkind::code,        ClipSubkind::link,         ClipSubkind::color,      ClipSubkind::email,
    ClipSubkind::table,       ClipSubkind::imageFile,    ClipSubkind::videoFile,  ClipSubkind::audioFile,
    ClipSubkind::archiveFile, ClipSubkind::documentFile, ClipSubkind::screenshot, ClipSubkind::recording,
    ClipSubkind::none};

QString rawName(ClipKind kind);
QString rawName(ClipSubkind subkind);
std::optional<ClipKind> clipKindFromRaw(QStringView raw);
std::optional<ClipSubkind> clipSubkindFromRaw(QStringView raw);

// Decides the kind of a new copy from its pasteboard types (in pasteboard order) and its text.
ClipKind classifyClipKind(const QStringList& utis, const std::optional<QString>& plainText);

// Refines an already decided kind from the copy's text.
ClipSubkind detectClipSubkind(ClipKind kind, const std::optional<QString>& plainText);

// The web or mail address a text stands for, when the whole (trimmed) text is one.
std::optional<QUrl> linkURL(const std::optional<QString>& text);

bool isVideoFile(ClipSubkind subkind);
bool isAudioFile(ClipSubkind subkind);

} // namespace tulvo
