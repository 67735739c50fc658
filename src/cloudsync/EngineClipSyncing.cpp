#include "cloudsync/EngineClipSyncing.h"

#include "core/BackgroundExecutor.h"
#include "core/MainQueue.h"
#include "localization/Localizer.h"
#include "sync/SyncEngine.h"
#include "sync/SyncStatusItem.h"
#include "syncdata/ClipSyncStoring.h"

#include <utility>

namespace tulvo {

namespace {

// The original is in the cloud.
constexpr int kAssetUploaded = 1;

} // namespace

EngineClipSyncing::EngineClipSyncing(Deps deps) : m_deps(std::move(deps)) {}

EngineClipSyncing::~EngineClipSyncing() = default;

void EngineClipSyncing::loadSituations(std::vector<ClipID> ids, std::function<void(Situations)> done)
{
    m_deps.executor->post(m_lifetime, [store = m_deps.store, ids = std::move(ids), done = std::move(done)] {
        Situations situations;
        const auto rows = store->syncStatusRows(ids);
        if (rows) {
            for (const ClipSyncStoring::SyncItemStatusRow& row : *rows)
                situations[row.id] = SyncStatusItem::fromRow(row, {}).situation();
        }
        done(std::move(situations));
    });
}

void EngineClipSyncing::uploadOriginal(ClipID id, std::function<void(double)> progress,
                                       std::function<void(bool)> done)
{
    m_deps.engine->uploadOriginalNow(id, std::move(progress), std::move(done));
}

void EngineClipSyncing::downloadOriginal(ClipID id, std::function<void(double)> progress,
                                         std::function<void(bool)> done)
{
    m_deps.engine->downloadAssetForItem(id, std::move(progress), std::move(done));
}

void EngineClipSyncing::canDownload(ClipID id, std::function<void(bool)> done)
{
    m_deps.engine->assetDownloadable(id, std::move(done));
}

void EngineClipSyncing::resolveRemoteNote(ClipID id, std::function<void(std::optional<QString>)> done)
{
    m_deps.executor->post(m_lifetime, [this, id, done = std::move(done)]() mutable {
        const auto availability = m_deps.store->remoteAvailability(id);
        std::optional<QString> key;
        // Nothing to say of a clip whose content is here or that was made here.
        if (availability && *availability && !(*availability)->hasLocalContent &&
            (*availability)->originDeviceID) {
            key = (*availability)->assetState == kAssetUploaded ? QString::fromUtf16(kNoteDownloadableKey)
                                                                : QString::fromUtf16(kNoteOnlyRemoteKey);
        }
        if (!key) {
            done(std::nullopt);
            return;
        }
        m_deps.mainQueue->async(m_lifetime,
                                [this, key = *key, done = std::move(done)] { done(m_deps.texts.text(key)); });
    });
}

void EngineClipSyncing::resolveRemoteByteSize(ClipID id,
                                              std::function<void(std::optional<std::int64_t>)> done)
{
    m_deps.executor->post(m_lifetime, [store = m_deps.store, id, done = std::move(done)] {
        const auto availability = store->remoteAvailability(id);
        done(availability && *availability ? (*availability)->assetBytes : std::nullopt);
    });
}

} // namespace tulvo
