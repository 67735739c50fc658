#include "panel/PreviewSnapshotCache.h"

#include "core/HashMixing.h"

#include <functional>

namespace tulvo {

std::size_t PreviewSnapshotCache::KeyHash::operator()(const Key& key) const
{
    std::size_t seed = std::hash<std::int64_t>{}(key.id);
    seed = hashing::mix(seed, std::hash<double>{}(key.updatedAt));
    return hashing::mix(seed, std::hash<int>{}(key.reload));
}

bool PreviewSnapshotCache::isExcludedKind(const ClipItem& item)
{
    return item.kind == ClipKind::image || item.kind == ClipKind::fileURL || item.showsColorTile();
}

bool PreviewSnapshotCache::isCacheable(const PreviewSnapshot& snapshot)
{
    if (snapshot.previewImage || snapshot.previewGIFData || snapshot.remoteNote ||
        !snapshot.previewFilePaths.empty())
        return false;
    if (snapshot.previewAttributed) return true;
    return !snapshot.previewText.isEmpty() && snapshot.previewText.size() <= maxCachedTextLength;
}

void PreviewSnapshotCache::store(const PreviewSnapshot& snapshot, int reload)
{
    if (isExcludedKind(snapshot.item) || !isCacheable(snapshot)) return;
    const Key key = keyOf(snapshot.item, reload);
    if (auto found = m_entries.find(key); found != m_entries.end()) {
        found->second.snapshot = snapshot;
        touch(found->second);
    } else {
        m_order.push_back(key);
        m_entries.emplace(key, Entry{snapshot, std::prev(m_order.end())});
    }
    while (m_order.size() > capacity) {
        m_entries.erase(m_order.front());
        m_order.pop_front();
    }
}

std::optional<PreviewSnapshot> PreviewSnapshotCache::snapshot(const ClipItem& item, int reload)
{
    if (isExcludedKind(item)) return std::nullopt;
    const auto found = m_entries.find(keyOf(item, reload));
    if (found == m_entries.end()) return std::nullopt;
    touch(found->second);
    PreviewSnapshot result = found->second.snapshot;
    result.item = item;
    return result;
}

bool PreviewSnapshotCache::contains(const ClipItem& item, int reload) const
{
    return m_entries.contains(keyOf(item, reload));
}

void PreviewSnapshotCache::touch(Entry& entry)
{
    m_order.splice(m_order.end(), m_order, entry.position);
}

namespace PreviewPrefetcher {

std::vector<ClipItem> targets(std::size_t index, int direction, const std::vector<ClipItem>& items)
{
    const std::int64_t step = direction < 0 ? -1 : 1;
    std::vector<ClipItem> result;
    for (std::int64_t distance = 1; distance <= 2; ++distance) {
        const std::int64_t at = static_cast<std::int64_t>(index) + distance * step;
        if (at >= 0 && at < static_cast<std::int64_t>(items.size()))
            result.push_back(items[static_cast<std::size_t>(at)]);
    }
    return result;
}

} // namespace PreviewPrefetcher

} // namespace tulvo
