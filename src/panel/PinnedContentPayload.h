#pragma once

// What one pinned window on the desktop shows, as the panel hands it to the application: an image
// (its encoded bytes and their type), a text, a file or a link. The panel only builds the list;
// the pinned windows are the application's.
//
// Pure value types and functions; any thread.

#include "core/ClipItem.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <variant>
#include <vector>

namespace tulvo {

struct PinnedContentPayload {
    struct Image {
        QByteArray data;
        QString uti;
        bool operator==(const Image&) const = default;
    };
    struct Text {
        QString text;
        bool operator==(const Text&) const = default;
    };
    struct File {
        QString path;
        bool operator==(const File&) const = default;
    };
    struct Link {
        QUrl url;
        bool operator==(const Link&) const = default;
    };
    std::variant<Image, Text, File, Link> value;

    bool operator==(const PinnedContentPayload&) const = default;

    // What clipboard items (each a list of representations) can be pinned as, item by item: an
    // item's files, else its best image, else its link, else its text; an item with none of these
    // (or only blank text) gives nothing.
    static std::vector<PinnedContentPayload> resolve(const std::vector<std::vector<Representation>>& items);
};

// The best image of one clip or clipboard item: PNG, then TIFF, JPEG, GIF, then any other image
// type; none when it holds no image bytes.
const Representation* bestImageRepresentation(const std::vector<Representation>& item);

} // namespace tulvo
