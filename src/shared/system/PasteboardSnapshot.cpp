#include "shared/system/PasteboardSnapshot.h"

#include "shared/system/OwnPasteboard.h"

namespace tulvo {

PasteboardSnapshot PasteboardSnapshot::capture(GeneralPasteboard& pasteboard)
{
    // Types whose data cannot be read are left out; an item without any stays, empty.
    return PasteboardSnapshot(
        *pasteboard.readItems(pasteboard.itemTypes(), GeneralPasteboard::MissingData::leaveOut));
}

std::optional<int> PasteboardSnapshot::restore(GeneralPasteboard& pasteboard,
                                               OwnPasteboardLedger* ledger) const
{
    // The content is the user's own earlier content: already recorded, and stamped with nothing of
    // ours, so the markers it carried come back as they were.
    return OwnPasteboard::writeItems(pasteboard, items_, OwnPasteboardWrite::alreadyRecorded, ledger,
                                     /*stampsSource=*/false);
}

} // namespace tulvo
