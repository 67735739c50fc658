#pragma once

// Scrolling capture as the application makes it, once: the desktop's region stream, wheel poster,
// displays and window list, the session's own key grabs, the border, bar and preview windows, and
// the session over them, which the capture coordinator starts. Made only where the desktop offers
// the region stream; elsewhere scrolling capture is not offered (no mode key, no tray row).
//
// Main thread.

#include <memory>

namespace tulvo {

class BackgroundExecutor;
class Clock;
class DesktopAppearance;
class DesktopCompositing;
class GlobalHotKeyGrabbing;
class Localizer;
class MainQueue;
class PlatformServices;
class ScrollCaptureController;
class ScrollCaptureStarting;
class ScrollCaptureWindows;
class SettingsService;
struct ScrollCapturePlatform;

class ScrollCaptureService {
public:
    struct Deps {
        std::shared_ptr<MainQueue> mainQueue;
        BackgroundExecutor& executor;
        std::shared_ptr<const Clock> clock;
        PlatformServices& platform;
        const Localizer& texts;
        const SettingsService& settings;
        const DesktopAppearance& appearance;
        std::shared_ptr<DesktopCompositing> compositing;
    };

    // None where the desktop cannot stream a region.
    static std::unique_ptr<ScrollCaptureService> open(Deps deps);
    ~ScrollCaptureService();
    ScrollCaptureService(const ScrollCaptureService&) = delete;
    ScrollCaptureService& operator=(const ScrollCaptureService&) = delete;

    // The session, for the capture coordinator; lent, never owned elsewhere.
    std::shared_ptr<ScrollCaptureStarting> starter() const;
    ScrollCaptureController& controller() const { return *m_controller; }

private:
    ScrollCaptureService() = default;

    std::unique_ptr<ScrollCapturePlatform> m_platform;
    std::unique_ptr<GlobalHotKeyGrabbing> m_keys;
    std::unique_ptr<ScrollCaptureWindows> m_windows;
    std::unique_ptr<ScrollCaptureController> m_controller;
};

} // namespace tulvo
