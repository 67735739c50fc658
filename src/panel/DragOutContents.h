#pragma once

// What a drag of clips out of the panel carries, made as data without any window: each dragged clip
// becomes zero, one or several items (text, RTF, HTML, PNG data, a file), and the items become the
// drag's MIME data. Image clips also go as a PNG file in a private temporary folder
// (DragTempFiles), so applications that only take files get them too.
//
// Everything here may run on any thread; nothing keeps state.

#include "core/ClipItem.h"
#include "core/ClipKind.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QMimeData;

namespace tulvo {

class ClipStore;
class DragTempFiles;

// One dragged clip, made on the main thread before the contents are read.
struct DragItemSpec {
    std::int64_t id = 0;
    ClipKind kind = ClipKind::other;
    QString imageName; // the file name for the clip's PNG file, should it become one

    bool operator==(const DragItemSpec&) const = default;
};

// The content of one item of the drag.
struct DragContent {
    std::optional<QString> plainText;
    std::optional<QByteArray> rtf;
    std::optional<QByteArray> html;
    std::optional<QByteArray> pngData;
    std::optional<QUrl> fileURL;

    bool operator==(const DragContent&) const = default;
    // Whether it carries anything at all; an empty content makes no item.
    bool isEmpty() const { return !plainText && !rtf && !html && !pngData && !fileURL; }
};

// The contents of the dragged clips, and the temporary folders their image files were written to.
struct ResolvedDragContents {
    std::vector<DragContent> contents;
    std::vector<QString> temporaryFolders;
};

namespace DragOutContents {

// Longest stem of a dragged image's file name, in characters.
inline constexpr qsizetype kMaxNameStemLength = 60;
// Largest text read from the store when a clip has no plain-text representation.
inline constexpr std::int64_t kPlainTextLimit = 5'000'000;

// The file name for a dragged clip: its custom title (else "Tulvo") with path separators and control
// characters turned into single spaces and trimmed, at most 60 characters ("Tulvo" when nothing is
// left), then "." and the extension.
QString suggestedName(const ClipItem& clip, const QString& extension);

// The clip's text: its first plain-text representation when it is valid UTF-8, else the store's
// text of the clip; none when neither gives one.
std::optional<QString> resolvePlainText(const std::vector<Representation>& representations, std::int64_t id,
                                        ClipStore& store);

// The items one clip gives (see the table in the .cpp); a store failure gives none. Image files go
// into a new folder of `files`; when that fails the image goes as PNG data only.
ResolvedDragContents resolve(const DragItemSpec& spec, ClipStore& store, const DragTempFiles& files);

// The drag's MIME data: the texts joined by line feeds, every file URL, and the first RTF, HTML and
// PNG data of the items.
std::unique_ptr<QMimeData> makeMimeData(const std::vector<DragContent>& items);

} // namespace DragOutContents

} // namespace tulvo
