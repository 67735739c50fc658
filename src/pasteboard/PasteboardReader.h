#pragma once

// Turns one read of the clipboard into a clip for the history: whether it may be recorded, which
// representations it keeps, its plain text, kind, subkind, content hash, preview and size.
//
// Nothing here decodes an image or opens a video: an image is only hashed and its size read from its
// header (for the "width × height" preview). Thumbnails are made after the clip is stored, away from
// capture (media/ClipThumbnailer.h), so a copy that is slow or hostile to decode never holds up the
// next one. Stateless; any thread.

#include "core/CaptureConfig.h"
#include "core/ClipItem.h"
#include "pasteboard/PasteboardSource.h"

#include <QString>

#include <optional>
#include <vector>

namespace tulvo {

class PasteboardReader {
public:
    // Whether a read holds anything worth keeping: a representation that is not a metadata marker.
    // A copy whose owner did not answer, offered only types that have no representation here, went
    // over the size cap or broke off holds none.
    static bool hasContent(const RawPasteboard& raw);

    // Nothing when the copy is not to be recorded, or holds no content. The clip has no thumbnail.
    std::optional<CapturedClip> makeClip(const RawPasteboard& raw, const CaptureConfig& config,
                                         TimePoint now) const;

    // A clip of plain text typed or edited by the user, kept exactly as given.
    static CapturedClip textClip(const QString& text, TimePoint now);

    // The text of the text or HTML representations; for a copy of RTF alone, the words of the RTF.
    static std::optional<QString> derivePlainText(const std::vector<Representation>& representations);
    // The content hash a copy of these representations gets as a clip of `kind`: what the history
    // tells clips apart by, derived from the bytes alone.
    static QString contentHashOf(ClipKind kind, const std::vector<Representation>& representations);
    static QString preview(ClipKind kind, const std::optional<QString>& plainText,
                           const std::vector<Representation>& representations,
                           const std::optional<SourceApp>& source);
};

} // namespace tulvo
