#pragma once

// The clipboard section of the settings window as the application runs it: its page and the panel's
// keys under the shortcuts (PanelSettingsPages.h), with the answers to their requests over the
// panel's view model: the categories sub-tab with its rules' application pickers. (The history and
// favorites sub-tabs are their own areas': HistorySettingsModule, SnippetSettingsModule; the sync
// sub-tab is the sync's settings': SyncSettingsModule.)
//
// Main thread.

#include "core/Lifetime.h"
#include "core/Module.h"
#include "core/ModuleResolver.h"
#include "core/Subscription.h"
#include "panelsettings/ClipboardSettingsRequests.h"
#include "settingswindow/SettingsPageContribution.h"

#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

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
                                  private ClipboardSettingsRequests {
public:
    static constexpr LaunchPhase kLaunchPhase = LaunchPhase::panel;
    using Offers = ModuleTypes<PanelSettingsModule, SettingsPageSource>;
    using Needs = ModuleTypes<FrontmostApplicationAsking, SettingsService, std::shared_ptr<MainQueue>,
                              std::shared_ptr<LocalizationManager>, std::shared_ptr<CommandRegistry>,
                              std::shared_ptr<InstalledApplications>>;
    // Its pages reach the panel's model when they are first shown, after the panel started.
    using Wants = ModuleTypes<ClipboardPanelAccess>;
    // Made from the services and modules it declares.
    static std::unique_ptr<PanelSettingsModule> make(const ModuleResolver::Resolved& resolved);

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
    // one.
    bool offers(ClipboardSettingsPart part) const override;
    QWidget* makeSubPage(ClipboardSubTab tab, QWidget* parent) override;
    // The applications' icons of the categories' rules; null draws letter tiles.
    SourceAppIcon* appIcons() const;

    ClipboardPanelViewModel* panelModel() const;

    Deps m_deps;
    // Its feature, while it runs.
    std::vector<Subscription> m_registrations;
};

} // namespace tulvo
