#include "pinpdf/PinnedPdfPageCache.h"

#include <algorithm>

namespace tulvo {

PinnedPdfPageCache::Changes PinnedPdfPageCache::want(const std::vector<int>& pages, int pixelWidth)
{
    Changes changes;
    const bool widthChanged = pixelWidth != m_pixelWidth;
    m_pixelWidth = pixelWidth;
    for (auto entry = m_pages.begin(); entry != m_pages.end();) {
        if (std::find(pages.begin(), pages.end(), entry->first) != pages.end()) {
            ++entry;
            continue;
        }
        if (entry->second.drawing) changes.callOff.push_back(entry->first);
        entry = m_pages.erase(entry);
    }
    for (const int page : pages) {
        Entry& entry = m_pages[page];
        if (widthChanged) {
            // A drawing under way is at the old width: a new one is asked for, the old is thrown away.
            entry.failed = false;
            entry.drawing = false;
        }
        const bool current = !entry.image.isNull() && entry.imageWidth == pixelWidth;
        if (current || entry.failed || entry.drawing) continue;
        entry.drawing = true;
        changes.draw.push_back(page);
    }
    return changes;
}

bool PinnedPdfPageCache::deliver(int page, int pixelWidth, QImage image)
{
    const auto entry = m_pages.find(page);
    if (entry == m_pages.end() || pixelWidth != m_pixelWidth || !entry->second.drawing) return false;
    entry->second.drawing = false;
    if (image.isNull()) {
        entry->second.failed = true;
        entry->second.image = QImage();
        entry->second.imageWidth = 0;
        return true;
    }
    entry->second.image = std::move(image);
    entry->second.imageWidth = pixelWidth;
    return true;
}

const QImage* PinnedPdfPageCache::image(int page) const
{
    const auto entry = m_pages.find(page);
    if (entry == m_pages.end() || entry->second.image.isNull()) return nullptr;
    return &entry->second.image;
}

bool PinnedPdfPageCache::failed(int page) const
{
    const auto entry = m_pages.find(page);
    return entry != m_pages.end() && entry->second.failed;
}

bool PinnedPdfPageCache::isDrawing(int page) const
{
    const auto entry = m_pages.find(page);
    return entry != m_pages.end() && entry->second.drawing;
}

std::vector<int> PinnedPdfPageCache::keptPages() const
{
    std::vector<int> kept;
    for (const auto& [page, entry] : m_pages)
        if (!entry.image.isNull()) kept.push_back(page);
    return kept;
}

qsizetype PinnedPdfPageCache::keptBytes() const
{
    qsizetype bytes = 0;
    for (const auto& [page, entry] : m_pages)
        bytes += entry.image.sizeInBytes();
    return bytes;
}

} // namespace tulvo
