#pragma once

// The settings window as the application runs it: made once at start (the window itself on its first
// showing), opened by the panel's gear and Ctrl+,, its "Manage…" items and the tray's "Settings…".
// Its quit button ends the application and its links open in the desktop's browser. It shows its own
// pages and those the areas contribute (SettingsPageSource).
//
// Main thread.

#include "core/Command.h"
#include "core/Module.h"
#include "core/ModuleResolver.h"
#include "core/Subscription.h"
#include "hotkeys/HotkeyRecorderWidget.h"
#include "settings/SettingsOpening.h"
#include "settings/SettingsPlaces.h"
#include "settingswindow/SettingsPageContribution.h"
#include "settingswindow/SettingsWindowDeps.h"

#include <memory>
#include <vector>

class QScreen;

namespace tulvo {

class ApplicationQuitting;
class CaptureSettingsModule;
class Clock;
class CommandRegistry;
class DesktopAppearance;
class HotkeysModule;
class LocalizationManager;
class MainQueue;
class SettingsPageSource;
class SettingsService;
class SettingsWindowController;
class SystemPermissions;

// Which screen the clipboard panel is on (the one it last showed on while it is hidden).
class PanelScreenAsking {
public:
    virtual ~PanelScreenAsking() = default;
    // None before the panel was made.
    virtual QScreen* panelScreen() const = 0;
};

class SettingsWindowModule final : public Module, public SettingsOpening, private SettingsWindowRequests {
public:
    static constexpr LaunchPhase kLaunchPhase = LaunchPhase::panel;
    using Offers = ModuleTypes<SettingsWindowModule, SettingsOpening>;
    using Needs = ModuleTypes<HotkeysModule, ApplicationQuitting, DesktopAppearance, SettingsService,
                              std::shared_ptr<const Clock>, std::shared_ptr<MainQueue>,
                              std::shared_ptr<LocalizationManager>, std::shared_ptr<CommandRegistry>,
                              std::shared_ptr<SystemPermissions>>;
    // The pages of the areas beside the window's own: every area's that offers some; the panel's
    // screen where there is a panel.
    using Wants = ModuleTypes<Every<SettingsPageSource>, PanelScreenAsking>;
    // Its factory: made from the services and modules it declares, over what the application opened
    // or chose for it.
    static ModuleResolver::Factory<SettingsWindowModule>
    factory(HotkeyRecorderWidget::KeyCodeMapping keyCodeFor);

    // Each reference must outlive the module; the shortcuts are started before this module.
    struct Deps {
        CommandRegistry& commands;
        LocalizationManager& localization;
        std::shared_ptr<MainQueue> mainQueue;
        std::shared_ptr<const Clock> clock;
        // Probed by a launch step: read when the module starts.
        const std::shared_ptr<SystemPermissions>& permissions;
        SettingsService& settings;
        // Where the window's size and position are kept.
        const HotkeysModule& hotkeys;
        const DesktopAppearance& appearance;
        ApplicationQuitting& quitting;
        // Turns a key event into the key code the stored shortcuts use.
        HotkeyRecorderWidget::KeyCodeMapping keyCodeFor;
        // Asked for their pages when the module starts, in this order; null ones are left out.
        std::vector<SettingsPageSource*> pages;
        // Where the panel is; null: the window opens on the screen under the pointer.
        const PanelScreenAsking* panel = nullptr;
    };

    explicit SettingsWindowModule(Deps deps);
    ~SettingsWindowModule() override;

    SettingsWindowModule(const SettingsWindowModule&) = delete;
    SettingsWindowModule& operator=(const SettingsWindowModule&) = delete;

    void start() override;
    // Hides the window and lets go of it.
    void stop() override;

    // Shows the window: as it was left (page, search and history) for a target that names no place
    // (the gear, Ctrl+, and the tray's row), else at `target` (the clipboard section's categories for
    // the panel's Manage…). It comes up on the panel's screen (the pointer's without a panel) when it
    // is first made or lies off every screen, and comes forward.
    void openSettings(const SettingsTarget& target) override;
    // Whether the window has the keyboard: the panel's keys are not its own then.
    bool isActive() const;
    bool settingsHaveKeyboard() const override { return isActive(); }
    // Null before start.
    SettingsWindowController* controller() const { return m_controller.get(); }

private:
    std::vector<SettingsPageContribution> areaPages() const;
    void quitApplication() override;
    void openAddress(const QUrl& address) override;
    // The tray's row that opens the window.
    std::vector<Command> commands();

    Deps m_deps;
    std::unique_ptr<SettingsWindowController> m_controller;
    // Its features and commands, while it runs.
    std::vector<Subscription> m_registrations;
};

} // namespace tulvo
