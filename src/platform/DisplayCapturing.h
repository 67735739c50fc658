#pragma once

// The one place where the capture side turns the screen into pixels: the displays there are, still
// images of them, and of single windows. Everything above it talks to it only through this
// interface; tests use an in-memory double.
//
// Coordinates: display frames are in logical pixels of the desktop (the root window on X11: origin
// at its top-left corner, y down); each frame keeps its device-pixel origin and divides its size by
// the display's scale, as Qt lays out its screens. Nothing here flips y.
//
// Threads: every operation may be called from any thread and blocks while it talks to the display
// server; the capture side runs the grabs off the main thread and hands the results back.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tulvo {

// One display as the capture side sees it, read before it is grabbed.
struct CaptureScreen {
    // Identifies the display while the display server runs; printed in the grab timing lines.
    std::uint32_t displayID = 0;
    // The desktop's name of the display ("DP-1"); empty when it has none.
    QString name;
    // Where the display lies, in logical pixels.
    QRect frame;
    // Where the display lies, in device pixels: what a grab of it covers.
    QRect pixelFrame;
    // Device pixels per logical pixel.
    double scale = 1.0;
    // The desktop's primary display, the one to use when no other is chosen.
    bool primary = false;

    bool operator==(const CaptureScreen&) const = default;
};

// One display's still image.
struct CapturedDisplay {
    // The display in device pixels, opaque, sRGB.
    QImage image;
    CaptureScreen screen;
    // Image pixels per logical pixel.
    double scale = 1.0;
};

// The outcome of grabbing one display: the capture, nothing when the grab failed, and how long the
// grab took.
struct DisplayGrab {
    std::optional<CapturedDisplay> capture;
    double milliseconds = 0;
};

class DisplayCapturing {
public:
    // Receives each timing line of the grabs, without a line break.
    using GrabLog = std::function<void(const QString& line)>;

    virtual ~DisplayCapturing() = default;

    // The active displays in the desktop's order; empty when none can be read.
    virtual std::vector<CaptureScreen> screens() = 0;

    // Where the pointer is, in device pixels of the desktop; nothing when it cannot be read.
    virtual std::optional<QPoint> pointerLocation() = 0;

    // Grabs every target at once, not one after another, and returns one entry per target in target
    // order; a failed grab leaves its capture empty. Writes one timing line for the whole call
    // (displayGrabLine).
    virtual std::vector<DisplayGrab> grab(const std::vector<CaptureScreen>& targets) = 0;

    // One window alone, without what covers it; nothing when it cannot be had, and the caller then
    // crops the frozen display image instead.
    virtual std::optional<QImage> captureWindow(std::uint32_t windowID)
    {
        static_cast<void>(windowID);
        return std::nullopt;
    }

    // One display; nothing when it cannot be grabbed.
    std::optional<CapturedDisplay> capture(const CaptureScreen& screen);
    // Every display, grabbed at once; the displays that could not be grabbed are left out.
    std::vector<CapturedDisplay> captureAllScreens();
    // The display under the pointer, else the primary one; nothing without displays.
    std::optional<CapturedDisplay> captureScreenUnderCursor();

protected:
    DisplayCapturing() = default;
    DisplayCapturing(const DisplayCapturing&) = default;
    DisplayCapturing& operator=(const DisplayCapturing&) = default;
};

// The display whose device-pixel frame holds `pointer`, else the primary display, else the first;
// nothing when there are no displays.
std::optional<CaptureScreen> screenUnder(const std::vector<CaptureScreen>& screens,
                                         const std::optional<QPoint>& pointer);

// The capture of `image` as a grab of `screen`: its scale is the image's width over the frame's,
// or the display's own scale when the frame has no width.
CapturedDisplay capturedDisplay(QImage image, const CaptureScreen& screen);

// "display grab: " and one item per target, separated by blanks: the display id, "=", the whole
// milliseconds (truncated), "ms", and "(failed)" when that grab returned nothing.
QString displayGrabLine(const std::vector<CaptureScreen>& targets, const std::vector<DisplayGrab>& grabs);

} // namespace tulvo
