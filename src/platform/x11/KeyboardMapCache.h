#pragma once

// The keyboard's mapping as a client last read it, kept until the server says it changed. Reading
// the mapping costs a round trip and a few kilobytes for every key on the keyboard; the mapping
// itself changes only when the user switches layouts or a tool remaps keys, which the server
// announces (MappingNotify, and XKB's map and new-keyboard notices to XKB clients). Private to this
// folder.
//
// Threading: get() on one thread (its owner's); invalidate() on any (the event thread that sees the
// notices). A change announced while a read is under way makes the next get() read again.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace tulvo {

template <typename Mapping> class KeyboardMapCache {
public:
    explicit KeyboardMapCache(std::function<Mapping()> read) : m_read(std::move(read)) {}

    // The mapping, read now when it was never read or has changed since.
    const Mapping& get()
    {
        const std::uint64_t changes = m_changes.load(std::memory_order_acquire);
        if (!m_mapping || m_readAt != changes) {
            m_mapping.reset();
            m_mapping.emplace(m_read());
            m_readAt = changes;
        }
        return *m_mapping;
    }

    // The server announced a change: the next get() reads again.
    void invalidate() { m_changes.fetch_add(1, std::memory_order_acq_rel); }

private:
    std::function<Mapping()> m_read;
    std::atomic<std::uint64_t> m_changes{0};
    std::optional<Mapping> m_mapping;
    std::uint64_t m_readAt = 0;
};

} // namespace tulvo
