#pragma once

// The global shortcuts as the application runs them: the key grabs, the keyboard monitor for the
// double taps and the shortcuts over them, registered at start and after every change of their
// settings (the capture shortcuts also depend on who handles screen capture). A shortcut triggers the
// global command of its row, which the module of its feature registers (the panel's toggle, the paste
// queue, the region capture); the shortcut of a command that is not registered is not grabbed.
//
// Main thread.

#include "core/Module.h"
#include "core/ModuleResolver.h"
#include "settings/SettingsFollowing.h"

#include <memory>
#include <vector>

namespace tulvo {

class Clock;
class CommandRegistry;
class GlobalHotKeyGrabbing;
class GlobalHotkeys;
class GlobalKeyboardMonitor;
class GlobalShortcutPlatform;
class MainQueue;
class SettingsService;

class HotkeysModule final : public Module, public SettingsFollowing {
public:
    static constexpr LaunchPhase kLaunchPhase = LaunchPhase::shortcuts;
    using Offers = ModuleTypes<HotkeysModule>;
    using Needs = ModuleTypes<GlobalShortcutPlatform, SettingsService, std::shared_ptr<const Clock>,
                              std::shared_ptr<MainQueue>, std::shared_ptr<CommandRegistry>>;
    // Made from the services and modules it declares.
    static std::unique_ptr<HotkeysModule> make(const ModuleResolver::Resolved& resolved);

    // Each reference must outlive the module.
    struct Deps {
        std::shared_ptr<MainQueue> mainQueue;
        std::shared_ptr<const Clock> clock;
        // Opens the grabs and the double-taps' key watcher.
        GlobalShortcutPlatform& platform;
        // The global commands the shortcuts trigger.
        CommandRegistry& commands;
        SettingsService& settings;
    };

    explicit HotkeysModule(Deps deps);
    ~HotkeysModule() override;

    HotkeysModule(const HotkeysModule&) = delete;
    HotkeysModule& operator=(const HotkeysModule&) = delete;

    void start() override;
    // The shortcuts go before the grabs and the keyboard monitor they use.
    void stop() override;
    // The shortcuts are registered again whenever they or the capture settings change.
    std::vector<Subscription> followSettings(SettingsService& settings) override;

    // Null before start and after stop.
    GlobalHotkeys* hotkeys() const { return m_hotkeys.get(); }
    // The one watcher of every application's keyboard; null before start and after stop.
    GlobalKeyboardMonitor* keyboard() const { return m_keyboard.get(); }

private:
    // Registers the shortcuts of the current settings; nothing before start.
    void registerShortcuts();

    Deps m_deps;
    std::unique_ptr<GlobalHotKeyGrabbing> m_grabs;
    std::unique_ptr<GlobalKeyboardMonitor> m_keyboard;
    std::unique_ptr<GlobalHotkeys> m_hotkeys;
};

} // namespace tulvo
