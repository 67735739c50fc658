#pragma once

// The cloud that sync talks to: zones of records, each zone with its own change log, and assets kept
// beside the records. Every record's values are sealed on the device (syncdata/SyncRecordSealing.h), so
// the server stores only the record's address, its change tag, a few plain fields and one opaque blob.
//
// Every call blocks until the server answers and is made from the sync actor's thread, never from the
// GUI thread. Failures are values, never exceptions. Change tags and change tokens are opaque bytes
// that only the server interprets.

#include "core/NameTable.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

namespace tulvo {

// One record as the server holds it.
struct CloudRecord {
    QString zone;
    QString recordType;
    QString recordName; // unique within its zone
    // The server's version of the record, new on every save. Empty on a record never saved: saving it
    // creates the record.
    QByteArray changeTag;
    QJsonObject plainFields; // the few values the server may read (a schema version, an asset's size)
    QByteArray sealed;       // everything else, sealed under the account's sync key

    bool operator==(const CloudRecord&) const = default;
};

// Where a record is, for fetches and deletions.
struct CloudRecordID {
    QString zone;
    QString recordName;

    bool operator==(const CloudRecordID&) const = default;
};

// A record deleted from a zone, as its change log reports it.
struct CloudDeletion {
    QString recordName;
    QString recordType;

    bool operator==(const CloudDeletion&) const = default;
};

// The numbers are those the sync engine's handling of failures is written against.
enum class CloudErrorCode {
    internalError = 1,        // the server failed in a way none of the others names
    networkUnavailable = 3,   // the server cannot be reached
    networkFailure = 4,       // the connection broke during the call
    serviceUnavailable = 6,   // the server answered that it cannot serve now; try later
    notAuthenticated = 9,     // the login was refused, or none is configured
    permissionFailure = 10,   // the account may not do this
    unknownItem = 11,         // no such record or asset (also: a conditional save of a record since deleted)
    invalidArguments = 12,    // the request itself is wrong (an empty name, an unknown zone name form)
    serverRecordChanged = 14, // a conditional save met a newer server version; the error carries it
    operationCancelled = 20,  // the stop token asked the call to stop
    changeTokenExpired = 21,  // the change token is not one this server issued or still knows
    quotaExceeded = 25,       // the account's storage is full
    zoneNotFound = 26,        // the zone has never existed
    limitExceeded = 27,       // the request or the asset is larger than the server accepts
    userDeletedZone = 28,     // the zone does not exist (it was deleted, on this or another device)
};

inline constexpr auto kCloudErrorCodeNames = makeNameTable<CloudErrorCode>({
    {CloudErrorCode::internalError, u"internalError"},
    {CloudErrorCode::networkUnavailable, u"networkUnavailable"},
    {CloudErrorCode::networkFailure, u"networkFailure"},
    {CloudErrorCode::serviceUnavailable, u"serviceUnavailable"},
    {CloudErrorCode::notAuthenticated, u"notAuthenticated"},
    {CloudErrorCode::permissionFailure, u"permissionFailure"},
    {CloudErrorCode::unknownItem, u"unknownItem"},
    {CloudErrorCode::invalidArguments, u"invalidArguments"},
    {CloudErrorCode::serverRecordChanged, u"serverRecordChanged"},
    {CloudErrorCode::operationCancelled, u"operationCancelled"},
    {CloudErrorCode::changeTokenExpired, u"changeTokenExpired"},
    {CloudErrorCode::quotaExceeded, u"quotaExceeded"},
    {CloudErrorCode::zoneNotFound, u"zoneNotFound"},
    {CloudErrorCode::limitExceeded, u"limitExceeded"},
    {CloudErrorCode::userDeletedZone, u"userDeletedZone"},
});
constexpr const auto& nameTable(std::type_identity<CloudErrorCode>)
{
    return kCloudErrorCodeNames;
}

struct CloudError {
    CloudErrorCode code = CloudErrorCode::internalError;
    // One line for logs and the engine's last error; never holds record values, passwords or keys.
    QString message;
    // With serverRecordChanged: the record as the server holds it now.
    std::optional<CloudRecord> serverRecord;

    bool operator==(const CloudError&) const = default;

