#pragma once

// What cloud sync needs of the desktop: the keyring its secrets live in, the check of a server the
// sync settings offer, whether this desktop reaches sync servers at all, and the connections to one
// (the cloud and the listener for the account's other devices' changes). Each has a default that
// says "not here", so a desktop offers only what it has.
//
// Main thread, except where a call says it blocks: those run on the sync's own queue.

#include "sync/CloudSyncEngine.h"

#include <QString>

#include <memory>

namespace tulvo {

class SecretStore;
class SyncServerProbing;
struct SyncServerSettings;

class SyncPlatform {
public:
    virtual ~SyncPlatform() = default;

    // The keyring of sync (the server's password and the account's sync key); none: no sync
    // settings.
    virtual std::shared_ptr<SecretStore> syncSecrets() { return nullptr; }
    // The check of a sync server the sync settings offer; none: no "Test Connection".
    virtual std::shared_ptr<SyncServerProbing> syncServerProbing() { return nullptr; }
    // Whether this desktop reaches sync servers at all (with syncSecrets(), sync is offered).
    virtual bool offersSyncCloud() const { return false; }
    // The sync cloud on `server` with `password`; it connects on its first call, which blocks (the
    // sync calls it on its own queue). None: this desktop has no way to a sync server.
    virtual std::unique_ptr<CloudDatabase> openSyncCloud(const SyncServerSettings& server,
                                                         const QString& password)
    {
        (void)server, (void)password;
        return nullptr;
    }
    // A second connection to `server` that hears of the account's other devices' changes, made now
    // (it blocks: on the sync's queue). None: those changes come with the sync's poll alone.
    virtual std::unique_ptr<CloudChangeWaiting> openSyncChanges(const SyncServerSettings& server,
                                                                const QString& password)
    {
        (void)server, (void)password;
        return nullptr;
    }

protected:
    SyncPlatform() = default;
    SyncPlatform(const SyncPlatform&) = default;
    SyncPlatform& operator=(const SyncPlatform&) = default;
};

} // namespace tulvo
