#include "fakes/InMemoryCloudDatabase.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>

namespace tulvo {

namespace {

CloudError cloudError(CloudErrorCode code, const char* message)
{
    return CloudError{code, QString::fromLatin1(message), std::nullopt};
}

CloudError zoneGone()
{
    return cloudError(CloudErrorCode::userDeletedZone, "the zone does not exist");
}

} // namespace

void InMemoryCloudDatabase::failNext(CloudCall call, CloudError error)
{
    std::lock_guard lock(m_mutex);
    m_failures[call].push_back(std::move(error));
}

void InMemoryCloudDatabase::failNextSave(const QString& recordName, CloudError error)
{
    std::lock_guard lock(m_mutex);
    m_saveFailures.insert_or_assign(recordName, std::move(error));
}

void InMemoryCloudDatabase::setNetworkDown(bool down)
{
    std::lock_guard lock(m_mutex);
    m_networkDown = down;
}

void InMemoryCloudDatabase::setChangesPerFetch(int count)
{
    std::lock_guard lock(m_mutex);
    m_changesPerFetch = std::max(1, count);
}

void InMemoryCloudDatabase::setQuotaBytes(std::int64_t bytes)
{
    std::lock_guard lock(m_mutex);
    m_quotaBytes = bytes;
}

void InMemoryCloudDatabase::setAssetCapBytes(std::int64_t bytes)
{
    std::lock_guard lock(m_mutex);
    m_assetCapBytes = bytes;
}

void InMemoryCloudDatabase::setIdentity(CloudAccountIdentity identity)
{
    std::lock_guard lock(m_mutex);
    m_identity = std::move(identity);
}

int InMemoryCloudDatabase::callCount(CloudCall call) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_calls.find(call);
    return found == m_calls.end() ? 0 : found->second;
}

std::vector<QString> InMemoryCloudDatabase::zoneNames() const
{
    std::lock_guard lock(m_mutex);
    std::vector<QString> names;
    for (const auto& [name, zone] : m_zones)
        names.push_back(name);
    return names;
}

std::optional<CloudRecord> InMemoryCloudDatabase::storedRecord(const QString& zone,
                                                               const QString& recordName) const
{
    std::lock_guard lock(m_mutex);
    auto z = m_zones.find(zone);
    if (z == m_zones.end()) return std::nullopt;
    auto r = z->second.records.find(recordName);
    if (r == z->second.records.end()) return std::nullopt;
    return r->second;
}

std::optional<QByteArray> InMemoryCloudDatabase::storedAsset(const CloudAssetID& id) const
{
    std::lock_guard lock(m_mutex);
    auto z = m_zones.find(id.zone);
    if (z == m_zones.end()) return std::nullopt;
    auto a = z->second.assets.find(id.name);
    if (a == z->second.assets.end()) return std::nullopt;
    return a->second;
}

std::int64_t InMemoryCloudDatabase::usedBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_usedBytes;
}

std::optional<CloudError> InMemoryCloudDatabase::enter(CloudCall call)
{
    ++m_calls[call];
    if (m_networkDown) return cloudError(CloudErrorCode::networkUnavailable, "the network is down");
    auto queued = m_failures.find(call);
    if (queued == m_failures.end() || queued->second.empty()) return std::nullopt;
    CloudError error = std::move(queued->second.front());
    queued->second.erase(queued->second.begin());
    return error;
}

std::int64_t InMemoryCloudDatabase::sizeOf(const CloudRecord& record)
{
    return record.sealed.size() + QJsonDocument(record.plainFields).toJson(QJsonDocument::Compact).size();
}

void InMemoryCloudDatabase::logChange(Zone& zone, const QString& name, const QString& type, bool deleted)
{
    zone.log.insert_or_assign(name, Change{++m_seq, type, deleted});
}

CloudResult<void> InMemoryCloudDatabase::saveZone(const QString& zone)
{
    std::lock_guard lock(m_mutex);
    if (auto failure = enter(CloudCall::saveZone)) return std::unexpected(*failure);
    if (zone.isEmpty())
        return std::unexpected(cloudError(CloudErrorCode::invalidArguments, "a zone needs a name"));
    m_zones.try_emplace(zone);
    return {};
}

CloudResult<void> InMemoryCloudDatabase::deleteZone(const QString& zone)
{
    std::lock_guard lock(m_mutex);
    if (auto failure = enter(CloudCall::deleteZone)) return std::unexpected(*failure);
    auto found = m_zones.find(zone);
    if (found == m_zones.end()) return std::unexpected(zoneGone());
    for (const auto& [name, record] : found->second.records)
        m_usedBytes -= sizeOf(record);
    for (const auto& [name, bytes] : found->second.assets)
        m_usedBytes -= bytes.size();
    m_zones.erase(found);
    return {};
}

