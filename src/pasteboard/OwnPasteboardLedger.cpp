#include "pasteboard/OwnPasteboardLedger.h"

#include <algorithm>

namespace tulvo {

void OwnPasteboardLedger::registerChange(int changeCount, OwnPasteboardWrite kind)
{
    std::lock_guard guard(lock_);
    std::erase_if(entries_, [changeCount](const auto& entry) { return entry.first == changeCount; });
    entries_.emplace_back(changeCount, kind);
    if (entries_.size() > kCapacity)
        entries_.erase(entries_.begin(),
                       entries_.begin() + static_cast<std::ptrdiff_t>(entries_.size() - kCapacity));
}

void OwnPasteboardLedger::forget(int changeCount)
{
    std::lock_guard guard(lock_);
    std::erase_if(entries_, [changeCount](const auto& entry) { return entry.first == changeCount; });
}

std::optional<OwnPasteboardWrite> OwnPasteboardLedger::kind(int changeCount) const
{
    std::lock_guard guard(lock_);
    const auto found = std::find_if(entries_.rbegin(), entries_.rend(),
                                    [changeCount](const auto& entry) { return entry.first == changeCount; });
    if (found == entries_.rend()) return std::nullopt;
    return found->second;
}

} // namespace tulvo
