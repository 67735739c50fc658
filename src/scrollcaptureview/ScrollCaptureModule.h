#pragma once

// Scrolling capture as the application makes it, once: the session over the screen grabbing shared
// with screenshots (displays, window list, elements), its own key grabs and its border, bar and
// preview windows, which the capture coordinator starts. What a session needs of its own (the
// region's stream and the wheel poster) is opened when a session starts, after the displays' scales
// are read again, so a scale changed since launch reaches the session. Made only where the desktop
// offers scrolling capture; elsewhere it is not offered (no mode key, no tray row).
//
// Main thread.

#include "capture/ScrollCaptureStarting.h"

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
class ScrollCaptureWindows;
class SettingsService;
class SharedScreenCapture;
struct ScrollCapturePlatform;
struct ScreenCapturePlatform;

class ScrollCaptureService final : public ScrollCaptureStarting {
public:
    struct Deps {
        std::shared_ptr<MainQueue> mainQueue;
        BackgroundExecutor& executor;
        std::shared_ptr<const Clock> clock;
        PlatformServices& platform;
        // Outlives the service.
        SharedScreenCapture& screen;
        const Localizer& texts;
        const SettingsService& settings;
        const DesktopAppearance& appearance;
        std::shared_ptr<DesktopCompositing> compositing;
    };

    // None where the screen cannot be grabbed or the desktop offers no scrolling capture.
    static std::unique_ptr<ScrollCaptureService> open(Deps deps);
    ~ScrollCaptureService() override;
    ScrollCaptureService(const ScrollCaptureService&) = delete;
    ScrollCaptureService& operator=(const ScrollCaptureService&) = delete;

    // ScrollCaptureStarting: reads the displays' scales, opens the session's own services and starts
    // the session; a session whose services cannot be opened ends at once as one whose region cannot
    // be streamed.
    bool start(const QRectF& region, std::optional<std::uint32_t> windowID, ResultHandler onResult) override;

    // The session, for the capture coordinator; lent, never owned elsewhere.
    std::shared_ptr<ScrollCaptureStarting> starter();
    ScrollCaptureController& controller() const { return *m_controller; }

private:
    class SessionStreaming;
    class SessionWheel;

    explicit ScrollCaptureService(SharedScreenCapture& screen);

    SharedScreenCapture& m_screen;
    std::unique_ptr<ScreenCapturePlatform> m_shared;
    std::unique_ptr<ScrollCapturePlatform> m_platform;
    // Hand the controller the services of the session that runs or ran last.
    std::unique_ptr<SessionStreaming> m_streaming;
    std::unique_ptr<SessionWheel> m_wheel;
    std::unique_ptr<GlobalHotKeyGrabbing> m_keys;
    std::unique_ptr<ScrollCaptureWindows> m_windows;
    std::unique_ptr<ScrollCaptureController> m_controller;
};

} // namespace tulvo
