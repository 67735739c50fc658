#pragma once

// What a clipboard holds, item by item with every type and its data, kept so that a feature that
// borrows the clipboard (a pasted text expansion, the paste queue) can put the user's content back
// afterwards. An immutable value; it may be restored once or several times. Main thread only.

#include "pasteboard/GeneralPasteboard.h"
#include "pasteboard/OwnPasteboardLedger.h"

#include <optional>
#include <vector>

namespace tulvo {

class PasteboardSnapshot {
public:
    PasteboardSnapshot() = default;
    explicit PasteboardSnapshot(std::vector<GeneralPasteboard::Item> items) : items_(std::move(items)) {}

    // Reads the whole clipboard now, also data its owner only promised. A type whose data cannot be
    // read is left out; an item none of whose types could be read stays as an empty item.
    static PasteboardSnapshot capture(GeneralPasteboard& pasteboard);

    // Writes the snapshot back as an already-recorded own write without the program's source
    // marker, so the markers the content carried come back as they were, registered in `ledger`
    // (none for a clipboard other than the general one). The change count of the
    // restoring write, so a caller can tell later whether the restored content is still there;
    // nothing when the clipboard could not be taken.
    std::optional<int> restore(GeneralPasteboard& pasteboard, OwnPasteboardLedger* ledger) const;

    const std::vector<GeneralPasteboard::Item>& items() const { return items_; }

    bool operator==(const PasteboardSnapshot&) const = default;

private:
    std::vector<GeneralPasteboard::Item> items_;
};

} // namespace tulvo
