#pragma once

// The global shortcuts as the application runs them: the key grabs, the keyboard monitor for the
// double taps and the shortcuts over them, registered at start and after every change of their
// settings (the capture shortcuts also depend on who handles screen capture). A shortcut toggles the
// panel or the paste queue, or starts a screen capture; the shortcuts of features this build lacks
// are not grabbed.
//
// Main thread.

#include "app/AppModule.h"
#include "core/Features.h"

#include <memory>

namespace tulvo {

struct AppServices;
class ClipboardPanelModule;
class GlobalHotKeyGrabbing;
class GlobalHotkeys;
class GlobalKeyboardMonitor;
class PasteQueueModule;
class ScreenCaptureModule;
class SettingsService;

class HotkeysModule final : public AppModule {
public:
    // Each reference must outlive the module.
    struct Deps {
        const AppServices& services;
        SettingsService& settings;
        FeatureSet features;
        ClipboardPanelModule& panel;
        PasteQueueModule& pasteQueue;
        ScreenCaptureModule& screenCapture;
    };

    explicit HotkeysModule(Deps deps);
    ~HotkeysModule() override;

    HotkeysModule(const HotkeysModule&) = delete;
    HotkeysModule& operator=(const HotkeysModule&) = delete;

    void start() override;
    // The shortcuts go before the grabs and the keyboard monitor they use.
    void stop() override;
    std::vector<SettingsGroup> settingsGroups() const override
    {
        return {SettingsGroup::hotkeys, SettingsGroup::screenCapture};
    }
    void settingsChanged(SettingsGroup group, const AppSettings& current) override;

    // Null before start and after stop.
    GlobalHotkeys* hotkeys() const { return m_hotkeys.get(); }

private:
    Deps m_deps;
    std::unique_ptr<GlobalHotKeyGrabbing> m_grabs;
    std::unique_ptr<GlobalKeyboardMonitor> m_keyboard;
    std::unique_ptr<GlobalHotkeys> m_hotkeys;
};

} // namespace tulvo
