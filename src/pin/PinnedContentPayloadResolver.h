#pragma once

// Which payload a clipboard, a stored clip or a file becomes: an image (or a video shown over its
// first frame), a web link, a colour list, a text, a PDF, an audio file or a file card. A colour clip,
// and a text that holds nothing but colours (PinnedColorParser), become a colour pin. Failure is only ever
// the absence of a payload: a missing or unreadable file, bytes that are not an image, a video whose first
// frame cannot be read, an empty or oversized text file.
//
// Files are opened inside the access `fileAccess` grants to the one path being resolved, closed
// again whatever the outcome. Everything runs synchronously on the caller's thread and reads files
// and decodes images and video frames: call it off the GUI thread.

#include "core/ClipItem.h"
#include "core/ClipKind.h"
#include "pin/PinnedContentPayload.h"

#include <QMimeType>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace tulvo {

class GeneralPasteboard;
class SecurityScopedFileAccess;

namespace PinnedContentPayloadResolver {

// The payloads of what the clipboard holds, in clipboard order; possibly none. Several files each
// become one payload (those that resolve); anything else becomes at most one.
std::vector<PinnedContentPayload> payloads(const SecurityScopedFileAccess& fileAccess,
                                           GeneralPasteboard& pasteboard);
// The same for representations already read (one clip, or one clipboard read).
std::vector<PinnedContentPayload> payloads(const SecurityScopedFileAccess& fileAccess,
                                           const std::vector<Representation>& representations);
// One payload for the whole clipboard, or none.
std::optional<PinnedContentPayload> payload(const SecurityScopedFileAccess& fileAccess,
                                            GeneralPasteboard& pasteboard);
std::optional<PinnedContentPayload> payload(const SecurityScopedFileAccess& fileAccess,
                                            const std::vector<Representation>& representations);
// Every type of every item with data, item by item, each item's types in order.
std::vector<Representation> representations(GeneralPasteboard& pasteboard);
// A stored clip: its kind, its preview as the title and its stored plain text.
std::optional<PinnedContentPayload> payload(const SecurityScopedFileAccess& fileAccess, const ClipItem& clip,
                                            const std::vector<Representation>& representations);
// One file: an image or video, else (when it exists) a PDF, an audio file, a text or, by the type
// of its content, a document (PinnedDocumentPayloadResolver).
std::optional<PinnedContentPayload> payload(const SecurityScopedFileAccess& fileAccess,
                                            const QString& singleFilePath);

} // namespace PinnedContentPayloadResolver

namespace PinnedImagePayloadResolver {

// The largest side of a video's first frame, in pixels.
inline constexpr int kVideoFrameMaxPixel = 4096;

// The lower-case extensions of image files that are pinned as images.
const QSet<QString>& imageFileExtensions();

// A video file by its extension (its first frame, with the movie to play), or an image file by its
// extension whose bytes decode. Reads the file as it is: the caller holds access to it.
std::optional<PinnedImagePayload> payload(const QString& filePath);
// A file clip with exactly one path (inside access to it), or an image clip's best image.
std::optional<PinnedImagePayload> payload(const SecurityScopedFileAccess& fileAccess, ClipKind kind,
                                          const QString& title,
                                          const std::vector<Representation>& representations);
std::optional<PinnedImagePayload> payload(const SecurityScopedFileAccess& fileAccess, const ClipItem& clip,
                                          const std::vector<Representation>& representations);
// The best image among representations: the first PNG, else TIFF, JPEG, GIF, the generic image
// type, then any image type; each preference searched over the whole list first.
const Representation* bestImageRepresentation(const std::vector<Representation>& representations);
// An image or video file by its extension.
bool isPinnableMediaPath(const QString& path);

} // namespace PinnedImagePayloadResolver

namespace PinnedTextFilePayloadLoader {

// The largest text file pinned as text.
inline constexpr qint64 kMaxBytes = 262144;

// A plain-text file by its extension, of 1 to kMaxBytes bytes, that reads as text and is not blank.
// The caller holds access to it.
std::optional<PinnedTextPayload> payload(const QString& filePath);

} // namespace PinnedTextFilePayloadLoader

// A file no extension rule took, by the type of its content (name and first bytes): a PDF pin, an
// image pin when it decodes, a text pin under the text-file rules (1 to kMaxBytes bytes, not
// blank), and a file card for anything else, including an image or text that does not qualify.
// Nothing is converted. The caller holds access to it.
namespace PinnedDocumentPayloadResolver {

QMimeType contentType(const QString& filePath);
PinnedContentPayload payload(const QString& filePath);

} // namespace PinnedDocumentPayloadResolver

} // namespace tulvo
