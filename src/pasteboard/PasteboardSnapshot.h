#pragma once

// What a clipboard holds, item by item with every type and its data, kept so that a feature that
// borrows the clipboard (a pasted text expansion, the paste queue) can put the user's content back
// afterwards. An immutable value; it may be restored once or several times.
//
// Reading waits for the clipboard's owner to deliver every type, so the main thread never reads:
// captureLater() reads on a serial queue and hands the snapshot back through the main queue.
// Restoring is a write and happens on the main thread.

#include "pasteboard/OwnPasteboardLedger.h"
#include "platform/GeneralPasteboard.h"

#include <functional>
#include <optional>
#include <vector>

namespace tulvo {

class Lifetime;
class MainQueue;
class SerialQueue;

class PasteboardSnapshot {
public:
    PasteboardSnapshot() = default;
    explicit PasteboardSnapshot(std::vector<GeneralPasteboard::Item> items) : m_items(std::move(items)) {}

    // Reads the whole clipboard now, also data its owner only promised. A type whose data cannot be
    // read is left out; an item none of whose types could be read stays as an empty item. Blocks
    // until the owner has answered (or timed out): not for the main thread.
    static PasteboardSnapshot capture(GeneralPasteboard& pasteboard);

    // Captures the clipboard on `readQueue` and hands the snapshot, with the change count the
    // clipboard had just before the read, to `done` on the main queue, unless `owner` has ended by
    // then. Returns at once. The clipboard must outlive the queue's work.
    using Captured = std::function<void(PasteboardSnapshot snapshot, int changeCount)>;
    static void captureLater(GeneralPasteboard& pasteboard, SerialQueue& readQueue, MainQueue& mainQueue,
                             const Lifetime& owner, Captured done);

    // Writes the snapshot back as an already-recorded own write without the program's source
    // marker, so the markers the content carried come back as they were, registered in `ledger`
    // (none for a clipboard other than the general one). The change count of the
    // restoring write, so a caller can tell later whether the restored content is still there;
    // nothing when the clipboard could not be taken.
    std::optional<int> restore(GeneralPasteboard& pasteboard, OwnPasteboardLedger* ledger) const;

    const std::vector<GeneralPasteboard::Item>& items() const { return m_items; }

    bool operator==(const PasteboardSnapshot&) const = default;

private:
    std::vector<GeneralPasteboard::Item> m_items;
};

} // namespace tulvo
