#pragma once

// What the pointer and keystroke effects read of the desktop, as presentation mode and a screen
// recording both use them: the displays, the pointer and its presses, the effects' menus and the
// watch of typed key combinations (which shows nothing typed while a password may be typed). One
// module, shared by both.
//
// Nothing of the desktop is opened before an effect asks: the displays are opened through the shared
// screen capture the first time they are asked for, a click watcher while clicks are watched, and the
// key watcher with the password probe while a key display runs (one probe for every key display that
// runs at once, let go when the last one ends). Main thread.

#include "core/Module.h"
#include "core/ModuleResolver.h"
#include "presentation/PointerEffectParts.h"

#include <memory>

namespace tulvo {

class LocalizationManager;

class Clock;
class Localizer;
class MainQueue;
class PasswordEntryProbing;
class PointerEffectsPlatform;
class PresentationDesktop;
class PresentationKeyDisplaySource;
class PresentationMenus;
class SharedScreenCapture;

namespace presentationview {
class QtPresentationDesktop;
class QtPresentationMenus;
} // namespace presentationview

class PresentationKeyDisplayWatch;

class PointerEffectsDesktop final : public Module, public PointerEffectParts {
public:
    using Offers = ModuleTypes<PointerEffectsDesktop, PointerEffectParts>;
    using Needs = ModuleTypes<PointerEffectsPlatform, SharedScreenCapture, std::shared_ptr<const Clock>,
                              std::shared_ptr<MainQueue>, std::shared_ptr<LocalizationManager>>;
    // Made from the services and modules it declares.
    static std::unique_ptr<PointerEffectsDesktop> make(const ModuleResolver::Resolved& resolved);

    // Each reference must outlive the module.
    struct Deps {
        PointerEffectsPlatform& platform;
        SharedScreenCapture& screenCapture;
        std::shared_ptr<MainQueue> mainQueue;
        std::shared_ptr<const Clock> clock;
        const Localizer& texts;
    };

    explicit PointerEffectsDesktop(Deps deps);
    ~PointerEffectsDesktop() override;
    PointerEffectsDesktop(const PointerEffectsDesktop&) = delete;
    PointerEffectsDesktop& operator=(const PointerEffectsDesktop&) = delete;

    // Nothing runs on its own: the watches run while their users hold them.
    void start() override {}
    void stop() override {}

    PresentationDesktop& desktop() override;
    PresentationMenus& menus() override;
    PresentationKeyDisplaySource& keys() override;

private:
    Deps m_deps;
    std::unique_ptr<presentationview::QtPresentationDesktop> m_desktop;
    std::unique_ptr<presentationview::QtPresentationMenus> m_menus;
    std::unique_ptr<PresentationKeyDisplayWatch> m_keys;
    // The probe of the key displays running now; none while none runs.
    std::weak_ptr<PasswordEntryProbing> m_probe;
};

} // namespace tulvo
