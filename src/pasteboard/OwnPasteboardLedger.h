#pragma once

// The record of the clipboard change counts that the program's own writes produced, each with the
// kind of write, so that the clipboard monitor does not take them for copies by the user. The
// application keeps one ledger for the general clipboard and hands it to every writer and to the
// monitor.

#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace tulvo {

// transient: on the clipboard only for a moment; alreadyRecorded: already in the history;
// derived: new content the program made, recorded like a copy.
enum class OwnPasteboardWrite { transient, alreadyRecorded, derived };

class OwnPasteboardLedger {
public:
    static constexpr std::size_t kCapacity = 64;

    OwnPasteboardLedger() = default;
    OwnPasteboardLedger(const OwnPasteboardLedger&) = delete;
    OwnPasteboardLedger& operator=(const OwnPasteboardLedger&) = delete;

    // Replaces any entry of that change count; keeps the newest kCapacity entries.
    void registerChange(int changeCount, OwnPasteboardWrite kind);
    // Removes every entry of that change count.
    void forget(int changeCount);
    // The kind of the newest entry of that change count.
    std::optional<OwnPasteboardWrite> kind(int changeCount) const;

private:
    mutable std::mutex m_lock;
    std::vector<std::pair<int, OwnPasteboardWrite>> m_entries; // oldest first
};

} // namespace tulvo
