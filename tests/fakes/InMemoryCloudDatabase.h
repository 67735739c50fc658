#pragma once

// A cloud database in memory that behaves as the PostgreSQL one does (the shared behaviour tests run
// over both): zones with their records, a change log whose sequence numbers are the change tokens,
// deletions kept as tombstones, assets moved in chunks with progress, an account quota and an asset
// cap. Tests make calls fail: the next call of a kind with a given error, the next save of one record,
// or every call while the network is down. Every member may be called from any thread.

#include "syncdata/CloudDatabase.h"

#include <QString>

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace tulvo {

enum class CloudCall {
    saveZone,
    deleteZone,
    modifyRecords,
    fetchRecord,
    fetchZoneChanges,
    putAsset,
    getAsset,
    deleteAsset,
    accountIdentity,
};

class InMemoryCloudDatabase final : public CloudDatabase {
public:
    // The server's defaults: 200 changes a fetch, 1 GiB of storage, assets of up to 100 MiB, 1 MiB chunks.
    static constexpr int kDefaultChangesPerFetch = 200;
    static constexpr std::int64_t kDefaultQuotaBytes = std::int64_t(1) << 30;
    static constexpr std::int64_t kDefaultAssetCapBytes = std::int64_t(100) << 20;
    static constexpr qsizetype kChunkBytes = qsizetype(1) << 20;

    // Error injection. Errors queued for a kind of call are used one per call, in order; the failing call
    // changes nothing.
    void failNext(CloudCall call, CloudError error);
    // The next save of this record (in any modifyRecords) fails alone with `error`.
    void failNextSave(const QString& recordName, CloudError error);
    // While down, every call fails with networkUnavailable and changes nothing.
    void setNetworkDown(bool down);

    void setChangesPerFetch(int count);
    void setQuotaBytes(std::int64_t bytes);
    void setAssetCapBytes(std::int64_t bytes);
    void setIdentity(CloudAccountIdentity identity);

    // What the server holds, for assertions; these calls are neither counted nor failed.
    int callCount(CloudCall call) const;
    std::vector<QString> zoneNames() const;
    std::optional<CloudRecord> storedRecord(const QString& zone, const QString& recordName) const;
    std::optional<QByteArray> storedAsset(const CloudAssetID& id) const;
    std::int64_t usedBytes() const;

    CloudResult<void> saveZone(const QString& zone) override;
    CloudResult<void> deleteZone(const QString& zone) override;
    CloudResult<CloudModifyResults> modifyRecords(const std::vector<CloudRecord>& saves,
                                                  const std::vector<CloudRecordID>& deletions,
                                                  CloudSavePolicy policy) override;
    CloudResult<CloudRecord> fetchRecord(const CloudRecordID& id) override;
    CloudResult<CloudZoneChanges> fetchZoneChanges(const QString& zone, const QByteArray& token) override;
    CloudResult<void> putAsset(const CloudAssetID& id, const QByteArray& data, const CloudProgress& progress,
                               std::stop_token stop) override;
    CloudResult<QByteArray> getAsset(const CloudAssetID& id, const CloudProgress& progress,
                                     std::stop_token stop) override;
    CloudResult<void> deleteAsset(const CloudAssetID& id) override;
    CloudResult<CloudAccountIdentity> accountIdentity() override;

private:
    struct Change {
        std::int64_t seq = 0;
        QString recordType;
        bool deleted = false;
    };
    struct Zone {
        std::map<QString, CloudRecord> records;
        std::map<QString, Change> log;
        std::map<QString, QByteArray> assets;
    };

    // Counts the call and answers with an injected failure, if any (the lock is held).
    std::optional<CloudError> enter(CloudCall call);
    CloudResult<CloudRecord> saveOne(const CloudRecord& record, CloudSavePolicy policy);
    CloudResult<void> deleteOne(const CloudRecordID& id);
    void logChange(Zone& zone, const QString& name, const QString& type, bool deleted);
    static std::int64_t sizeOf(const CloudRecord& record);

    mutable std::mutex m_mutex;
    std::map<QString, Zone> m_zones;
    std::map<CloudCall, std::vector<CloudError>> m_failures;
    std::map<QString, CloudError> m_saveFailures;
    std::map<CloudCall, int> m_calls;
    bool m_networkDown = false;
    int m_changesPerFetch = kDefaultChangesPerFetch;
    std::int64_t m_quotaBytes = kDefaultQuotaBytes;
    std::int64_t m_assetCapBytes = kDefaultAssetCapBytes;
    std::int64_t m_usedBytes = 0;
    std::int64_t m_seq = 0;
    std::int64_t m_tags = 0;
    CloudAccountIdentity m_identity{QStringLiteral("memory"), QStringLiteral("tester")};
};

} // namespace tulvo
