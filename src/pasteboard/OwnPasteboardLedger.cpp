#include "pasteboard/OwnPasteboardLedger.h"

#include <algorithm>

namespace tulvo {

void OwnPasteboardLedger::registerChange(int changeCount, OwnPasteboardWrite kind)
{
    std::lock_guard guard(m_lock);
    std::erase_if(m_entries, [changeCount](const auto& entry) { return entry.first == changeCount; });
    m_entries.emplace_back(changeCount, kind);
    if (m_entries.size() > kCapacity)
        m_entries.erase(m_entries.begin(),
                       m_entries.begin() + static_cast<std::ptrdiff_t>(m_entries.size() - kCapacity));
}

void OwnPasteboardLedger::forget(int changeCount)
{
    std::lock_guard guard(m_lock);
    std::erase_if(m_entries, [changeCount](const auto& entry) { return entry.first == changeCount; });
}

std::optional<OwnPasteboardWrite> OwnPasteboardLedger::kind(int changeCount) const
{
    std::lock_guard guard(m_lock);
    const auto found = std::find_if(m_entries.rbegin(), m_entries.rend(),
                                    [changeCount](const auto& entry) { return entry.first == changeCount; });
    if (found == m_entries.rend()) return std::nullopt;
    return found->second;
}

} // namespace tulvo