CloudResult<CloudRecord> InMemoryCloudDatabase::saveOne(const CloudRecord& record, CloudSavePolicy policy)
{
    if (auto injected = m_saveFailures.find(record.recordName); injected != m_saveFailures.end()) {
        CloudError error = std::move(injected->second);
        m_saveFailures.erase(injected);
        return std::unexpected(std::move(error));
    }
    if (record.zone.isEmpty() || record.recordName.isEmpty() || record.recordType.isEmpty())
        return std::unexpected(
            cloudError(CloudErrorCode::invalidArguments, "a record needs a zone, a type and a name"));
    // The server's texts cannot hold a NUL.
    for (const QString* text : {&record.zone, &record.recordName, &record.recordType})
        if (text->contains(QChar(0)))
            return std::unexpected(
                cloudError(CloudErrorCode::invalidArguments, "a name holds a NUL character"));
    auto zone = m_zones.find(record.zone);
    if (zone == m_zones.end()) return std::unexpected(zoneGone());
    auto existing = zone->second.records.find(record.recordName);
    const bool exists = existing != zone->second.records.end();
    if (policy == CloudSavePolicy::ifServerRecordUnchanged) {
        if (record.changeTag.isEmpty() ? exists
                                       : (exists && existing->second.changeTag != record.changeTag)) {
            CloudError changed = cloudError(CloudErrorCode::serverRecordChanged,
                                            "the server holds a newer version of the record");
            changed.serverRecord = existing->second;
            return std::unexpected(std::move(changed));
        }
        if (!record.changeTag.isEmpty() && !exists)
            return std::unexpected(cloudError(CloudErrorCode::unknownItem, "no such record"));
    }
    const std::int64_t growth = sizeOf(record) - (exists ? sizeOf(existing->second) : 0);
    if (growth > 0 && m_usedBytes + growth > m_quotaBytes)
        return std::unexpected(cloudError(CloudErrorCode::quotaExceeded, "quota exceeded"));
    m_usedBytes += growth;
    CloudRecord stored = record;
    stored.changeTag = "tag-" + QByteArray::number(++m_tags);
    zone->second.records.insert_or_assign(record.recordName, stored);
    logChange(zone->second, record.recordName, record.recordType, false);
    return stored;
}

CloudResult<void> InMemoryCloudDatabase::deleteOne(const CloudRecordID& id)
{
    auto zone = m_zones.find(id.zone);
    if (zone == m_zones.end()) return std::unexpected(zoneGone());
    auto existing = zone->second.records.find(id.recordName);
    if (existing == zone->second.records.end())
        return std::unexpected(cloudError(CloudErrorCode::unknownItem, "no such record"));
    m_usedBytes -= sizeOf(existing->second);
    const QString type = existing->second.recordType;
    zone->second.records.erase(existing);
    logChange(zone->second, id.recordName, type, true);
    return {};
}

CloudResult<CloudModifyResults>
InMemoryCloudDatabase::modifyRecords(const std::vector<CloudRecord>& saves,
                                     const std::vector<CloudRecordID>& deletions, CloudSavePolicy policy)
{
    std::lock_guard lock(m_mutex);
    if (auto failure = enter(CloudCall::modifyRecords)) return std::unexpected(*failure);
    CloudModifyResults results;
    for (const CloudRecord& record : saves)
        results.saves.push_back({record.recordName, saveOne(record, policy)});
    for (const CloudRecordID& id : deletions)
        results.deletions.push_back({id, deleteOne(id)});
    return results;
}

CloudResult<CloudRecord> InMemoryCloudDatabase::fetchRecord(const CloudRecordID& id)
{
    std::lock_guard lock(m_mutex);
    if (auto failure = enter(CloudCall::fetchRecord)) return std::unexpected(*failure);
    auto zone = m_zones.find(id.zone);
    if (zone == m_zones.end()) return std::unexpected(zoneGone());
    auto found = zone->second.records.find(id.recordName);
    if (found == zone->second.records.end())
        return std::unexpected(cloudError(CloudErrorCode::unknownItem, "no such record"));
    return found->second;
}

CloudResult<CloudZoneChanges> InMemoryCloudDatabase::fetchZoneChanges(const QString& zoneName,
                                                                      const QByteArray& token)
{
    std::lock_guard lock(m_mutex);
    if (auto failure = enter(CloudCall::fetchZoneChanges)) return std::unexpected(*failure);
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    if (!token.isEmpty() && !digits.match(QString::fromLatin1(token)).hasMatch())
        return std::unexpected(
            cloudError(CloudErrorCode::changeTokenExpired, "the change token is not this server's"));
    const std::int64_t after = token.isEmpty() ? 0 : token.toLongLong();
    auto zone = m_zones.find(zoneName);
    if (zone == m_zones.end()) return std::unexpected(zoneGone());
    std::vector<std::pair<std::int64_t, QString>> order;
    std::int64_t newest = 0;
    for (const auto& [name, change] : zone->second.log) {
        newest = std::max(newest, change.seq);
        if (change.seq > after) order.emplace_back(change.seq, name);
    }
    if (after > newest)
        return std::unexpected(cloudError(CloudErrorCode::changeTokenExpired,
                                          "the change token is ahead of the zone's change log"));
    std::sort(order.begin(), order.end());
    CloudZoneChanges changes;
    changes.newToken = QByteArray::number(after);
    changes.moreComing = order.size() > std::size_t(m_changesPerFetch);
    order.resize(std::min(order.size(), std::size_t(m_changesPerFetch)));
    for (const auto& [seq, name] : order) {
        const Change& change = zone->second.log.at(name);
        changes.newToken = QByteArray::number(seq);
        if (change.deleted)
            changes.deletions.push_back({name, change.recordType});
        else
            changes.modified.push_back(zone->second.records.at(name));
    }
    return changes;
}

