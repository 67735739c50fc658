#pragma once

// How a pin treats the keyboard: what Escape does, what losing key focus does, whether its window
// may take key focus by itself, and how a text pin's text behaves.
//
// Plain values; the gate belongs to one pin window (GUI thread), the rest is pure.

namespace tulvo {

// Keeps a pin window from taking key focus on its own (when it is shown, or all pins come back)
// until the user acts on it: a click on its chrome, a drag of it, browse mode, in-place editing.
struct PinnedContentKeyFocusGate {
    bool suppressesPassiveKeyRestoration = false;

    // Whether the window may become the key window.
    bool canBecomeKey() const { return !suppressesPassiveKeyRestoration; }
    void suppressPassiveKeyRestoration() { suppressesPassiveKeyRestoration = true; }
    // Suppresses only for a visible window; a hidden one keeps what it had.
    void suppressPassiveKeyRestoration(bool isVisible)
    {
        if (isVisible) suppressesPassiveKeyRestoration = true;
    }
    // Called before a user's action makes the window key.
    void allowUserInitiatedKey() { suppressesPassiveKeyRestoration = false; }

    bool operator==(const PinnedContentKeyFocusGate&) const = default;
};

namespace PinnedContentEscapeKeyRouter {

enum class Action { finishTextEditing, finishImageTextSelection, close };

// Editing wins over selecting; with neither, Escape closes the pin.
Action action(bool isEditingText, bool isSelectingImageText);

} // namespace PinnedContentEscapeKeyRouter

namespace PinnedContentFocusRouter {

enum class WindowDidResignKeyAction { finishTransientMode, none };

WindowDidResignKeyAction windowDidResignKeyAction(bool isEditingText, bool isSelectingImageText);

} // namespace PinnedContentFocusRouter

// A text pin's text: read-only (neither editable nor selectable) or being edited.
enum class PinnedTextViewMode { readOnly, editing };

namespace PinnedTextViewModes {
inline bool isEditable(PinnedTextViewMode mode)
{
    return mode == PinnedTextViewMode::editing;
}
inline bool isSelectable(PinnedTextViewMode mode)
{
    return mode == PinnedTextViewMode::editing;
}
// Both modes show the text in the toolkit's own text view.
inline bool usesNativeTextView(PinnedTextViewMode)
{
    return true;
}
} // namespace PinnedTextViewModes

} // namespace tulvo
