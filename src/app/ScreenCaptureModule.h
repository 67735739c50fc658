#pragma once

// Screen capture as the application runs it: the display grabs, the window list and window
// pictures of the desktop, the screenshot sessions with their selection overlays, the capture cards,
// the countdown of a delayed capture, saving to a file the user picks, the screenshot log, and the
// capture coordinator over them. Its entry points are the capture shortcuts and the tray's capture
// rows; the clipboard panel asks it to annotate image clips (ImageAnnotating) and to wait for the
// panel to leave the screen before a capture (CaptureObstructions). Captures reach the history
// through the capture sink; where the desktop cannot be grabbed, every entry point says why in the
// floating toast.
//
// Main thread.

#include "app/AppModule.h"
#include "capture/CaptureHost.h"
#include "capture/ImageAnnotating.h"
#include "core/Command.h"
#include "core/Subscription.h"

#include <QString>

#include <memory>
#include <optional>

namespace tulvo {

struct AppServices;
class AppShell;
class CaptureServices;
class CommandRegistry;
class FloatingToast;
class SettingsService;
class CaptureCardController;
class CaptureCoordinator;

class ScreenCaptureModule final : public AppModule, public ImageAnnotating, public CaptureObstructions {
public:
    using Offers = ModuleTypes<ScreenCaptureModule, ImageAnnotating, CaptureObstructions>;
    using Needs = ModuleTypes<>;

    // How long the reason why screen capture is unavailable shows.
    static constexpr double kUnavailableToastSeconds = 2.4;
    // A capture chosen in the tray starts this much later, once the menu has left the screen.
    static constexpr double kMenuCaptureDelaySeconds = 0.2;

    // Each must outlive the module.
    struct Deps {
        const AppServices& services;
        SettingsService& settings;
        CaptureServices& capture;
        FloatingToast& floatingToast;
        AppShell& shell;
    };

    explicit ScreenCaptureModule(Deps deps);
    ~ScreenCaptureModule() override;
    ScreenCaptureModule(const ScreenCaptureModule&) = delete;
    ScreenCaptureModule& operator=(const ScreenCaptureModule&) = delete;

    // Opens the desktop's capture services and makes the coordinator; where they cannot be opened,
    // keeps the reason for the entry points to tell. Registers the capture shortcut's and the tray's
    // commands either way.
    void start() override;
    // Closes every card and overlay and lets go of the services.
    void stop() override;

    // Entry points: `extraDelay` is 0 from the shortcuts and 0.2 seconds from the tray.
    void captureRegion(double extraDelay);
    void captureFullScreen(double extraDelay);
    // ImageAnnotating: the editor window on an image clip.
    void annotateImage(const QImage& image) override;
    // CaptureObstructions
    Subscription addObstruction(CaptureObstruction& obstruction) override;

    // Null before start, after stop and when the desktop cannot be grabbed.
    CaptureCoordinator* coordinator() const;
    // The capture cards on screen; null like the coordinator.
    CaptureCardController* cards() const;
    // Why screen capture is unavailable; none while it works (or before start).
    const std::optional<QString>& unavailableReason() const { return m_unavailable; }

private:
    struct Running;
    // The coordinator, or the toast that tells why there is none.
    CaptureCoordinator* available();
    // The region shortcut and the tray's region and full-screen rows.
    std::vector<Command> commands();
    void registerCommands();

    Deps m_deps;
    // The window that steps aside before each capture; shared with the host that asks it.
    std::shared_ptr<CaptureObstruction*> m_obstruction = std::make_shared<CaptureObstruction*>(nullptr);
    std::unique_ptr<Running> m_running;
    std::optional<QString> m_unavailable;
    // Its features and commands, while it runs.
    std::vector<Subscription> m_registrations;
};

} // namespace tulvo
