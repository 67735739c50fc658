#pragma once

// An in-memory cache with text keys bounded by the number of entries and by the sum of their costs.
// When an insertion passes either bound, the least recently used entries leave until both hold
// again. A limit of zero means no bound. An entry that costs more than the whole cost limit is not
// kept at all (it would only push everything else out and leave at once).
//
// Safe for concurrent use: the panel's background loads fill it while the views read it.

#include <QHash>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <utility>

namespace tulvo {

template <typename Value> class BoundedCache {
public:
    BoundedCache(std::int64_t countLimit, std::int64_t costLimit)
        : m_countLimit(countLimit), m_costLimit(costLimit)
    {
    }
    BoundedCache(const BoundedCache&) = delete;
    BoundedCache& operator=(const BoundedCache&) = delete;

    // The entry under `key` (now the most recently used), or none.
    std::optional<Value> object(const QString& key)
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_index.find(key);
        if (found == m_index.end()) return std::nullopt;
        m_entries.splice(m_entries.begin(), m_entries, found.value());
        return found.value()->value;
    }

    // Keeps `value` under `key`, replacing what was there; evicts as the limits ask.
    void insert(const QString& key, Value value, std::int64_t cost = 0)
    {
        cost = std::max<std::int64_t>(cost, 0);
        std::lock_guard lock(m_mutex);
        removeLocked(key);
        if (m_costLimit > 0 && cost > m_costLimit) return;
        m_entries.push_front(Entry{key, std::move(value), cost});
        m_index.insert(key, m_entries.begin());
        m_totalCost += cost;
        while (!m_entries.empty() && ((m_countLimit > 0 && std::int64_t(m_entries.size()) > m_countLimit) ||
                                      (m_costLimit > 0 && m_totalCost > m_costLimit)))
            removeLocked(m_entries.back().key);
    }

    void remove(const QString& key)
    {
        std::lock_guard lock(m_mutex);
        removeLocked(key);
    }

    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_entries.clear();
        m_index.clear();
        m_totalCost = 0;
    }

    bool contains(const QString& key) const
    {
        std::lock_guard lock(m_mutex);
        return m_index.contains(key);
    }
    std::int64_t count() const
    {
        std::lock_guard lock(m_mutex);
        return std::int64_t(m_entries.size());
    }
    std::int64_t totalCost() const
    {
        std::lock_guard lock(m_mutex);
        return m_totalCost;
    }
    std::int64_t countLimit() const { return m_countLimit; }
    std::int64_t costLimit() const { return m_costLimit; }

private:
    struct Entry {
        QString key;
        Value value;
        std::int64_t cost = 0;
    };

    void removeLocked(const QString& key)
    {
        const auto found = m_index.find(key);
        if (found == m_index.end()) return;
        m_totalCost -= found.value()->cost;
        m_entries.erase(found.value());
        m_index.erase(found);
    }

    const std::int64_t m_countLimit;
    const std::int64_t m_costLimit;
    mutable std::mutex m_mutex;
    std::list<Entry> m_entries; // most recently used first
    QHash<QString, typename std::list<Entry>::iterator> m_index;
    std::int64_t m_totalCost = 0;
};

} // namespace tulvo
