#pragma once

// Display grabs on X11. The displays are the RandR monitors of the screen (one display covering the
// whole root window when the server has no RandR monitors); a display's image is the root window's
// image over that monitor's rectangle, read through shared memory (MIT-SHM) where the server offers
// it, else through a plain GetImage, which is also where a failing shared-memory grab (a remote
// display, another user's server) falls back to for good.
//
// The shared memory and the pictures' buffers are kept for later grabs, from one capture session to
// the next, so a session's first grab neither maps nor faults in fresh screen-sized memory: a
// picture's buffer is written again once every holder of that picture has let go of it, never
// before; an 8K display's segment (32 MB and more) is freed once its session lets go of it. Where the
// server's pixels are laid out as a picture's (32-bit true colour in this host's byte order, the usual case),
// the picture is made over the shared memory itself, so a grab holds one display-sized frame rather than two;
// such a picture may outlive the capturer.
//
// The capturer works on the shared connection: grabs run on worker threads and wait for their
// replies there, which holds up nobody else (xcb hands each reply to the thread that waits for it
// while the event thread goes on reading events), and it reads no events itself. xcb serialises the
// requests of several threads, so no lock of ours is needed.

#include "platform/DisplayCapturing.h"
#include "platform/x11/X11Error.h"

#include <QSize>

#include <expected>
#include <memory>

namespace tulvo {

class Clock;
class X11Connection;

class X11DisplayCapturer final : public DisplayCapturing {
public:
    // Device pixels per logical pixel of the display with this name (Qt's device pixel ratio of the
    // screen). Called on the thread that asks for screens(), so it must not touch Qt's screens from
    // any other than the main thread: the application hands in the ratios it has read there.
    using ScaleOf = std::function<double(const QString& displayName)>;

    // Grabs over `connection` (not null). Grab durations are read from `clock`; each grab's timing
    // line goes to `log`.
    static std::expected<std::unique_ptr<X11DisplayCapturer>, X11Error>
    open(std::shared_ptr<X11Connection> connection, std::shared_ptr<const Clock> clock, ScaleOf scaleOf,
         GrabLog log);

    ~X11DisplayCapturer() override;
    X11DisplayCapturer(const X11DisplayCapturer&) = delete;
    X11DisplayCapturer& operator=(const X11DisplayCapturer&) = delete;

    std::vector<CaptureScreen> screens() override;
    std::optional<QPoint> pointerLocation() override;
    std::vector<DisplayGrab> grab(const std::vector<CaptureScreen>& targets) override;

    // Whether grabs still go through shared memory (false once it failed, or where the server lacks it).
    bool usesSharedMemory() const;

    // A monitor as RandR reports it, in device pixels of the root window.
    struct Monitor {
        std::uint32_t id = 0;
        QString name;
        QRect pixels;
        bool primary = false;
    };
    // The displays for the monitors of a root window of `rootSize`: each monitor's part of the root
    // window (monitors outside it are left out), at the scale `scaleOf` gives its name (1 when that is
    // not a positive number); one primary display covering the whole root window when there are no
    // monitors.
    static std::vector<CaptureScreen> screensOf(const std::vector<Monitor>& monitors, QSize rootSize,
                                                const ScaleOf& scaleOf);

    struct State;

private:
    explicit X11DisplayCapturer(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

} // namespace tulvo
