#pragma once

// What a screen recording captures: a whole display, a region of one display, or one window.
//
// Coordinates: `screenRect` is the recorded area on the desktop, in logical pixels of the root
// window (origin at its top-left corner, y down), as DisplayCapturing lays out the displays;
// `sourceRect` is the same area relative to its display (origin at the display's top-left corner,
// y down), which is what a frame grab of that display is cropped to. `scale` is device pixels per
// logical pixel. A region or window's rectangles are whole pixels (the smallest integral rectangle
// around what was asked for).
//
// A plain value. The factories read the displays and the window list when they are called, through
// the given platform services, and may block while those talk to the display server.

#include <QRectF>

#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace tulvo {

class DisplayCapturing;
class WindowListing;
struct CaptureScreen;

class RecordingTarget {
public:
    // A whole display (no source rect) or a region of it.
    struct Display {
        std::uint32_t id = 0;
        double scale = 1.0;
        std::optional<QRectF> sourceRect;
        QRectF screenRect;

        bool operator==(const Display&) const = default;
    };
    // One window, recorded on the display that holds it.
    struct Window {
        std::uint32_t id = 0;
        double scale = 1.0;
        std::uint32_t displayID = 0;
        QRectF sourceRect;
        QRectF screenRect;

        bool operator==(const Window&) const = default;
    };
    using Case = std::variant<Display, Window>;

    RecordingTarget(Display display) : m_case(std::move(display)) {}
    RecordingTarget(Window window) : m_case(std::move(window)) {}

    // The display under the pointer, else the primary display, else the first; nothing without
    // displays. Recorded whole, at its native scale.
    static std::optional<RecordingTarget> displayUnderCursor(DisplayCapturing& displays);
    // The region `globalRect` (made integral) on the display that holds its centre, else on the
    // first display it overlaps; nothing when it lies on no display or is empty.
    static std::optional<RecordingTarget> region(const QRectF& globalRect, DisplayCapturing& displays);
    // The window `id` at `globalRect` (made integral), on its display as for a region: a window
    // spilling over two displays belongs to the one holding its centre.
    static std::optional<RecordingTarget> window(std::uint32_t id, const QRectF& globalRect,
                                                 DisplayCapturing& displays);
    // Where the window `id` is now (its frame included), in desktop coordinates; nothing when it is
    // no longer on screen. Polled while a window is recorded, to follow it and to notice it closing.
    static std::optional<QRectF> windowScreenRect(std::uint32_t id, WindowListing& windows);
    // Device pixels per logical pixel of the display `displayID` as its current mode has them (its
    // pixel width over its logical width); `fallback` when the display is not among `screens` or its
    // mode tells nothing usable.
    static double nativeScale(std::uint32_t displayID, double fallback,
                              const std::vector<CaptureScreen>& screens);

    // The same target recorded at another scale.
    RecordingTarget overridingScale(double scale) const;
    // The same target over another area: a display target becomes a region.
    RecordingTarget repositioned(const QRectF& sourceRect, const QRectF& screenRect) const;

    const Case& value() const { return m_case; }
    QRectF screenRect() const;
    // The display recorded from: a display target's own id, a window target's display.
    std::uint32_t displayID() const;
    double scale() const;
    // Only a region of a display can be moved while recording; whole displays and windows cannot.
    bool isMovableRegion() const;

    bool operator==(const RecordingTarget&) const = default;

private:
    Case m_case;
};

} // namespace tulvo
