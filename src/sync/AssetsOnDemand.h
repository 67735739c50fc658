#pragma once

// The sync engine's handling of clips' originals beyond the automatic upload rounds: the size limits
// that decide what goes up and what is fetched ahead, the prefetch pass that downloads small image
// originals within the prefetch budget (and then keeps downloaded originals within their cache cap),
// downloading or uploading one clip's original at the user's request with progress, and removing
// the cloud assets of clips deleted long enough ago. The transfers are the asset pipeline's; where
// downloaded bytes go is the store's.
//
// The engine makes one AssetsOnDemand for its whole life (the limits survive stop and start) and
// attaches the pipeline it builds at each start, detaching it at stop. Without a pipeline every
// transfer answers false at once and touches neither the store nor the cloud.
//
// Threads:
//  - "Sync queue" calls must be made from an item of the sync queue given in Deps (the engine's
//    actor): they block on the store and the cloud. Work they start by themselves (the upload
//    rounds of configureAssets, each download of a prefetch pass) is posted to that queue as items of
//    its own and not waited for, so a download the user asks for during a prefetch pass runs between
//    two of the pass's downloads.
//  - "Any thread" calls return at once. Their work is posted to the sync queue; `done` and
//    `progress` are called there (or, for a request still queued when this object goes, `done`
//    with false on the thread that drops it). `done` is called exactly once. Callers on the GUI
//    thread hop back with onMainThread (core/MainQueue.h), as the panel's sync situations do.

#include "core/Lifetime.h"
#include "sync/AssetPipeline.h"
#include "syncdata/ClipSyncStoring.h"
#include "syncdata/SyncContentPolicy.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

namespace tulvo {

class SerialQueue;

class AssetsOnDemand {
public:
    static constexpr std::int64_t kMebibyte = 1048576;
    // A configured size of this many MiB or more means no limit.
    static constexpr std::int64_t kUnlimitedFromMB = 10000;
    static constexpr std::int64_t kUnlimitedBytes = std::numeric_limits<std::int64_t>::max();
    static constexpr int kPrefetchCandidatesPerPass = 12;
    // What downloaded originals may take after a prefetch pass: the attachment cap of the default
    // retention policy.
    static constexpr std::int64_t kDownloadedCacheCapBytes = 1073741824; // 1 GiB
    // Assets of clips deleted longer ago than this are removed from the cloud.
    static constexpr double kDeletedAssetAgeSeconds = 3600;

    static constexpr std::int64_t kDefaultThresholdBytes = SyncContentPolicy::defaultAssetThresholdBytes;
    static constexpr std::int64_t kDefaultPrefetchBytes = 10 * kMebibyte;
    static constexpr std::int64_t kDefaultFileThresholdBytes = 0;

    // The engine's last error text; the debug line sink writes only when the engine's debug output is
    // on. Both are called on the sync queue.
    using TextSink = std::function<void(const QString& text)>;
    using FractionHandler = AssetPipeline::FractionHandler;
    using UploadProgressHandler = AssetPipeline::AssetProgressHandler;
    using Done = std::function<void(bool)>;

    // The store and the queue must outlive this object.
    struct Deps {
        ClipSyncStoring& store;
        SerialQueue& queue;    // the sync queue
        TextSink setLastError; // required
        TextSink debugLine;    // may be empty: no debug output
    };

    // A configured size in MiB as bytes: below 1 is 0, 10,000 or more is no limit.
    static std::int64_t bytesFromMB(std::int64_t megabytes);

    explicit AssetsOnDemand(Deps deps);
    // Stops the transfer under way and waits for it to end (never from the sync queue itself).
    ~AssetsOnDemand();

    AssetsOnDemand(const AssetsOnDemand&) = delete;
    AssetsOnDemand& operator=(const AssetsOnDemand&) = delete;

    // --- Any thread ---

    // The progress of the automatic upload rounds; the engine hands it to each pipeline it builds (a
    // pipeline keeps the handler it was built with).
    void setOnAssetUploadProgress(UploadProgressHandler handler);
    UploadProgressHandler assetUploadProgressHandler() const;

    // The user's requests, queued on the sync queue: download the original of a clip from another
    // device (true once it is stored here), upload a clip's original now (true once the cloud holds
    // it), and whether a clip's original can be downloaded.
    void downloadOriginal(std::int64_t clipID, FractionHandler progress, Done done);
    void uploadOriginal(std::int64_t clipID, FractionHandler progress, Done done);
    void canDownload(std::int64_t clipID, Done done);

    // Ends the transfer under way and the prefetch pass; the engine calls it as it stops, before its
    // queued stop runs. Transfers that start afterwards answer false until a pipeline is attached
    // again.
    void cancelTransfers();

    // --- Sync queue ---

    // The pipeline of a started engine, or null once it stopped. It must stay until detached.
    void attachPipeline(AssetPipeline* pipeline);

    // Sets the three limits from the settings (MiB). A larger image or file threshold starts an
    // upload round with it, a larger prefetch budget a prefetch pass, when a pipeline is attached;
    // lowering starts nothing.
    void configureAssets(std::int64_t thresholdMB, std::int64_t prefetchMB, std::int64_t fileThresholdMB);
    std::int64_t assetThresholdBytes() const { return m_thresholdBytes; }
    std::int64_t assetPrefetchBytes() const { return m_prefetchBytes; }
    std::int64_t fileThresholdBytes() const { return m_fileThresholdBytes; }

    // Starts a prefetch pass: up to 12 image originals within the prefetch budget, most recently used
    // first, then the downloaded originals are pruned to 1 GiB. Does nothing without a budget, without
    // a pipeline or while a pass runs.
    void prefetchAssets();
    bool isPrefetching() const { return m_prefetching; }

    // Whether the clip's original is in the cloud (an undecryptable one counts, so it can be retried).
    bool assetDownloadable(std::int64_t clipID);
    // True when the clip's original is here afterwards: already local (no transfer), or downloaded,
    // opened and stored. An original that does not open with the clip's key marks the clip
    // undecryptable; a later download that opens clears the mark.
    bool downloadAssetForItem(std::int64_t clipID, const FractionHandler& onProgress = {});
    // True when the clip's pending original was uploaded now and the clip marked so.
    bool uploadOriginalNow(std::int64_t clipID, const FractionHandler& onProgress = {});
    // Removes the cloud assets of clips deleted more than an hour ago; forgotten by the store only
    // once the cloud removed them.
    void reclaimDeletedAssets();

private:
    // One step of a prefetch pass: downloads the candidate at `index` and queues the next.
    void prefetchStep(std::shared_ptr<const std::vector<std::int64_t>> candidates, std::size_t index);
    // Prunes the downloaded originals to their cap and ends the pass.
    void finishPrefetch();
    void post(std::function<void()> work);
    std::stop_token stopToken() const;
    void setLastError(const QString& text);
    void debug(const QString& text);

    Deps m_deps;
    // Sync queue only.
    AssetPipeline* m_pipeline = nullptr;
    std::int64_t m_thresholdBytes = kDefaultThresholdBytes;
    std::int64_t m_prefetchBytes = kDefaultPrefetchBytes;
    std::int64_t m_fileThresholdBytes = kDefaultFileThresholdBytes;
    bool m_prefetching = false;

    mutable std::mutex m_mutex; // guards the two below
    UploadProgressHandler m_uploadProgress;
    std::stop_source m_stop;

    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
