#pragma once

// What a file-path row shows beside the path: the icon of the file's type and a one-line
// description (size or "Folder", type, modification date), with the play time added for video
// files. Gathered away from the GUI thread; nothing here fails: what cannot be read is left out.

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

namespace tulvo {

class Localizer;
class SecurityScopedFileAccess;

struct LoadedFileInfo {
    // Never null: at worst the icon of a plain file.
    QImage icon;
    // None when nothing could be said about the path (nothing exists there).
    std::optional<QString> meta;
};

namespace FileInfoLoading {

// How long a media file plays, in seconds; nothing when unknown.
using DurationReader = std::function<std::optional<double>(const QString& path)>;

// The description with the play time added ("12 MB · MOV · 3/5/24, 4:07 PM · 1:03"), or the play time
// alone without a description; unchanged for a duration that is absent, zero, negative or not finite.
std::optional<QString> withPlayTime(std::optional<QString> meta, std::optional<double> seconds);

// Whether the path names a video file by its extension (in any case).
bool isVideoPath(const QString& path);

// The icon (`iconPixel` square) and the description of `path`, read through `access`; for a video
// file, the play time from `duration` (the container's own by default), read inside a fresh access.
// Touches the file system: never on the GUI thread.
LoadedFileInfo load(const QString& path, const SecurityScopedFileAccess& access, const Localizer& texts,
                    int iconPixel, const DurationReader& duration = {});

} // namespace FileInfoLoading

} // namespace tulvo
