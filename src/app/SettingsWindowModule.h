#pragma once

// The settings window as the application runs it: made once at start (the window itself on its first
// showing), opened by the panel's gear and Ctrl+,, its "Manage…" items and the tray's "Settings…".
// Its quit button ends the application and its links open in the desktop's browser.
//
// Main thread.

#include "app/AppModule.h"
#include "core/Features.h"
#include "settings/SettingsPlaces.h"
#include "settingswindow/SettingsWindowDeps.h"

#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

struct AppServices;
class AppShell;
class CleanupPreviewController;
class ClipboardPanelModule;
class OwnerAuthentication;
struct ClipboardSettingsServices;
class HotkeysModule;
class SettingsService;
class SettingsWindowController;
class UserDefaults;

class SettingsWindowModule final : public AppModule, private SettingsWindowRequests {
public:
    // Each reference must outlive the module; the shortcuts are started before this module.
    struct Deps {
        const AppServices& services;
        SettingsService& settings;
        UserDefaults& defaults;
        const HotkeysModule& hotkeys;
        AppShell& shell;
        FeatureSet features;
        // The panel's view model serves the clipboard section's categories, snippets and history
        // sheets, and its icon cache the applications' icons; null leaves those out. Started before
        // this module.
        const ClipboardPanelModule* panel = nullptr;
        // The application in front other than this program, offered for the excluded list.
        std::function<std::optional<BlockedAppEntry>()> frontmostApp{};
    };

    explicit SettingsWindowModule(Deps deps);
    ~SettingsWindowModule() override;

    SettingsWindowModule(const SettingsWindowModule&) = delete;
    SettingsWindowModule& operator=(const SettingsWindowModule&) = delete;

    void start() override;
    // Hides the window and lets go of it.
    void stop() override;

    // Shows the window at `target` (the general page for the gear and the tray's row, the clipboard
    // section's categories for the panel's Manage…), on the screen under the pointer when it is first
    // made; a window already up moves there and comes forward.
    void openSettings(const SettingsTarget& target);
    // Whether the window has the keyboard: the panel's keys are not its own then.
    bool isActive() const;
    // Null before start.
    SettingsWindowController* controller() const { return m_controller.get(); }

private:
    void quitApplication() override;
    void openAddress(const QUrl& address) override;
    // What the clipboard section offers beyond the settings: the sub-tabs and sheets over the
    // panel's view model, the application pickers.
    ClipboardSettingsServices clipboardServices();

    Deps m_deps;
    // Asks the session's owner before the history leaves in an archive.
    std::shared_ptr<OwnerAuthentication> m_ownerAuthentication;
    // The one hover preview beside the cleanup sheet.
    std::unique_ptr<CleanupPreviewController> m_cleanupPreview;
    std::unique_ptr<SettingsWindowController> m_controller;
};

} // namespace tulvo
