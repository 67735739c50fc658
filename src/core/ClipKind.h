#pragma once

#include "core/NameTable.h"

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

inline constexpr auto kClipKindNames = makeNameTable<ClipKind>({
    {ClipKind::text, u"text"},
    {ClipKind::richText, u"richText"},
    {ClipKind::html, u"html"},
    {ClipKind::image, u"image"},
    {ClipKind::fileURL, u"fileURL"},
    {ClipKind::color, u"color"},
    {ClipKind::link, u"link"},
    {ClipKind::other, u"other"},
});
constexpr const auto& nameTable(std::type_identity<ClipKind>)
{
    return kClipKindNames;
}

inline constexpr auto kClipSubkindNames = makeNameTable<ClipSubkind>({
    {ClipSubkind::code, u"code"},
    {ClipSubkind::link, u"link"},
    {ClipSubkind::color, u"color"},
    {ClipSubkind::email, u"email"},
    {ClipSubkind::table, u"table"},
    {ClipSubkind::imageFile, u"imageFile"},
    {ClipSubkind::videoFile, u"videoFile"},
    {ClipSubkind::audioFile, u"audioFile"},
    {ClipSubkind::archiveFile, u"archiveFile"},
    {ClipSubkind::documentFile, u"documentFile"},
    {ClipSubkind::screenshot, u"screenshot"},
    {ClipSubkind::recording, u"recording"},
    {ClipSubkind::none, u"none"},
});
constexpr const auto& nameTable(std::type_identity<ClipSubkind>)
{
    return kClipSubkindNames;
}

inline constexpr auto kAllClipKinds = allCases<ClipKind>();
inline constexpr auto kAllClipSubkinds = allCases<ClipSubkind>();

// Decides the kind of a new copy from its pasteboard types (in pasteboard order) and its text.
ClipKind classifyClipKind(const QStringList& utis, const std::optional<QString>& plainText);

// Refines an already decided kind from the copy's text.
ClipSubkind detectClipSubkind(ClipKind kind, const std::optional<QString>& plainText);

// The web or mail address a text stands for, when the whole (trimmed) text is one.
std::optional<QUrl> linkURL(const std::optional<QString>& text);

bool isVideoFile(ClipSubkind subkind);
bool isAudioFile(ClipSubkind subkind);

} // namespace tulvo
