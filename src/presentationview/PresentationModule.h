#pragma once

// Presentation mode as the application runs it: the controller with its windows, menus, desktop and
// pointer effects, the commands that start and stop it (the tray row and the two global shortcuts),
// the settings page, and the snapshots handed to the capture side.
//
// Started once the global shortcuts run (the mode watches the one keyboard watcher and names the
// exit shortcut); where the screen cannot be captured (no display) nothing is built and its commands
// are not offered. Main thread.

#include "core/Module.h"
#include "core/ModuleResolver.h"
#include "core/Subscription.h"
#include "presentation/PresentationControllerAccess.h"
#include "presentationsettings/PresentationSettingsPage.h"
#include "settingswindow/SettingsPageContribution.h"

#include <memory>
#include <vector>

namespace tulvo {

class FloatingToast;

class AnnotationEditorServices;
class BackgroundExecutor;
class CapturedImageDelivering;
class Clock;
class CommandRegistry;
class DesktopCompositing;
class HotkeysModule;
class LocalizationManager;
class MainQueue;
class PointerEffectsDesktop;
class PresentationController;
class PresentationFramesPlatform;
class SettingsService;
class SharedScreenCapture;
class ThemeReading;
class ToastShowing;

class PresentationModule final : public Module,
                                 public PresentationControllerAccess,
                                 public PresentationSettingsRequests,
                                 public SettingsPageSource {
public:
    static constexpr LaunchPhase kLaunchPhase = LaunchPhase::shortcuts;
    using Offers = ModuleTypes<PresentationModule, PresentationControllerAccess, PresentationSettingsRequests,
                               SettingsPageSource>;
    using Needs =
        ModuleTypes<HotkeysModule, PointerEffectsDesktop, SharedScreenCapture, AnnotationEditorServices,
                    ThemeReading, PresentationFramesPlatform, FloatingToast, SettingsService,
                    std::shared_ptr<const Clock>, std::shared_ptr<MainQueue>,
                    std::shared_ptr<BackgroundExecutor>, std::shared_ptr<LocalizationManager>,
                    std::shared_ptr<CommandRegistry>, std::shared_ptr<DesktopCompositing>>;
    // Where snapshots are delivered; none: a snapshot goes nowhere.
    using Wants = ModuleTypes<CapturedImageDelivering>;
    // Made from the services and modules it declares.
    static std::unique_ptr<PresentationModule> make(const ModuleResolver::Resolved& resolved);

    // Each reference must outlive the module.
    struct Deps {
        std::shared_ptr<MainQueue> mainQueue;
        std::shared_ptr<const Clock> clock;
        BackgroundExecutor& executor;
        LocalizationManager& texts;
        SettingsService& settings;
        CommandRegistry& commands;
        ToastShowing& toasts;
        // Asked each time a window of the mode shows.
        DesktopCompositing& compositing;
        PresentationFramesPlatform& frames;
        // The one keyboard watcher and the global shortcuts.
        HotkeysModule& hotkeys;
        // The pointer, its presses, the effects' menus and the keystroke watch.
        PointerEffectsDesktop& effects;
        SharedScreenCapture& screenCapture;
        AnnotationEditorServices& editors;
        // The program's look now.
        const ThemeReading& theme;
        CapturedImageDelivering* snapshots = nullptr;
    };

    explicit PresentationModule(Deps deps);
    ~PresentationModule() override;
    PresentationModule(const PresentationModule&) = delete;
    PresentationModule& operator=(const PresentationModule&) = delete;

    // Builds the mode and offers its commands; nothing without the keyboard watcher or where the
    // screen cannot be captured.
    void start() override;
    // Ends a running presentation and lets go of the mode.
    void stop() override;
    // After the shortcuts changed: the name of the exit shortcut and the key held to draw.
    void shortcutsChanged();

    // PresentationControllerAccess
    PresentationController* presentationController() const override;

    // SettingsPageSource
    std::vector<SettingsPageContribution> settingsPages() override;

    // PresentationSettingsRequests: what the settings pages ask of presentation mode (the capture
    // pages share its spotlight radius).
    void setScope(PresentationScope scope) override;
    void setBackdrop(LiveAnnotationBackdrop backdrop) override;
    void settingsDidChange() override;

private:
    struct Parts;

    Deps m_deps;
    std::unique_ptr<Parts> m_parts;
    std::vector<Subscription> m_registrations;
    Subscription m_clipboardFollowing;
};

} // namespace tulvo
