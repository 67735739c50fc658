#pragma once

// What one pin shows: the payload of every kind of pinned content, and the rules every consumer
// reads from it (title, smallest window size, which image operations it allows, how its content is
// copied back). Payloads live only in memory; copying one copies its strings, bytes and paths (the
// QImage shares its pixels).
//
// Pure value types; any thread, except copyToPasteboard, which writes the clipboard it is given.

#include "pasteboard/OwnPasteboardLedger.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace tulvo {

class GeneralPasteboard;

// A still image, or a video shown over its first frame.
struct PinnedImagePayload {
    // The image was read from the file at `path`.
    struct ImageFile {
        QString path;
        bool operator==(const ImageFile&) const = default;
    };
    // The image came as bytes (from a clipboard or a capture).
    struct ImageData {
        bool operator==(const ImageData&) const = default;
    };
    using Source = std::variant<ImageFile, ImageData>;

    // What the pin draws; for a video, its first frame.
    QImage image;
    // The encoded bytes of that image as they were obtained; a copy writes these bytes back.
    QByteArray data;
    // The type identifier under which `data` is written back ("public.png", ...).
    QString pasteboardType;
    QString title;
    Source source = ImageData{};
    // A movie file: the pin plays it over `image`.
    std::optional<QString> videoPath;
    // The size in logical pixels the image is meant to appear at, when its producer knows it.
    std::optional<QSizeF> displayPointSize;

    bool operator==(const PinnedImagePayload&) const = default;
};

// Plain text or source code.
struct PinnedTextPayload {
    QString text;
    QString title;
    bool isCode = false;

    bool operator==(const PinnedTextPayload&) const = default;
};

// A pinned file of one kind; `path` is absolute. The kinds differ only in the view that shows them.
template <typename Tag> struct PinnedPathPayload {
    QString path;

    QUrl url() const { return QUrl::fromLocalFile(path); }
    // The last path component.
    QString title() const;

    bool operator==(const PinnedPathPayload&) const = default;
};

namespace pinned_payload_tag {
struct File;
struct PDF;
struct Audio;
struct Document;
} // namespace pinned_payload_tag

// Any other file, shown as a file card.
using PinnedFilePayload = PinnedPathPayload<pinned_payload_tag::File>;
using PinnedPDFPayload = PinnedPathPayload<pinned_payload_tag::PDF>;
using PinnedAudioPayload = PinnedPathPayload<pinned_payload_tag::Audio>;
// A document shown through a file previewer.
using PinnedDocumentPayload = PinnedPathPayload<pinned_payload_tag::Document>;

// A web page, with the text the link was found in.
struct PinnedLinkPayload {
    QUrl url;
    QString text;

    // The URL's host, or `text` when the URL has none.
    QString title() const;

    bool operator==(const PinnedLinkPayload&) const = default;
};

// One colour, components 0...1.
struct PinnedColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    std::optional<QString> name;

    // "#RRGGBB" in upper-case hex (component x 255, rounded), then "AA" the same way when the alpha
    // rounds to 254 or less.
    QString hex() const;

    bool operator==(const PinnedColor&) const = default;
};

struct PinnedColorPayload {
    std::vector<PinnedColor> colors;

    // The hex texts of the first four colours joined by a space, then " …" when there are more.
    QString title() const;

    bool operator==(const PinnedColorPayload&) const = default;
};

class PinnedContentPayload {
public:
    // The kinds in their fixed order.
    using Value =
        std::variant<PinnedImagePayload, PinnedTextPayload, PinnedFilePayload, PinnedPDFPayload,
                     PinnedLinkPayload, PinnedAudioPayload, PinnedDocumentPayload, PinnedColorPayload>;

    // Implicit, so a record is a payload wherever one is expected.
    template <typename Record>
    requires std::is_constructible_v<Value, Record&&> PinnedContentPayload(Record&& record)
        : value(std::forward<Record>(record))
    {
    }

    Value value;

    template <typename Record> const Record* as() const { return std::get_if<Record>(&value); }

    QString title() const;
    // The smallest window: 240 x 96 for audio, 72 x 72 for colours, 160 x 90 for the rest.
    QSizeF minimumStickerSize() const;
    // Rotating and mirroring: a still image only (not a video).
    bool allowsImageTransforms() const;
    // Every image, video or not.
    bool allowsSaveToFile() const;
    // A still image of a single frame (not animated).
    bool allowsAnnotationEditing() const;

    // Writes the content to `pasteboard` as the program's own write of the kind `derived`: a video's
    // movie file, an image's bytes under its type, a text, a link's URL, the colours one per line, a
    // file's URL. The write is registered in `ledger` only when `pasteboard` is the general clipboard;
    // the marker types go on it in any case. False when the clipboard did not take the write.
    bool copyToPasteboard(GeneralPasteboard& pasteboard, OwnPasteboardLedger& ledger) const;
    // The text a colour payload copies: one line per colour, "name: #HEX" or "#HEX", joined by
    // line feeds without a trailing one.
    static QString colorsText(const PinnedColorPayload& payload);
};

// Whether encoded image bytes hold more than one frame (an animation).
namespace PinnedImageFrameCount {
bool isMultiFrame(const QByteArray& encoded);
} // namespace PinnedImageFrameCount

// The hook through which a code pin is coloured. Made by the application and handed to text pins;
// none installed leaves code in the plain text colour.
struct PinnedCodeHighlighting {
    // (text, isDark) -> coloured HTML, or none.
    using Provider = std::function<std::optional<QString>(const QString& text, bool isDark)>;
    Provider provider;
};

} // namespace tulvo
