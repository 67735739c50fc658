#pragma once

// The sync cloud on a PostgreSQL server set up by scripts/sync-server-setup: each account is a login
// role of its own, and the server's row-level security lets it see and change only its own zones,
// records, change log and assets.
//
// One object is one connection, made on first use and made again after it broke. It is used from one
// thread at a time (the sync actor's); every call blocks until the server answered. Values always
// travel as bound parameters, never inside SQL text. Anything but a local Unix socket is reached over
// TLS with the server's certificate checked against its host name (sslmode=verify-full).
//
// Writes of the account's other devices are announced on the account's channel: waitForChanges()
// waits for them (or for a stop request) without a poll, and socket() lets an event loop watch the
// connection itself.

#include "syncdata/CloudDatabase.h"

#include <QString>

#include <chrono>
#include <memory>
#include <stop_token>
#include <vector>

namespace tulvo {

struct PostgresConnectionSettings {
    // A host name or address, or the folder of a Unix socket (a path starting with "/"); empty: the
    // default socket folder.
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password; // from the secret service; never stored with the other settings
    // The certificate authorities a TLS server's certificate must come from; empty: the system's.
    QString rootCertificateFile;
};

// How many changes one fetch returns at most; tests make it small to see the paging.
inline constexpr int kPostgresChangesPerFetch = 200;

class PostgresCloudDatabase final : public CloudDatabase {
public:
    explicit PostgresCloudDatabase(PostgresConnectionSettings settings,
                                   int changesPerFetch = kPostgresChangesPerFetch);
    ~PostgresCloudDatabase() override;
    PostgresCloudDatabase(const PostgresCloudDatabase&) = delete;
    PostgresCloudDatabase& operator=(const PostgresCloudDatabase&) = delete;

    // True for settings that reach the server over a Unix socket, where no TLS is needed.
    static bool isLocalSocket(const PostgresConnectionSettings& settings);

    // Connects now (else the first call does); networkUnavailable or notAuthenticated when that fails.
    CloudResult<void> connect();

    // A connection attempt under way ends at its next look (within kAbandonLookMs); no call connects
    // again.
    void abandon() override;
    // How often a connection attempt looks whether it was abandoned, milliseconds.
    static constexpr int kAbandonLookMs = 50;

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

    // Waits until another connection of this account changed a zone, the stop token asks to stop
    // (operationCancelled) or `timeout` passed, and gives the names of the zones changed (empty after
    // the time-out). Announcements that came while no one waited are given at once. Changes made
    // through this object are not announced to it. While the connection is down nothing is announced:
    // after a networkFailure, fetch the zones' changes once connected again.
    CloudResult<std::vector<QString>> waitForChanges(std::stop_token stop, std::chrono::milliseconds timeout);

    // The connection's socket, readable when an announcement (or anything else) arrived; -1 while not
    // connected. It changes when the connection is made again.
    int socket() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_d;
};

} // namespace tulvo
