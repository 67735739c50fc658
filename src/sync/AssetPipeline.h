#pragma once

// The traffic of clips' originals with the cloud. An image's or a file clip's original is sealed with the
// clip's own key (syncdata/SyncAssetCrypto.h) and put as the asset named by the clip's sync UUID in the
// "ClipAssets" zone, beside a small "ClipAsset" record of that name whose sealed values say what the
// original is ("uti", "filename", "isArchive") and whose plain "content" names the asset. Whoever reads
// the clip's "ClipItem" record holds the key that opens the asset; the record's values are sealed under
// the account's sync key like every other record.
//
// Every call blocks and is made from the sync actor's thread, never from the GUI thread. A drain of one
// kind runs once at a time: a second call while one runs returns at once. The callbacks are called on
// the calling thread.

#include "sync/RecordMapper.h"
#include "syncdata/ClipSyncStoring.h"
#include "syncdata/CloudDatabase.h"
#include "syncdata/SyncAssetCrypto.h"
#include "syncdata/SyncKey.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <variant>
#include <vector>

namespace tulvo {

class AssetPipeline {
public:
    static constexpr QStringView zoneName = u"ClipAssets";
    static constexpr QStringView recordType = u"ClipAsset";
    static constexpr std::int64_t schemaVersion = 1;
    static constexpr int imageBatchSize = 8;
    static constexpr int fileBatchSize = 4;
    // The one text every quota failure is reported with.
    static constexpr QStringView quotaExceededText = u"asset-upload: quota-exceeded";

    // One downloaded and opened original.
    struct DownloadedAsset {
        QString uti;
        std::optional<QString> filename;
        QByteArray data; // the plaintext
        bool isArchive = false;

        bool operator==(const DownloadedAsset&) const = default;
    };

    // Why a download gave nothing: the cloud failed, the asset does not open with the clip's key, or the
    // asset's record does not open with the account's key.
    struct DownloadFailure {
        std::variant<CloudError, SyncAssetCryptoError, SyncRecordReadError> cause;

        bool undecryptable() const { return std::holds_alternative<SyncAssetCryptoError>(cause); }
        QString message() const;
    };

    // What fetching one clip's original did.
    enum class FetchOutcome {
        stored,        // downloaded, opened and handed to the store
        unavailable,   // the clip has no record name or key, or the cloud holds no asset for it
        undecryptable, // the asset does not open with the clip's key: the clip is marked so
    };

    using ErrorHandler = std::function<void(const QString& text)>;
    // A clip's upload progress in a drain: 0.0 when its batch starts, fractions as its bytes go out, and
    // no value once the clip is no longer being uploaded.
    using AssetProgressHandler = std::function<void(std::int64_t clipID, std::optional<double> fraction)>;
    using FractionHandler = std::function<void(double fraction)>;

    // `store` and `database` outlive the pipeline. `accountKey` seals the asset records' values.
    AssetPipeline(ClipSyncStoring& store, CloudDatabase& database, SyncKey accountKey, ErrorHandler onError,
                  AssetProgressHandler onAssetProgress = {});

    AssetPipeline(const AssetPipeline&) = delete;
    AssetPipeline& operator=(const AssetPipeline&) = delete;

    // Uploads the pending image originals of at most `thresholdBytes`, in rounds of 8, until a round is
    // not full or confirms nothing. Only the clips whose asset and record the cloud confirmed are marked
    // uploaded; one original that fails leaves the others going. Nothing happens for a threshold of 0
    // or less. `stop` ends the run between originals.
    void uploadPending(std::int64_t thresholdBytes, std::stop_token stop = {});
    // The same for file clips' originals, in rounds of 4.
    void uploadPendingFiles(std::int64_t thresholdBytes, std::stop_token stop = {});

    // Uploads one original now; true when the cloud confirmed it. Does not mark the clip uploaded.
    bool uploadOne(const ClipSyncStoring::SyncAssetUpload& upload, const FractionHandler& onProgress = {},
                   std::stop_token stop = {});

    // Fetches and opens the original of `recordName` with the clip's `key`; none when the cloud holds no
    // record or no asset of that name.
    std::expected<std::optional<DownloadedAsset>, DownloadFailure>
    downloadAsset(const QString& recordName, const QByteArray& key, const FractionHandler& onProgress = {},
                  std::stop_token stop = {});

    // Downloads the clip's original and hands it to the store: an archive unpacked, a file kept under its
    // name, anything else stored as a representation of its type. An original that does not open with
    // the clip's key marks the clip undecryptable; one that opens brings it back from that state.
    std::expected<FetchOutcome, QString>
    fetchOriginal(std::int64_t clipID, const FractionHandler& onProgress = {}, std::stop_token stop = {});

    // Removes the asset records of these names and their assets; true for an empty list, or when every
    // one is gone (names the cloud does not know count as gone).
    bool deleteAssets(const std::vector<QString>& recordNames);

    // The last failure text reported, empty while none was.
    QString lastError() const;

private:
    enum class Kind { images, files };
    struct BatchOutcome {
        std::vector<std::int64_t> confirmed;
        std::optional<CloudError> firstError;
        std::optional<QString> firstLocalError; // sealing failed
        bool quotaExceeded = false;
        bool stopped = false;
    };

    void drain(Kind kind, std::int64_t thresholdBytes, std::stop_token stop);
    BatchOutcome uploadBatch(const std::vector<ClipSyncStoring::SyncAssetUpload>& batch,
                             std::stop_token stop);
    CloudResult<void> ensureZone();
    CloudResult<void> putAsset(const ClipSyncStoring::SyncAssetUpload& upload, const QByteArray& sealed,
                               const FractionHandler& onProgress, std::stop_token stop);
    CloudRecord makeRecord(const ClipSyncStoring::SyncAssetUpload& upload) const;
    // Saves the records; each save's result in order. Records of a zone deleted meanwhile are saved
    // again once the zone is back.
    std::vector<CloudResult<void>> saveRecords(const std::vector<CloudRecord>& records);
    void report(const QString& text);
    void reportCloud(QStringView prefix, const CloudError& error);

    ClipSyncStoring& m_store;
    CloudDatabase& m_database;
    SyncKey m_accountKey;
    ErrorHandler m_onError;
    AssetProgressHandler m_onAssetProgress;
    std::atomic<bool> m_zoneReady{false};
    std::atomic<bool> m_drainingImages{false};
    std::atomic<bool> m_drainingFiles{false};
    mutable std::mutex m_errorMutex;
    QString m_lastError;
};

} // namespace tulvo
