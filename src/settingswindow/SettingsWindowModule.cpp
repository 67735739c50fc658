#include "settingswindow/SettingsWindowModule.h"

#include "core/ApplicationQuitting.h"
#include "core/BackgroundExecutor.h"
#include "core/CommandRegistry.h"
#include "core/TrayCommands.h"
#include "diagnostics/LaunchDiagnostics.h"
#include "hotkeys/HotkeysModule.h"
#include "localization/Localization.h"
#include "settings/DesktopAppearance.h"
#include "settings/SettingsService.h"
#include "settingswindow/SettingsNavigator.h"
#include "settingswindow/SettingsPageContribution.h"
#include "settingswindow/SettingsWindowController.h"

#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QWidget>

namespace tulvo {

SettingsWindowModule::SettingsWindowModule(Deps deps) : m_deps(std::move(deps)) {}

SettingsWindowModule::~SettingsWindowModule()
{
    stop();
}

void SettingsWindowModule::start()
{
    if (m_controller) return;
    CommandRegistry& commands = m_deps.commands;
    m_registrations.push_back(commands.provide(Feature::settingsWindow));
    m_controller = std::make_unique<SettingsWindowController>(SettingsWindowDeps{
        .settings = m_deps.settings,
        .localization = m_deps.localization,
        .mainQueue = m_deps.mainQueue,
        .permissions = *m_deps.permissions,
        .hotkeys = *m_deps.hotkeys.hotkeys(),
        .keyCodeFor = m_deps.keyCodeFor,
        .requests = *this,
        .appearance = m_deps.appearance,
        // The features of the modules started before it: those whose settings it shows.
        .features = commands.features(),
        .commands = &commands,
        .clock = m_deps.clock,
        .pages = areaPages(),
    });
    m_registrations.push_back(commands.add(this->commands()));
}

std::vector<SettingsPageContribution> SettingsWindowModule::areaPages() const
{
    std::vector<SettingsPageContribution> pages;
    for (SettingsPageSource* source : m_deps.pages) {
        if (!source) continue;
        for (SettingsPageContribution& page : source->settingsPages())
            pages.push_back(std::move(page));
    }
    return pages;
}

void SettingsWindowModule::stop()
{
    m_registrations.clear();
    if (!m_controller) return;
    m_controller->hide();
    m_controller.reset();
}

void SettingsWindowModule::openSettings(const SettingsTarget& target)
{
    if (!m_controller) return;
    QScreen* panel = m_deps.panel ? m_deps.panel->panelScreen() : nullptr;
    QScreen* screen = panel ? panel : QGuiApplication::screenAt(QCursor::pos());
    if (target == SettingsTarget{})
        m_controller->show(screen);
    else
        m_controller->open(target, screen);
    const SettingsNavigator& navigator = *m_controller->navigator();
    QString place = rawName(navigator.selection());
    if (navigator.selection() == SettingsSection::clipboard)
        place += QLatin1Char('/') + rawName(navigator.clipboardSubTab());
    LaunchDiagnostics::log(QStringLiteral("settings"), QStringLiteral("window shown on ") + place);
}

bool SettingsWindowModule::isActive() const
{
    const QWidget* window = m_controller ? m_controller->window() : nullptr;
    return window && window->isActiveWindow();
}

void SettingsWindowModule::quitApplication()
{
    m_deps.quitting.quit();
}

void SettingsWindowModule::openAddress(const QUrl& address)
{
    QDesktopServices::openUrl(address);
}

std::vector<Command> SettingsWindowModule::commands()
{
    Command open;
    open.id = tray_command::openSettings.toString();
    open.scope = CommandScope::tray;
    open.feature = Feature::settingsWindow;
    open.labelKey = QStringLiteral("menu.settings");
    open.defaultShortcut = QStringLiteral("Ctrl+,");
    open.run = [this] { openSettings(SettingsTarget{}); };
    std::vector<Command> list;
    list.push_back(std::move(open));
    return list;
}

ModuleResolver::Factory<SettingsWindowModule>
SettingsWindowModule::factory(HotkeyRecorderWidget::KeyCodeMapping keyCodeFor)
{
    return [keyCodeFor](const ModuleResolver::Resolved& resolved) {
        // Every area's pages.
        std::vector<SettingsPageSource*> pages = resolved.every<SettingsPageSource>();
        return std::make_unique<SettingsWindowModule>(SettingsWindowModule::Deps{
            .commands = *resolved.need<std::shared_ptr<CommandRegistry>>(),
            .localization = *resolved.need<std::shared_ptr<LocalizationManager>>(),
            .mainQueue = resolved.need<std::shared_ptr<MainQueue>>(),
            .clock = resolved.need<std::shared_ptr<const Clock>>(),
            .permissions = resolved.need<std::shared_ptr<SystemPermissions>>(),
            .settings = resolved.need<SettingsService>(),
            .hotkeys = resolved.need<HotkeysModule>(),
            .appearance = resolved.need<DesktopAppearance>(),
            .quitting = resolved.need<ApplicationQuitting>(),
            .keyCodeFor = keyCodeFor,
            .pages = std::move(pages),
            .panel = resolved.want<PanelScreenAsking>(),
        });
    };
}

} // namespace tulvo
