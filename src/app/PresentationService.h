#pragma once

// Presentation mode as the application runs it: the controller with its windows, menus, desktop and
// pointer effects, the commands that start and stop it (the tray row and the two global shortcuts),
// the settings page, and the snapshots handed to the capture side.
//
// Made before the modules (the settings window asks it for its page), started once the global
// shortcuts run (the mode watches the one keyboard watcher and names the exit shortcut), stopped
// before the modules stop. Main thread.

#include "core/Subscription.h"
#include "presentationsettings/PresentationSettingsPage.h"
#include "settingswindow/SettingsPageContribution.h"
#include "ui/PanelTheme.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <vector>

namespace tulvo {

class AnnotationEditorServices;
class BackgroundExecutor;
class Clock;
class CommandRegistry;
class GlobalHotkeys;
class GlobalKeyboardMonitor;
class LocalizationManager;
class MainQueue;
class PlatformServices;
class PointerEffectsDesktop;
class PresentationController;
class SettingsService;
class SharedScreenCapture;
class ToastShowing;

class PresentationService final : public SettingsPageSource, private PresentationSettingsRequests {
public:
    // Each reference must outlive the service.
    struct Deps {
        std::shared_ptr<MainQueue> mainQueue;
        std::shared_ptr<const Clock> clock;
        BackgroundExecutor& executor;
        LocalizationManager& texts;
        SettingsService& settings;
        CommandRegistry& commands;
        PlatformServices& platform;
        SharedScreenCapture& screenCapture;
        AnnotationEditorServices& editors;
        ToastShowing& toasts;
        // The pointer, its presses, the effects' menus and the keystroke watch.
        PointerEffectsDesktop& effects;
        // The program's look now.
        std::function<PanelTheme()> theme;
    };

    explicit PresentationService(Deps deps);
    ~PresentationService() override;
    PresentationService(const PresentationService&) = delete;
    PresentationService& operator=(const PresentationService&) = delete;

    // Builds the mode and offers its commands; `snapshot` receives the PNG of every snapshot. Nothing
    // when the screen cannot be captured (no display): the commands are then not offered.
    void start(GlobalKeyboardMonitor& keyboard, const GlobalHotkeys* hotkeys,
               std::function<void(const QByteArray& png)> snapshot);
    // Ends a running presentation and lets go of the mode.
    void stop();
    // After the shortcuts changed: the name of the exit shortcut and the key held to draw.
    void shortcutsChanged();

    // Null before start() and after stop().
    PresentationController* controller() const;

    std::vector<SettingsPageContribution> settingsPages() override;
    // What the settings pages ask of presentation mode (the capture pages share its spotlight radius).
    PresentationSettingsRequests& settingsRequests() { return *this; }

private:
    struct Parts;

    void setScope(PresentationScope scope) override;
    void setBackdrop(LiveAnnotationBackdrop backdrop) override;
    void settingsDidChange() override;

    Deps m_deps;
    const GlobalHotkeys* m_hotkeys = nullptr;
    std::unique_ptr<Parts> m_parts;
    std::vector<Subscription> m_registrations;
    Subscription m_clipboardFollowing;
};

} // namespace tulvo
