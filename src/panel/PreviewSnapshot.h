#pragma once

// Everything the preview pane shows for one clip: the clip record and the pieces loaded for it (a
// display image, file paths, animated-image bytes, a rich document, streamed plain text, and what is
// known about a synced clip whose content is not on this machine yet). A value: the loader builds
// one and hands copies to the screen and to the snapshot cache. Main thread (the document lives
// there).

#include "core/ClipItem.h"
#include "panel/PanelImages.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QTextDocument;

namespace tulvo {

struct PreviewSnapshot {
    // The clip shown.
    ClipItem item;
    // Display image of an image or file clip (at most 2,560 pixels on the long side) with the size it
    // lays out at, or a placeholder while or instead of it.
    std::optional<SizedImage> previewImage;
    // File-system paths named by the clip's file-URL representations.
    std::vector<QString> previewFilePaths;
    // Bytes of an animated image.
    std::optional<QByteArray> previewGIFData;
    // Rich document of a rich-text or HTML clip; shared by copies, never changed once loaded.
    std::shared_ptr<const QTextDocument> previewAttributed;
    // Plain text loaded so far.
    QString previewText;
    // Size of the whole stored plain text in bytes, as the store reports it.
    std::int64_t previewTotalBytes = 0;
    // Store byte offset up to which previewText has been loaded.
    std::int64_t previewLoadedBytes = 0;
    // Further text chunks are still arriving.
    bool isLoadingMoreText = false;
    // Explanatory note for a synced clip whose content is still remote.
    std::optional<QString> remoteNote;
    // That remote content can be downloaded now.
    bool remoteDownloadable = false;
    // Size of that remote content.
    std::optional<std::int64_t> remoteByteSize;

    // The clip with every other field at its neutral value.
    static PreviewSnapshot empty(const ClipItem& item)
    {
        PreviewSnapshot snapshot;
        snapshot.item = item;
        return snapshot;
    }
};

// The identity of one load of the preview: the selected clip (none when nothing is selected) and the
// model's preview reload token.
struct PreviewLoadKey {
    std::optional<std::int64_t> id;
    int reload = 0;

    bool operator==(const PreviewLoadKey&) const = default;
};

} // namespace tulvo
