#pragma once

// History sync's settings: whether it runs, its asset limits and the server it syncs with. Kept under
// "syncEnabled", "syncImageAssetLimitMB", "syncAssetPrefetchMB" and "syncFileContentMB" (registered
// defaults) and "sync.server.host", "sync.server.port" (an integer only when one is stored),
// "sync.server.database" and "sync.server.user".
//
// Sync's ledger of the categories it published is a record of its own (SyncPublishedSettings): sync
// writes it as it publishes, and a write of it is no change of these settings.

#include "settings/SettingsRecord.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>

namespace tulvo {

struct SyncSettings {
    static constexpr std::int64_t kDefaultServerPort = 5432;

    bool enabled = false;
    // Sync limits, in megabytes.
    std::int64_t imageAssetLimitMB = 20;
    std::int64_t assetPrefetchMB = 10;
    std::int64_t fileContentMB = 0;
    // The sync server: a host name (or a socket folder, starting with "/"), its port, the database
    // and the account's user. Empty: no server set. Its password is in the secret service.
    QString serverHost;
    std::int64_t serverPort = kDefaultServerPort;
    QString serverDatabase;
    QString serverUser;

    bool operator==(const SyncSettings&) const = default;
    static std::span<const StoredField<SyncSettings>> storedFields();
};

// Sync's own record of the categories it published; written by sync alone and followed by none.
// Kept under "syncPublishedCategories", written only when it changes.
struct SyncPublishedSettings {
    // Sync's ledger of the categories it published, in the encoded form sync reads and writes
    // (JSON); none: nothing published yet.
    std::optional<QByteArray> categories;

    bool operator==(const SyncPublishedSettings&) const = default;
    static std::span<const StoredField<SyncPublishedSettings>> storedFields();
};

} // namespace tulvo
