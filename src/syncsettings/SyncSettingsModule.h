#pragma once

// The sync's settings as the application runs them: the clipboard section's sync sub-tab with its
// details and devices sheets and the search entries that lead there (SettingsPageSource), and the
// answers to their requests: the sync's status and engine as the sync module runs them, the per-clip
// rows and file sizes read from the history, the transfers over the panel's view model, and the
// recovery code's concealed copy to the clipboard the panel's previews copy to.
//
// Main thread.

#include "core/Lifetime.h"
#include "core/Module.h"
#include "core/ModuleResolver.h"
#include "settingswindow/SettingsPageContribution.h"
#include "syncsettings/SyncSettingsRequests.h"

#include <memory>

namespace tulvo {

class CaptureServices;

class BackgroundExecutor;
class ClipSyncStoring;
class ClipboardPanelAccess;
class ClipboardPanelViewModel;
class Clock;
class LocalizationManager;
class MainQueue;
class SecretStore;
class SettingsService;
class SyncModule;
class SyncPlatform;
class SyncServerProbing;
class SyncWiring;

class SyncSettingsModule final : public Module, public SettingsPageSource, private SyncSettingsRequests {
public:
    using Offers = ModuleTypes<SyncSettingsModule, SettingsPageSource>;
    // The keyring under "app.tulvo.sync" (the server's password and the sync key) and the server
    // check the sub-tab offers as "Test Connection".
    using Needs = ModuleTypes<SyncPlatform, CaptureServices, SettingsService, std::shared_ptr<const Clock>,
                              std::shared_ptr<MainQueue>, std::shared_ptr<BackgroundExecutor>,
                              std::shared_ptr<LocalizationManager>>;
    // The sync as it runs, and the panel's model for the transfers and the clipboard; reached when
    // the sub-tab is first shown, after they started.
    using Wants = ModuleTypes<SyncModule, ClipboardPanelAccess>;
    // Made from the services and modules it declares.
    static std::unique_ptr<SyncSettingsModule> make(const ModuleResolver::Resolved& resolved);

    // Each reference must outlive the module.
    struct Deps {
        LocalizationManager& texts;
        std::shared_ptr<MainQueue> mainQueue;
        SettingsService& settings;
        SyncPlatform& platform;
        // Where the keyring's and the history's blocking calls run.
        std::shared_ptr<BackgroundExecutor> executor;
        std::shared_ptr<const Clock> clock;
        // Without the sync (or without a keyring) the sub-tab is not offered.
        SyncModule* sync = nullptr;
        // None: no transfers and no copy of the recovery code.
        const ClipboardPanelAccess* panel = nullptr;
        // The history's per-clip sync rows and file sizes, read on the executor; none: the sync
        // details list nothing.
        std::shared_ptr<ClipSyncStoring> syncStore;
    };

    explicit SyncSettingsModule(Deps deps);
    ~SyncSettingsModule() override;

    SyncSettingsModule(const SyncSettingsModule&) = delete;
    SyncSettingsModule& operator=(const SyncSettingsModule&) = delete;

    // Its pages are made when the settings window shows them; nothing runs before.
    void start() override {}
    void stop() override {}

    // SettingsPageSource
    std::vector<SettingsPageContribution> settingsPages() override;

    // The sync sub-tab: offered with the sync, the keyring, the executor and the clock. A page of
    // its own that scrolls to the navigator's anchors, made as a child of `parent`; null when not
    // offered.
    bool offersSyncTab() const;
    QWidget* makeSyncTab(SettingsNavigator& navigator, QWidget* parent);

private:
    bool offers(SyncSettingsPart part) const override;
    void refreshStatus() override;
    void syncNow() override;
    void eraseCloudData(std::function<void(OwnerCheck)> answered) override;
    void forgetDevice(const QString& deviceID) override;
    void serverPasswordChanged() override;
    void loadSyncStatus(std::optional<ClipKind> kind,
                        std::function<void(std::vector<SyncStatusItem>)> done) override;
    void resolveFileDiskSize(std::int64_t clipID,
                             std::function<void(std::optional<std::int64_t>)> done) override;
    int syncStatusToken() const override;
    std::optional<double> inFlightProgress(std::int64_t clipID) const override;
    std::optional<QString> progressLabel(std::int64_t clipID) const override;
    void uploadOriginal(std::int64_t clipID) override;
    void downloadRemoteOriginal(std::int64_t clipID) override;
    Subscription observeTransfers(std::function<void()> changed) override;
    void copyRecoveryCode(const QString& code) override;

    // The sync's wiring once its engine is built; null before (and without sync).
    SyncWiring* builtSyncWiring() const;
    ClipboardPanelViewModel* panelModel() const;

    Deps m_deps;
    const std::shared_ptr<SecretStore> m_secrets;
    const std::shared_ptr<SyncServerProbing> m_probing;
    // Store reads hand their answers back only while the module lasts.
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
