#pragma once

// What the sync sub-page of the clipboard settings and its two sheets ask of the application: the
// status refresh, a sync at once, erasing the cloud data, forgetting a device, the per-clip sync
// rows with their transfers, and copying a recovery code. The page performs no sync work itself;
// every answer is the application's, which publishes the outcome through the sync status model and
// the settings.
//
// Every request is made on the main thread and returns at once; the answers that take a `done`
// come on the main thread, once, and never after the page or sheet that asked is gone.

#include "core/ClipKind.h"
#include "core/Subscription.h"
#include "sync/OwnerAuthentication.h"
#include "sync/SyncStatusItem.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tulvo {

// The requests the application may leave unanswered; a control whose request is not offered is not
// shown.
enum class SyncSettingsPart {
    // Copying a recovery code as a concealed copy (kept out of the clipboard history).
    copyRecoveryCode,
};

class SyncSettingsRequests {
public:
    // The cap of the per-clip list the application answers with.
    static constexpr std::size_t kStatusRowLimit = 5000;

    virtual ~SyncSettingsRequests() = default;

    virtual bool offers(SyncSettingsPart part) const = 0;

    // Reloads every field of the sync status model.
    virtual void refreshStatus() = 0;
    // Asks for a sync at once, then refreshes the status.
    virtual void syncNow() = 0;
    // Confirms the owner, then erases the cloud data, switches sync off and refreshes the status.
    // `answered` gets how the owner check ended (only `confirmed` erased anything).
    virtual void eraseCloudData(std::function<void(OwnerCheck)> answered) = 0;
    // Forgets one registered device, then refreshes the status (which republishes the devices).
    virtual void forgetDevice(const QString& deviceID) = 0;
    // The server's password was stored anew in the keyring: sync that is on starts again with it.
    virtual void serverPasswordChanged() = 0;

    // The sync rows of the live clips of `kind` (all kinds when none): at most kStatusRowLimit, most
    // recently used first; empty on a store error.
    virtual void loadSyncStatus(std::optional<ClipKind> kind,
                                std::function<void(std::vector<SyncStatusItem>)> done) = 0;
    // The size on disk of a file clip's files; none when unknown.
    virtual void resolveFileDiskSize(std::int64_t clipID,
                                     std::function<void(std::optional<std::int64_t>)> done) = 0;

    // Raised whenever the per-clip situations changed and after every transfer started here ended.
    virtual int syncStatusToken() const = 0;
    // The running upload's or download's progress of the clip (0 … 1) and its text; none when none.
    virtual std::optional<double> inFlightProgress(std::int64_t clipID) const = 0;
    virtual std::optional<QString> progressLabel(std::int64_t clipID) const = 0;
    virtual void uploadOriginal(std::int64_t clipID) = 0;
    // One download at a time for the whole application; a second request while one runs is dropped.
    virtual void downloadRemoteOriginal(std::int64_t clipID) = 0;
    // `changed` runs whenever the token or a transfer's progress changes, while the subscription lives.
    [[nodiscard]] virtual Subscription observeTransfers(std::function<void()> changed) = 0;

    // Copies the code so that the clipboard history does not keep it. Only when offered.
    virtual void copyRecoveryCode(const QString& code) = 0;

protected:
    SyncSettingsRequests() = default;
    SyncSettingsRequests(const SyncSettingsRequests&) = default;
    SyncSettingsRequests& operator=(const SyncSettingsRequests&) = default;
};

} // namespace tulvo
