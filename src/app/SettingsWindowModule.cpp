#include "app/SettingsWindowModule.h"

#include "app/AppServices.h"
#include "app/AppShell.h"
#include "app/ClipboardPanelModule.h"
#include "app/HotkeysModule.h"
#include "app/PlatformServices.h"
#include "diagnostics/LaunchDiagnostics.h"
#include "localization/Localization.h"
#include "platform/InstalledApplications.h"
#include "platform/x11/KeyCodeTable.h"
#include "settings/ExcludedApplications.h"
#include "settingswindow/SettingsNavigator.h"
#include "settingswindow/SettingsWindowController.h"

#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>

namespace tulvo {

namespace {

// The stored shortcuts name keys by the program's key codes; X names the key the event came from by
// its keysym.
std::optional<std::uint16_t> keyCodeOfEvent(const QKeyEvent& event)
{
    return key_code_table::keyCodeForKeysym(event.nativeVirtualKey());
}

} // namespace

SettingsWindowModule::SettingsWindowModule(Deps deps) : m_deps(std::move(deps)) {}

SettingsWindowModule::~SettingsWindowModule()
{
    stop();
}

void SettingsWindowModule::start()
{
    if (m_controller) return;
    const AppServices& services = m_deps.services;
    AppShell& shell = m_deps.shell;
    ClipboardSettingsServices clipboard;
    clipboard.pickApplication =
        [installed = services.platform->installedApplications(), localization = services.localization](
            QWidget* parent, std::function<void(std::optional<BlockedAppEntry>)> done) {
            BlockedAppPicker::pickApplication(*installed, *localization, parent, std::move(done));
        };
    clipboard.frontmostApp = m_deps.frontmostApp;
    clipboard.appIcons = m_deps.panel ? m_deps.panel->appIcons() : nullptr;
    m_controller = std::make_unique<SettingsWindowController>(SettingsWindowDeps{
        .settings = m_deps.settings,
        .localization = *services.localization,
        .mainQueue = services.mainQueue,
        .permissions = *services.permissions,
        .hotkeys = *m_deps.hotkeys.hotkeys(),
        .keyCodeFor = &keyCodeOfEvent,
        .requests = *this,
        .frameDefaults = m_deps.defaults,
        .systemIsDark = [&shell] { return shell.systemIsDark(); },
        .features = m_deps.features,
        .clipboard = std::move(clipboard),
    });
}

void SettingsWindowModule::stop()
{
    if (!m_controller) return;
    m_controller->hide();
    m_controller.reset();
}

void SettingsWindowModule::openSettings()
{
    if (!m_controller) return;
    m_controller->open(SettingsTarget{}, QGuiApplication::screenAt(QCursor::pos()));
    LaunchDiagnostics::log(QStringLiteral("settings"), QStringLiteral("window shown on ") +
                                                           rawName(m_controller->navigator()->selection()));
}

bool SettingsWindowModule::isActive() const
{
    const QWidget* window = m_controller ? m_controller->window() : nullptr;
    return window && window->isActiveWindow();
}

void SettingsWindowModule::quitApplication()
{
    m_deps.shell.quit();
}

void SettingsWindowModule::openAddress(const QUrl& address)
{
    QDesktopServices::openUrl(address);
}

} // namespace tulvo
