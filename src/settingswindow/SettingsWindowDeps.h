#pragma once

// What the settings window needs of the application: the services it reads and writes, the
// requests it makes, and the build it runs in. The application makes these once and hands them to
// the SettingsWindowController; tests hand fakes.

#include "core/Features.h"
#include "hotkeys/HotkeyRecorderWidget.h"
#include "product/BuildTarget.h"
#include "settingswindow/SettingsPageContribution.h"

#include <QUrl>

#include <memory>
#include <optional>

namespace tulvo {

class Clock;
class CommandRegistry;
class DesktopAppearance;
class GlobalHotkeys;
class LocalizationManager;
class MainQueue;
class SettingsService;
class SystemPermissions;

// The requests of the window that reach beyond it.
class SettingsWindowRequests {
public:
    virtual ~SettingsWindowRequests() = default;
    // The quit button at the foot of the sidebar.
    virtual void quitApplication() = 0;
    // A link of the about page (the product's web site, its privacy policy).
    virtual void openAddress(const QUrl& address) = 0;
};

struct SettingsWindowDeps {
    SettingsService& settings;
    LocalizationManager& localization;
    // Where later waits and main-thread hops go (the permission refresh, the end of a flash).
    std::shared_ptr<MainQueue> mainQueue;
    const SystemPermissions& permissions;
    // Which shortcuts the desktop took; the shortcuts page shows a refused one in its row and lets
    // go of the grabs while it records one.
    GlobalHotkeys& hotkeys;
    // Turns a key event into the key code the stored shortcuts use.
    HotkeyRecorderWidget::KeyCodeMapping keyCodeFor;
    SettingsWindowRequests& requests;
    // Whether the desktop looks dark now (for the "system" appearance).
    const DesktopAppearance& appearance;
    FeatureSet features;
    // The program's commands (they must outlive the window): the shortcuts page shows a global
    // shortcut, and a key of the panel, while its command is registered; without them it shows no
    // global shortcut and every key of the panel.
    const CommandRegistry* commands = nullptr;
    BuildTarget target = BuildTarget::current();
    // Times the clicks on the header's title; the system clock when null.
    std::shared_ptr<const Clock> clock{};
    // The pages and groups the other areas contribute (the clipboard section); the window adds its
    // own general, shortcuts and about pages.
    std::vector<SettingsPageContribution> pages{};
};

} // namespace tulvo
