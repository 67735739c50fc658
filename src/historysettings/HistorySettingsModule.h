#pragma once

// The history sub-tab of the settings window's clipboard section as the application runs it: its page
// (HistorySettingsPages.h) with the answers to its requests: the application pickers of the excluded
// list, and the history's clean-up, export and import sheets over the panel's view model.
//
// Main thread.

#include "archivesettings/HistoryExportSheet.h"
#include "core/Module.h"
#include "core/ModuleResolver.h"
#include "historysettings/HistorySettingsRequests.h"
#include "settingswindow/SettingsPageContribution.h"

#include <memory>

namespace tulvo {

class CleanupPreviewController;
class ClipboardPanelAccess;
class ClipboardPanelViewModel;
class FrontmostApplicationAsking;
class InstalledApplications;
class LocalizationManager;
class OwnerAuthentication;
class SettingsService;

class HistorySettingsModule final : public Module,
                                    public SettingsPageSource,
                                    private HistorySettingsRequests,
                                    private ExportOwnerAuthentication {
public:
    static constexpr LaunchPhase kLaunchPhase = LaunchPhase::panel;
    using Offers = ModuleTypes<HistorySettingsModule, SettingsPageSource>;
    using Needs = ModuleTypes<FrontmostApplicationAsking, SettingsService,
                              std::shared_ptr<LocalizationManager>, std::shared_ptr<InstalledApplications>>;
    // Its sheets reach the panel's model when they are opened, after the panel started.
    using Wants = ModuleTypes<ClipboardPanelAccess>;
    // Made from the services and modules it declares.
    static std::unique_ptr<HistorySettingsModule> make(const ModuleResolver::Resolved& resolved);

    // Each reference must outlive the module.
    struct Deps {
        LocalizationManager& texts;
        SettingsService& settings;
        // Offered in the picker of the excluded list.
        std::shared_ptr<InstalledApplications> installed;
        // The panel's view model serves the sheets, and its icon cache the applications' icons; null
        // leaves those out. Asked for when a sheet is opened.
        const ClipboardPanelAccess* panel = nullptr;
        // The application in front other than this program, offered for the excluded list; none:
        // not offered.
        FrontmostApplicationAsking* frontmostApp = nullptr;
    };

    explicit HistorySettingsModule(Deps deps);
    ~HistorySettingsModule() override;

    HistorySettingsModule(const HistorySettingsModule&) = delete;
    HistorySettingsModule& operator=(const HistorySettingsModule&) = delete;

    void start() override;
    void stop() override;

    std::vector<SettingsPageContribution> settingsPages() override;

private:
    // HistorySettingsRequests: the application picker always; the sheets over the panel's view model
    // when there is one.
    bool offers(HistorySettingsPart part) const override;
    void pickApplication(QWidget* parent, std::function<void(std::optional<BlockedAppEntry>)> done) override;
    std::optional<BlockedAppEntry> frontmostApp() override;
    SourceAppIcon* appIcons() const override;
    void openCleanup(QWidget* parent) override;
    void openExport(QWidget* parent) override;
    void openImport(QWidget* parent) override;

    // ExportOwnerAuthentication: the export's own polkit action.
    void authenticateOwner(const QString& reason, std::function<void(OwnerCheck)> done) override;

    ClipboardPanelViewModel* panelModel() const;

    Deps m_deps;
    // Asks the session's owner before the history leaves in an archive.
    std::unique_ptr<OwnerAuthentication> m_ownerAuthentication;
    // The one hover preview beside the cleanup sheet.
    std::unique_ptr<CleanupPreviewController> m_cleanupPreview;
};

} // namespace tulvo
