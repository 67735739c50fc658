#pragma once

// The text the user has selected in a Live Text overlay, for the copy commands of the views that
// show images.

#include "pasteboard/OwnPasteboardLedger.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace tulvo {

class GeneralPasteboard;

namespace LiveTextSelectionCopy {

// The selected text of the first overlay under `view` (see LiveTextOverlayLookup); none without an
// overlay, without a selection, or when the selection covers no text. The clipboard is not touched.
std::optional<QString> copySelection(QWidget* view);

// The same text, also put on `pasteboard` as plain text. The write is the program's own and counts
// as new content (kind `derived`), so the history records it like a copy by the user; the write is
// registered in `ledger` (the general clipboard's; none for another clipboard). None, and the clipboard
// unchanged, when there is nothing to copy; none too when the clipboard could not be taken.
std::optional<QString> copySelection(QWidget* view, GeneralPasteboard& pasteboard,
                                     OwnPasteboardLedger* ledger);

} // namespace LiveTextSelectionCopy

} // namespace tulvo
