#pragma once

// Content pinned as windows on the desktop: what the clipboard panel (its Pin, the pin shortcut and
// hiding all pins) and the translation cards (pinning a card's text where the card is) ask of the
// pins. The pins answer it; a build without pins gives none, and nothing offers a pin then.
//
// Main thread.

#include "core/ClipItem.h"
#include "pin/PinnedContentPayload.h"

#include <QRectF>

#include <optional>
#include <vector>

namespace tulvo {

class PinRequesting {
public:
    virtual ~PinRequesting() = default;
    // A visible panel is hidden after the first of these, left as it is after the second.
    virtual void pinImages(const std::vector<PinnedContentPayload>& payloads) = 0;
    virtual void pinToDesktop(const std::vector<PinnedContentPayload>& payloads) = 0;
    // As pinImages() for one payload, its window starting at `frame` (global, y down) when one is
    // given.
    virtual void pinStartingAt(const PinnedContentPayload& payload, const std::optional<QRectF>& frame) = 0;
    // Pins what the clipboard holds.
    virtual void pinClipboardContent() = 0;
    // Hides every pinned window, or shows them again when all are hidden.
    virtual void toggleAllPinsHidden() = 0;
    // Whether a pin can show the clip's content; Pin is offered only for such clips.
    virtual bool hasPinnedView(const ClipItem& clip) const = 0;
};

} // namespace tulvo