    // The code's number, as the engine's failure table names it.
    int number() const { return static_cast<int>(code); }
};

template <typename T> using CloudResult = std::expected<T, CloudError>;

// How a save treats a record the server already holds.
enum class CloudSavePolicy {
    // Saved only when the server's change tag is the one the record carries (a record with an empty tag
    // only when the server has none of that name); otherwise serverRecordChanged with the server's
    // record, or unknownItem when a record with a tag is gone from the server.
    ifServerRecordUnchanged,
    // Saved whatever the server holds.
    allKeys,
};

// The outcome of one save: the record as saved (with its new change tag) or why it was not.
struct CloudSaveResult {
    QString recordName;
    CloudResult<CloudRecord> result;

    bool operator==(const CloudSaveResult&) const = default;
};

struct CloudDeleteResult {
    CloudRecordID id;
    CloudResult<void> result; // unknownItem when the record was not there

    bool operator==(const CloudDeleteResult&) const = default;
};

// One answer to modifyRecords: a result for every save and every deletion, in the order asked. Each
// record succeeds or fails alone.
struct CloudModifyResults {
    std::vector<CloudSaveResult> saves;
    std::vector<CloudDeleteResult> deletions;

    bool operator==(const CloudModifyResults&) const = default;
};

// What changed in a zone since a token, oldest change first. A record changed several times appears
// once, as it is now; a record created and deleted since the token appears as a deletion only.
struct CloudZoneChanges {
    std::vector<CloudRecord> modified;
    std::vector<CloudDeletion> deletions;
    QByteArray newToken;     // where the next fetch goes on from; commit it only once these are applied
    bool moreComing = false; // the server holds further changes after newToken

    bool operator==(const CloudZoneChanges&) const = default;
};

// Where an asset is kept: assets are named like records, within a zone.
struct CloudAssetID {
    QString zone;
    QString name;

    bool operator==(const CloudAssetID&) const = default;
};

// Bytes moved so far and the total, called on the calling thread between chunks.
using CloudProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// Who this device is talking to, and as whom. A different server or account is a different cloud: the
// engine resets its sync state when this changes.
struct CloudAccountIdentity {
    QString server;  // host and database, e.g. "sync.example.org:5432/tulvo"
    QString account; // the account's name on that server

    bool operator==(const CloudAccountIdentity&) const = default;
};

class CloudDatabase {
public:
    virtual ~CloudDatabase() = default;

    // Creates the zone; saving a zone that exists succeeds and changes nothing.
    virtual CloudResult<void> saveZone(const QString& zone) = 0;
    // Deletes the zone with all its records, its change log and its assets; userDeletedZone when it
    // does not exist.
    virtual CloudResult<void> deleteZone(const QString& zone) = 0;

    // Saves and deletes records in one request. A failure of the whole request (network, login,
    // cancellation) is the call's error; otherwise every record has its own result (unknownItem,
    // serverRecordChanged, quotaExceeded, userDeletedZone, ...).
    virtual CloudResult<CloudModifyResults> modifyRecords(const std::vector<CloudRecord>& saves,
                                                          const std::vector<CloudRecordID>& deletions,
                                                          CloudSavePolicy policy) = 0;

    // The record as the server holds it; unknownItem when there is none.
    virtual CloudResult<CloudRecord> fetchRecord(const CloudRecordID& id) = 0;

    // The zone's changes after `token` (an empty token: from the beginning), in one batch of a size
    // the server chooses. userDeletedZone when the zone is gone, changeTokenExpired for a token the
    // server does not know.
    virtual CloudResult<CloudZoneChanges> fetchZoneChanges(const QString& zone, const QByteArray& token) = 0;

    // Stores the asset's bytes (replacing any it had). `progress` may be empty. A stop request ends the
    // transfer with operationCancelled and leaves no partial asset.
    virtual CloudResult<void> putAsset(const CloudAssetID& id, const QByteArray& data,
                                       const CloudProgress& progress, std::stop_token stop) = 0;
    // The asset's bytes; unknownItem when there is none.
    virtual CloudResult<QByteArray> getAsset(const CloudAssetID& id, const CloudProgress& progress,
                                             std::stop_token stop) = 0;
    // Removes the asset; unknownItem when there is none.
    virtual CloudResult<void> deleteAsset(const CloudAssetID& id) = 0;

    // The server and account this database is connected as; notAuthenticated without a valid login.
    virtual CloudResult<CloudAccountIdentity> accountIdentity() = 0;

    // From any thread, while another uses the database: a connection attempt under way gives up
    // promptly with operationCancelled, and so does every later call. For an owner that goes while a
    // server has not answered yet. Nothing where no call can wait on a server.
    virtual void abandon() {}
};

} // namespace tulvo
