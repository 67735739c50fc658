#pragma once

// The windows one overlay offers for picking and the one under the pointer: the list taken from the
// desktop when the overlay opens, the pictures taken of those windows before it opened, each window
// shrunk to its picture's content once that is known, and the hovered window (the candidate a click
// takes while no drag runs).
//
// Coordinates are the overlay's own: logical pixels from its display's top-left corner, y down.
// Main thread only.

#include "capture/PickableWindow.h"
#include "capture/ScreenshotOverlay.h"
#include "capture/WindowImageTrimmer.h"
#include "screenshotoverlay/PickableWindowList.h"

#include <QImage>
#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace tulvo {

class OverlayWindowPicking {
public:
    // A window whose picture differs from its rectangle by more than this (logical pixels, each
    // side) is not the window the picture shows and is not tightened.
    static constexpr double kPictureMatchSlack = 2.0;

    // `context`: the overlay's display and what tells the program's own windows apart; `scale`:
    // device pixels per logical pixel.
    OverlayWindowPicking(PickableWindowList::Context context, double scale);

    // The pictures of windows taken before the overlay opened; `replace` lets newer pictures win.
    void addImages(const std::map<std::uint32_t, QImage>& images, bool replace);
    void addTrims(const std::map<std::uint32_t, TrimmedWindowImage>& trims);
    const std::map<std::uint32_t, QImage>& images() const { return m_images; }
    const std::map<std::uint32_t, TrimmedWindowImage>& trims() const { return m_trims; }

    // Takes the pickable windows from the desktop's list (frontmost first) and tightens them.
    void snapshot(const WindowList& windows);
    // Shrinks each window whose picture matches its rectangle to that picture's trimmed content,
    // measured from the rectangle the list gave, so doing it again moves nothing twice. A hovered
    // window's rectangle follows.
    void tighten();

    const std::vector<PickableWindow>& windows() const { return m_windows; }
    // The pickable window `windowID` with its place from the front.
    std::optional<WindowPick> pick(std::optional<std::uint32_t> windowID) const;
    // The frontmost window containing `local`; null when none does.
    const PickableWindow* windowAt(QPointF local) const;

    std::optional<QRectF> hoveredRect() const { return m_hoveredRect; }
    std::optional<std::uint32_t> hoveredID() const { return m_hoveredID; }
    // Hovers the frontmost window under `local`, or none.
    void hoverAt(QPointF local);
    void hover(std::optional<QRectF> rect, std::optional<std::uint32_t> id);
    void clearHover() { hover(std::nullopt, std::nullopt); }

private:
    PickableWindowList::Context m_context;
    double m_scale;
    std::map<std::uint32_t, QImage> m_images;
    std::map<std::uint32_t, TrimmedWindowImage> m_trims;
    std::vector<PickableWindow> m_windows;
    // Each pickable window's rectangle before tightening, in the same order.
    std::vector<QRectF> m_untightened;
    std::optional<QRectF> m_hoveredRect;
    std::optional<std::uint32_t> m_hoveredID;
};

} // namespace tulvo
