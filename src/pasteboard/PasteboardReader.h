#pragma once

// Turns one read of the clipboard into a clip for the history: whether it may be recorded, which
// representations it keeps, its plain text, kind, subkind, content hash, preview, thumbnail and size.
// Stateless; any thread.

#include "core/CaptureConfig.h"
#include "core/ClipItem.h"
#include "media/ThumbnailMaker.h"
#include "media/VideoThumbnailMaker.h"
#include "pasteboard/PasteboardSource.h"

#include <QString>

#include <optional>
#include <vector>

namespace tulvo {

class PasteboardReader {
public:
    explicit PasteboardReader(ThumbnailMaker thumbnailMaker = ThumbnailMaker(480))
        : thumbnailMaker(thumbnailMaker)
    {
    }

    // Whether a read holds anything worth keeping: a representation that is not a metadata marker.
    // A copy whose owner did not answer, offered only types that have no representation here, went
    // over the size cap or broke off holds none.
    static bool hasContent(const RawPasteboard& raw);

    // Nothing when the copy is not to be recorded, or holds no content.
    std::optional<CapturedClip> makeClip(const RawPasteboard& raw, const CaptureConfig& config,
                                         TimePoint now) const;

    static std::optional<QString> derivePlainText(const std::vector<Representation>& representations);
    static QString preview(ClipKind kind, const std::optional<QString>& plainText,
                           const std::vector<Representation>& representations,
                           const std::optional<SourceApp>& source);

    ThumbnailMaker thumbnailMaker;
};

} // namespace tulvo