CloudResult<void> InMemoryCloudDatabase::putAsset(const CloudAssetID& id, const QByteArray& data,
                                                  const CloudProgress& progress, std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    if (auto failure = enter(CloudCall::putAsset)) return std::unexpected(*failure);
    if (id.zone.isEmpty() || id.name.isEmpty())
        return std::unexpected(
            cloudError(CloudErrorCode::invalidArguments, "an asset needs a zone and a name"));
    auto zone = m_zones.find(id.zone);
    if (zone == m_zones.end()) return std::unexpected(zoneGone());
    auto existing = zone->second.assets.find(id.name);
    const std::int64_t old = existing == zone->second.assets.end() ? 0 : existing->second.size();
    // Like the server: the bytes arrive chunk by chunk, and each chunk is checked as it comes.
    const std::int64_t total = data.size();
    std::int64_t done = 0;
    while (done < total) {
        if (stop.stop_requested())
            return std::unexpected(cloudError(CloudErrorCode::operationCancelled, "the upload was stopped"));
        const std::int64_t chunk = std::min<std::int64_t>(kChunkBytes, total - done);
        if (done + chunk > m_assetCapBytes)
            return std::unexpected(
                cloudError(CloudErrorCode::limitExceeded, "the asset is larger than the server takes"));
        if (m_usedBytes - old + done + chunk > m_quotaBytes)
            return std::unexpected(cloudError(CloudErrorCode::quotaExceeded, "quota exceeded"));
        done += chunk;
        if (progress) {
            lock.unlock();
            progress(done, total);
            lock.lock();
        }
    }
    if (stop.stop_requested())
        return std::unexpected(cloudError(CloudErrorCode::operationCancelled, "the upload was stopped"));
    zone = m_zones.find(id.zone);
    if (zone == m_zones.end()) return std::unexpected(zoneGone());
    existing = zone->second.assets.find(id.name);
    m_usedBytes += total - (existing == zone->second.assets.end() ? 0 : existing->second.size());
    zone->second.assets.insert_or_assign(id.name, data);
    if (total == 0 && progress) {
        lock.unlock();
        progress(0, 0);
    }
    return {};
}

CloudResult<QByteArray> InMemoryCloudDatabase::getAsset(const CloudAssetID& id, const CloudProgress& progress,
                                                        std::stop_token stop)
{
    QByteArray data;
    {
        std::lock_guard lock(m_mutex);
        if (auto failure = enter(CloudCall::getAsset)) return std::unexpected(*failure);
        auto zone = m_zones.find(id.zone);
        if (zone == m_zones.end()) return std::unexpected(zoneGone());
        auto found = zone->second.assets.find(id.name);
        if (found == zone->second.assets.end())
            return std::unexpected(cloudError(CloudErrorCode::unknownItem, "no such asset"));
        data = found->second;
    }
    const std::int64_t total = data.size();
    for (std::int64_t done = 0; done < total;) {
        if (stop.stop_requested())
            return std::unexpected(
                cloudError(CloudErrorCode::operationCancelled, "the download was stopped"));
        done += std::min<std::int64_t>(kChunkBytes, total - done);
        if (progress) progress(done, total);
    }
    if (total == 0 && progress) progress(0, 0);
    return data;
}

CloudResult<void> InMemoryCloudDatabase::deleteAsset(const CloudAssetID& id)
{
    std::lock_guard lock(m_mutex);
    if (auto failure = enter(CloudCall::deleteAsset)) return std::unexpected(*failure);
    auto zone = m_zones.find(id.zone);
    if (zone == m_zones.end()) return std::unexpected(zoneGone());
    auto found = zone->second.assets.find(id.name);
    if (found == zone->second.assets.end())
        return std::unexpected(cloudError(CloudErrorCode::unknownItem, "no such asset"));
    m_usedBytes -= found->second.size();
    zone->second.assets.erase(found);
    return {};
}

CloudResult<CloudAccountIdentity> InMemoryCloudDatabase::accountIdentity()
{
    std::lock_guard lock(m_mutex);
    if (auto failure = enter(CloudCall::accountIdentity)) return std::unexpected(*failure);
    return m_identity;
}

} // namespace tulvo
