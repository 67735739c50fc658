#include "hotkeys/HotkeysModule.h"

#include "core/BackgroundExecutor.h"
#include "core/CommandRegistry.h"
#include "hotkeys/GlobalHotkeys.h"
#include "hotkeys/GlobalKeyboardMonitor.h"
#include "hotkeys/GlobalShortcutPlatform.h"
#include "localization/Localization.h"
#include "platform/GlobalHotKeyGrabbing.h"
#include "settings/SettingsService.h"
#include "system/CaptureSharingSettings.h"

namespace tulvo {

HotkeysModule::HotkeysModule(Deps deps) : m_deps(deps) {}

HotkeysModule::~HotkeysModule()
{
    stop();
}

void HotkeysModule::start()
{
    if (m_hotkeys) return;
    m_grabs = m_deps.platform.makeHotKeyGrabbing(m_deps.mainQueue);
    m_keyboard = std::make_unique<GlobalKeyboardMonitor>(
        m_deps.platform.makeModifierMonitor(m_deps.mainQueue, m_deps.clock), m_deps.clock);
    m_hotkeys = std::make_unique<GlobalHotkeys>(*m_grabs, m_keyboard.get(), m_deps.commands, m_deps.mainQueue);
    m_hotkeys->setCaptureSharing(m_deps.settings.current<CaptureSharingSettings>());
    registerShortcuts();
}

void HotkeysModule::stop()
{
    m_hotkeys.reset();
    m_keyboard.reset();
    m_grabs.reset();
}

void HotkeysModule::registerShortcuts()
{
    if (!m_hotkeys) return;
    m_hotkeys->registerFromSettings(m_deps.settings.current<HotkeySettings>());
}

std::vector<Subscription> HotkeysModule::followSettings(SettingsService& settings)
{
    std::vector<Subscription> subscriptions;
    subscriptions.push_back(settings.subscribe<HotkeySettings>(
        [this](const HotkeySettings&, const HotkeySettings&) { registerShortcuts(); }));
    // Whether screen capture is left to the sibling product.
    subscriptions.push_back(settings.subscribe<CaptureSharingSettings>(
        [this](const CaptureSharingSettings&, const CaptureSharingSettings& current) {
            if (m_hotkeys) m_hotkeys->setCaptureSharing(current);
        }));
    return subscriptions;
}

std::unique_ptr<HotkeysModule> HotkeysModule::make(const ModuleResolver::Resolved& resolved)
{
    return std::make_unique<HotkeysModule>(HotkeysModule::Deps{
        .mainQueue = resolved.need<std::shared_ptr<MainQueue>>(),
        .clock = resolved.need<std::shared_ptr<const Clock>>(),
        .platform = resolved.need<GlobalShortcutPlatform>(),
        .commands = *resolved.need<std::shared_ptr<CommandRegistry>>(),
        .settings = resolved.need<SettingsService>(),
    });
}

} // namespace tulvo
