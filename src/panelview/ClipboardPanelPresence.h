#pragma once

// Whether the clipboard panel is on the screen now, and taking it off: a pin opened from a request
// takes a visible panel's place (the pins ask it), and a panel on the screen keeps the keyboard from
// the new pins.
//
// Main thread.

namespace tulvo {

class ClipboardPanelPresence {
public:
    virtual ~ClipboardPanelPresence() = default;
    // False before the panel's window is made.
    virtual bool isPanelVisible() const = 0;
    // Hides the panel the usual way; nothing when there is none.
    virtual void hidePanel() = 0;

protected:
    ClipboardPanelPresence() = default;
    ClipboardPanelPresence(const ClipboardPanelPresence&) = default;
    ClipboardPanelPresence& operator=(const ClipboardPanelPresence&) = default;
};

} // namespace tulvo
