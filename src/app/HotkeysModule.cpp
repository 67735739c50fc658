#include "app/HotkeysModule.h"

#include "app/AppServices.h"
#include "app/PlatformServices.h"
#include "hotkeys/GlobalHotkeys.h"
#include "hotkeys/GlobalKeyboardMonitor.h"
#include "platform/GlobalHotKeyGrabbing.h"
#include "settings/SettingsService.h"

namespace tulvo {

HotkeysModule::HotkeysModule(Deps deps) : m_deps(deps) {}

HotkeysModule::~HotkeysModule()
{
    stop();
}

void HotkeysModule::start()
{
    if (m_hotkeys) return;
    const AppServices& services = m_deps.services;
    m_grabs = services.platform->makeHotKeyGrabbing(services.mainQueue);
    m_keyboard = std::make_unique<GlobalKeyboardMonitor>(
        services.platform->makeModifierMonitor(services.mainQueue, services.clock), services.clock);
    m_hotkeys = std::make_unique<GlobalHotkeys>(*m_grabs, m_keyboard.get(), *services.commands);
    m_hotkeys->registerFromSettings(m_deps.settings.current());
}

void HotkeysModule::stop()
{
    m_hotkeys.reset();
    m_keyboard.reset();
    m_grabs.reset();
}

void HotkeysModule::settingsChanged(SettingsGroup, const AppSettings& current)
{
    if (m_hotkeys) m_hotkeys->registerFromSettings(current);
}

} // namespace tulvo
