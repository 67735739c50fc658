#pragma once

// What saving a clip to a file writes: its files (for a file clip), or bytes with a suggested file
// name: an image in its own format, else rich text (RTF or HTML), else the plain text as UTF-8.
// The suggested name comes from the clip's preview with everything that could act as a path or
// control character taken out. Pure functions; any thread.

#include "core/ClipItem.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace tulvo {

struct PreviewDataFileExport {
    QByteArray data;
    QString fileExtension;   // without the dot
    QString defaultFilename; // with the extension

    bool operator==(const PreviewDataFileExport&) const = default;
};

struct PreviewFileExportPayload {
    struct Files {
        std::vector<QString> paths;
        bool operator==(const Files&) const = default;
    };
    std::variant<Files, PreviewDataFileExport> value;

    bool operator==(const PreviewFileExportPayload&) const = default;
};

namespace PreviewFileExport {

// The longest name base made from a preview.
inline constexpr qsizetype kMaxBaseLength = 80;

// None when nothing of the clip can be saved.
std::optional<PreviewFileExportPayload> payload(const ClipItem& clip,
                                                const std::vector<Representation>& representations);
// The preview with "/", ":", "\", line breaks and control characters as spaces, runs of white space
// as one space, at most 80 characters, trimmed; "Tulvo Clip" when nothing is left.
QString safeBaseName(const QString& preview);
// The path of `filename` in `folder` when nothing is there yet; otherwise the first free name made of
// the base, a space and 2, 3, ... followed by the extension: "report.pdf" becomes "report 2.pdf",
// "Makefile" becomes "Makefile 2". A name starting with its only dot (".profile") has no extension.
QString uniqueDestinationPath(const QString& folder, const QString& filename);

} // namespace PreviewFileExport

} // namespace tulvo
