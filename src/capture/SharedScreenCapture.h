#pragma once

// The desktop's screen grabbing as the application opens it, once: a module of its own, which
// screenshots, scrolling capture and whatever else grabs the screen need, so they take the same
// displays, window list, window pictures and element detector. The displays' scales
// are read on the main thread (when the screenshot module starts, and again when a scrolling capture
// session starts); the grabbing threads answer from the last reading. Grab timings go to the log the
// screenshot module gave last.
//
// Main thread; the services it hands out may be used as their own headers say.

#include "capture/ScreenCaptureDesktop.h"
#include "core/Module.h"
#include "core/ModuleResolver.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class SharedScreenCapture final : public Module, public ScreenCaptureDesktop {
public:
    using Offers = ModuleTypes<SharedScreenCapture>;
    using Needs = ModuleTypes<>;

    using ScaleOf = std::function<double(const QString& displayName)>;
    // Reads the displays' scales now, on the main thread: the answer for each display by its name, and
    // for an empty name the desktop's as a whole. The answer is called from any thread.
    using ScaleReader = std::function<ScaleOf()>;

    // Its factory: over the desktop's screen grabbing, with this reader of the displays' scales.
    static ModuleResolver::Factory<SharedScreenCapture> factory(std::shared_ptr<ScreenCaptureDesktop> desktop,
                                                                ScaleReader readScales);

    explicit SharedScreenCapture(std::shared_ptr<ScreenCaptureDesktop> desktop,
                                 ScaleReader readScales = qtScreenScales);
    ~SharedScreenCapture() override;
    SharedScreenCapture(const SharedScreenCapture&) = delete;
    SharedScreenCapture& operator=(const SharedScreenCapture&) = delete;

    // What Qt tells of its screens now (the primary screen's for the desktop and for a name it does
    // not know).
    static ScaleOf qtScreenScales();

    // Nothing to start: the first ask opens the desktop's grabbing, and the services stay open until
    // the module goes, for whoever still holds them.
    void start() override {}
    void stop() override {}

    // ScreenCaptureDesktop: the first call that succeeds opens the services; every later call gets the
    // same ones. Either way `scaleOf` answers the grabbing threads from then on, and `log` gets the
    // grab timings.
    std::expected<ScreenCapturePlatform, QString>
    openScreenCapture(std::shared_ptr<const Clock> clock, ScaleOf scaleOf, DisplayCapturing::GrabLog log,
                      std::shared_ptr<MainQueue> mainQueue) override;
    std::unique_ptr<GlobalHotKeyGrabbing> makeHotKeyGrabbing(std::shared_ptr<MainQueue> mainQueue) override;

    // The services as opened, or opened now with the scales read now (and no grab log until the
    // screenshot module gives one).
    std::expected<ScreenCapturePlatform, QString> open(std::shared_ptr<const Clock> clock,
                                                       std::shared_ptr<MainQueue> mainQueue);
    // Reads the displays' scales again; returns the desktop's.
    double readScales();

private:
    struct Answers;

    const std::shared_ptr<ScreenCaptureDesktop> m_desktop;
    const ScaleReader m_readScales;
    // Shared with the opened services, which ask it from their threads.
    const std::shared_ptr<Answers> m_answers;
    std::optional<ScreenCapturePlatform> m_opened;
};

// The part of the desktop inside `frame` (logical pixels) as it shows now, from the display that
// holds its centre; none when it cannot be grabbed.
std::optional<QImage> grabDesktopInside(DisplayCapturing& displays, const QRect& frame);

} // namespace tulvo
