#include "sync/AssetPipeline.h"

#include "core/UTI.h"

#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <utility>

namespace tulvo {

namespace {

constexpr QStringView kContentField = u"content";
constexpr QStringView kSchemaVersionField = u"schemaVersion";
constexpr QStringView kUTIKey = u"uti";
constexpr QStringView kFilenameKey = u"filename";
constexpr QStringView kIsArchiveKey = u"isArchive";
constexpr QStringView kDefaultUTI = u"public.png";

bool isMissingZone(const CloudError& error)
{
    return error.code == CloudErrorCode::userDeletedZone || error.code == CloudErrorCode::zoneNotFound;
}

CloudProgress fractionsOf(const AssetPipeline::FractionHandler& onFraction)
{
    if (!onFraction) return {};
    return [onFraction](std::int64_t done, std::int64_t total) {
        onFraction(total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0);
    };
}

// Clears a drain's flag however the drain ends.
class FlagRelease {
public:
    explicit FlagRelease(std::atomic<bool>& flag) : m_flag(flag) {}
    ~FlagRelease() { m_flag.store(false); }
    FlagRelease(const FlagRelease&) = delete;
    FlagRelease& operator=(const FlagRelease&) = delete;

private:
    std::atomic<bool>& m_flag;
};

} // namespace

QString AssetPipeline::DownloadFailure::message() const
{
    if (const auto* error = std::get_if<CloudError>(&cause)) return error->message;
    if (const auto* error = std::get_if<SyncAssetCryptoError>(&cause))
        return QStringLiteral("the original does not open with the clip's key (%1)").arg(rawName(*error));
    return QStringLiteral("the asset's record does not open with this account's key (%1)")
        .arg(rawName(std::get<SyncRecordReadError>(cause)));
}

AssetPipeline::AssetPipeline(ClipSyncStoring& store, CloudDatabase& database, SyncKey accountKey,
                             ErrorHandler onError, AssetProgressHandler onAssetProgress)
    : m_store(store), m_database(database), m_accountKey(std::move(accountKey)),
      m_onError(std::move(onError)), m_onAssetProgress(std::move(onAssetProgress))
{
}

void AssetPipeline::uploadPending(std::int64_t thresholdBytes, std::stop_token stop)
{
    drain(Kind::images, thresholdBytes, std::move(stop));
}

void AssetPipeline::uploadPendingFiles(std::int64_t thresholdBytes, std::stop_token stop)
{
    drain(Kind::files, thresholdBytes, std::move(stop));
}

void AssetPipeline::drain(Kind kind, std::int64_t thresholdBytes, std::stop_token stop)
{
    if (thresholdBytes <= 0) return;
    std::atomic<bool>& flag = kind == Kind::images ? m_drainingImages : m_drainingFiles;
    if (flag.exchange(true)) return;
    const FlagRelease release(flag);

    const QStringView prefix = kind == Kind::images ? u"asset-upload: " : u"file-upload: ";
    const int limit = kind == Kind::images ? imageBatchSize : fileBatchSize;

    if (auto zone = ensureZone(); !zone) {
        reportCloud(prefix, zone.error());
        return;
    }
    while (!stop.stop_requested()) {
        auto batch = kind == Kind::images ? m_store.pendingAssetUploads(limit, thresholdBytes)
                                          : m_store.pendingFileAssetUploads(limit, thresholdBytes);
        if (!batch) {
            report(prefix.toString() + batch.error().description());
            return;
        }
        if (batch->empty()) return;

        const BatchOutcome outcome = uploadBatch(*batch, stop);
        if (!outcome.confirmed.empty()) {
            if (auto marked = m_store.markAssetsUploaded(outcome.confirmed); !marked) {
                report(prefix.toString() + marked.error().description());
                return;
            }
        }
        // A full account is worth saying even when part of the batch still fitted.
        if (outcome.quotaExceeded) report(quotaExceededText.toString());
        if (outcome.stopped) return;
        if (outcome.confirmed.empty()) {
            if (outcome.quotaExceeded) return;
            if (outcome.firstError)
                reportCloud(prefix, *outcome.firstError);
            else if (outcome.firstLocalError)
                report(prefix.toString() + *outcome.firstLocalError);
            return;
        }
        if (std::ssize(*batch) != limit) return;
    }
}

AssetPipeline::BatchOutcome
AssetPipeline::uploadBatch(const std::vector<ClipSyncStoring::SyncAssetUpload>& batch, std::stop_token stop)
{
    BatchOutcome outcome;
    const auto noteError = [&outcome](const CloudError& error) {
        if (error.code == CloudErrorCode::quotaExceeded) outcome.quotaExceeded = true;
        if (!outcome.firstError) outcome.firstError = error;
    };

    if (m_onAssetProgress)
        for (const auto& upload : batch)
            m_onAssetProgress(upload.itemID, 0.0);

    std::vector<CloudRecord> records;
    std::vector<std::int64_t> recordItems;
    for (const auto& upload : batch) {
        if (stop.stop_requested()) {
            outcome.stopped = true;
            break;
        }
        auto sealed = SyncAssetCrypto::seal(upload.data, upload.assetKey);
        if (!sealed) {
            if (!outcome.firstLocalError)
                outcome.firstLocalError =
                    QStringLiteral("the original could not be sealed (%1)").arg(rawName(sealed.error()));
            continue;
        }
        FractionHandler onFraction;
        if (m_onAssetProgress) {
            onFraction = [this, id = upload.itemID](double fraction) { m_onAssetProgress(id, fraction); };
        }
        if (auto put = putAsset(upload, *sealed, onFraction, stop); !put) {
            if (put.error().code == CloudErrorCode::operationCancelled && stop.stop_requested()) {
                outcome.stopped = true;
                break;
            }
            noteError(put.error());
            continue;
        }
        records.push_back(makeRecord(upload));
        recordItems.push_back(upload.itemID);
    }

    // The originals already sent get their records even when the run stops here.
    if (!records.empty()) {
        const auto saved = saveRecords(records);
        for (std::size_t i = 0; i < saved.size(); ++i) {
            if (saved[i])
                outcome.confirmed.push_back(recordItems[i]);
            else
                noteError(saved[i].error());
        }
    }

    if (m_onAssetProgress)
        for (const auto& upload : batch)
            m_onAssetProgress(upload.itemID, std::nullopt);
    return outcome;
}

bool AssetPipeline::uploadOne(const ClipSyncStoring::SyncAssetUpload& upload,
                              const FractionHandler& onProgress, std::stop_token stop)
{
    const auto fail = [this](const CloudError& error) {
        reportCloud(u"manual-upload: ", error);
        return false;
    };
    if (auto zone = ensureZone(); !zone) return fail(zone.error());
    auto sealed = SyncAssetCrypto::seal(upload.data, upload.assetKey);
    if (!sealed) {
        report(QStringLiteral("manual-upload: the original could not be sealed (%1)")
                   .arg(rawName(sealed.error())));
        return false;
    }
    if (auto put = putAsset(upload, *sealed, onProgress, stop); !put) {
        if (put.error().code == CloudErrorCode::operationCancelled && stop.stop_requested()) return false;
        return fail(put.error());
    }
    const auto saved = saveRecords({makeRecord(upload)});
    if (!saved.front()) return fail(saved.front().error());
    return true;
}

std::expected<std::optional<AssetPipeline::DownloadedAsset>, AssetPipeline::DownloadFailure>
AssetPipeline::downloadAsset(const QString& recordName, const QByteArray& key,
                             const FractionHandler& onProgress, std::stop_token stop)
{
    const QString zone = zoneName.toString();
    auto record = m_database.fetchRecord(CloudRecordID{zone, recordName});
    if (!record) {
        if (record.error().code == CloudErrorCode::unknownItem || isMissingZone(record.error()))
            return std::optional<DownloadedAsset>{};
        return std::unexpected(DownloadFailure{record.error()});
    }
    if (record->recordType != recordType) return std::optional<DownloadedAsset>{};
    const QJsonValue content = record->plainFields.value(kContentField);
    if (!content.isString() || content.toString().isEmpty()) return std::optional<DownloadedAsset>{};

    auto values = SyncRecordValues::open(*record, m_accountKey);
    if (!values) return std::unexpected(DownloadFailure{values.error()});

    auto bytes = m_database.getAsset(CloudAssetID{zone, content.toString()}, fractionsOf(onProgress), stop);
    if (!bytes) {
        if (bytes.error().code == CloudErrorCode::unknownItem || isMissingZone(bytes.error()))
            return std::optional<DownloadedAsset>{};
        return std::unexpected(DownloadFailure{bytes.error()});
    }
    auto opened = SyncAssetCrypto::open(*bytes, key);
    if (!opened) return std::unexpected(DownloadFailure{opened.error()});

    DownloadedAsset asset;
    asset.uti = SyncRecordValues::string(*values, kUTIKey).value_or(kDefaultUTI.toString());
    asset.filename = SyncRecordValues::string(*values, kFilenameKey);
    asset.isArchive = SyncRecordValues::flag(*values, kIsArchiveKey);
    asset.data = std::move(*opened);
    return asset;
}

std::expected<AssetPipeline::FetchOutcome, QString>
AssetPipeline::fetchOriginal(std::int64_t clipID, const FractionHandler& onProgress, std::stop_token stop)
{
    auto handle = m_store.assetHandle(clipID);
    if (!handle) return std::unexpected(handle.error().description());
    if (!*handle) return FetchOutcome::unavailable;

    auto downloaded = downloadAsset((*handle)->recordName, (*handle)->assetKey, onProgress, std::move(stop));
    if (!downloaded) {
        if (downloaded.error().undecryptable()) {
            m_store.markAssetUndecryptable(clipID);
            return FetchOutcome::undecryptable;
        }
        return std::unexpected(downloaded.error().message());
    }
    if (!*downloaded) return FetchOutcome::unavailable;

    const DownloadedAsset& asset = **downloaded;
    StoreResult<void> stored;
    if (asset.isArchive)
        stored = m_store.storeDownloadedArchive(clipID, asset.data);
    else if (asset.uti == UTI::fileURL)
        stored = m_store.storeDownloadedFile(clipID, asset.filename.value_or(QString()), asset.data);
    else
        stored = m_store.storeDownloadedAsset(clipID, asset.uti, asset.data);
    if (!stored) return std::unexpected(stored.error().description());
    m_store.restoreAssetAvailable(clipID);
    return FetchOutcome::stored;
}

bool AssetPipeline::deleteAssets(const std::vector<QString>& recordNames)
{
    if (recordNames.empty()) return true;
    const QString zone = zoneName.toString();
    std::vector<CloudRecordID> ids;
    ids.reserve(recordNames.size());
    for (const QString& name : recordNames)
        ids.push_back(CloudRecordID{zone, name});

    const auto gone = [](const CloudResult<void>& result) {
        return result || result.error().code == CloudErrorCode::unknownItem || isMissingZone(result.error());
    };
    auto deleted = m_database.modifyRecords({}, ids, CloudSavePolicy::allKeys);
    if (!deleted) return isMissingZone(deleted.error());
    bool allGone = true;
    for (const CloudDeleteResult& result : deleted->deletions)
        allGone = gone(result.result) && allGone;
    for (const QString& name : recordNames)
        allGone = gone(m_database.deleteAsset(CloudAssetID{zone, name})) && allGone;
    return allGone;
}

QString AssetPipeline::lastError() const
{
    const std::lock_guard lock(m_errorMutex);
    return m_lastError;
}

CloudResult<void> AssetPipeline::ensureZone()
{
    if (m_zoneReady.load()) return {};
    if (auto saved = m_database.saveZone(zoneName.toString()); !saved) return saved;
    m_zoneReady.store(true);
    return {};
}

CloudResult<void> AssetPipeline::putAsset(const ClipSyncStoring::SyncAssetUpload& upload,
                                          const QByteArray& sealed, const FractionHandler& onProgress,
                                          std::stop_token stop)
{
    const CloudAssetID id{zoneName.toString(), upload.recordName};
    auto put = m_database.putAsset(id, sealed, fractionsOf(onProgress), stop);
    if (put || !isMissingZone(put.error())) return put;
    // The zone was deleted since it was made (on another device, say): make it again and retry once.
    m_zoneReady.store(false);
    if (auto zone = ensureZone(); !zone) return zone;
    return m_database.putAsset(id, sealed, fractionsOf(onProgress), stop);
}

CloudRecord AssetPipeline::makeRecord(const ClipSyncStoring::SyncAssetUpload& upload) const
{
    CloudRecord record;
    record.zone = zoneName.toString();
    record.recordType = recordType.toString();
    record.recordName = upload.recordName;
    record.plainFields.insert(kSchemaVersionField, static_cast<qint64>(schemaVersion));
    record.plainFields.insert(kContentField, upload.recordName);
    QJsonObject values;
    SyncRecordValues::setString(values, kUTIKey, upload.uti);
    SyncRecordValues::setString(values, kFilenameKey, upload.filename);
    SyncRecordValues::setFlag(values, kIsArchiveKey, upload.isArchive);
    SyncRecordValues::seal(record, values, m_accountKey);
    return record;
}

std::vector<CloudResult<void>> AssetPipeline::saveRecords(const std::vector<CloudRecord>& records)
{
    std::vector<CloudResult<void>> results(records.size());
    std::vector<std::size_t> pending(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        pending[i] = i;

    for (int attempt = 0; attempt < 2 && !pending.empty(); ++attempt) {
        if (attempt > 0) {
            m_zoneReady.store(false);
            if (auto zone = ensureZone(); !zone) {
                for (std::size_t i : pending)
                    results[i] = std::unexpected(zone.error());
                break;
            }
        }
        std::vector<CloudRecord> saves;
        for (std::size_t i : pending)
            saves.push_back(records[i]);
        auto modified = m_database.modifyRecords(saves, {}, CloudSavePolicy::allKeys);
        std::vector<std::size_t> retry;
        for (std::size_t k = 0; k < pending.size(); ++k) {
            const std::size_t i = pending[k];
            if (!modified) {
                results[i] = std::unexpected(modified.error());
                if (isMissingZone(modified.error())) retry.push_back(i);
                continue;
            }
            const auto found = std::find_if(
                modified->saves.begin(), modified->saves.end(),
                [&](const CloudSaveResult& save) { return save.recordName == records[i].recordName; });
            if (found == modified->saves.end()) {
                results[i] =
                    std::unexpected(CloudError{CloudErrorCode::internalError,
                                               QStringLiteral("the server did not answer for a record"),
                                               {}});
            } else if (found->result) {
                results[i] = {};
            } else {
                results[i] = std::unexpected(found->result.error());
                if (isMissingZone(found->result.error())) retry.push_back(i);
            }
        }
        pending = std::move(retry);
    }
    return results;
}

void AssetPipeline::report(const QString& text)
{
    {
        const std::lock_guard lock(m_errorMutex);
        m_lastError = text;
    }
    if (m_onError) m_onError(text);
}

void AssetPipeline::reportCloud(QStringView prefix, const CloudError& error)
{
    if (error.code == CloudErrorCode::quotaExceeded)
        report(quotaExceededText.toString());
    else
        report(prefix.toString() + error.message);
}

} // namespace tulvo
