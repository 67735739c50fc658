#include "pasteboard/PasteboardSnapshot.h"

#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "core/SerialQueue.h"
#include "pasteboard/OwnPasteboard.h"

namespace tulvo {

PasteboardSnapshot PasteboardSnapshot::capture(GeneralPasteboard& pasteboard)
{
    // Types whose data cannot be read are left out; an item without any stays, empty.
    return PasteboardSnapshot(
        *pasteboard.readItems(pasteboard.itemTypes(), GeneralPasteboard::MissingData::leaveOut));
}

void PasteboardSnapshot::captureLater(GeneralPasteboard& pasteboard, SerialQueue& readQueue,
                                      MainQueue& mainQueue, const Lifetime& owner, Captured done)
{
    // Bound here, on the calling thread: the read may outlive the owner.
    auto deliver = owner.bind(std::move(done));
    readQueue.async([&pasteboard, &mainQueue, deliver]() mutable {
        const int changeCount = pasteboard.changeCount();
        PasteboardSnapshot snapshot = capture(pasteboard);
        mainQueue.async([deliver, snapshot = std::move(snapshot), changeCount]() mutable {
            deliver(std::move(snapshot), changeCount);
        });
    });
}

std::optional<int> PasteboardSnapshot::restore(GeneralPasteboard& pasteboard,
                                               OwnPasteboardLedger* ledger) const
{
    // The content is the user's own earlier content: already recorded, and stamped with nothing of
    // ours, so the markers it carried come back as they were.
    return OwnPasteboard::writeItems(pasteboard, m_items, OwnPasteboardWrite::alreadyRecorded, ledger,
                                     /*stampsSource=*/false);
}

} // namespace tulvo
