#include "app/HotkeysModule.h"

#include "app/AppServices.h"
#include "app/ClipboardPanelModule.h"
#include "app/PasteQueueModule.h"
#include "app/ScreenCaptureModule.h"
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
    ClipboardPanelModule& panel = m_deps.panel;
    HotkeyActions actions;
    actions.togglePanel = [&panel] { panel.togglePanel(); };
    // Pinning is not part of this program yet: its shortcut is left to other applications.
    if (m_deps.features.has(Feature::pinning)) actions.pinFirstItem = [&panel] { panel.pinFirstItem(); };
    actions.togglePasteQueueCollecting = [&queue = m_deps.pasteQueue] { queue.toggleCollecting(); };
    if (m_deps.features.has(Feature::screenCapture))
        actions.captureRegion = [&capture = m_deps.screenCapture] { capture.captureRegion(0); };
    m_hotkeys = std::make_unique<GlobalHotkeys>(*m_grabs, m_keyboard.get(), std::move(actions));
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
