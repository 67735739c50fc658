#pragma once

// The clipboard section of the settings window as the application runs it: its page and the panel's
// keys under the shortcuts (PanelSettingsPages.h), with the answers to their requests over the
// panel's view model: the categories sub-tab with its rules' application pickers, and the sync
// sub-tab. (The history and favorites sub-tabs are their own areas': HistorySettingsModule,
// SnippetSettingsModule.)
//
// Main thread.

#include "core/Lifetime.h"
#include "core/Module.h"
#include "core/Subscription.h"
#include "panelsettings/ClipboardSettingsRequests.h"
#include "panelsettings/SyncSettingsRequests.h"
#include "settingswindow/SettingsPageContribution.h"

#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class BackgroundExecutor;
class ClipSyncStoring;
class Clock;
class SecretStore;
class SyncModule;
class SyncServerProbing;
class SyncWiring;
class ClipboardPanelAccess;
class ClipboardPanelViewModel;
class CommandRegistry;
class FrontmostApplicationAsking;
class InstalledApplications;
class LocalizationManager;
class MainQueue;
class SettingsService;

class PanelSettingsModule final : public Module,
                                  public SettingsPageSource,
                                  private ClipboardSettingsRequests,
                                  private SyncSettingsRequests {
public:
    using Offers = ModuleTypes<PanelSettingsModule, SettingsPageSource>;
    using Needs = ModuleTypes<>;
    // Its pages reach the panel's model when they are first shown, after the panel started.
    using Wants = ModuleTypes<ClipboardPanelAccess, SyncModule>;

    // Each reference must outlive the module.
    struct Deps {
        CommandRegistry& commands;
        LocalizationManager& texts;
        std::shared_ptr<MainQueue> mainQueue;
        SettingsService& settings;
        // Offered in the pickers of the categories' rules.
        std::shared_ptr<InstalledApplications> installed;
        // The panel's view model serves the categories, and its icon cache the applications' icons;
        // null leaves those out. Asked for when a page is made.
        const ClipboardPanelAccess* panel = nullptr;
        // The application in front other than this program, offered for the categories' rules; none:
        // not offered.
        FrontmostApplicationAsking* frontmostApp = nullptr;
        // The sync sub-tab: the sync as it runs, the keyring under "app.tulvo.sync" for the server's
        // password and the sync key, and where their blocking calls run. Without all of them the
        // sub-tab is not offered.
        SyncModule* sync = nullptr;
        std::shared_ptr<SecretStore> syncSecrets;
        // The check of the server the sub-tab offers as "Test Connection"; none: not offered.
        std::shared_ptr<SyncServerProbing> syncProbing;
        std::shared_ptr<BackgroundExecutor> executor;
        std::shared_ptr<const Clock> clock;
        // The history's per-clip sync rows and file sizes, read on the executor; none: the sync
        // details list nothing.
        std::shared_ptr<ClipSyncStoring> syncStore;
    };

    explicit PanelSettingsModule(Deps deps);
    ~PanelSettingsModule() override;

    PanelSettingsModule(const PanelSettingsModule&) = delete;
    PanelSettingsModule& operator=(const PanelSettingsModule&) = delete;

    // Announces the clipboard section: the panel offers its Manage… where the page it leads to is.
    void start() override;
    void stop() override;

    std::vector<SettingsPageContribution> settingsPages() override;

private:
    // ClipboardSettingsRequests: the categories sub-tab over the panel's view model when there is
    // one; the sync sub-tab.
    bool offers(ClipboardSettingsPart part) const override;
    QWidget* makeSubPage(ClipboardSubTab tab, QWidget* parent) override;
    QWidget* makeSyncPage(SettingsNavigator& navigator, QWidget* parent) override;
    // The applications' icons of the categories' rules; null draws letter tiles.
    SourceAppIcon* appIcons() const;
    // SyncSettingsRequests: the sync's status and engine; the per-clip rows and file sizes read from
    // the history; the transfers over the panel's view model; the recovery code's concealed copy to
    // the clipboard the panel's previews copy to, once the clipboard is watched.
    bool offers(SyncSettingsPart part) const override;
    void refreshStatus() override;
    void syncNow() override;
    void eraseCloudData() override;
    void forgetDevice(const QString& deviceID) override;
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
    bool offersSyncTab() const;
    // The sync's wiring once its engine is built; null before (and without sync).
    SyncWiring* builtSyncWiring() const;

    ClipboardPanelViewModel* panelModel() const;

    Deps m_deps;
    // Its feature, while it runs.
    std::vector<Subscription> m_registrations;
    // Store reads of the sync details hand their answers back only while the module lasts.
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
