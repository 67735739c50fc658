#include "media/ClipThumbnailer.h"

#include "core/ClipKind.h"
#include "core/FileURLPathDecoder.h"
#include "core/UTI.h"
#include "media/VideoThumbnailMaker.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace tulvo {

Q_LOGGING_CATEGORY(thumbnailLog, "tulvo.thumbnails")

namespace clip_thumbnailer_detail {

// The picture the clip was hashed by: its first image representation.
std::optional<QByteArray> firstImageData(const std::vector<Representation>& representations)
{
    const auto found = std::ranges::find_if(representations,
                                            [](const Representation& rep) { return UTI::isImage(rep.uti); });
    if (found == representations.end()) return std::nullopt;
    return found->data;
}

// "<what>: id=<id> error=<store error>"; never content.
QString failureLine(const char* what, ClipStore::ClipID id, const StoreFailure& failure)
{
    return QStringLiteral("%1: id=%2 error=%3").arg(QLatin1String(what)).arg(id).arg(failure.description());
}

} // namespace clip_thumbnailer_detail

ClipThumbnailer::ClipThumbnailer(std::shared_ptr<ClipStore> store, BackgroundExecutor& executor, int maxPixel)
    : m_store(std::move(store)), m_maker(maxPixel), m_queue(executor, kQueueLabel)
{
}

ClipThumbnailer::~ClipThumbnailer()
{
    // Jobs not started yet do nothing from here on; the queue then runs through them.
    m_lifetime.end();
}

bool ClipThumbnailer::needsThumbnail(const ClipItem& item)
{
    if (item.thumbPath) return false;
    return item.kind == ClipKind::image ||
           (item.kind == ClipKind::fileURL && item.subkind == ClipSubkind::videoFile);
}

void ClipThumbnailer::scheduleIfNeeded(const ClipItem& item)
{
    if (!needsThumbnail(item)) return;
    m_queue.async(m_lifetime, [this, id = item.id, contentHash = item.contentHash] { make(id, contentHash); });
}

void ClipThumbnailer::make(ClipStore::ClipID id, const QString& contentHash)
{
    using namespace clip_thumbnailer_detail;

    const StoreResult<std::optional<ClipItem>> current = m_store->item(id);
    if (!current) {
        qCWarning(thumbnailLog).noquote() << failureLine("thumbnail not made", id, current.error());
        return;
    }
    if (!*current || (*current)->contentHash != contentHash || !needsThumbnail(**current)) return;
    const ClipItem& item = **current;

    const StoreResult<std::vector<Representation>> representations = m_store->representations(id);
    if (!representations) {
        qCWarning(thumbnailLog).noquote() << failureLine("thumbnail not made", id, representations.error());
        return;
    }
    std::optional<QByteArray> png;
    if (item.kind == ClipKind::image) {
        png = m_maker.makePNG(firstImageData(*representations));
    } else if (const std::vector<QString> paths = FileURLPathDecoder::paths(*representations);
               !paths.empty()) {
        png = VideoThumbnailMaker::firstFramePNG(paths.front(), m_maker.maxPixel);
    }
    if (!png) {
        // Not decodable within its budget, or gone: the clip stays without a thumbnail.
        qCInfo(thumbnailLog).noquote()
            << QStringLiteral("thumbnail not made: id=%1 kind=%2").arg(id).arg(rawName(item.kind));
        return;
    }
    const StoreResult<void> stored = m_store->setThumbnail(id, contentHash, *png);
    // A clip deleted or replaced while its thumbnail was made needs it no more.
    if (!stored && !stored.error().is(ClipStoreError::notFound)) {
        qCWarning(thumbnailLog).noquote() << failureLine("thumbnail not stored", id, stored.error());
    }
}

} // namespace tulvo
