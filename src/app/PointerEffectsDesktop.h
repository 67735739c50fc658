#pragma once

// What the pointer and keystroke effects read of the desktop, as presentation mode and a screen
// recording both use them: the displays, the pointer and its presses, the effects' menus and the
// watch of typed key combinations (which shows nothing typed while a password may be typed). Made
// once by the application and shared. Main thread.

#include <memory>

namespace tulvo {

class Clock;
class Localizer;
class MainQueue;
class PlatformServices;
class PresentationDesktop;
class PresentationKeyDisplaySource;
class PresentationMenus;
class SharedScreenCapture;

namespace presentationview {
class QtPresentationDesktop;
class QtPresentationMenus;
} // namespace presentationview

class PresentationKeyDisplayWatch;

class PointerEffectsDesktop {
public:
    // Each reference must outlive the desktop. The displays are opened through `screenCapture` the
    // first time they are asked for.
    PointerEffectsDesktop(PlatformServices& platform, SharedScreenCapture& screenCapture,
                          std::shared_ptr<MainQueue> mainQueue, std::shared_ptr<const Clock> clock,
                          const Localizer& texts);
    ~PointerEffectsDesktop();
    PointerEffectsDesktop(const PointerEffectsDesktop&) = delete;
    PointerEffectsDesktop& operator=(const PointerEffectsDesktop&) = delete;

    PresentationDesktop& desktop();
    PresentationMenus& menus();
    PresentationKeyDisplaySource& keys();

private:
    std::unique_ptr<presentationview::QtPresentationDesktop> m_desktop;
    std::unique_ptr<presentationview::QtPresentationMenus> m_menus;
    std::unique_ptr<PresentationKeyDisplayWatch> m_keys;
};

} // namespace tulvo
