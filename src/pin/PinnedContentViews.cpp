#include "pin/PinnedContentViews.h"

#include <variant>

namespace tulvo::PinnedContentViews {

bool shows(const PinnedContentPayload& payload)
{
    return std::visit([]<typename Record>(const Record&) { return hasView<Record>; }, payload.value);
}

bool showsClip(ClipKind kind, ClipSubkind subkind)
{
    switch (kind) {
    case ClipKind::text:
    case ClipKind::richText:
    case ClipKind::html: return hasView<PinnedTextPayload>;
    case ClipKind::image: return hasView<PinnedImagePayload>;
    case ClipKind::fileURL:
        switch (subkind) {
        case ClipSubkind::imageFile:
        case ClipSubkind::videoFile:
        case ClipSubkind::screenshot:
        case ClipSubkind::recording: return hasView<PinnedImagePayload>;
        // A document may be a PDF, which has a view of its own.
        case ClipSubkind::documentFile: return hasView<PinnedFilePayload> || hasView<PinnedPDFPayload>;
        default: return hasView<PinnedFilePayload>;
        }
    case ClipKind::link: return hasView<PinnedLinkPayload>;
    case ClipKind::color: return hasView<PinnedColorPayload>;
    case ClipKind::other: return false;
    }
    return false;
}

} // namespace tulvo::PinnedContentViews
