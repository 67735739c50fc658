#include "livetext/LiveTextSelectionCopy.h"

#include "livetext/ImageAnalysisOverlayView.h"
#include "livetext/LiveTextOverlayLookup.h"
#include "pasteboard/OwnPasteboard.h"

namespace tulvo::LiveTextSelectionCopy {

std::optional<QString> copySelection(QWidget* view)
{
    const ImageAnalysisOverlayView* overlay = LiveTextOverlayLookup::first(view);
    if (!overlay || !overlay->hasActiveTextSelection()) return std::nullopt;
    QString text = overlay->selectedText();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

std::optional<QString> copySelection(QWidget* view, GeneralPasteboard& pasteboard,
                                     OwnPasteboardLedger* ledger)
{
    auto text = copySelection(view);
    if (!text) return std::nullopt;
    if (!OwnPasteboard::writeString(OwnPasteboardWrite::derived, *text, pasteboard, ledger))
        return std::nullopt;
    return text;
}

} // namespace tulvo::LiveTextSelectionCopy
