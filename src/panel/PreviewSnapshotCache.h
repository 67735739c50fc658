#pragma once

// The in-memory cache of finished preview snapshots of text and rich-text clips, so that moving
// through the list shows them at once, and the choice of the clips to warm it with.
//
// Entries are keyed by the clip, the time of its last change and the panel's preview reload token at
// store time: a changed clip or a reload makes older entries unreachable, and they leave by eviction
// (least recently used first, at most `capacity` entries). Images, files, colours and synced clips
// whose content is remote are never cached.
//
// The application makes one cache and hands it to the preview. Main thread only; no lock.

#include "core/ClipItem.h"
#include "panel/PreviewSnapshot.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tulvo {

class PreviewSnapshotCache {
public:
    static constexpr std::size_t capacity = 48;
    // Plain texts longer than this (in UTF-16 units) are not cached.
    static constexpr qsizetype maxCachedTextLength = 65'536;

    struct Key {
        std::int64_t id = 0;
        TimePoint updatedAt = 0;
        int reload = 0;
        bool operator==(const Key&) const = default;
    };

    // Adds or replaces the entry of the snapshot's clip, when the clip's kind and the snapshot allow.
    void store(const PreviewSnapshot& snapshot, int reload);
    // The stored snapshot of the clip (marked as most recently used) with its record replaced by
    // `item`; none on a miss or for a kind that is never cached.
    std::optional<PreviewSnapshot> snapshot(const ClipItem& item, int reload);
    // Whether an entry exists, without marking it as used.
    bool contains(const ClipItem& item, int reload) const;

    // A kind that is never cached: image, file, or a clip shown as a colour.
    static bool isExcludedKind(const ClipItem& item);
    // Only complete-looking text and rich-text content: no image, animation, remote note or path; a
    // document, or a non-empty text of at most maxCachedTextLength UTF-16 units.
    static bool isCacheable(const PreviewSnapshot& snapshot);

    std::size_t size() const { return m_entries.size(); }
    // Keys, least recently used first.
    std::vector<Key> order() const { return {m_order.begin(), m_order.end()}; }

private:
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    struct Entry {
        PreviewSnapshot snapshot;
        std::list<Key>::iterator position;
    };
    static Key keyOf(const ClipItem& item, int reload) { return {item.id, item.updatedAt, reload}; }
    void touch(Entry& entry);

    std::unordered_map<Key, Entry, KeyHash> m_entries;
    std::list<Key> m_order;
};

namespace PreviewPrefetcher {

// The clips to warm after showing the one at `index`: one and two rows further in the direction of
// travel (up when `direction` is negative, else down), nearest first, those inside the list only.
std::vector<ClipItem> targets(std::size_t index, int direction, const std::vector<ClipItem>& items);

} // namespace PreviewPrefetcher

} // namespace tulvo
