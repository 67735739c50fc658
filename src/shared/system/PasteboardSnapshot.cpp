#include "shared/system/PasteboardSnapshot.h"

#include "shared/system/OwnPasteboard.h"

namespace tulvo {

PasteboardSnapshot PasteboardSnapshot::capture(GeneralPasteboard& pasteboard)
{
    std::vector<GeneralPasteboard::Item> items;
    const auto types = pasteboard.itemTypes();
    items.reserve(types.size());
    for (std::size_t index = 0; index < types.size(); ++index) {
        auto& item = items.emplace_back();
        for (const QString& type : types[index]) {
            if (auto data = pasteboard.data(index, type))
                item.push_back(Representation{type, std::move(*data)});
        }
    }
    return PasteboardSnapshot(std::move(items));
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
