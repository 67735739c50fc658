#pragma once

// Scrolling capture as the application runs it: the session over the screen grabbing shared with
// screenshots (displays, window list, elements), its own key grabs and its border, bar and preview
// windows, which the capture coordinator starts. What a session needs of its own (the region's stream
// and the wheel poster) is opened when a session starts, after the displays' scales are read again,
// so a scale changed since launch reaches the session. Offered only where the desktop offers
// scrolling capture; elsewhere screen capture offers none (no mode key, no tray row).
//
// Main thread.

#include "capture/ScrollCaptureStarting.h"
#include "core/Module.h"
#include "core/ModuleResolver.h"

#include <memory>

namespace tulvo {

class LocalizationManager;

class BackgroundExecutor;
class Clock;
class DesktopAppearance;
class DesktopCompositing;
class GlobalHotKeyGrabbing;
class Localizer;
class MainQueue;
class ScrollCaptureController;
class ScrollCaptureDesktop;
class ScrollCaptureWindows;
class ScreenshotDiagnostics;
class SettingsService;
class SharedScreenCapture;
struct ScrollCapturePlatform;
struct ScreenCapturePlatform;

class ScrollCaptureModule final : public Module, public ScrollCaptureStarting {
public:
    static constexpr LaunchPhase kLaunchPhase = LaunchPhase::screenCapture;
    using Offers = ModuleTypes<ScrollCaptureModule, ScrollCaptureStarting>;
    using Needs = ModuleTypes<SharedScreenCapture, ScrollCaptureDesktop, DesktopAppearance, SettingsService,
                              std::shared_ptr<const Clock>, std::shared_ptr<MainQueue>,
                              std::shared_ptr<BackgroundExecutor>, std::shared_ptr<LocalizationManager>,
                              std::shared_ptr<DesktopCompositing>, std::shared_ptr<ScreenshotDiagnostics>>;
    // Made from the services and modules it declares.
    static std::unique_ptr<ScrollCaptureModule> make(const ModuleResolver::Resolved& resolved);

    // Each reference must outlive the module.
    struct Deps {
        std::shared_ptr<MainQueue> mainQueue;
        BackgroundExecutor& executor;
        std::shared_ptr<const Clock> clock;
        ScrollCaptureDesktop& platform;
        SharedScreenCapture& screen;
        const Localizer& texts;
        const SettingsService& settings;
        const DesktopAppearance& appearance;
        std::shared_ptr<DesktopCompositing> compositing;
        // The capture log: how a session ended up telling the end of a document from a pause.
        std::shared_ptr<ScreenshotDiagnostics> diagnostics;
    };

    explicit ScrollCaptureModule(Deps deps);
    ~ScrollCaptureModule() override;
    ScrollCaptureModule(const ScrollCaptureModule&) = delete;
    ScrollCaptureModule& operator=(const ScrollCaptureModule&) = delete;

    // Opens the shared screen grabbing and what the desktop offers scrolling capture, and makes the
    // session over them; where the screen cannot be grabbed or the desktop offers no scrolling
    // capture, nothing is offered. Screen capture starts after it and asks isOffered().
    void start() override;
    // A session under way is finished as Return finishes it; its picture reaches whoever started it
    // once it is encoded, and they wait for it.
    void finish(std::function<void()> finished) override;
    // The session goes (it lets go of its keys and closes its windows), then the desktop's services.
    void stop() override;

    // ScrollCaptureStarting: reads the displays' scales, opens the session's own services and starts
    // the session; a session whose services cannot be opened ends at once as one whose region cannot
    // be streamed. Starts nothing where scrolling capture is not offered.
    bool start(const QRectF& region, std::optional<std::uint32_t> windowID, const QImage& seen,
               ResultHandler onResult) override;
    bool isOffered() const override { return m_controller != nullptr; }

    // The session; only while scrolling capture is offered.
    ScrollCaptureController& controller() const { return *m_controller; }

private:
    class SessionStreaming;
    class SessionWheel;

    Deps m_deps;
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
